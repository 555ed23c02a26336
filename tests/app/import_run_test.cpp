// Imports run end to end by the program as it is but for the digest it admits
// (vorlanth-synthetic takes the importer tests' synthetic image), over an old pack folder
// that holds a file of the user's, with faults put into the renames by a preloaded
// library: a file system that cannot swap two names, renames that fail as on a failing
// disk, and a signal right after the old folder is moved aside; and the start after an
// import killed there.
#include "app/process.hpp"
#include "import/pack_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;
using testing::TempFolder;
using testing::names_in;

// The faults of one run: the renameat2 and renameat calls that fail ("<call>=<errno>",
// ...; the first renameat2 is the swap of the two folders), and the signal sent once the
// old folder is moved aside (0 for none).
struct Faults {
    std::string renameat2;
    std::string renameat;
    int signal = 0;
};

// Runs `vorlanth-synthetic --data data --import game.nes --script n0` in t's folder.
testing::ProcessResult import_game(const TempFolder& t, const Faults& f) {
    stdfs::copy_file(VORLANTH_SYNTHETIC_IMAGE, t.path / "game.nes", stdfs::copy_options::overwrite_existing);
    std::vector<std::string> vars = {std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS,
                                     "VORLANTH_FAIL_RENAMEAT2=" + f.renameat2, "VORLANTH_FAIL_RENAMEAT=" + f.renameat};
    if (f.signal != 0)
        vars.insert(vars.end(), {"VORLANTH_TEST_RENAMED_TO=" + import::aside_folder_name("game"),
                                 "VORLANTH_TEST_SIGNAL=" + std::to_string(f.signal)});
    return testing::run_program_file(VORLANTH_SYNTHETIC_EXE, {"--data", "data", "--import", "game.nes", "--script", "n0"},
                                     {.vars = vars, .cwd = t.path.string(), .default_signals = true});
}

// Where the old pack (a member and the user's file) is afterwards and what the run said.
// The swap of the two names is refused in every case, as on a file system that cannot
// swap: the old folder is moved aside, the new one takes its name.
TEST(ImportRun, AnImportThatCannotSwapLosesNoFileOfTheUsers) {
    const std::string aside = "data/packs/" + import::aside_folder_name("game");
    const std::string cannot_write = "vorlanth: cannot import game.nes: cannot write the pack: InputOutput\n";
    const std::string kept = "vorlanth: data/packs/game could not be put back; its old pack is kept as " + aside + "\n";
    struct Case {
        const char* what;
        Faults faults;
        int status;           // -1 when ended by the signal
        std::string err;
        std::string old_at;   // the folder that holds the old pack; empty when the new one is in place
    };
    const Case cases[] = {
        {"the new pack takes the name", {"1=22", ""}, 0, "vorlanth: imported into data/packs/game\n", ""},
        {"the new pack cannot take it: the old goes back", {"1=22", "1=5"}, 1, cannot_write, "data/packs/game"},
        {"nor can the old go back: it stays aside, named", {"1=22", "1=5,2=5"}, 1, cannot_write + kept, aside},
        // The signal waits for the new folder to take the name, or the old one to go back.
        {"a signal", {"1=22", "", SIGTERM}, -1, "", ""},
        {"a signal, and the new pack cannot take the name", {"1=22", "1=5", SIGTERM}, -1, "", "data/packs/game"},
        {"a signal, and neither can take it", {"1=22", "1=5,2=5,3=5", SIGTERM}, -1, kept, aside},
    };
    for (const Case& c : cases) {
        TempFolder t;
        t.write("data/packs/game/pack.zon", "the old pack");
        t.write("data/packs/game/notes.txt", "mine");
        const testing::ProcessResult r = import_game(t, c.faults);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.signal, c.status == -1 ? c.faults.signal : 0) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        const std::string pack = c.old_at.empty() ? "data/packs/game" : c.old_at;
        EXPECT_EQ(names_in(t.path / "data/packs"), std::set<std::string>{stdfs::path(pack).filename().string()})
            << c.what;
        EXPECT_EQ(testing::read_whole(t.path / pack / "notes.txt"), "mine") << c.what;
        EXPECT_EQ(testing::read_whole(t.path / pack / "pack.zon") == "the old pack", !c.old_at.empty()) << c.what;

        // The next import puts an old pack kept aside back first, and replaces it.
        const testing::ProcessResult next = import_game(t, {});
        EXPECT_EQ(next.err, "vorlanth: imported into data/packs/game\n") << c.what;
        EXPECT_EQ(names_in(t.path / "data/packs"), std::set<std::string>{"game"}) << c.what;
        EXPECT_EQ(testing::read_whole(t.path / "data/packs/game/notes.txt"), "mine") << c.what;
    }

    // An old pack kept aside that the next import cannot put back either (its first rename
    // fails) stays there, and is named again.
    TempFolder t;
    t.write("data/packs/game/pack.zon", "the old pack");
    t.write("data/packs/game/notes.txt", "mine");
    ASSERT_EQ(import_game(t, {"1=22", "1=5,2=5"}).err, cannot_write + kept);
    const testing::ProcessResult r = import_game(t, {"1=5", ""});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, cannot_write + kept);
    EXPECT_EQ(names_in(t.path / "data/packs"), std::set<std::string>{stdfs::path(aside).filename().string()});
    EXPECT_EQ(testing::read_whole(t.path / aside / "notes.txt"), "mine");
}


