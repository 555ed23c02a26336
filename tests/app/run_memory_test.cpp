// A run that runs out of memory at any one allocation, from its command line to its last
// output, never crashes: it ends with a line that names OutOfMemory, never that the pack is
// broken (or goes on without what it could not make), leaves no temporary behind, and
// leaves its outputs all old or all new.
#include "app/failing_renames.hpp"
#include "app/messages.hpp"
#include "app/one_area_pack.hpp"
#include "app/process.hpp"
#include "app/saves_at.hpp"
#include "app/user_files/progress_file.hpp"
#include "app/run.hpp"
#include "app/user_files/saves.hpp"
#include "app/user_files/settings_file.hpp"
#include "base/failing_new.hpp"
#include "import/pack_folder.hpp"
#include "temp_folder.hpp"
#include "zon/zon.hpp"

#include <SDL3/SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;
using testing::failing_new;

// The names in a folder that start with a full stop (the temporaries, ".<name>.<digits>.part"),
// or with `hidden` false the others; sorted.
std::vector<std::string> names_in(const stdfs::path& folder, bool hidden) {
    std::vector<std::string> names;
    for (const stdfs::directory_entry& e : stdfs::directory_iterator(folder)) {
        const std::string name = e.path().filename();
        if (hidden == name.starts_with('.')) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RunMemory, EveryAllocationFailureEndsTheRunWithOutOfMemory) {
    testing::TempFolder t;
    testing::write_small_pack(t);
    const std::string pack = (t.path / "pack").string();
    const stdfs::path out = t.path / "out";
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> outputs;  // what a whole run leaves in `out`
    } cases[] = {
        {"a map", {"--pack", pack, "--map", (out / "map.png").string()}, {"map.png"}},
        {"a scripted run",
         {"--pack", pack, "--script", "r20 jr10", "--hashes", (out / "hashes.txt").string(), "--shot",
          (out / "shot.png").string()},
         {"hashes.txt", "shot.png"}},
    };
    for (const Case& c : cases) {
        stdfs::create_directory(out);
        const std::vector<std::string_view> args(c.args.begin(), c.args.end());
        // Whether each output holds what it held before the run ("old <name>").
        const auto old_ones = [&] {
            std::vector<bool> old;
            for (const std::string& name : c.outputs) old.push_back(testing::read_whole(out / name) == "old " + name);
            return old;
        };
        for (long fail_at = 1;; ++fail_at) {
            for (const std::string& name : c.outputs) std::ofstream(out / name, std::ios::binary) << "old " << name;
            Problem problem;
            failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
            const Status status = run_program(args, Environment{}, problem);
            const bool cut_short = failing_new.count >= fail_at;
            failing_new.armed = false;
            // The outputs of one run are committed together: a run that fails leaves every
            // one of them as it was, one that ends well all of them new.
            EXPECT_EQ(old_ones(), std::vector<bool>(c.outputs.size(), !status)) << c.name << ", allocation " << fail_at;
            if (!cut_short) {
                EXPECT_TRUE(status) << c.name << ": " << problem.text;
                EXPECT_EQ(names_in(out, false), c.outputs) << c.name;
                break;
            }
            if (!status) {
                // The line main prints: the run's own ("cannot write <file>: OutOfMemory"),
                // or "vorlanth: OutOfMemory".
                // Never the pack's problem: the pack is not broken for memory that ran out.
                const std::string line = problem.set ? problem.text : error_name_line(status.error());
                EXPECT_NE(line.find("OutOfMemory"), std::string::npos) << c.name << ", allocation " << fail_at;
                EXPECT_EQ(line.find("the pack is broken"), std::string::npos) << c.name << ": " << line;
            }
            // An output finished before the failure stays whole; none is left half written.
            ASSERT_EQ(names_in(out, true), std::vector<std::string>{}) << c.name << ", allocation " << fail_at;
        }
        stdfs::remove_all(out);
    }
}

