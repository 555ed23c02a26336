// settings.zon, progress files and the data folder they live in.
#include "temp_folder.hpp"
#include "app/messages.hpp"
#include "app/user_files/bindings.hpp"
#include "app/options.hpp"
#include "app/user_files/progress_file.hpp"
#include "app/user_files/saves.hpp"
#include "app/user_files/settings_file.hpp"
#include "app/process.hpp"
#include "app/saves_at.hpp"
#include "app/user_file_records.hpp"
#include "zon/zon.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;

using testing::TempFolder;
using testing::progress_from_text;
using testing::settings_from_text;

std::string fixture(const char* name) { return testing::read_whole(stdfs::path(VORLANTH_FIXTURES) / name); }

void put(const stdfs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The warnings a call leaves in the run's problem record.
std::string warnings_of(const std::function<void(Problem&)>& f) {
    Problem problem;
    f(problem);
    return problem.warnings;
}

// A user file written with a text made before the write.
bool write_user_file(Saves& saves, std::string_view path, std::string_view text, Problem& problem) {
    return vorlanth::write_user_file(saves, path, [&] { return std::string(text); }, problem);
}

std::vector<std::string> names_in(const stdfs::path& p) {
    std::vector<std::string> out;
    for (auto& e : stdfs::directory_iterator(p)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// --- the data folder -------------------------------------------------------------------

TEST(Saves, ProgressPathFromThePackFoldersLastComponent) {
    struct Case {
        std::optional<std::string_view> pack;
        std::optional<std::string> path;
    };
    for (const Case& c : {
             Case{std::nullopt, "saves/builtin.zon"},
             Case{"packs/alpha", "saves/packs/alpha.zon"},
             Case{"packs/alpha/", "saves/packs/alpha.zon"},
             Case{"packs/alpha//", "saves/packs/alpha.zon"},
             Case{"C:\\games\\My Pack\\", "saves/packs/My Pack.zon"},
             Case{"alpha", "saves/packs/alpha.zon"},
             Case{"packs/two..three", std::nullopt},
             Case{"packs/..", std::nullopt},
             Case{"/", std::nullopt},
             Case{"", std::nullopt},
             Case{"C:\\", std::nullopt},
         }) {
        EXPECT_EQ(progress_path_for(c.pack), c.path) << (c.pack ? *c.pack : "builtin");
    }
}

TEST(Saves, OpenMakesTheDataFolderOrReportsWhyNot) {
    TempFolder t;
    std::string data = (t.path / "a" / "b" / "vorlanth").string();
    std::string err = warnings_of([&](Problem& problem) {
        Saves saves = testing::saves_at(data, "packs/alpha/", problem);
        EXPECT_NE(saves.use, FolderUse::none);
        EXPECT_EQ(saves.progress_path, "saves/packs/alpha.zon");
    });
    EXPECT_EQ(err, "");
    EXPECT_TRUE(stdfs::is_directory(data));

    put(t.path / "file", "x");
    std::string blocked = (t.path / "file" / "vorlanth").string();
    err = warnings_of([&](Problem& problem) { EXPECT_EQ(testing::saves_at(blocked, std::nullopt, problem).use, FolderUse::none); });
    EXPECT_EQ(err, "vorlanth: cannot make " + blocked + ": NotDir\n");

    err = warnings_of([&](Problem& problem) { EXPECT_EQ(open_user_files(nullptr, std::nullopt, problem).use, FolderUse::none); });
    EXPECT_EQ(err, "vorlanth: no data directory; nothing is saved\n");
}

// The user's files are read from and written to the data folder the run held when it looked
// its path up, whatever a link on the path leads to since; one that was not there then is
// made and held when the files are opened.
TEST(Saves, TheUsersFilesGoToTheDataFolderTheRunHolds) {
    TempFolder t;
    t.write("d/settings.zon", ".{ .volume = 10 }\n");
    t.write("d2/settings.zon", ".{ .volume = 20 }\n");
    stdfs::create_directory_symlink("d2", t.path / "dl");
    DataFolder held = hold_data_folder((t.path / "dl").string());
    stdfs::remove(t.path / "dl");
    stdfs::create_directory_symlink("d", t.path / "dl");
    Problem problem;
    Saves saves = open_saves(held, std::nullopt, problem);
    ASSERT_EQ(saves.use, FolderUse::writes) << problem.warnings;
    Settings settings = read_settings(saves, problem);
    EXPECT_EQ(settings.volume, 20);
    settings.volume = 30;
    ASSERT_TRUE(write_settings(saves, settings, problem)) << problem.warnings;
    EXPECT_EQ(testing::read_whole(t.path / "d/settings.zon"), ".{ .volume = 10 }\n");
    EXPECT_NE(testing::read_whole(t.path / "d2/settings.zon").find(".volume = 30"), std::string::npos);

    // Not there when the run looked: made where the path leads when it is made, and held.
    DataFolder missing = hold_data_folder((t.path / "new").string());
    EXPECT_FALSE(missing.folder.is_open());
    Saves made = open_saves(missing, std::nullopt, problem);
    ASSERT_EQ(made.use, FolderUse::writes) << problem.warnings;
    EXPECT_TRUE(missing.folder.is_open());
    EXPECT_TRUE(stdfs::is_directory(t.path / "new"));
    EXPECT_EQ(problem.warnings, "");
}

TEST(Saves, ReadingAUserFileUnderOneMebibyte) {
    Problem kept;
    TempFolder t;
    Saves saves = testing::saves_at(t.path.string(), std::nullopt, kept);
    ASSERT_NE(saves.use, FolderUse::none);
    std::string err = warnings_of([&](Problem& problem) { EXPECT_FALSE(read_zon_file(saves, "settings.zon", problem)); });
    EXPECT_EQ(err, "");  // a missing file is silent

    put(t.path / "settings.zon", std::string(1048575, ' '));
    err = warnings_of([&](Problem& problem) {
        auto text = read_zon_file(saves, "settings.zon", problem);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->size(), 1048575u);
        EXPECT_EQ(text->c_str()[text->size()], '\0');
    });
    EXPECT_EQ(err, "");

    put(t.path / "settings.zon", std::string(1048576, ' '));
    err = warnings_of([&](Problem& problem) { EXPECT_FALSE(read_zon_file(saves, "settings.zon", problem)); });
    EXPECT_EQ(err, "vorlanth: cannot read settings.zon: StreamTooLong; this run saves nothing to it\n");
    // ...and the settings are the defaults.
    err = warnings_of([&](Problem& problem) { EXPECT_EQ(read_settings(saves, problem), Settings{}); });
    EXPECT_EQ(err, "vorlanth: cannot read settings.zon: StreamTooLong; this run saves nothing to it\n");
    EXPECT_EQ(names_in(t.path), (std::vector<std::string>{"settings.zon"}));

    stdfs::remove(t.path / "settings.zon");
    stdfs::create_directory(t.path / "settings.zon");
    err = warnings_of([&](Problem& problem) { EXPECT_FALSE(read_zon_file(saves, "settings.zon", problem)); });
    EXPECT_EQ(err, "vorlanth: cannot read settings.zon: IsDir\n");
}

// A user file that is there but cannot be read (too long here; a read error or memory that
// runs out the same way) stays exactly as it is for the whole run: no write replaces it,
// none keeps it aside, and its one line says so.
TEST(Saves, AFileThatCannotBeReadIsNotWrittenOverInThatRun) {
    const std::string too_long(1048576, ' ');
    const struct Case {
        const char* file;
        std::string line;
    } cases[] = {
        {"settings.zon", "vorlanth: cannot read settings.zon: StreamTooLong; this run saves nothing to it\n"},
        {"saves/builtin.zon", "vorlanth: cannot read saves/builtin.zon: StreamTooLong; this run saves nothing to it\n"},
    };
    for (const Case& c : cases) {
        TempFolder t;
        t.write(c.file, too_long);
        Problem kept;
        Saves saves = testing::saves_at(t.path.string(), std::nullopt, kept);
        Settings stored;
        Progress progress;
        EXPECT_EQ(warnings_of([&](Problem& problem) {
                      stored = read_settings(saves, problem);
                      progress = load_progress(saves, 4, problem);
                  }),
                  c.line);
        // The run changes both, and writes during play and at its end.
        stored.volume = 10;
        progress.levels[0].reached = true;
        bool settings_changed = true, progress_changed = true;
        EXPECT_EQ(write_saves(saves, stored, settings_changed, progress, progress_changed, ContinuePoint::recorded, kept),
                  Unwritten{});
        settings_changed = progress_changed = true;
        EXPECT_TRUE(write_saves_at_end(saves, stored, settings_changed, progress, progress_changed,
                                       ContinuePoint::recorded, Unwritten{}, kept));
        EXPECT_EQ(testing::read_whole(t.path / c.file), too_long) << c.file;
        EXPECT_EQ(names_in(t.path / "saves"), std::vector<std::string>{"builtin.zon"}) << c.file;
        EXPECT_EQ(kept.warnings, "") << c.file;
    }
}

// A user file that is set aside when read (a typo, a value out of range) is moved out of
// the way at once, under a name that replaces nothing: the message
// names the copy, which is there when the message is. Every version is kept, however
// often it happens, and the next write makes the file anew.
TEST(Saves, EveryLeftOutVersionIsKeptUnderItsOwnName) {
    Problem kept;
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        std::string message_start;  // with <kept> for the name of the copy
    };
    const std::string progress = "saves/packs/alpha.zon";
    const Case cases[] = {
        {"a second comma in settings.zon", "settings.zon", ".{ .volume = 50,, }\n",
         "vorlanth: settings.zon is left out; kept as <kept>:\nsettings.zon:1:"},
        {"a speed out of range", "settings.zon", ".{ .speed = 80 }\n",
         "vorlanth: settings.zon: the speed is 100, 75 or 50; the default settings are used; kept as <kept>\n"},
        {"a typo in a progress file", progress, ".{ .at = 1,, }\n",
         "vorlanth: saves/packs/alpha.zon is left out; kept as <kept>:\nsaves/packs/alpha.zon:1:"},
        // A binding set the game cannot use gives that player his default keys, which the
        // next write stores: the file as the player wrote it, his other keys in it, is kept.
        {"a key name the game does not know", "settings.zon",
         ".{ .bindings = .{ .left = .{ .keys = .{ \"Left\", \"Q\" } }, .jump = .{ .keys = .{ \"K\", \"No Such Key\" } } } }\n",
         "vorlanth: settings.zon: no key or pad button \"No Such Key\"; player one has his default keys; kept as "
         "<kept>\n"},
        {"a pad button name of player two", "settings.zon",
         ".{ .bindings_two = .{ .run = .{ .keys = .{\"U\"}, .pad = .{ \"x\", \"trigger\" } } } }\n",
         "vorlanth: settings.zon: no key or pad button \"trigger\"; player two has his default keys; kept as <kept>\n"},
        {"a fifth name in a list", "settings.zon",
         ".{ .bindings = .{ .run = .{ .keys = .{ \"Z\", \"X\", \"C\", \"V\", \"B\" } } } }\n",
         "vorlanth: settings.zon: player one's run has more than four keys; player one has his default keys; kept as "
         "<kept>\n"},
    };
    for (const Case& c : cases) {
        TempFolder t;
        const bool settings = c.file == "settings.zon";
        // Three runs, each finding its own broken version of the file: the third finds
        // two copies already and keeps its own as the third.
        for (int run = 0; run < 3; run++) {
            const std::string text = c.text + std::string(static_cast<size_t>(run), '\n');
            t.write(c.file, text);
            Saves saves = testing::saves_at(t.path.string(), "packs/alpha", kept);
            ASSERT_EQ(saves.use, FolderUse::writes);
            const std::string err = warnings_of([&](Problem& problem) {
                if (settings) EXPECT_EQ(read_settings(saves, problem), Settings{});
                else EXPECT_EQ(load_progress(saves, 2, problem), fit_progress(Progress{}, 2));
            });
            const std::string copy = c.file + ".bad" + (run == 0 ? "" : "." + std::to_string(run));
            std::string expected = c.message_start;
            expected.replace(expected.find("<kept>"), 6, copy);
            EXPECT_TRUE(err.starts_with(expected)) << c.what << ": " << err;
            EXPECT_EQ(testing::read_whole(t.path / copy), text) << c.what << ": the copy is there with the message";
            EXPECT_FALSE(stdfs::exists(t.path / c.file)) << c.what;

            // The next write makes the file anew and leaves every copy as it is.
            EXPECT_EQ(warnings_of([&](Problem& problem) {
                          if (settings) {
                              Settings s;
                              s.volume = 10;
                              write_settings(saves, s, problem);
                          } else {
                              Progress p;
                              p.at = 1;
                              EXPECT_TRUE(write_progress(saves, p, ContinuePoint::as_read, problem));
                          }
                      }),
                      "")
                << c.what;
            EXPECT_NE(testing::read_whole(t.path / c.file).find(settings ? ".volume = 10" : ".at = 1"), std::string::npos)
                << c.what;
        }
        for (int run = 0; run < 3; run++) {
            const std::string copy = c.file + ".bad" + (run == 0 ? "" : "." + std::to_string(run));
            EXPECT_EQ(testing::read_whole(t.path / copy), c.text + std::string(static_cast<size_t>(run), '\n'))
                << c.what;
        }
    }
}

// A name that is a folder or a named pipe could not be read because of what it is: no
// copy is kept and it is never written over. A file that cannot be moved aside stays
// where it is and is not written over either.
TEST(Saves, WhatCannotBeKeptIsLeftAlone) {
    Problem kept;
    TempFolder t;
    stdfs::create_directories(t.path / "settings.zon" / "mine");
    stdfs::create_directories(t.path / "saves" / "packs");
    ASSERT_EQ(::mkfifo((t.path / "saves" / "packs" / "alpha.zon").c_str(), 0644), 0);
    Saves saves = testing::saves_at(t.path.string(), "packs/alpha", kept);
    std::string err = warnings_of([&](Problem& problem) {
        EXPECT_EQ(read_settings(saves, problem), Settings{});
        EXPECT_EQ(load_progress(saves, 2, problem), fit_progress(Progress{}, 2));
    });
    EXPECT_EQ(err, "vorlanth: cannot read settings.zon: IsDir\n"
                   "vorlanth: cannot read saves/packs/alpha.zon: NotRegularFile\n");
    err = warnings_of([&](Problem& problem) {
        Settings changed;
        changed.volume = 5;
        write_settings(saves, changed, problem);
        Progress p;
        p.at = 1;
        EXPECT_TRUE(write_progress(saves, p, ContinuePoint::as_read, problem));
    });
    EXPECT_EQ(err, "");
    EXPECT_TRUE(stdfs::is_directory(t.path / "settings.zon" / "mine"));
    EXPECT_TRUE(stdfs::is_fifo(t.path / "saves" / "packs" / "alpha.zon"));
    EXPECT_EQ(names_in(t.path), (std::vector<std::string>{"saves", "settings.zon"}));

    // Every name a copy could take is taken.
    TempFolder u;
    u.write("settings.zon", ".{ .speed = 80 }\n");
    u.write("settings.zon.bad", "");
    for (int n = 1; n < 1000; n++) u.write("settings.zon.bad." + std::to_string(n), "");
    Saves other = testing::saves_at(u.path.string(), std::nullopt, kept);
    err = warnings_of([&](Problem& problem) { read_settings(other, problem); });
    EXPECT_EQ(err, "vorlanth: settings.zon: the speed is 100, 75 or 50; the default settings are used\n"
                   "vorlanth: cannot keep settings.zon: PathAlreadyExists; it is not written over\n");
    err = warnings_of([&](Problem& problem) {
        Settings changed;
        changed.volume = 5;
        write_settings(other, changed, problem);
    });
    EXPECT_EQ(err, "");
    EXPECT_EQ(testing::read_whole(u.path / "settings.zon"), ".{ .speed = 80 }\n");
}

// A read-only file that cannot be used is neither moved nor replaced, whoever runs the
// game (root passes every access test, so the mode decides): its line says why, the run
// uses what it can of it and the defaults for the rest, a run that changes nothing writes
// nothing, and a change meets the file as any read-only file is met. Should the user make
// it writable while the game runs, it is kept before a change is written over it.
TEST(Saves, AReadOnlyFileThatCannotBeUsedStaysAsItIs) {
    const std::string stays = "; it is read-only, so it stays as it is";
    const struct Case {
        const char* what;
        const char* file;
        std::string text;
        std::string line;  // before the note
        std::string rest;  // after it
        int volume;        // the stored settings' volume
    } cases[] = {
        {"a typo in settings.zon", "settings.zon", ".{ .volume = 40,, }\n", "vorlanth: settings.zon is left out",
         ":\nsettings.zon:1:17: error: expected a field '.name = value'\n", 100},
        {"a speed out of range", "settings.zon", ".{ .volume = 40, .speed = 80 }\n",
         "vorlanth: settings.zon: the speed is 100, 75 or 50; the default settings are used", "\n", 100},
        {"a key name unknown", "settings.zon",
         ".{ .volume = 40, .bindings = .{ .jump = .{ .keys = .{ \"K\", \"No Such Key\" } } },"
         " .bindings_two = .{ .jump = .{ .keys = .{\"M\"} } } }\n",
         "vorlanth: settings.zon: no key or pad button \"No Such Key\"; player one has his default keys", "\n", 40},
        {"a typo in a progress file", "saves/builtin.zon", ".{ .at = 1,, }\n", "vorlanth: saves/builtin.zon is left out",
         ":\nsaves/builtin.zon:1:12: error: expected a field '.name = value'\n", 100},
    };
    for (const Case& c : cases) {
        TempFolder t;
        t.write(c.file, c.text);
        const stdfs::path file = t.path / c.file;
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        const bool settings = std::string_view(c.file) == "settings.zon";
        Problem kept;
        Saves saves = testing::saves_at(t.path.string(), std::nullopt, kept);
        Settings stored;
        Progress progress;
        EXPECT_EQ(warnings_of([&](Problem& problem) {
                      stored = read_settings(saves, problem);
                      progress = load_progress(saves, 4, problem);
                  }),
                  c.line + stays + c.rest)
            << c.what;
        EXPECT_EQ(stored.volume, c.volume) << c.what;
        EXPECT_FALSE(stored.bindings) << c.what;
        EXPECT_EQ(stored.bindings_two.has_value(), c.volume == 40) << c.what;

        // A run that changes nothing: nothing is written, nothing fails.
        bool settings_changed = false, progress_changed = false;
        EXPECT_TRUE(write_saves_at_end(saves, stored, settings_changed, progress, progress_changed,
                                       ContinuePoint::as_read, Unwritten{}, kept))
            << c.what << ": " << kept.warnings;
        EXPECT_EQ(kept.warnings, "") << c.what;
        // A change: the file is met as any read-only file is.
        (settings ? settings_changed : progress_changed) = true;
        stored.volume = 30;
        progress.at = 2;
        EXPECT_EQ(warnings_of([&](Problem& problem) {
                      EXPECT_FALSE(write_saves(saves, stored, settings_changed, progress, progress_changed,
                                               ContinuePoint::recorded, problem) == Unwritten{});
                  }),
                  "vorlanth: cannot write " + std::string(c.file) + ": AccessDenied\n")
            << c.what;
        EXPECT_EQ(testing::read_whole(file), c.text) << c.what;
        EXPECT_EQ(names_in(file.parent_path()), std::vector<std::string>{file.filename().string()}) << c.what;

        // Made writable while the game runs: kept before the change is written.
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        (settings ? settings_changed : progress_changed) = true;
        EXPECT_EQ(warnings_of([&](Problem& problem) {
                      EXPECT_EQ(write_saves(saves, stored, settings_changed, progress, progress_changed,
                                            ContinuePoint::recorded, problem),
                                Unwritten{});
                  }),
                  "vorlanth: " + std::string(c.file) + " is no longer read-only; kept as " + c.file + ".bad\n")
            << c.what;
        EXPECT_EQ(testing::read_whole(t.path / (std::string(c.file) + ".bad")), c.text) << c.what;
        EXPECT_NE(testing::read_whole(file).find(settings ? ".volume = 30" : ".at = 2"), std::string::npos) << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << c.what;
    }

    // A version another program left read-only while the game ran is not moved aside
    // either: a change meets it as the read-only file it is.
    TempFolder t;
    t.write("settings.zon", ".{ .volume = 40 }\n");
    Problem kept;
    Saves saves = testing::saves_at(t.path.string(), std::nullopt, kept);
    Settings stored = read_settings(saves, kept);
    stdfs::remove(t.path / "settings.zon");
    t.write("settings.zon", ".{ .volume = 20 }  // theirs\n");
    ASSERT_EQ(::chmod((t.path / "settings.zon").c_str(), 0444), 0);
    stored.volume = 30;
    EXPECT_EQ(warnings_of([&](Problem& problem) { EXPECT_FALSE(write_settings(saves, stored, problem)); }),
              "vorlanth: cannot write settings.zon: AccessDenied\n");
    EXPECT_EQ(testing::read_whole(t.path / "settings.zon"), ".{ .volume = 20 }  // theirs\n");
    EXPECT_EQ(names_in(t.path), std::vector<std::string>{"settings.zon"});
}

// Two copies of the game on one data folder: the first holds the folder's lock and alone
// moves and writes the user's files; the second says so, reads and writes nothing.
TEST(Saves, ASecondCopyOfTheGameSavesNothing) {
    Problem kept;
    TempFolder t;
    const std::string broken = ".{ .volume = 50,, }\n";
    t.write("settings.zon", broken);
    Saves first = testing::saves_at(t.path.string(), std::nullopt, kept);
    Saves second;
    std::string err = warnings_of([&](Problem& problem) { second = testing::saves_at(t.path.string(), std::nullopt, problem); });
    EXPECT_EQ(err, "vorlanth: another copy of the game uses " + t.path.string() + "; nothing is saved\n");
    EXPECT_EQ(first.use, FolderUse::writes);
    EXPECT_EQ(withheld_notice(first, Withheld::saved), "");
    EXPECT_NE(second.use, FolderUse::none);
    EXPECT_EQ(second.use, FolderUse::reads_only);
    EXPECT_EQ(withheld_notice(second, Withheld::saved), "another copy of the game is running. nothing is saved.");

    // The second reports the broken file without claiming a copy, and leaves it.
    err = warnings_of([&](Problem& problem) { EXPECT_EQ(read_settings(second, problem), Settings{}); });
    EXPECT_TRUE(err.starts_with("vorlanth: settings.zon is left out:\n")) << err;
    EXPECT_EQ(testing::read_whole(t.path / "settings.zon"), broken);
    err = warnings_of([&](Problem& problem) { EXPECT_EQ(read_settings(first, problem), Settings{}); });
    EXPECT_TRUE(err.starts_with("vorlanth: settings.zon is left out; kept as settings.zon.bad:\n")) << err;

    Settings mine, theirs;
    mine.volume = 10;
    theirs.volume = 20;
    write_settings(first, mine, kept);
    EXPECT_TRUE(write_progress(second, Progress{.at = 1, .at_expert = false, .beaten = false, .levels = {}, .expert_levels = {}}, ContinuePoint::as_read, kept));
    write_settings(second, theirs, kept);
    EXPECT_NE(testing::read_whole(t.path / "settings.zon").find(".volume = 10"), std::string::npos);
    EXPECT_EQ(testing::read_whole(t.path / "settings.zon.bad"), broken);
    EXPECT_FALSE(stdfs::exists(t.path / "saves"));

    // Once the first has gone, the next copy takes the lock.
    first = Saves{};
    Saves third = testing::saves_at(t.path.string(), std::nullopt, kept);
    EXPECT_EQ(third.use, FolderUse::writes);
}

// The lock is the data folder's own: whatever has the name ".lock" in it (a folder, a
// link that leads nowhere or to a file) neither stops the first copy writing nor lets a
// second one write. Another process that holds the folder's lock makes a run a second copy.
TEST(Saves, NoNameInTheFolderStandsInTheLocksWay) {
    const struct Case {
        const char* name;
        std::function<void(const stdfs::path&)> make;
    } cases[] = {
        {"nothing", [](const stdfs::path&) {}},
        {"a folder", [](const stdfs::path& lock) { stdfs::create_directory(lock); }},
        {"a dangling link", [](const stdfs::path& lock) { stdfs::create_symlink(lock.parent_path() / "nowhere", lock); }},
        {"a link to a file", [](const stdfs::path& lock) {
             put(lock.parent_path() / "a file", "mine\n");
             stdfs::create_symlink("a file", lock);
         }},
    };
    for (const Case& c : cases) {
        Problem kept;
        TempFolder t;
        c.make(t.path / ".lock");
        Saves first = testing::saves_at(t.path.string(), std::nullopt, kept);
        Saves second = testing::saves_at(t.path.string(), std::nullopt, kept);
        EXPECT_EQ(kept.warnings, "vorlanth: another copy of the game uses " + t.path.string() + "; nothing is saved\n")
            << c.name;
        EXPECT_EQ(first.use, FolderUse::writes) << c.name;
        EXPECT_EQ(second.use, FolderUse::reads_only) << c.name;
        Settings theirs;
        theirs.volume = 20;
        write_settings(second, theirs, kept);
        EXPECT_FALSE(stdfs::exists(t.path / "settings.zon")) << c.name << ": the second copy wrote";
        write_settings(first, Settings{}, kept);
        EXPECT_EQ(testing::read_whole(t.path / "settings.zon"), fixture("settings-default.zon")) << c.name;
    }

    // The lock held by another process (here: another open handle of the folder).
    TempFolder t;
    const int other = ::open(t.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    Problem problem;
    Saves saves = testing::saves_at(t.path.string(), std::nullopt, problem);
    EXPECT_EQ(problem.warnings, "vorlanth: another copy of the game uses " + t.path.string() + "; nothing is saved\n");
    EXPECT_EQ(saves.use, FolderUse::reads_only);
    write_settings(saves, Settings{}, problem);
    EXPECT_TRUE(names_in(t.path).empty());
    ::close(other);
}

// Only a file system without locks goes on without one; a lock that cannot be taken for
// any other cause saves nothing, and says why.
TEST(Saves, ALockThatCannotBeTakenSavesNothing) {
    const struct Settled {
        Result<fs::DirLock> lock;
        bool writes;
        std::string line;    // with <folder> for the data folder
        std::string notice;
    } settled[] = {
        {fs::DirLock::held, true, "", ""},
        {fs::DirLock::no_locks, true, "", ""},
        {fail(Error::InputOutput), false, "vorlanth: cannot lock <folder>: InputOutput; nothing is saved\n",
         "the data folder cannot be locked. InputOutput. nothing is saved."},
        {fail(Error::Unexpected), false, "vorlanth: cannot lock <folder>: Unexpected; nothing is saved\n",
         "the data folder cannot be locked. Unexpected. nothing is saved."},
        {fs::DirLock::held_elsewhere, false, "vorlanth: another copy of the game uses <folder>; nothing is saved\n",
         "another copy of the game is running. nothing is saved."},
    };
    for (const Settled& c : settled) {
        SCOPED_TRACE(&c - settled);  // the case's place in the table
        TempFolder t;
        Saves saves;
        saves.folder = fs::open_dir(fs::cwd(), t.path.string()).value();
        saves.progress_path = "saves/builtin.zon";
        settle_lock(saves, c.lock);
        std::string line = c.line;
        if (const size_t at = line.find("<folder>"); at != std::string::npos) line.replace(at, 8, t.path.string());
        EXPECT_EQ(withheld_line(saves, t.path.string(), Withheld::saved), line);
        EXPECT_EQ(withheld_notice(saves, Withheld::saved), c.notice);
        EXPECT_EQ(saves.use, c.writes ? FolderUse::writes : FolderUse::reads_only);
        Problem problem;
        write_settings(saves, Settings{}, problem);
        EXPECT_TRUE(write_progress(saves, fit_progress(Progress{}, 2), ContinuePoint::recorded, problem));
        EXPECT_EQ(stdfs::exists(t.path / "settings.zon"), c.writes);
        EXPECT_EQ(stdfs::exists(t.path / "saves" / "builtin.zon"), c.writes);
        EXPECT_EQ(problem.warnings, "") << "no further line";
    }
}

// A file changed on disk while the game runs (edited, or made by another program) is
// never undone: a write with nothing new leaves it; one with news keeps it first.
TEST(Saves, AFileChangedWhileTheGameRunsIsKept) {
    TempFolder t;
    t.write("settings.zon", ".{ .volume = 70 }  // mine\n");
    Problem kept;
    Saves saves = testing::saves_at(t.path.string(), std::nullopt, kept);
    Settings stored = read_settings(saves, kept);
    EXPECT_EQ(stored.volume, 70);
    // Nothing changed in the run: the file stays as the user wrote it, comment and all.
    write_settings(saves, stored, kept);
    EXPECT_EQ(testing::read_whole(t.path / "settings.zon"), ".{ .volume = 70 }  // mine\n");

    // Edited meanwhile: a write with nothing new leaves the edit.
    const std::string edited = ".{ .volume = 40, .scale = 2 }\n";
    t.write("settings.zon", edited);
    std::string err = warnings_of([&](Problem& problem) { write_settings(saves, stored, problem); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(testing::read_whole(t.path / "settings.zon"), edited);
    // A change in the run keeps the edit beside, then writes.
    stored.volume = 90;
    err = warnings_of([&](Problem& problem) { write_settings(saves, stored, problem); });
    EXPECT_EQ(err, "vorlanth: settings.zon changed on disk while the game ran; kept as settings.zon.changed\n");
    EXPECT_EQ(testing::read_whole(t.path / "settings.zon.changed"), edited);
    EXPECT_NE(testing::read_whole(t.path / "settings.zon").find(".volume = 90"), std::string::npos);
    // The run's own write is no change on disk.
    stored.volume = 80;
    err = warnings_of([&](Problem& problem) { write_settings(saves, stored, problem); });
    EXPECT_EQ(err, "");
    EXPECT_NE(testing::read_whole(t.path / "settings.zon").find(".volume = 80"), std::string::npos);

    // No file at the start, one made while the game runs: the end of a run with nothing new
    // leaves it; without one, the end writes the defaults.
    TempFolder u;
    Saves other = testing::saves_at(u.path.string(), std::nullopt, kept);
    const Settings defaults = read_settings(other, kept);
    u.write("settings.zon", ".{ .speed = 50 }\n");
    write_settings(other, defaults, kept);
    EXPECT_EQ(testing::read_whole(u.path / "settings.zon"), ".{ .speed = 50 }\n");
    stdfs::remove(u.path / "settings.zon");
    write_settings(other, defaults, kept);
    EXPECT_EQ(testing::read_whole(u.path / "settings.zon"), fixture("settings-default.zon"));
}

// A file whose stamp moved while its bytes stayed (touched, or written over with the same
// bytes by a sync tool or an editor, under a new inode) holds the version the run knows:
// no copy is kept and the write goes ahead. Other bytes are a change, and kept.
TEST(Saves, TheSameBytesUnderANewStampAreNoChange) {
    struct Case {
        const char* what;
        std::function<void(const stdfs::path&)> change;
        bool kept;
    };
    const auto same_bytes_anew = [](const stdfs::path& p) {
        const std::string bytes = testing::read_whole(p);
        put(p.string() + ".sync", bytes);
        stdfs::rename(p.string() + ".sync", p);
    };
    const Case cases[] = {
        {"touched", [](const stdfs::path& p) { stdfs::last_write_time(p, stdfs::last_write_time(p) - std::chrono::hours(1)); },
         false},
        {"copied over with the same bytes", same_bytes_anew, false},
        {"one byte more", [](const stdfs::path& p) { put(p, testing::read_whole(p) + "\n"); }, true},
    };
    for (const Case& c : cases) {
        for (const bool written_first : {false, true}) {
            const std::string what = std::string(c.what) + (written_first ? " after the run wrote it" : " as read");
            TempFolder t;
            t.write("settings.zon", ".{ .volume = 70 }  // mine\n");
            t.write("saves/builtin.zon", ".{ .at = 1 }  // mine\n");
            Problem kept;
            Saves saves = testing::saves_at(t.path.string(), std::nullopt, kept);
            Settings settings = read_settings(saves, kept);
            Progress progress = load_progress(saves, 4, kept);
            if (written_first) {
                settings.volume = 60;
                progress.at = 2;
                ASSERT_TRUE(write_settings(saves, settings, kept));
                ASSERT_TRUE(write_progress(saves, progress, ContinuePoint::recorded, kept));
            }
            const std::string settings_before = testing::read_whole(t.path / "settings.zon");
            c.change(t.path / "settings.zon");
            c.change(t.path / "saves/builtin.zon");
            settings.volume = 50;
            progress.at = 3;
            const std::string err = warnings_of([&](Problem& problem) {
                EXPECT_TRUE(write_settings(saves, settings, problem));
                EXPECT_TRUE(write_progress(saves, progress, ContinuePoint::recorded, problem));
            });
            EXPECT_NE(testing::read_whole(t.path / "settings.zon").find(".volume = 50"), std::string::npos) << what;
            EXPECT_NE(testing::read_whole(t.path / "saves/builtin.zon").find(".at = 3"), std::string::npos) << what;
            if (c.kept) {
                EXPECT_EQ(err,
                          "vorlanth: settings.zon changed on disk while the game ran; kept as settings.zon.changed\n"
                          "vorlanth: saves/builtin.zon changed on disk while the game ran; kept as "
                          "saves/builtin.zon.changed\n")
                    << what;
                EXPECT_EQ(testing::read_whole(t.path / "settings.zon.changed"), settings_before + "\n") << what;
            } else {
                EXPECT_EQ(err, "") << what;
                EXPECT_EQ(names_in(t.path), (std::vector<std::string>{"saves", "settings.zon"})) << what;
                EXPECT_EQ(names_in(t.path / "saves"), std::vector<std::string>{"builtin.zon"}) << what;
            }
        }
    }
}

// Replacing a user file keeps what the user set on it: its mode, and a link stays a link
// whose file is replaced whole. A left-out file behind a link is kept where it lies.
TEST(Saves, AReplacedFileKeepsItsModeAndItsLink) {
    Problem kept;
    TempFolder t;
    t.write("data/settings.zon", ".{}\n");
    ::chmod((t.path / "data" / "settings.zon").c_str(), 0600);
    // Root may give the new file the old one's owner; anyone else keeps their own.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((t.path / "data" / "settings.zon").c_str(), 4321, 4321), 0);
    }
    t.write("dotfiles/alpha.zon", ".{}\n");
    stdfs::create_directories(t.path / "data" / "saves" / "packs");
    stdfs::create_symlink("../../../dotfiles/alpha.zon", t.path / "data" / "saves" / "packs" / "alpha.zon");
    Saves saves = testing::saves_at((t.path / "data").string(), "packs/alpha", kept);
    read_settings(saves, kept);
    Progress progress = load_progress(saves, 2, kept);
    Settings changed;
    changed.volume = 30;
    write_settings(saves, changed, kept);
    progress.at = 1;
    EXPECT_TRUE(write_progress(saves, progress, ContinuePoint::as_read, kept));
    EXPECT_EQ(stdfs::status(t.path / "data" / "settings.zon").permissions() & stdfs::perms::all,
              stdfs::perms::owner_read | stdfs::perms::owner_write);
    struct stat st {};
    ASSERT_EQ(::stat((t.path / "data" / "settings.zon").c_str(), &st), 0);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
    }
    EXPECT_NE(testing::read_whole(t.path / "data" / "settings.zon").find(".volume = 30"), std::string::npos);
    EXPECT_TRUE(stdfs::is_symlink(t.path / "data" / "saves" / "packs" / "alpha.zon"));
    EXPECT_NE(testing::read_whole(t.path / "dotfiles" / "alpha.zon").find(".at = 1"), std::string::npos);
    EXPECT_EQ(names_in(t.path / "dotfiles"), std::vector<std::string>{"alpha.zon"});

    saves = Saves{};

    t.write("dotfiles/alpha.zon", ".{ .at = 1,, }\n");
    Saves next = testing::saves_at((t.path / "data").string(), "packs/alpha", kept);
    const std::string err = warnings_of([&](Problem& problem) { load_progress(next, 2, problem); });
    EXPECT_TRUE(err.starts_with(
        "vorlanth: saves/packs/alpha.zon is left out; kept as saves/packs/../../../dotfiles/alpha.zon.bad:\n"))
        << err;
    EXPECT_EQ(testing::read_whole(t.path / "dotfiles" / "alpha.zon.bad"), ".{ .at = 1,, }\n");
    EXPECT_TRUE(write_progress(next, progress, ContinuePoint::as_read, kept));
    EXPECT_TRUE(stdfs::is_symlink(t.path / "data" / "saves" / "packs" / "alpha.zon"));
    EXPECT_NE(testing::read_whole(t.path / "dotfiles" / "alpha.zon").find(".at = 1"), std::string::npos);
}

// A file written where one was kept aside (left out when read, or changed on disk while
// the game ran) takes the kept file's mode and, where the process may set it, its owner,
// as a replaced file does: a private file stays private. Behind a link the file the link
// names is kept and made anew.
TEST(Saves, AFileWrittenWhereOneWasKeptAsideTakesItsModeAndOwner) {
    const bool root = ::geteuid() == 0;  // only root may give the new file another owner
    const std::string keys =
        ".{ .volume = 40, .bindings = .{ .jump = .{ .keys = .{ \"K\", \"No Such Key\" } } } }\n";
    const struct Case {
        const char* what;
        const char* name;    // the user file
        const char* file;    // where it lies (a link's target, or the file itself)
        const char* kept;    // the copy kept, beside `file`
        std::string text;    // "": a good file that another program replaces while the game runs
    } cases[] = {
        {"a typo in settings.zon", "settings.zon", "settings.zon", "settings.zon.bad", ".{ .volume = 40,, }\n"},
        {"a speed out of range", "settings.zon", "settings.zon", "settings.zon.bad", ".{ .speed = 80 }\n"},
        {"a key name unknown", "settings.zon", "settings.zon", "settings.zon.bad", keys},
        {"a typo in a progress file", "saves/builtin.zon", "saves/builtin.zon", "saves/builtin.zon.bad",
         ".{ .at = 1,, }\n"},
        {"a typo behind a link", "settings.zon", "dotfiles/settings.zon", "dotfiles/settings.zon.bad",
         ".{ .volume = 40,, }\n"},
        {"changed on disk", "settings.zon", "settings.zon", "settings.zon.changed", ""},
    };
    for (const Case& c : cases) {
        TempFolder t;
        const stdfs::path file = t.path / "data" / c.file;
        const auto make_private = [&](const std::string& text) {
            t.write(stdfs::path("data") / c.file, text);
            ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
            if (root) {
                ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
            }
        };
        if (std::string_view(c.file) != c.name) {
            stdfs::create_directories(t.path / "data");
            stdfs::create_symlink(c.file, t.path / "data" / c.name);
        }
        make_private(c.text.empty() ? ".{ .volume = 40 }\n" : c.text);
        Problem kept;
        Saves saves = testing::saves_at((t.path / "data").string(), std::nullopt, kept);
        Settings stored = read_settings(saves, kept);
        Progress progress = load_progress(saves, 4, kept);
        // Another program writes its own private version meanwhile.
        if (c.text.empty()) make_private(".{ .volume = 20 }  // theirs\n");
        stored.volume = 30;
        progress.levels[0].reached = true;
        bool settings_changed = true, progress_changed = true;
        EXPECT_TRUE(write_saves_at_end(saves, stored, settings_changed, progress, progress_changed,
                                       ContinuePoint::recorded, Unwritten{}, kept))
            << c.what << ": " << kept.warnings;
        ASSERT_TRUE(stdfs::exists(t.path / "data" / c.kept)) << c.what << ": " << kept.warnings;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << c.what;
        if (root) {
            EXPECT_EQ(st.st_uid, 4321u) << c.what;
            EXPECT_EQ(st.st_gid, 4321u) << c.what;
        }
        if (std::string_view(c.file) != c.name) {
            EXPECT_TRUE(stdfs::is_symlink(t.path / "data" / c.name)) << c.what;
        }
    }
}

TEST(Saves, AProblemReportIsOneHeaderAndItsLines) {
    std::string text = ".{\n    .speed = ,\n    .view = ;\n}\n";
    std::vector<zon::Diagnostic> problems{{"expected a value", 16, std::nullopt},
                                          {"unexpected ';'", 30, zon::Note{"here", 2}}};
    std::string err = report_text(left_out_report("saves/packs/My Pack.zon", "saves/packs/My Pack.zon", text, problems), {});
    EXPECT_EQ(err,
              "vorlanth: saves/packs/My Pack.zon is left out:\n"
              "saves/packs/My Pack.zon:2:14: error: expected a value\n"
              "saves/packs/My Pack.zon:3:13: error: unexpected ';'\n"
              "saves/packs/My Pack.zon:1:3: note: here\n");
    err = report_text(left_out_report("settings.zon", "settings.zon", text, {}), {});
    EXPECT_EQ(err, "vorlanth: settings.zon is left out:\n\n");
    // The path holds a pack folder's name and a problem may quote the file: both escaped.
    const std::string odd = "saves/packs/p\x1bq.zon";
    err = report_text(
        left_out_report(odd, odd, text, std::vector<zon::Diagnostic>{{"unexpected field 'a\nb'", 16, std::nullopt}}),
        "; kept as saves/packs/p\\x1bq.zon.bad");
    EXPECT_EQ(err,
              "vorlanth: saves/packs/p\\x1bq.zon is left out; kept as saves/packs/p\\x1bq.zon.bad:\n"
              "saves/packs/p\\x1bq.zon:2:14: error: unexpected field 'a\\x0ab'\n");
}

TEST(Saves, WritingMakesTheFoldersOnThePath) {
    Problem kept;
    TempFolder t;
    Saves saves = testing::saves_at(t.path.string(), "packs/alpha", kept);
    ASSERT_TRUE(write_user_file(saves, "saves/packs/alpha.zon", "one", kept));
    EXPECT_EQ(testing::read_whole(t.path / "saves" / "packs" / "alpha.zon"), "one");
    // The folder was deleted while the game runs: the next write makes it again.
    stdfs::remove_all(t.path / "saves");
    ASSERT_TRUE(write_user_file(saves, "saves/packs/alpha.zon", "two", kept));
    EXPECT_EQ(testing::read_whole(t.path / "saves" / "packs" / "alpha.zon"), "two");
}

TEST(Saves, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    Problem kept;
    TempFolder t;
    Saves saves = testing::saves_at(t.path.string(), std::nullopt, kept);
    put(t.path / "saves", "a plain file where the folder must be");
    std::string err = warnings_of([&](Problem& problem) { EXPECT_FALSE(write_user_file(saves, "saves/builtin.zon", "x", problem)); });
    EXPECT_EQ(err, "vorlanth: cannot write saves/builtin.zon: NotDir\n");
    EXPECT_EQ(testing::read_whole(t.path / "saves"), "a plain file where the folder must be");

    // The destination cannot be replaced (a folder that is not empty holds its name).
    put(t.path / "settings.zon", "old");
    stdfs::create_directories(t.path / "progress.zon" / "x");
    err = warnings_of([&](Problem& problem) { EXPECT_FALSE(write_user_file(saves, "progress.zon", "new", problem)); });
    EXPECT_NE(err.find("vorlanth: cannot write progress.zon: "), std::string::npos) << err;
    EXPECT_EQ(names_in(t.path), (std::vector<std::string>{"progress.zon", "saves", "settings.zon"}));
    EXPECT_EQ(testing::read_whole(t.path / "settings.zon"), "old");

    // A file made read-only is not replaced, whoever runs the game (root passes every
    // access test).
    TempFolder r;
    Saves own = testing::saves_at(r.path.string(), std::nullopt, kept);
    ASSERT_TRUE(write_user_file(own, "settings.zon", "old", kept));
    ::chmod((r.path / "settings.zon").c_str(), 0444);
    err = warnings_of([&](Problem& problem) { EXPECT_FALSE(write_user_file(own, "settings.zon", "new", problem)); });
    EXPECT_EQ(err, "vorlanth: cannot write settings.zon: AccessDenied\n");
    EXPECT_EQ(testing::read_whole(r.path / "settings.zon"), "old");
    EXPECT_EQ(names_in(r.path), std::vector<std::string>{"settings.zon"});
}

TEST(Saves, AProcessKilledWhileWritingNeverLeavesAHalfWrittenFile) {
    Problem kept;
    // The child rewrites the file over and over with one of two large texts; whenever it
    // is killed, the file holds one of them whole.
    TempFolder t;
    const std::string a(300000, 'a'), b(200000, 'b');
    put(t.path / "settings.zon", a);
    for (int round = 0; round < 8; round++) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Saves saves = testing::saves_at(t.path.string(), std::nullopt, kept);
            (void)read_zon_file(saves, "settings.zon", kept);  // the version it replaces
            for (unsigned i = 0;; i++) write_user_file(saves, "settings.zon", i % 2 ? a : b, kept);
        }
        ::usleep(2000 + 3000 * round);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        std::string text = testing::read_whole(t.path / "settings.zon");
        EXPECT_TRUE(text == a || text == b) << "round " << round << ": " << text.size() << " bytes";
        // What a kill leaves behind says whose it is.
        for (const std::string& name : names_in(t.path)) {
            if (name == "settings.zon") continue;
            EXPECT_TRUE(name.size() == 35 && name.starts_with(".settings.zon.") && name.ends_with(".part")) << name;
            stdfs::remove(t.path / name);
        }
    }
}