// An import over a pack that holds files of the user's, under a limit on the descriptors a
// process may hold that a small tool run lives in (`ulimit -n 16`): the members are written
// in groups as large as the limit lets them be, and the pack goes in.
TEST(ImportRun, AnImportLivesWithinTheSystemsLimitOnHandles) {
    TempFolder t;
    ASSERT_EQ(import_game(t, {}).status, 0);
    t.write("data/packs/game/notes.txt", "mine");
    t.write("data/packs/game/art/sketch.txt", "drawn");
    const testing::ProcessResult r = testing::run_program_file(
        VORLANTH_SYNTHETIC_EXE, {"--data", "data", "--import", "game.nes", "--script", "n0"},
        {.vars = {}, .cwd = t.path.string(), .open_files_limit = 16});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "vorlanth: imported into data/packs/game\n");
    EXPECT_EQ(testing::read_whole(t.path / "data/packs/game/notes.txt"), "mine");
    EXPECT_EQ(testing::read_whole(t.path / "data/packs/game/art/sketch.txt"), "drawn");
    EXPECT_EQ(names_in(t.path / "data/packs"), std::set<std::string>{"game"});
}

// The hash lines of `--script n60` played on the data folder `data` of t's folder.
struct Played {
    testing::ProcessResult run;
    std::string hashes;
};
Played play(const TempFolder& t, const testing::RunEnvironment& env = {}) {
    testing::RunEnvironment in_t = env;
    in_t.cwd = t.path.string();
    stdfs::remove(t.path / "h.txt");
    Played p{testing::run_program_file(VORLANTH_SYNTHETIC_EXE, {"--data", "data", "--script", "n60", "--hashes", "h.txt"},
                                       in_t),
             ""};
    p.hashes = testing::read_whole(t.path / "h.txt");
    return p;
}