// A scripted run whose shot cannot be swapped in and whose hash file cannot be swapped back
// (every rename after the first fails, as on a failing disk), with each allocation failing
// in turn: wherever the old hash file is left under its temporary's name, the run's line
// says so, and the old file is whole there.
TEST(RunMemory, AnOldOutputLeftAsideIsToldWhicheverAllocationFails) {
    testing::TempFolder t;
    testing::write_small_pack(t);
    const stdfs::path out = t.path / "out";
    stdfs::create_directory(out);
    const std::string pack = (t.path / "pack").string(), hashes = (out / "h.txt").string(),
                      shot = (out / "s.png").string();
    const std::vector<std::string_view> args{"--pack", pack, "--script", "r5", "--hashes", hashes, "--shot", shot};
    long told = 0;
    for (long fail_at = 1;; ++fail_at) {
        std::ofstream(out / "h.txt", std::ios::binary) << "old hashes";
        std::ofstream(out / "s.png", std::ios::binary) << "old shot";
        Problem problem;
        testing::failing_renames = {.armed = true, .calls = 0, .first_failing = 2};
        failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
        const Status status = run_program(args, Environment{}, problem);
        const bool cut_short = failing_new.count >= fail_at;
        failing_new.armed = false;
        testing::failing_renames.armed = false;
        EXPECT_FALSE(status) << "allocation " << fail_at;
        for (const std::string& kept : names_in(out, true)) {
            EXPECT_TRUE(kept.starts_with(".h.txt.")) << kept;
            EXPECT_EQ(testing::read_whole(out / kept), "old hashes") << "allocation " << fail_at;
            EXPECT_NE(problem.text.find(" could not be put back; its old file is kept as " + (out / kept).string() + "\n"),
                      std::string::npos)
                << "allocation " << fail_at << ": " << problem.text;
            stdfs::remove(out / kept);
            ++told;
        }
        if (!cut_short) break;
    }
    EXPECT_GE(told, 1) << "the old file was left aside, as the renames' faults make it";
}

// The whole program, with each allocation of the process from its first rename (the swap
// that puts an output or a pack folder in place) to its exit failing in turn, by the
// preloaded library, where a failing disk leaves an old file under another name: the
// hash file of a scripted run whose shot cannot go in, which cannot go back; the old pack
// of an import on a file system that cannot swap two names, which cannot go back once the
// new pack fails to take its name; and an old pack left aside so, which the next import
// cannot put back either. Whichever allocation fails, where the old file is kept its line
// reaches standard error, main's write included, and the old file is whole there; where
// it is not, it is in its place.
TEST(RunMemory, AFileKeptUnderAnotherNameIsNamedWhicheverAllocationFailsToTheEnd) {
    const std::string image = testing::read_whole(VORLANTH_SYNTHETIC_IMAGE);
    const std::string aside = import::aside_folder_name("game");
    const std::string cannot_import = "vorlanth: cannot import game.nes: cannot write the pack: InputOutput\n";
    const std::vector<std::string> import_args{"--data", "data", "--import", "game.nes", "--script", "n0"};
    const struct Case {
        const char* what;
        std::string exe;
        std::vector<std::string> args;
        std::string renameat2, renameat;  // the renames that fail (the library's "<call>=<errno>")
        std::vector<std::pair<std::string, std::string>> files;  // what the folder holds before
        std::string place;          // the old file's own place
        std::string kept_folder;    // where it is kept, under a name that starts with
        std::string kept_start;
        std::string old_file;       // a file of the old's, under the kept name or in its place
        std::string old_text;
        std::string err;            // what a run that keeps it says, with <kept> for the kept name
    } cases[] = {
        {"a scripted run's hash file", VORLANTH_EXE,
         {"--data", "d", "--script", "r5", "--hashes", "o/h.txt", "--shot", "o/s.png"}, "2=5,3=5", "",
         {{"o/h.txt", "old hashes"}, {"o/s.png", "old shot"}}, "o/h.txt", "o", ".h.txt.", "", "old hashes",
         "vorlanth: cannot write o/s.png: InputOutput\n"
         "vorlanth: o/h.txt could not be put back; its old file is kept as o/<kept>\n"},
        {"an import's old pack", VORLANTH_SYNTHETIC_EXE, import_args, "1=22,2=22", "2=5,3=5",
         {{"data/packs/game/pack.zon", "the old pack"}, {"data/packs/game/notes.txt", "mine"}, {"game.nes", image}},
         "data/packs/game", "data/packs", aside, "/notes.txt", "mine",
         cannot_import + "vorlanth: data/packs/game could not be put back; its old pack is kept as data/packs/<kept>\n"},
        {"an old pack left aside", VORLANTH_SYNTHETIC_EXE, import_args, "1=5", "",
         {{"data/packs/" + aside + "/pack.zon", "the old pack"}, {"data/packs/" + aside + "/notes.txt", "mine"},
          {"game.nes", image}},
         "data/packs/game", "data/packs", aside, "/notes.txt", "mine",
         cannot_import + "vorlanth: data/packs/game could not be put back; its old pack is kept as data/packs/<kept>\n"},
    };
    for (const Case& c : cases) {
        for (long fail_at = 1;; ++fail_at) {
            testing::TempFolder t;
            for (const auto& [path, bytes] : c.files) t.write(path, bytes);
            const stdfs::path reached = t.path / "allocation failed";
            const testing::ProcessResult r = testing::run_program_file(
                c.exe, c.args,
                {.vars = {std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS, "VORLANTH_FAIL_RENAMEAT2=" + c.renameat2,
                          "VORLANTH_FAIL_RENAMEAT=" + c.renameat, "VORLANTH_FAIL_NEW=" + std::to_string(fail_at),
                          "VORLANTH_NEW_FAILED=" + reached.string()},
                 .cwd = t.path.string()});
            const bool cut_short = stdfs::exists(reached);
            const std::string at = std::string(c.what) + ", allocation " + std::to_string(fail_at) + ": " + r.err;
            std::vector<std::string> kept;
            for (const stdfs::directory_entry& e : stdfs::directory_iterator(t.path / c.kept_folder)) {
                const std::string name = e.path().filename();
                if (name.starts_with(c.kept_start)) kept.push_back(name);
            }
            ASSERT_LE(kept.size(), 1u) << at;
            EXPECT_EQ(r.status, 1) << at;
            if (kept.empty()) {
                EXPECT_EQ(testing::read_whole(t.path / (c.place + c.old_file)), c.old_text) << at;
                EXPECT_EQ(r.err.find("kept as"), std::string::npos) << at;
            } else {
                EXPECT_EQ(testing::read_whole(t.path / c.kept_folder / (kept[0] + c.old_file)), c.old_text) << at;
                std::string err = c.err;
                err.replace(err.find("<kept>"), 6, kept[0]);
                EXPECT_EQ(r.err, err) << at;
            }
            if (!cut_short) {
                EXPECT_EQ(kept.size(), 1u) << at << " (the renames' faults keep it)";
                break;
            }
        }
    }
}