// --- settings.zon ----------------------------------------------------------------------

TEST(Settings, TheDefaultsAreWrittenExactly) {
    EXPECT_EQ(settings_text(Settings{}), fixture("settings-default.zon"));
}

TEST(Settings, WrittenTextReadsBackTheSame) {
    Settings s;
    s.view = View::wide;
    s.wide = 560;
    s.fullscreen = true;
    s.status = StatusStyle::modern;
    s.speed = 75;
    s.volume = 0;
    s.scale = 16;
    s.bindings = Bindings{};  // every action unbound
    s.bindings->jump.keys = {"left shift", "Keypad \"x\\"};
    std::string text = settings_text(s);
    EXPECT_NE(text.find(".left = .{ .keys = .{}, .pad = .{} },"), std::string::npos) << text;
    EXPECT_NE(text.find(".keys = .{ \"left shift\", \"Keypad \\\"x\\\\\" }"), std::string::npos) << text;
    // Player two's null set was written as his defaults.
    Settings expected = s;
    expected.bindings_two = make_bindings_from_codes(default_binding_codes[1]);
    std::string err = warnings_of([&](Problem& problem) { EXPECT_EQ(settings_from_text(text, problem), expected); });
    EXPECT_EQ(err, "");
}

TEST(Settings, AnEmptyStructGivesTheDefaultsSilently) {
    std::string err = warnings_of([](Problem& problem) { EXPECT_EQ(settings_from_text(".{}\n", problem), Settings{}); });
    EXPECT_EQ(err, "");
}