// An import killed between its two renames on a file system that cannot swap two names
// leaves the old pack aside and no pack folder: the next start puts the old folder back
// and plays it; a working folder, whole or half written, stays for the next import. Each
// case's packs folder is made from an imported pack with a file of the user's in it.
TEST(ImportRun, TheNextStartPutsBackAnOldPackAKilledImportLeftAside) {
    const std::string aside = import::aside_folder_name("game");
    const std::string working = import::working_folder_name("game");
    const std::string kept =
        "vorlanth: data/packs/game could not be put back; its old pack is kept as data/packs/" + aside + "\n";
    std::string pack_hashes, builtin_hashes;
    {
        TempFolder t;
        ASSERT_EQ(import_game(t, {}).status, 0);
        pack_hashes = play(t).hashes;
        stdfs::remove_all(t.path / "data/packs");
        builtin_hashes = play(t).hashes;
        ASSERT_NE(pack_hashes, builtin_hashes);
    }
    const auto which = [&](const std::string& hashes) -> std::string {
        if (hashes == pack_hashes) return "the imported pack";
        return hashes == builtin_hashes ? "the built-in pack" : "another";
    };
    enum class Left : unsigned char { killed_import, aside_and_half_working, half_working_alone, aside_and_pack };
    struct Case {
        const char* what;
        Left left;
        bool read_only = false;  // the packs folder, for a run that obeys permissions
        bool put_back;           // the old folder is data/packs/game afterwards
        std::string err;
    };
    const Case cases[] = {
        {"an import killed right after the old folder moved aside", Left::killed_import, false, true, ""},
        {"the old folder aside and a half-written working folder", Left::aside_and_half_working, false, true, ""},
        {"a half-written working folder alone (a first import)", Left::half_working_alone, false, false, ""},
        // Its place taken again (the user made the pack anew, or copied one in): it stays
        // aside, and every start says where.
        {"the old folder aside, the pack in its place", Left::aside_and_pack, false, false, kept},
        {"the old folder aside in a read-only packs folder", Left::killed_import, true, false, kept},
    };
    for (const Case& c : cases) {
        TempFolder t;
        ASSERT_EQ(import_game(t, {}).status, 0) << c.what;
        t.write("data/packs/game/notes.txt", "mine");
        const stdfs::path packs = t.path / "data/packs";
        struct stat old_folder {};
        ASSERT_EQ(::stat((packs / "game").c_str(), &old_folder), 0);
        std::set<std::string> left;
        switch (c.left) {
        case Left::killed_import: {
            const testing::ProcessResult killed = import_game(t, {"1=22", "", SIGKILL});
            ASSERT_EQ(killed.signal, SIGKILL) << c.what;
            left = {aside, working};
            break;
        }
        case Left::aside_and_half_working:
            stdfs::rename(packs / "game", packs / aside);
            stdfs::create_directory(packs / working);
            stdfs::copy_file(packs / aside / "params.zon", packs / working / "params.zon");
            left = {aside, working};
            break;
        case Left::half_working_alone:
            stdfs::create_directory(packs / working);
            stdfs::copy_file(packs / "game/params.zon", packs / working / "params.zon");
            stdfs::remove_all(packs / "game");
            left = {working};
            break;
        case Left::aside_and_pack:
            stdfs::create_directory(packs / aside);
            stdfs::copy_file(packs / "game/pack.zon", packs / aside / "pack.zon");
            left = {"game", aside};
            break;
        }
        ASSERT_EQ(names_in(packs), left) << c.what;
        if (c.read_only) ::chmod(packs.c_str(), 0555);
        const Played next = play(t, {.vars = {}, .cwd = {}, .file_size_limit = {}, .obey_permissions = c.read_only});
        ::chmod(packs.c_str(), 0755);
        // A root without the power to give up its powers cannot be held by a folder.
        if (c.read_only && next.run.status == 127 && next.run.err.empty())
            GTEST_SKIP() << "the run could not give up the powers that pass over permissions";
        EXPECT_EQ(next.run.status, 0) << c.what;
        EXPECT_EQ(next.run.err, c.err) << c.what;
        const bool pack_plays = c.put_back || c.left == Left::aside_and_pack;
        EXPECT_EQ(which(next.hashes), pack_plays ? "the imported pack" : "the built-in pack") << c.what;
        if (c.put_back) {
            left.erase(aside);
            left.insert("game");
            struct stat now {};
            EXPECT_EQ(::stat((packs / "game").c_str(), &now), 0) << c.what;
            EXPECT_EQ(now.st_ino, old_folder.st_ino) << c.what;
            EXPECT_EQ(testing::read_whole(packs / "game/notes.txt"), "mine") << c.what;
        }
        EXPECT_EQ(names_in(packs), left) << c.what;
        if (c.left == Left::aside_and_half_working || c.left == Left::half_working_alone) {
            EXPECT_EQ(names_in(packs / working), std::set<std::string>{"params.zon"}) << c.what;
        }
    }
}

// Whether a process waits for the lock of a folder (/proc/locks lists a waiter under the
// lock it waits for, after "->"); nullopt where the list cannot be read.
std::optional<bool> lock_waited_for(const stdfs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
    std::ifstream locks("/proc/locks");
    if (!locks) return std::nullopt;
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
    return false;
}

// A start never meets an import under way: it waits for the lock an import holds on the
// packs folder, and finds the import's outcome. The test holds that lock with the packs
// folder as an import leaves it between its two renames (the old folder aside, the new one
// not yet in its place); once the start waits, the new pack takes the name, the old folder
// goes, and the lock is let go.
TEST(ImportRun, AStartWaitsForAnImportUnderWay) {
    const std::string aside = import::aside_folder_name("game");
    const std::string working = import::working_folder_name("game");
    TempFolder t;
    ASSERT_EQ(import_game(t, {}).status, 0);
    const stdfs::path packs = t.path / "data/packs";
    t.write("data/packs/game/notes.txt", "mine");
    stdfs::copy(packs / "game", packs / working, stdfs::copy_options::recursive);
    t.write("data/packs/" + working + "/new.txt", "the new pack");
    stdfs::rename(packs / "game", packs / aside);
    const int lock = ::open(packs.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    std::atomic<bool> ended{false};
    Played next;
    std::thread start([&] {
        next = play(t);
        ended = true;
    });
    std::optional<bool> waits = false;
    while (waits == false && !ended) {
        waits = lock_waited_for(packs);
        std::this_thread::yield();
    }
    std::error_code ec;
    stdfs::rename(packs / working, packs / "game", ec);
    stdfs::remove_all(packs / aside);
    ::close(lock);
    start.join();
    if (!waits) GTEST_SKIP() << "/proc/locks cannot be read";
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(next.run.status, 0);
    EXPECT_EQ(next.run.err, "");
    EXPECT_EQ(names_in(packs), std::set<std::string>{"game"});
    EXPECT_EQ(testing::read_whole(packs / "game/new.txt"), "the new pack");
    EXPECT_EQ(testing::read_whole(packs / "game/notes.txt"), "mine");
}

}
}