// A start that finds the pack an import left aside (killed between its two renames), with
// each allocation from the first look at a folder the import left failing, alone and to
// the exit, by the preloaded library: the pack goes back into its place, or, where its
// name is taken again or the packs folder may not be written, it stays aside, whole, and
// the start says where it is, whatever fails after. The pack is a small one of the user's,
// beside the new one the import had written whole. So that the sweep is short, the pack is
// only a name, and an empty folder "a" comes first by name: the run stops at once after the
// put-back, the first pack broken.
TEST(RunMemory, APackLeftAsideIsPutBackOrNamedWhicheverAllocationFails) {
    const std::string aside = import::aside_folder_name("game");
    const std::string working = import::working_folder_name("game");
    const std::string kept =
        "vorlanth: data/packs/game could not be put back; its old pack is kept as data/packs/" + aside + "\n";
    enum class Place : unsigned char { free, taken, read_only };
    const struct Case {
        const char* what;
        Place place;
    } cases[] = {
        {"its place free", Place::free},
        {"its place taken by a folder the user made", Place::taken},
        {"a packs folder the run may not write", Place::read_only},
    };
    for (const Case& c : cases) {
        for (const bool to_the_exit : {false, true}) {
            long points = 0;
            for (long fail_at = 1;; ++fail_at, ++points) {
                testing::TempFolder t;
                const stdfs::path packs = t.path / "data/packs";
                t.write("data/packs/" + aside + "/pack.zon", ".{ .name = \"game\" }");
                t.write("data/packs/" + aside + "/mine.txt", "mine");
                t.write("data/packs/" + working + "/pack.zon", ".{ .name = \"game\" }");
                stdfs::create_directory(packs / "a");
                if (c.place == Place::taken) t.write("data/packs/game/made-anew.txt", "anew");
                if (c.place == Place::read_only) ::chmod(packs.c_str(), 0555);
                const stdfs::path reached = t.path / "allocation failed";
                std::vector<std::string> vars{std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS,
                                              "VORLANTH_COUNT_FROM=.import-",
                                              "VORLANTH_FAIL_NEW=" + std::to_string(fail_at),
                                              "VORLANTH_NEW_FAILED=" + reached.string()};
                if (to_the_exit) vars.push_back("VORLANTH_FAIL_NEW_ON=1");
                const testing::ProcessResult r = testing::run_program_file(
                    VORLANTH_EXE, {"--data", "data", "--script", "r1"},
                    {.vars = vars, .cwd = t.path.string(), .obey_permissions = c.place == Place::read_only});
                ::chmod(packs.c_str(), 0755);
                if (c.place == Place::read_only && r.status == 127 && r.err.empty())
                    GTEST_SKIP() << "the run could not give up the powers that pass over permissions";
                const std::string at = std::string(c.what) + (to_the_exit ? ", to the exit" : "") + ", allocation " +
                                       std::to_string(fail_at) + ": " + r.err;
                const bool cut_short = stdfs::exists(reached);
                if (c.place == Place::free) {
                    EXPECT_EQ(testing::read_whole(packs / "game/mine.txt"), "mine") << at;
                    EXPECT_FALSE(stdfs::exists(packs / aside)) << at;
                    EXPECT_EQ(r.err.find("kept as"), std::string::npos) << at;
                } else {
                    EXPECT_EQ(testing::read_whole(packs / aside / "mine.txt"), "mine") << at;
                    EXPECT_TRUE(r.err.starts_with(kept)) << at;
                    EXPECT_EQ(r.err.find("kept as", kept.size()), std::string::npos) << at;
                }
                if (!cut_short) break;
            }
            EXPECT_GE(points, 10) << c.what << ": the sweep reached the run's allocations";
        }
    }
}