TEST(Settings, AFileWithProblemsIsLeftOut) {
    struct Case {
        std::string text;
        std::string lines;  // after the header
    };
    for (const Case& c : {
             Case{".{ .speed = 75, .colour = 3 }\n",
                  "settings.zon:1:18: error: unexpected field 'colour'\n"
                  "settings.zon:1:18: note: supported: 'view', 'view_two', 'wide', 'fullscreen', 'status', "
                  "'classic_lives', 'speed', 'volume', 'scale', 'bindings', 'bindings_two'\n"},
             Case{".{ .view = .narrow }\n",
                  "settings.zon:1:13: error: unexpected enum literal 'narrow'\n"
                  "settings.zon:1:13: note: supported: 'classic', 'wide'\n"},
             Case{".{ .bindings = 3 }\n", "settings.zon:1:16: error: expected optional struct\n"},
             Case{".{ .bindings = .{ .left = 1 } }\n", "settings.zon:1:27: error: expected struct\n"},
             Case{".{ .bindings = .{ .left = .{ .kes = .{} } } }\n",
                  "settings.zon:1:31: error: unexpected field 'kes'\n"
                  "settings.zon:1:31: note: supported: 'keys', 'pad'\n"},
         }) {
        std::string err = warnings_of([&](Problem& problem) { EXPECT_EQ(settings_from_text(c.text, problem), Settings{}); });
        EXPECT_EQ(err, "vorlanth: settings.zon is left out:\n" + c.lines) << c.text;
    }
}