// An import over a pack that holds a file of the user's and a member the user edited, with
// each of the first allocations from the swap on failing (counted from the first renameat2,
// the exchange of the two names, or where the file system cannot exchange them, its refusal
// before the two renames), alone and to the exit: whichever pack is in place, the words say
// so. The new one: "imported into" comes first, and no line says the import failed; the
// old one, whole: the import failed.
TEST(RunMemory, AnImportsWordsFollowTheDiskFromItsSwapOn) {
    const std::string image = testing::read_whole(VORLANTH_SYNTHETIC_IMAGE);
    const std::string imported = "vorlanth: imported into data/packs/game\n";
    testing::TempFolder made;
    made.write("game.nes", image);
    ASSERT_EQ(testing::run_program_file(VORLANTH_SYNTHETIC_EXE, {"--data", "data", "--import", "game.nes", "--script", "n0"},
                                        {.vars = {}, .cwd = made.path.string()})
                  .status,
              0);
    const std::string new_pack = testing::read_whole(made.path / "data/packs/game/pack.zon");
    const std::string old_pack = new_pack + "// the user's own\n";
    for (const bool exchange : {true, false}) {
        for (const bool to_the_exit : {false, true}) {
            for (long fail_at = 1; fail_at <= 24; ++fail_at) {
                testing::TempFolder t;
                stdfs::copy(made.path, t.path, stdfs::copy_options::recursive);
                t.write("data/packs/game/pack.zon", old_pack);
                t.write("data/packs/game/notes.txt", "mine");
                std::vector<std::string> vars{std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS, "VORLANTH_NO_FLUSH=1",
                                              "VORLANTH_FAIL_NEW=" + std::to_string(fail_at)};
                if (!exchange) vars.push_back("VORLANTH_FAIL_RENAMEAT2=1=22");
                if (to_the_exit) vars.push_back("VORLANTH_FAIL_NEW_ON=1");
                const testing::ProcessResult r = testing::run_program_file(
                    VORLANTH_SYNTHETIC_EXE, {"--data", "data", "--import", "game.nes", "--script", "n0"},
                    {.vars = vars, .cwd = t.path.string()});
                const std::string at = std::string(exchange ? "exchanged" : "moved aside first") +
                                       (to_the_exit ? ", to the exit" : "") + ", allocation " +
                                       std::to_string(fail_at) + ": " + r.err;
                EXPECT_EQ(testing::read_whole(t.path / "data/packs/game/notes.txt"), "mine") << at;
                EXPECT_EQ(names_in(t.path / "data/packs", true), std::vector<std::string>{}) << at;
                const std::string pack = testing::read_whole(t.path / "data/packs/game/pack.zon");
                if (pack == new_pack) {
                    EXPECT_TRUE(r.err.starts_with(imported)) << at;
                    EXPECT_EQ(r.err.find("cannot import"), std::string::npos) << at;
                } else {
                    EXPECT_EQ(pack, old_pack) << at;
                    EXPECT_NE(r.err.find("vorlanth: cannot import game.nes: "), std::string::npos) << at;
                    EXPECT_EQ(r.err.find("imported into"), std::string::npos) << at;
                }
            }
        }
    }
}

// The whole program as main runs it, with each allocation failing in turn, its argument
// list and its last line too: it ends with "vorlanth: OutOfMemory" and status 1, or as a
// whole run ends; never by an abort.
TEST(RunMemory, EveryAllocationOfTheProgramEndsInALine) {
    testing::TempFolder t;
    const std::string swatch = (t.path / "swatch.png").string();
    const struct Case {
        std::vector<const char*> argv;
        int status;  // of a whole run
    } cases[] = {
        {{"vorlanth", "--bogus"}, 2},
        {{"vorlanth", "--color-swatch", swatch.c_str()}, 0},
    };
    for (const Case& c : cases) {
        for (long fail_at = 1;; ++fail_at) {
            ::testing::internal::CaptureStderr();
            failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
            const int status = run_main(static_cast<int>(c.argv.size()), c.argv.data());
            const bool cut_short = failing_new.count >= fail_at;
            failing_new.armed = false;
            const std::string err = ::testing::internal::GetCapturedStderr();
            if (!cut_short) {
                EXPECT_EQ(status, c.status) << c.argv[1] << ": " << err;
                break;
            }
            if (status != c.status) {
                EXPECT_EQ(status, 1) << c.argv[1] << ", allocation " << fail_at;
                EXPECT_NE(err.find("OutOfMemory"), std::string::npos) << c.argv[1] << ", allocation " << fail_at;
            }
        }
    }
}

// Memory that runs out while the environment is read, before the run starts: the line of
// the environment that could not be read, and status 1. Only HOME is set, and too long for
// a string to hold in itself, so that reading it allocates once (an XDG list with a relative
// entry would be written anew first).
TEST(RunMemory, AnEnvironmentThatCannotBeReadHasItsOwnLine) {
    const struct Variable {
        const char* name;
        const char* value;  // null: unset for the test
    } variables[] = {{"APPDATA", nullptr},
                     {"XDG_DATA_HOME", nullptr},
                     {"XDG_DATA_DIRS", nullptr},
                     {"XDG_CONFIG_DIRS", nullptr},
                     {"HOME", "/home/a-user-whose-name-is-long"}};
    std::vector<std::optional<std::string>> before;
    for (const Variable& v : variables) {
        const char* now = std::getenv(v.name);
        before.push_back(now != nullptr ? std::optional<std::string>(now) : std::nullopt);
        if (v.value != nullptr) ::setenv(v.name, v.value, 1);
        else ::unsetenv(v.name);
    }
    const std::vector<const char*> argv{"vorlanth", "--bogus"};
    int told = 0;
    for (long fail_at = 1;; ++fail_at) {
        ::testing::internal::CaptureStderr();
        failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
        const int status = run_main(static_cast<int>(argv.size()), argv.data());
        const bool cut_short = failing_new.count >= fail_at;
        failing_new.armed = false;
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (!cut_short) break;
        if (err == "vorlanth: failed to parse environment variables: OutOfMemory\n") {
            EXPECT_EQ(status, 1);
            ++told;
        }
    }
    for (size_t i = 0; i < std::size(variables); ++i) {
        if (before[i]) ::setenv(variables[i].name, before[i]->c_str(), 1);
        else ::unsetenv(variables[i].name);
    }
    EXPECT_EQ(told, 1);
}

// A window run whose settings.zon is kept aside as it is read, with each allocation from
// the keep-aside to the window's start failing in turn (the window cannot open: no such
// video driver): however the run ends, the line of the copy is shown before its last.
TEST(RunMemory, AFileKeptAsideAtTheStartIsToldWhicheverAllocationFails) {
    testing::TempFolder t;
    const std::string data = (t.path / "data").string();
    const std::vector<const char*> argv{"vorlanth", "--data", data.c_str()};
    const auto run = [&](long fail_at) {
        stdfs::remove_all(data);
        stdfs::create_directories(data);
        std::ofstream(stdfs::path(data) / "settings.zon") << ".{ .colour = 3 }\n";
        ::testing::internal::CaptureStderr();
        failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
        const int status = run_main(static_cast<int>(argv.size()), argv.data());
        const long count = failing_new.count;
        failing_new.armed = false;
        return std::tuple{status, count, ::testing::internal::GetCapturedStderr()};
    };
    // No window may open: a video driver that does not exist, over the program's own choice
    // (SDL reads its environment once per process, so the hint, not the variable).
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, "none", SDL_HINT_OVERRIDE);
    const auto [whole_status, allocations, whole_err] = run(0);
    EXPECT_EQ(whole_status, 1) << whole_err;
    // From the last allocation back to the first before the file was kept aside.
    long kept = 0;
    for (long fail_at = allocations; fail_at > 0; --fail_at, ++kept) {
        const auto [status, count, err] = run(fail_at);
        if (!stdfs::exists(stdfs::path(data) / "settings.zon.bad")) break;
        EXPECT_EQ(status, 1) << "allocation " << fail_at;
        EXPECT_TRUE(err.starts_with("vorlanth: settings.zon is left out; kept as settings.zon.bad:\n"))
            << "allocation " << fail_at << ": " << err;
    }
    EXPECT_GT(kept, 10) << "runs that failed after the file was kept aside";
    SDL_ResetHint(SDL_HINT_VIDEO_DRIVER);
    SDL_Quit();
}