TEST(Settings, OutOfRangeValuesGiveOneLineAndTheDefaults) {
    const std::string speed = "vorlanth: settings.zon: the speed is 100, 75 or 50; the default settings are used\n";
    const std::string volume =
        "vorlanth: settings.zon: the volume is 0 to 100, the scale 1 to 16; the default settings are used\n";
    const std::string wide = "vorlanth: settings.zon: the wide view is 256 to 560 px wide; the default settings are used\n";
    struct Case {
        std::string fields;
        std::string line;
    };
    for (const Case& c : {
             Case{".speed = 80, .scale = 0", speed},
             Case{".scale = 17", volume},
             Case{".scale = 0", volume},
             Case{".volume = 101, .wide = 100", volume},
             Case{".wide = 561", wide},
             Case{".wide = 255", wide},
             Case{".wide = 256, .speed = 50, .volume = 0, .scale = 1", ""},
             Case{".wide = 560, .scale = 16, .volume = 100", ""},
         }) {
        Settings got;
        std::string err = warnings_of([&](Problem& problem) { got = settings_from_text(".{ " + c.fields + " }\n", problem); });
        EXPECT_EQ(err, c.line) << c.fields;
        if (!c.line.empty()) EXPECT_EQ(got, Settings{}) << c.fields;
        else EXPECT_NE(got, Settings{}) << c.fields;
    }
}