// A run's user files with each allocation failing in turn, from the opening of the data
// folder through the reading of settings.zon and the progress to the run's last writes.
// The run goes on or ends with OutOfMemory, and afterwards each file is whole and holds
// what the user had in it: exactly as it was, or with the run's change over the user's own
// values. A file that could not be read stays exactly as it was; a write is reported as
// what happened on disk; nothing changed on disk, so nothing is kept as ".changed"; no
// temporary is left. A run that changed nothing writes nothing and fails at nothing.
TEST(RunMemory, UserFilesKeepTheUsersContentWhicheverAllocationFails) {
    testing::TempFolder t;
    // A path too long for a string's own buffer, so that each file call allocates.
    const std::string data = (t.path / "a data folder with a long name").string();
    const std::string old_settings = ".{ .volume = 40, .scale = 2 }\n";
    Progress reached;  // three levels of four reached, with their best times
    reached.at = 2;
    reached.levels = {{true, 3120}, {true, 2875}, {true, 4000}};
    const std::string old_progress = zon::write_text(reached);
    const stdfs::path settings_path = stdfs::path(data) / "settings.zon";
    const stdfs::path progress_path = stdfs::path(data) / "saves" / "builtin.zon";

    for (const bool changes : {true, false}) {
        for (long fail_at = 1;; ++fail_at) {
            stdfs::remove_all(data);
            stdfs::create_directories(progress_path.parent_path());
            std::ofstream(settings_path, std::ios::binary) << old_settings;
            std::ofstream(progress_path, std::ios::binary) << old_progress;
            Problem problem;
            failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
            const Status status = catching_out_of_memory([&]() -> Status {
                DataFolder held = hold_data_folder(data);
                Saves saves = open_user_files(&held, std::nullopt, problem);
                Settings stored = read_settings(saves, problem);
                Progress progress = load_progress(saves, 4, problem);
                bool settings_changed = false, progress_changed = false;
                if (changes) {
                    // The run: a setting changed, the fourth level reached and played last.
                    stored.speed = 75;
                    progress.levels[3].reached = true;
                    progress.at = 3;
                    settings_changed = progress_changed = true;
                }
                if (!write_saves_at_end(saves, stored, settings_changed, progress, progress_changed,
                                        ContinuePoint::recorded, Unwritten{}, problem))
                    return fail(Error::CannotWrite);
                return {};
            });
            const bool cut_short = failing_new.count >= fail_at;
            failing_new.armed = false;
            const std::string at = (changes ? "a run with changes, allocation " : "a run without, allocation ") +
                                   std::to_string(fail_at) + ": " + problem.warnings;

            // Nothing but the two files: no temporary, no ".changed", no ".bad".
            EXPECT_EQ(names_in(data, true), std::vector<std::string>{}) << at;
            EXPECT_EQ(names_in(data, false), (std::vector<std::string>{"saves", "settings.zon"})) << at;
            EXPECT_EQ(names_in(stdfs::path(data) / "saves", false), std::vector<std::string>{"builtin.zon"}) << at;
            EXPECT_EQ(problem.warnings.find("changed on disk"), std::string::npos) << at;

            // Each file whole, with the user's values in it.
            std::vector<zon::Diagnostic> problems;
            const std::string settings_text = testing::read_whole(settings_path);
            const Result<Settings> settings = zon::read_text_all<Settings>(settings_text, problems);
            ASSERT_TRUE(settings) << at;
            EXPECT_EQ(settings->volume, 40) << at;
            EXPECT_EQ(settings->scale, 2) << at;
            const std::string progress_file = testing::read_whole(progress_path);
            const Result<Progress> progress = zon::read_text_all<Progress>(progress_file, problems);
            ASSERT_TRUE(progress) << at;
            ASSERT_GE(progress->levels.size(), 3u) << at;
            for (size_t i = 0; i < 3; i++) EXPECT_EQ(progress->levels[i], reached.levels[i]) << at;

            // What the run said is what happened: a file it could not read or write is as
            // it was; one it wrote is not reported as a failure.
            for (const auto& [name, text, old] : {std::tuple{"settings.zon", settings_text, old_settings},
                                                  std::tuple{"saves/builtin.zon", progress_file, old_progress}}) {
                const bool unread = problem.warnings.find("cannot read " + std::string(name)) != std::string::npos;
                const bool unwritten = problem.warnings.find("cannot write " + std::string(name)) != std::string::npos;
                if (unread || unwritten || !changes) {
                    EXPECT_EQ(text, old) << name << ", " << at;
                }
                if (unread) {
                    EXPECT_NE(problem.warnings.find("cannot read " + std::string(name) + ": OutOfMemory; this run saves "
                                                    "nothing to it\n"),
                              std::string::npos)
                        << at;
                }
            }
            if (!changes) {
                EXPECT_EQ(problem.warnings.find("cannot write"), std::string::npos) << at;
                if (!status) {
                    EXPECT_EQ(status.error(), Error::OutOfMemory) << at;
                }
            }
            if (!cut_short) {
                EXPECT_TRUE(status) << at;
                EXPECT_EQ(problem.warnings, "") << at;
                EXPECT_EQ(settings->speed, changes ? 75 : 100) << at;
                // A run that changed nothing left the file of three levels as it was.
                EXPECT_EQ(progress->levels.size() == 4 && progress->levels[3].reached, changes) << at;
                break;
            }
        }
    }
}

// Memory that runs out while a user file's text is read or made passes up to the
// operation's one catch (read_settings, load_progress, write_user_file), which alone tells
// it from a text with problems.
TEST(RunMemory, ATextReadOrMadeLetsMemoryThatRunsOutPass) {
    std::vector<zon::Diagnostic> problems;
    const std::string text = ".{ .volume = 40, .bindings = .{ .jump = .{ .keys = .{\"K\"} } } }\n";
    Progress progress;
    progress.levels = {{true, 3120}, {true, 2875}, {true, 4000}};
    for (long fail_at : {1, 2, 3}) {
        failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
        EXPECT_THROW((void)zon::read_text_all<Settings>(text, problems), std::bad_alloc) << fail_at;
        failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
        EXPECT_THROW((void)zon::write_text(progress), std::bad_alloc) << fail_at;
        failing_new.armed = false;
    }
}


// A user file the run cannot use, with each allocation failing in turn from the opening of
// the data folder to the run's last writes: whichever fails, the player is told of the copy
// kept, and the run goes on with what the file held that it could use (volume 80 and player
// two's keys here), or the file stays unread and unmoved. Never are the defaults written
// over a file he was not told of, or that he was told still holds.
TEST(RunMemory, AFileKeptAsideIsToldWhicheverAllocationFails) {
    testing::TempFolder t;
    const std::string data = (t.path / "a data folder with a long name").string();
    const struct Case {
        const char* what;
        const char* file;
        std::string text;
        std::string line;  // the line of the copy kept
        int volume;        // what a run that read the file plays with
    } cases[] = {
        {"a key name unknown", "settings.zon",
         ".{ .volume = 80, .bindings = .{ .jump = .{ .keys = .{ \"K\", \"No Such Key\" } } },"
         " .bindings_two = .{ .jump = .{ .keys = .{\"M\"} } } }\n",
         "vorlanth: settings.zon: no key or pad button \"No Such Key\"; player one has his default keys; kept as "
         "settings.zon.bad\n",
         80},
        {"a typo in settings.zon", "settings.zon", ".{ .volume = 80,, }\n",
         "vorlanth: settings.zon is left out; kept as settings.zon.bad:\n"
         "settings.zon:1:17: error: expected a field '.name = value'\n",
         100},
        {"a typo in the progress", "saves/builtin.zon", ".{ .at = 1,, }\n",
         "vorlanth: saves/builtin.zon is left out; kept as saves/builtin.zon.bad:\n"
         "saves/builtin.zon:1:12: error: expected a field '.name = value'\n",
         100},
    };
    for (const Case& c : cases) {
        const stdfs::path file = stdfs::path(data) / c.file;
        const std::string kept_copy = file.string() + ".bad";
        for (long fail_at = 1;; ++fail_at) {
            stdfs::remove_all(data);
            stdfs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << c.text;
            Problem problem;
            std::optional<int> played;  // the volume the run played with, once it read the settings
            failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
            const Status status = catching_out_of_memory([&]() -> Status {
                DataFolder held = hold_data_folder(data);
                Saves saves = open_user_files(&held, std::nullopt, problem);
                Settings stored = read_settings(saves, problem);
                played = stored.volume;
                Progress progress = load_progress(saves, 4, problem);
                bool settings_changed = false, progress_changed = false;
                (void)write_saves_at_end(saves, stored, settings_changed, progress, progress_changed,
                                         ContinuePoint::as_read, Unwritten{}, problem);
                return {};
            });
            const bool cut_short = failing_new.count >= fail_at;
            failing_new.armed = false;
            const std::string at = std::string(c.what) + ", allocation " + std::to_string(fail_at) + ": " + problem.warnings;

            if (stdfs::exists(kept_copy)) {
                EXPECT_EQ(testing::read_whole(kept_copy), c.text) << at;
                EXPECT_NE(problem.warnings.find(c.line), std::string::npos) << at;
                if (played) {
                    EXPECT_EQ(*played, c.volume) << at;
                }
                if (std::string_view(c.file) == "settings.zon" && stdfs::exists(file)) {
                    // Written at the end: what the run played with, never the defaults over
                    // what the file held and the player was told holds.
                    std::vector<zon::Diagnostic> problems;
                    const Result<Settings> written = zon::read_text_all<Settings>(testing::read_whole(file), problems);
                    ASSERT_TRUE(written) << at;
                    EXPECT_EQ(written->volume, c.volume) << at;
                    ASSERT_TRUE(written->bindings_two) << at;
                    EXPECT_EQ(written->bindings_two->jump.keys == std::vector<std::string>{"M"}, c.volume == 80) << at;
                }
            } else {
                EXPECT_EQ(testing::read_whole(file), c.text) << at;
                EXPECT_EQ(problem.warnings.find("kept as"), std::string::npos) << at;
                // Unread and said so, or the data folder not opened, or the start-up ended
                // with OutOfMemory before the file was read.
                const bool unread = problem.warnings.find("vorlanth: cannot read " + std::string(c.file) +
                                                          ": OutOfMemory; this run saves nothing to it\n") !=
                                    std::string::npos;
                EXPECT_TRUE(unread || problem.warnings.starts_with("vorlanth: cannot open ") ||
                            status == fail(Error::OutOfMemory))
                    << at;
            }
            if (!cut_short) {
                EXPECT_TRUE(stdfs::exists(kept_copy)) << at;
                EXPECT_EQ(problem.warnings, c.line) << at;
                break;
            }
        }
    }
}