TEST(Settings, OverridesHoldForTheRunOnly) {
    Settings stored;
    stored.view = View::classic;
    stored.view_two = View::classic;
    stored.speed = 75;
    stored.volume = 40;
    auto run_with = [&](std::vector<std::string_view> args) {
        std::optional<Options> o = parse_options(args);
        EXPECT_TRUE(o);
        return merge_overrides(stored, *o);
    };
    Settings run = run_with({"--wide", "300"});
    EXPECT_EQ(run.view, View::wide);
    EXPECT_EQ(run.wide, 300);
    EXPECT_EQ(run.view_two, View::classic);
    run = run_with({"--view", "wide", "--players", "2"});
    EXPECT_EQ(run.view, View::classic);
    EXPECT_EQ(run.view_two, View::wide);
    run = run_with({"--wide", "300", "--players", "2"});
    EXPECT_EQ(run.view, View::classic);
    EXPECT_EQ(run.view_two, View::wide);
    EXPECT_EQ(run.wide, 300);
    run = run_with({"--slow", "50", "--lives", "--fullscreen", "--status", "modern"});
    EXPECT_EQ(run.speed, 50);
    EXPECT_TRUE(run.classic_lives);
    EXPECT_TRUE(run.fullscreen);
    EXPECT_EQ(run.status, StatusStyle::modern);
    EXPECT_EQ(run.volume, 40);
    EXPECT_EQ(run_with({}), stored);
    // The mask is laid as it stands: the parser has made a view given with two players the
    // two-player view's.
    Options o;
    o.players = 2;
    o.view = View::wide;
    o.override_mask = override_view_two;
    EXPECT_EQ(merge_overrides(stored, o).view_two, View::wide);
    EXPECT_EQ(merge_overrides(stored, o).view, View::classic);
}

// A binding set with one name the game does not know: the player has his default keys
// this run and the rest of the file holds, while the file as he wrote it is kept aside at
// once, so that the next write (a volume lowered in the menus) costs him none of his keys.
// A second copy of the game on the folder says the same, keeps nothing and writes nothing.
TEST(Settings, AKeyNameTheGameDoesNotKnowCostsThePlayerNoKeys) {
    TempFolder t;
    const std::string mine =
        ".{ .volume = 40, .bindings = .{ .left = .{ .keys = .{ \"Left\", \"Q\" } }, .jump = .{ .keys = .{ \"K\", "
        "\"No Such Key\" } } },\n    .bindings_two = .{ .jump = .{ .keys = .{\"M\"} } } }\n";
    const std::string line =
        "vorlanth: settings.zon: no key or pad button \"No Such Key\"; player one has his default keys";
    t.write("settings.zon", mine);
    Problem kept;
    Saves first = testing::saves_at(t.path.string(), std::nullopt, kept);
    Saves second = testing::saves_at(t.path.string(), std::nullopt, kept);
    ASSERT_TRUE(first.use == FolderUse::writes && second.use == FolderUse::reads_only);

    Settings theirs;
    EXPECT_EQ(warnings_of([&](Problem& problem) { theirs = read_settings(second, problem); }), line + "\n");
    EXPECT_EQ(testing::read_whole(t.path / "settings.zon"), mine);

    Settings stored;
    EXPECT_EQ(warnings_of([&](Problem& problem) { stored = read_settings(first, problem); }),
              line + "; kept as settings.zon.bad\n");
    EXPECT_EQ(stored, theirs);
    EXPECT_EQ(stored.volume, 40);
    EXPECT_FALSE(stored.bindings);
    ASSERT_TRUE(stored.bindings_two);
    EXPECT_EQ(stored.bindings_two->jump.keys, std::vector<std::string>{"M"});
    EXPECT_EQ(testing::read_whole(t.path / "settings.zon.bad"), mine);
    const ResolvedBindings at_the_window = resolve_bindings(stored);
    EXPECT_EQ(at_the_window.codes[0], default_binding_codes[0]);
    EXPECT_EQ(at_the_window.lines, std::vector<std::string>{}) << "nothing left to report when the window opens";

    stored.volume = 30;
    theirs.volume = 20;
    EXPECT_EQ(warnings_of([&](Problem& problem) {
                  write_settings(first, stored, problem);
                  write_settings(second, theirs, problem);
              }),
              "");
    const std::string written = testing::read_whole(t.path / "settings.zon");
    EXPECT_NE(written.find(".volume = 30"), std::string::npos);
    EXPECT_NE(written.find(".jump = .{ .keys = .{ \"X\", \"Space\" }"), std::string::npos) << written;
    EXPECT_NE(written.find(".jump = .{ .keys = .{\"M\"}"), std::string::npos) << written;
    EXPECT_EQ(testing::read_whole(t.path / "settings.zon.bad"), mine);
}