// The same for a version that another program wrote while the game ran: whichever
// allocation of the write fails, a version kept as ".changed" is told, and one not kept
// stays in place as that program wrote it.
TEST(RunMemory, AVersionKeptAsChangedIsToldWhicheverAllocationFails) {
    testing::TempFolder t;
    const std::string theirs = ".{ .volume = 70 }  // theirs\n";
    const stdfs::path file = t.path / "settings.zon";
    const std::string line = "vorlanth: settings.zon changed on disk while the game ran; kept as settings.zon.changed\n";
    for (long fail_at = 1;; ++fail_at) {
        stdfs::remove_all(t.path);
        stdfs::create_directories(t.path);
        std::ofstream(file, std::ios::binary) << ".{ .volume = 80 }\n";
        Problem problem;
        Saves saves = testing::saves_at(t.path.string(), std::nullopt, problem);
        Settings stored = read_settings(saves, problem);
        stdfs::remove(file);
        std::ofstream(file, std::ios::binary) << theirs;
        stored.volume = 60;
        failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
        (void)catching_out_of_memory([&]() -> Status { return write_settings(saves, stored, problem) ? Status{} : fail(Error::CannotWrite); });
        const bool cut_short = failing_new.count >= fail_at;
        failing_new.armed = false;
        const std::string at = "allocation " + std::to_string(fail_at) + ": " + problem.warnings;
        if (stdfs::exists(t.path / "settings.zon.changed")) {
            EXPECT_EQ(testing::read_whole(t.path / "settings.zon.changed"), theirs) << at;
            EXPECT_TRUE(problem.warnings.starts_with(line)) << at;
            if (stdfs::exists(file)) {
                EXPECT_NE(testing::read_whole(file).find(".volume = 60,"), std::string::npos) << at;
            }
        } else {
            EXPECT_EQ(testing::read_whole(file), theirs) << at;
            EXPECT_EQ(problem.warnings.find("kept as"), std::string::npos) << at;
        }
        if (!cut_short) {
            EXPECT_EQ(problem.warnings, line) << at;
            break;
        }
    }
}

}
}