TEST(Settings, ReadAndWrittenThroughTheDataFolder) {
    Problem kept;
    TempFolder t;
    Saves saves = testing::saves_at(t.path.string(), std::nullopt, kept);
    std::string err = warnings_of([&](Problem& problem) { EXPECT_EQ(read_settings(saves, problem), Settings{}); });
    EXPECT_EQ(err, "");
    write_settings(saves, Settings{}, kept);
    EXPECT_EQ(testing::read_whole(t.path / "settings.zon"), fixture("settings-default.zon"));
    Settings changed;
    changed.volume = 30;
    write_settings(saves, changed, kept);
    EXPECT_EQ(read_settings(saves, kept).volume, 30);
}

// --- progress files --------------------------------------------------------------------

Progress four_level_sample() {
    Progress p;
    p.at = 2;
    p.levels = {{true, 3120}, {true, 2875}, {true, std::nullopt}, {false, std::nullopt}};
    p.expert_levels.resize(4);
    return p;
}

TEST(Progress, SamplesAreWrittenExactly) {
    EXPECT_EQ(zon::write_text(four_level_sample()), fixture("progress-four-levels.zon"));
    Progress one;
    one.levels = {{true, std::nullopt}};
    one.expert_levels = {{false, std::nullopt}};
    EXPECT_EQ(zon::write_text(one), fixture("progress-one-level.zon"));
    Progress none;
    EXPECT_NE(zon::write_text(none).find("    .levels = .{},\n"), std::string::npos);
}

TEST(Progress, FittedToThePacksLevelCount) {
    Progress six;
    six.at = 5;
    six.at_expert = true;
    six.beaten = true;
    for (uint32_t i = 0; i < 6; i++) six.levels.push_back({true, 100 + i});
    six.expert_levels = {{true, 7}, {true, 8}};
    Progress fitted = fit_progress(six, 4);
    ASSERT_EQ(fitted.levels.size(), 4u);
    EXPECT_EQ(fitted.levels[3], (LevelRecord{true, 103}));
    ASSERT_EQ(fitted.expert_levels.size(), 4u);
    EXPECT_EQ(fitted.expert_levels[1], (LevelRecord{true, 8}));
    EXPECT_EQ(fitted.expert_levels[2], LevelRecord{});
    EXPECT_EQ(fitted.at, 0);  // 5 is no level of four
    EXPECT_TRUE(fitted.at_expert);
    EXPECT_TRUE(fitted.beaten);
    six.at = 3;
    EXPECT_EQ(fit_progress(six, 4).at, 3);
    EXPECT_EQ(fit_progress(six, 3).at, 0);
}

TEST(Progress, ReadFromTextThenFitted) {
    std::string err = warnings_of([](Problem& problem) {
        Progress p = progress_from_text("saves/builtin.zon", fixture("progress-four-levels.zon"), 4, problem);
        EXPECT_EQ(p, four_level_sample());
        p = progress_from_text("saves/builtin.zon", ".{}\n", 2, problem);
        EXPECT_EQ(p, fit_progress(Progress{}, 2));
        p = progress_from_text("saves/builtin.zon", ".{ .levels = .{ .{ .best = 9 } } }\n", 2, problem);
        EXPECT_EQ(p.levels[0], (LevelRecord{false, 9}));
    });
    EXPECT_EQ(err, "");
    err = warnings_of([](Problem& problem) {
        Progress p = progress_from_text("saves/builtin.zon", ".{ .at = 1, .lives = 3 }\n", 2, problem);
        EXPECT_EQ(p, fit_progress(Progress{}, 2));
    });
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), "vorlanth: saves/builtin.zon is left out:\n");
    EXPECT_NE(err.find("saves/builtin.zon:1:14: error: "), std::string::npos) << err;
    EXPECT_NE(err.find("'at', 'at_expert', 'beaten', 'levels', 'expert_levels'"), std::string::npos) << err;
}

TEST(Progress, LoadedWrittenAndTheChangeFlags) {
    Problem kept;
    TempFolder t;
    Saves saves = testing::saves_at(t.path.string(), "packs/alpha/", kept);
    Progress p = load_progress(saves, 4, kept);
    EXPECT_EQ(p, fit_progress(Progress{}, 4));
    // The next write (a level reached) writes what changed.
    p.expert_levels[0].reached = true;
    Settings stored;
    bool settings_changed = false, progress_changed = true;
    EXPECT_EQ(write_saves(saves, stored, settings_changed, p, progress_changed, ContinuePoint::as_read, kept), Unwritten{});
    EXPECT_FALSE(progress_changed);
    EXPECT_FALSE(stdfs::exists(t.path / "settings.zon"));
    EXPECT_EQ(testing::read_whole(t.path / "saves" / "packs" / "alpha.zon"), zon::write_text(p));

    // A failed write is reported once and the flag is cleared all the same; the result
    // tells the caller to try again later.
    stdfs::remove_all(t.path / "saves");
    put(t.path / "saves", "x");
    settings_changed = progress_changed = true;
    Unwritten failed;
    std::string err = warnings_of([&](Problem& problem) { failed = write_saves(saves, stored, settings_changed, p, progress_changed, ContinuePoint::as_read, problem); });
    EXPECT_EQ(failed, (Unwritten{.settings = false, .progress = true}));
    EXPECT_EQ(err, "vorlanth: cannot write saves/packs/alpha.zon: NotDir\n");
    EXPECT_FALSE(settings_changed);
    EXPECT_FALSE(progress_changed);
    EXPECT_EQ(testing::read_whole(t.path / "settings.zon"), fixture("settings-default.zon"));
}

// A progress file with more levels than the pack (a pack cut down for a while, or another
// pack of the same folder name): the play works on the progress fitted to the pack, and
// every write keeps the records past it and a continue point past it as they were read. A
// continue point this run records replaces the old one, and only such a one does.
TEST(Progress, RecordsPastThePackAreKeptInTheFile) {
    Progress six;
    six.at = 5;
    six.at_expert = true;
    for (uint32_t i = 0; i < 6; i++) six.levels.push_back({true, 1000 + i});
    six.expert_levels = {{true, 7}, {false, std::nullopt}, {true, 9}, {false, std::nullopt}, {true, 11}};
    const std::string read = zon::write_text(six);
    const struct Case {
        const char* name;
        ContinuePoint continue_point;
        uint16_t at;  // the level the run is at
        uint16_t at_written;
    } cases[] = {
        {"no continue point recorded", ContinuePoint::as_read, 0, 5},
        {"a continue point at level 2", ContinuePoint::recorded, 2, 2},
        {"a continue point at level 0", ContinuePoint::recorded, 0, 0},
    };
    for (const Case& c : cases) {
        Problem kept;
        TempFolder t;
        t.write("saves/builtin.zon", read);
        Saves saves = testing::saves_at(t.path.string(), std::nullopt, kept);
        Progress p = load_progress(saves, 4, kept);
        ASSERT_EQ(kept.warnings, "");
        ASSERT_EQ(p.levels.size(), 4u);
        ASSERT_EQ(p.expert_levels.size(), 4u);
        EXPECT_EQ(p.at, 0) << "every index is one of the pack's";
        EXPECT_EQ(saves.beyond, (ProgressBeyond{{{true, 1004}, {true, 1005}}, {{true, 11}}, 5}));

        // The run reaches level 2 (index 2), the expert run's level 1, and stops at c.at.
        p.levels[2].best = 90;
        p.expert_levels[1].reached = true;
        p.at = c.at;
        p.at_expert = false;
        EXPECT_TRUE(write_progress(saves, p, c.continue_point, kept));
        Progress written = p;
        written.levels.insert(written.levels.end(), {{true, 1004}, {true, 1005}});
        written.expert_levels.push_back({true, 11});
        written.at = c.at_written;
        EXPECT_EQ(testing::read_whole(t.path / "saves" / "builtin.zon"), zon::write_text(written)) << c.name;
        EXPECT_EQ(kept.warnings, "") << c.name;
    }

    // Nothing changed: the file stays as it was, byte for byte.
    Problem kept;
    TempFolder t;
    const std::string by_hand = ".{ .at = 5, .levels = .{ .{}, .{}, .{}, .{}, .{ .reached = true } } }\n";
    t.write("saves/builtin.zon", by_hand);
    Saves saves = testing::saves_at(t.path.string(), std::nullopt, kept);
    const Progress p = load_progress(saves, 4, kept);
    EXPECT_TRUE(write_progress(saves, p, ContinuePoint::as_read, kept));
    EXPECT_EQ(testing::read_whole(t.path / "saves" / "builtin.zon"), by_hand);
}

TEST(Progress, APackFolderWithoutAUsableNameKeepsNoProgress) {
    Problem kept;
    TempFolder t;
    Saves saves = testing::saves_at(t.path.string(), "packs/two..three", kept);
    EXPECT_NE(saves.use, FolderUse::none);
    EXPECT_FALSE(saves.progress_path);
    Progress p = load_progress(saves, 3, kept);
    EXPECT_EQ(p.levels.size(), 3u);
    bool settings_changed = false, progress_changed = true;
    Unwritten failed{.settings = true, .progress = true};
    std::string err = warnings_of([&](Problem& problem) { failed = write_saves(saves, Settings{}, settings_changed, p, progress_changed, ContinuePoint::as_read, problem); });
    EXPECT_EQ(failed, Unwritten{});  // nothing to write is no failure
    EXPECT_EQ(err, "");
    EXPECT_TRUE(names_in(t.path).empty());
}

}
}
