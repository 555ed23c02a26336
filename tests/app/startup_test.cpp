// End-to-end runs of start-up: choosing, importing and loading the pack, the starting
// area, and which runs read the user's files.
#include "temp_folder.hpp"
#include "app/process.hpp"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;

using testing::TempFolder;

void write(const stdfs::path& p, const std::string& text) {
    stdfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A copy of the built-in pack as a pack folder.
void copy_builtin_pack(const stdfs::path& to) {
    stdfs::create_directories(to);
    const stdfs::path from = stdfs::path(VORLANTH_SOURCE_DIR) / "src" / "builtin";
    std::ifstream list(from / "members.txt");
    for (std::string name; std::getline(list, name);)
        if (!name.empty()) stdfs::copy_file(from / name, to / name);
}

// A window run on a video driver that does not exist stops when it starts the window,
// before it writes any user file.
const std::string no_video = "vorlanth: SDL: none not available\nvorlanth: Sdl\n";
const testing::RunEnvironment no_video_driver{{"SDL_VIDEO_DRIVER=none"}, {}};

// SDL is opened only when a window starts or a pack's own WAV samples are converted. The
// dynamic loader names every library it loads on standard error under LD_DEBUG=files.
TEST(StartUp, OnlyTheWindowAndAPacksOwnSamplesLoadSdl) {
    TempFolder t;
    const std::string data = (t.path / "data").string();
    auto out = [&](const char* name) { return (t.path / name).string(); };
    copy_builtin_pack(t.path / "pack");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        int status;
        bool loads_sdl;
    };
    const Case cases[] = {
        {{"--data", data, "--map", out("m.png")}, {}, 0, false},
        {{"--data", data, "--gallery", out("g.png")}, {}, 0, false},
        {{"--data", data, "--script", "r30 jr10", "--shot", out("s.png")}, {}, 0, false},
        {{"--data", data, "--script", "r30 jr10", "--hashes", out("h.txt")}, {}, 0, false},
        {{"--data", data, "--sound", "area0", "--frames", "60", "--wav", out("a.wav")}, {}, 0, false},
        {{"--color-swatch", out("c.png")}, {}, 0, false},
        {{"--help"}, {}, 2, false},
        {{"--data", data, "--pack", out("pack"), "--map", out("p.png")}, {}, 0, true},
        {{"--data", data}, {"SDL_VIDEO_DRIVER=none"}, 1, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> env = c.env;
        env.push_back("LD_DEBUG=files");
        const testing::ProcessResult r = testing::run_vorlanth(c.args, {env, {}});
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_EQ(r.err.find("libSDL3") != std::string::npos, c.loads_sdl) << c.args.back();
    }
}

// An SDL that the dynamic loader refuses (under a memory limit, say) is named as such, with
// the loader's reason, for a pack's own samples and for the window alike: the pack is not
// broken. A preloaded library stands in for the loader's refusal.
TEST(StartUp, AnSdlThatCannotBeLoadedIsNamedWithTheLoadersReason) {
    TempFolder t;
    const std::string data = (t.path / "data").string();
    copy_builtin_pack(t.path / "pack");
    // The preloaded library comes before the sanitizer's runtime, which allows it.
    const std::vector<std::string> env{std::string("LD_PRELOAD=") + VORLANTH_NO_SDL};
    const std::string line = "vorlanth: cannot load SDL: libSDL3.so.0: failed to map segment from shared object\n";
    const struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--data", data, "--pack", (t.path / "pack").string(), "--map", (t.path / "m.png").string()}, line},
        // The window's start, as every failing SDL call, ends with the error's name.
        {{"--data", data}, line + "vorlanth: Sdl\n"},
    };
    for (const Case& c : cases) {
        const testing::ProcessResult r = testing::run_vorlanth(c.args, {env, {}});
        EXPECT_EQ(r.status, 1) << c.args.back();
        EXPECT_EQ(r.err, c.err) << c.args.back();
    }
}

// An import writes into the data folder: beside another copy of the game, which holds the
// folder's lock, it imports nothing and says so, before it reads the image.
TEST(StartUp, AnImportBesideAnotherCopyImportsNothing) {
    TempFolder t;
    const stdfs::path data = t.path / "data";
    stdfs::create_directories(data);
    write(t.path / "game.nes", std::string(40976, 'x'));
    const int other = ::open(data.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    auto r = testing::run_vorlanth({"--data", data.string(), "--import", (t.path / "game.nes").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: another copy of the game uses " + data.string() + "; nothing is imported\n");
    EXPECT_TRUE(stdfs::is_empty(data));
    ::close(other);
    r = testing::run_vorlanth({"--data", data.string(), "--import", (t.path / "game.nes").string()});
    EXPECT_EQ(r.err, "vorlanth: cannot import " + (t.path / "game.nes").string() + ": not the supported version\n")
        << "with the lock free, the import reads the image";
}

TEST(StartUp, ImportFailuresNameTheFileAndTheReason) {
    TempFolder t;
    write(t.path / "short.nes", "NES\x1a");
    write(t.path / "wrong.nes", std::string(40976, 'x'));
    write(t.path / "huge.nes", std::string(4 * 1024 * 1024 + 1, 'x'));
    ASSERT_EQ(::mkfifo((t.path / "pipe.nes").c_str(), 0600), 0);  // opening it must not wait for a writer
    struct Case {
        std::string file;
        std::string reason;
    };
    for (const Case& c : {Case{"missing.nes", "cannot read the file"}, Case{"huge.nes", "cannot read the file"},
                          Case{"pipe.nes", "cannot read the file"},
                          Case{"short.nes", "not the supported version"},
                          Case{"wrong.nes", "not the supported version"}}) {
        auto r = testing::run_vorlanth({"--import", c.file, "--data", (t.path / "data").string()}, {{}, t.path.string()});
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_EQ(r.err, "vorlanth: cannot import " + c.file + ": " + c.reason + "\n");
        // The data folder is made only for a pack to write into it.
        EXPECT_FALSE(stdfs::exists(t.path / "data")) << c.file;
        r = testing::run_vorlanth({"--import", c.file},
                                  {{"APPDATA=", "XDG_DATA_HOME=", "HOME=" + (t.path / "home").string()}, t.path.string()});
        EXPECT_EQ(r.err, "vorlanth: cannot import " + c.file + ": " + c.reason + "\n");
        EXPECT_FALSE(stdfs::exists(t.path / "home")) << c.file;
    }
}

// Where a process is, as /proc tells.
enum class Waits : unsigned char {
    elsewhere,      // running, or in another call
    for_other_end,  // asleep in an open: of a named pipe, for the pipe's other end
    ended,
    untold,  // the system does not tell which call a process is in
};

Waits where_it_waits(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    // The call first, then the state: asleep after it was seen in the open, it sleeps in
    // that open, which waits for nothing else that long on a folder of files (a wait for
    // the disk is not an interruptible sleep).
    const std::string call = testing::read_whole(proc + "/syscall");
    const std::string stat = testing::read_whole(proc + "/stat");
    const size_t after_name = stat.rfind(") ");
    if (after_name == std::string::npos || after_name + 2 >= stat.size()) return Waits::ended;
    const char state = stat[after_name + 2];
    if (state == 'Z' || state == 'X') return Waits::ended;
    if (call.empty()) return Waits::untold;
    if (!call.starts_with(std::to_string(SYS_openat) + " ")) return Waits::elsewhere;
    return state == 'S' ? Waits::for_other_end : Waits::elsewhere;
}

// A named pipe given as the script or the ROM image is refused as its look found it, and
// never opened: a writer that waits on the pipe for a reader waits on, and the first
// reader to come, the test's own, gets what it writes.
TEST(StartUp, ANamedPipeGivenAsAnInputIsRefusedWithoutBeingOpened) {
    TempFolder t;
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--data", "data", "--script", "ff", "--hashes", "h.txt"}, "vorlanth: cannot read the script ff: NotRegularFile\n"},
        {{"--data", "data", "--import", "ff"}, "vorlanth: cannot import ff: cannot read the file\n"},
    };
    for (const auto& c : cases) {
        const stdfs::path pipe = t.path / "ff";
        stdfs::remove(pipe);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            const int h = ::openat(AT_FDCWD, pipe.c_str(), O_WRONLY);
            ::_exit(h >= 0 && ::write(h, "r5\n", 3) == 3 ? 0 : 1);
        }
        // The run starts once the writer waits in its open.
        Waits waits = Waits::elsewhere;
        while ((waits = where_it_waits(writer)) == Waits::elsewhere) {
        }
        if (waits != Waits::for_other_end) {
            ::kill(writer, SIGKILL);
            ::waitpid(writer, nullptr, 0);
            if (waits == Waits::untold) GTEST_SKIP() << "the system does not tell which call a process is in";
            FAIL() << "the writer ended before a reader came";
        }
        const testing::ProcessResult r = testing::run_vorlanth(c.args, {{}, t.path.string()});
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.err, c.line);
        // A writer woken by an open of the run's would run on (and die of SIGPIPE).
        EXPECT_EQ(where_it_waits(writer), Waits::for_other_end) << c.line;
        const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.line << ": the writer ended with " << status;
        char got[8] = {};
        EXPECT_EQ(::read(reader, got, sizeof got), 3) << c.line;
        EXPECT_STREQ(got, "r5\n") << c.line;
        ::close(reader);
        EXPECT_FALSE(stdfs::exists(t.path / "data")) << c.line;
    }
}

TEST(StartUp, TheFirstPackFolderByNameIsChosen) {
    TempFolder t;
    const stdfs::path packs = t.path / "data" / "packs";
    // Each pack is broken in its own place, so the problem tells which one was loaded.
    write(packs / "b" / "pack.zon", "b");
    write(packs / "a2" / "pack.zon", "\n\na2");
    write(packs / "a" / "pack.zon", "\na");
    write(packs / "0", "a plain file sorts first but is no pack");
    auto r = testing::run_vorlanth({"--data", (t.path / "data").string(), "--map", "m.png"}, {{}, t.path.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("vorlanth: the pack is broken: pack.zon: 2:1: error: ", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with("\n\n")) << "a ZON problem is followed by an empty line";
}

// A member that the system cannot open: one it cannot read makes the pack broken, with
// the system's reason; a system out of memory ends the run as out of memory, whichever
// member it was reading.
TEST(StartUp, AMemberTheSystemCannotOpen) {
    TempFolder t;
    copy_builtin_pack(t.path / "pack");
    const stdfs::path map = t.path / "m.png";
    const struct {
        std::string fault;  // a member and the error its opening fails with
        std::string err;
    } cases[] = {
        {"tiles.png=12", "vorlanth: OutOfMemory\n"},  // ENOMEM
        {"area-2.zon=12", "vorlanth: OutOfMemory\n"},
        {"sample-1.wav=12", "vorlanth: OutOfMemory\n"},
        {"tiles.png=5", "vorlanth: the pack is broken: tiles.png: cannot read it (InputOutput)\n"},  // EIO
        {"params.zon=13", "vorlanth: the pack is broken: params.zon: cannot read it (AccessDenied)\n"},  // EACCES
    };
    for (const auto& c : cases) {
        testing::RunEnvironment env;
        env.vars = {"LD_PRELOAD=" VORLANTH_FILE_FAULTS, "VORLANTH_FAIL_OPEN=" + c.fault};
        const auto r = testing::run_vorlanth({"--pack", (t.path / "pack").string(), "--map", map.string()}, env);
        EXPECT_EQ(r.status, 1) << c.fault;
        EXPECT_EQ(r.err, c.err) << c.fault;
        EXPECT_FALSE(stdfs::exists(map)) << c.fault;
    }
}

TEST(StartUp, WithoutPackFoldersTheBuiltInPackPlays) {
    TempFolder t;
    stdfs::create_directories(t.path / "data" / "packs" / "");
    write(t.path / "data" / "packs" / "notes.txt", "no folder here");
    auto r = testing::run_vorlanth({"--data", (t.path / "data").string(), "--map", (t.path / "m.png").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(stdfs::exists(t.path / "m.png"));
}

TEST(StartUp, TheStartingAreaMustBeInThePack) {
    TempFolder t;
    for (auto [area, expected] : {std::pair{"4", std::string()}, std::pair{"5", std::string("vorlanth: the pack has no area 5\n")},
                                  std::pair{"9", std::string("vorlanth: the pack has no area 9\n")}}) {
        auto r = testing::run_vorlanth({"--data", t.path.string(), "--area", area, "--map", (t.path / "m.png").string()});
        EXPECT_EQ(r.status, expected.empty() ? 0 : 1);
        EXPECT_EQ(r.err, expected) << "--area " << area;
    }
}

TEST(StartUp, APackFolderWithAToolWorksWithoutADataFolder) {
    TempFolder t;
    copy_builtin_pack(t.path / "pack");
    auto r = testing::run_vorlanth({"--pack", (t.path / "pack").string(), "--map", (t.path / "m.png").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(StartUp, AWindowRunWithoutADataFolderSavesNothing) {
    TempFolder t;
    copy_builtin_pack(t.path / "pack");
    auto r = testing::run_vorlanth({"--pack", (t.path / "pack").string()}, no_video_driver);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: no data directory; nothing is saved\n" + no_video);
}

TEST(StartUp, AnExpertStartNeedsTheExpertRunAndTheWorld) {
    TempFolder t;
    copy_builtin_pack(t.path / "plain");
    std::string pack_zon = testing::read_whole(t.path / "plain" / "pack.zon");
    const size_t expert = pack_zon.find(".expert = ");
    ASSERT_NE(expert, std::string::npos);
    pack_zon.erase(expert, pack_zon.find('\n', expert) - expert);
    write(t.path / "plain" / "pack.zon", pack_zon);
    const std::string data = (t.path / "data").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"--data", data, "--expert", "1", "--script", "r2"}, 0, ""},
        {{"--data", data, "--expert", "9", "--script", "r2"}, 1, "vorlanth: the pack has no level in world 9\n"},
        {{"--pack", (t.path / "plain").string(), "--expert", "1", "--shot", "s.png"}, 1,
         "vorlanth: the pack has no expert run\n"},
        {{"--pack", (t.path / "plain").string(), "--continue", "--shot", "s.png"}, 0, ""},
    };
    for (const Case& c : cases) {
        auto r = testing::run_vorlanth(c.args, {{}, t.path.string()});
        EXPECT_EQ(r.status, c.status) << c.args[2] << " " << c.args[3];
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(StartUp, OnlyAWindowRunReadsTheUserFiles) {
    TempFolder t;
    write(t.path / "data" / "settings.zon", ".{ .colour = 3 }\n");
    write(t.path / "data" / "saves" / "builtin.zon", ".{ .at = }\n");
    const std::string data = (t.path / "data").string();

    auto window = testing::run_vorlanth({"--data", data}, no_video_driver);
    EXPECT_EQ(window.status, 1);
    EXPECT_NE(window.err.find("vorlanth: settings.zon is left out; kept as settings.zon.bad:\n"), std::string::npos)
        << window.err;
    EXPECT_NE(window.err.find("unexpected field 'colour'"), std::string::npos) << window.err;
    EXPECT_NE(window.err.find("vorlanth: saves/builtin.zon is left out; kept as saves/builtin.zon.bad:\n"),
              std::string::npos)
        << "the progress file is reported too: " << window.err;
    EXPECT_TRUE(window.err.ends_with(no_video));

    // Each tool does its own work (the path is no script: a bad token), and none reports
    // the user's files.
    const std::pair<const char*, std::string> tools[] = {
        {"--map", ""}, {"--shot", ""}, {"--gallery", ""}, {"--script", "vorlanth: bad script token\n"},
        {"--script-two", ""}, {"--sound", "?"}};
    for (const auto& [tool, err] : tools) {
        auto r = testing::run_vorlanth({"--data", data, tool, (t.path / "x").string()});
        EXPECT_EQ(r.err.find("left out"), std::string::npos) << tool << " runs without a window and reads no user file";
        if (err != "?") {
            EXPECT_EQ(r.err, err) << tool;
        }
    }
    auto sound = testing::run_vorlanth({"--data", data, "--sound", "x"});
    EXPECT_EQ(sound.err, "vorlanth: the sound has no effect or track x\n") << "--sound reads no user file";
}

// A quit signal in the instant after a user file is kept aside as it is read (sent by a
// preloaded library right after the rename), before any line is shown: the run ends as a
// quit does, with status 0, every line of what became of the files shown, and no window
// opened (the video driver that does not exist is never reached). The signal's default
// action is restored in the program, as a background job of a script would not have it.
TEST(StartUp, AQuitSignalAsAUserFileIsKeptAsideEndsTheRunWithItsLine) {
    struct Case {
        const char* file;
        const char* kept;
    };
    for (const Case& c : {Case{"settings.zon", "settings.zon.bad"}, Case{"saves/builtin.zon", "saves/builtin.zon.bad"}}) {
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            TempFolder t;
            const std::string mine = ".{ .colour = 3 }\n";
            write(t.path / c.file, mine);
            const std::string what = std::string(c.file) + ", signal " + std::to_string(sig);
            const auto r = testing::run_vorlanth(
                {"--data", t.path.string()},
                {.vars = {"SDL_VIDEO_DRIVER=none", "LD_PRELOAD=" VORLANTH_FILE_FAULTS,
                          "VORLANTH_TEST_RENAMED_TO=.bad", "VORLANTH_TEST_SIGNAL=" + std::to_string(sig)},
                 .cwd = std::nullopt,
                 .default_signals = true});
            EXPECT_EQ(r.status, 0) << what << ": " << r.err;
            EXPECT_TRUE(r.err.starts_with("vorlanth: " + std::string(c.file) + " is left out; kept as " + c.kept + ":\n"))
                << what << ": " << r.err;
            EXPECT_NE(r.err.find("unexpected field 'colour'"), std::string::npos) << what << ": " << r.err;
            EXPECT_EQ(testing::read_whole(t.path / c.kept), mine) << what;
            // Nothing begun: a quit writes only the settings.zon that is missing.
            EXPECT_FALSE(stdfs::exists(t.path / "saves" / "builtin.zon")) << what;
            EXPECT_TRUE(stdfs::exists(t.path / "settings.zon")) << what;
        }
    }
}

// A run that ends early once the user's files are read (a start the pack cannot give, no
// display) shows first what became of them.
TEST(StartUp, AnEarlyEndAfterTheUserFilesAreReadShowsTheirLines) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> vars;
        std::string last;
    };
    const Case cases[] = {
        {{"--expert", "9"}, {}, "vorlanth: the pack has no level in world 9\n"},
        {{}, {"SDL_VIDEO_DRIVER=none"}, no_video},
    };
    for (const Case& c : cases) {
        TempFolder t;
        write(t.path / "settings.zon", ".{ .colour = 3 }\n");
        std::vector<std::string> args{"--data", t.path.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = testing::run_vorlanth(args, {.vars = c.vars, .cwd = std::nullopt});
        EXPECT_EQ(r.status, 1) << c.last;
        EXPECT_TRUE(r.err.starts_with("vorlanth: settings.zon is left out; kept as settings.zon.bad:\n")) << r.err;
        EXPECT_TRUE(r.err.ends_with(c.last)) << r.err;
        EXPECT_TRUE(stdfs::exists(t.path / "settings.zon.bad"));
    }
}

// A standard stream the program is started without gets /dev/null before anything is
// opened: no folder or file the run opens takes the stream's number, so a path through the
// stream leads to /dev/null (a shot to /dev/stdout is written there, a folder under
// /proc/self/fd/1 is none), and a path through the run's own descriptors leads where it
// leads with every stream open. The data folder is held first, at the lowest free number.
TEST(StartUp, AClosedStandardStreamLeadsToDevNull) {
    constexpr unsigned in = 1, out = 2, err = 4;
    struct Case {
        unsigned closed;
        std::string shot;
        int status;
        std::string err;  // "?" where standard error is closed too
    };
    const Case cases[] = {
        {out, "/dev/stdout", 0, ""},
        {in | out | err, "/dev/stdout", 0, "?"},
        {in, "/proc/self/fd/0/new.png", 1, "vorlanth: cannot write /proc/self/fd/0/new.png: NotDir\n"},
        {out, "/proc/self/fd/1/new.png", 1, "vorlanth: cannot write /proc/self/fd/1/new.png: NotDir\n"},
        {err, "/proc/self/fd/2/new.png", 1, "?"},
    };
    const auto run = [](const TempFolder& t, unsigned closed, const std::string& shot) {
        return testing::run_vorlanth({"--data", "d", "--script", "n3", "--shot", shot},
                                     {.vars = {}, .cwd = t.path.string(), .closed_streams = closed});
    };
    for (const Case& c : cases) {
        TempFolder t;
        stdfs::create_directory(t.path / "d");
        const std::string what = "closed " + std::to_string(c.closed) + ", --shot " + c.shot;
        const auto r = run(t, c.closed, c.shot);
        EXPECT_EQ(r.status, c.status) << what;
        if (c.err != "?") {
            EXPECT_EQ(r.err, c.err) << what;
        }
        EXPECT_EQ(testing::names_in(t.path / "d"), std::set<std::string>{}) << what;
        EXPECT_EQ(testing::names_in(t.path), std::set<std::string>{"d"}) << what;
    }
    // The run's own descriptors: the same outcome whichever stream is closed.
    for (const unsigned closed : {in, out, err, in | out | err}) {
        TempFolder t;
        stdfs::create_directory(t.path / "d");
        const std::string what = "closed " + std::to_string(closed);
        const auto open = run(t, 0, "/proc/self/fd/3/new.png");
        const std::set<std::string> made = testing::names_in(t.path / "d");
        stdfs::remove_all(t.path / "d");
        stdfs::create_directory(t.path / "d");
        const auto r = run(t, closed, "/proc/self/fd/3/new.png");
        EXPECT_EQ(r.status, open.status) << what;
        if ((closed & err) == 0) {
            EXPECT_EQ(r.err, open.err) << what;
        }
        EXPECT_EQ(testing::names_in(t.path / "d"), made) << what;
    }
}

// Where /dev/null cannot be opened for a closed stream, the run stops before anything is
// opened, with the cause and status 1; with every stream open it is never opened.
TEST(StartUp, AClosedStreamWithoutDevNullStopsTheRun) {
    const struct {
        const char* what;
        std::string fault;  // ending in "=": a path of the test's own folder where nothing is
        std::string cause;
    } cases[] = {
        {"none there", "VORLANTH_FAIL_OPEN=null=2", "FileNotFound"},  // ENOENT
        {"none at its path", "VORLANTH_DEV_NULL=", "FileNotFound"},
        {"one the user may not open", "VORLANTH_FAIL_OPEN=null=13", "AccessDenied"},  // EACCES
    };
    for (const auto& c : cases) {
        // None, standard input, standard output (bit n for descriptor n).
        for (const unsigned closed : {0u, 1u, 2u}) {
            TempFolder t;
            const std::string fault = c.fault.ends_with('=') ? c.fault + (t.path / "none").string() : c.fault;
            const std::string what = std::string(c.what) + ", closed " + std::to_string(closed);
            const auto r = testing::run_vorlanth(
                {"--data", "d", "--script", "n3", "--shot", "s.png"},
                {.vars = {"LD_PRELOAD=" VORLANTH_FILE_FAULTS, fault}, .cwd = t.path.string(), .closed_streams = closed});
            EXPECT_EQ(r.status, closed == 0 ? 0 : 1) << what;
            EXPECT_EQ(r.err, closed == 0 ? "" : "vorlanth: cannot open /dev/null: " + c.cause + "\n") << what;
            EXPECT_EQ(testing::names_in(t.path), closed == 0 ? std::set<std::string>{"s.png"} : std::set<std::string>{})
                << what;
        }
    }
}

// Only the null device stands in for a closed stream (a link to it too): a named pipe, a
// file or a folder put at /dev/null (a container's bind mount, say) stops the run before
// anything is opened, without waiting for the pipe's other end, and is left as it was.
// (The preloaded library opens the case's path for /dev/null.)
TEST(StartUp, AClosedStreamTakesOnlyTheNullDevice) {
    enum class Kind : unsigned char { device, link_to_device, file, folder, held_pipe, pipe };
    struct Case {
        const char* what;
        Kind kind;
    };
    const Case cases[] = {
        {"the null device", Kind::device},
        {"a link to the null device", Kind::link_to_device},
        {"a file", Kind::file},
        {"a folder", Kind::folder},
        {"a named pipe the test holds open", Kind::held_pipe},
        {"a named pipe no one has open", Kind::pipe},
    };
    // Standard input, standard output (bit n for descriptor n): opened for writing and for
    // reading.
    for (const unsigned closed : {1u, 2u}) {
        for (const Case& c : cases) {
            TempFolder t;
            const std::string fake = (t.path / "null").string();
            int held = -1;
            switch (c.kind) {
            case Kind::device: break;
            case Kind::link_to_device: stdfs::create_symlink("/dev/null", fake); break;
            case Kind::file: t.write("null", "mine"); break;
            case Kind::folder: stdfs::create_directory(fake); break;
            case Kind::held_pipe:
            case Kind::pipe: ASSERT_EQ(::mkfifo(fake.c_str(), 0600), 0); break;
            }
            if (c.kind == Kind::held_pipe) held = ::open(fake.c_str(), O_RDWR | O_CLOEXEC);
            stdfs::create_directory(t.path / "run");
            std::vector<std::string> vars = {"LD_PRELOAD=" VORLANTH_FILE_FAULTS};
            if (c.kind != Kind::device) vars.push_back("VORLANTH_DEV_NULL=" + fake);
            const auto r = testing::run_vorlanth({"--data", "d", "--script", "n3", "--shot", "s.png"},
                                                 {.vars = vars, .cwd = (t.path / "run").string(), .closed_streams = closed});
            if (held >= 0) ::close(held);
            const bool refused = c.kind != Kind::device && c.kind != Kind::link_to_device;
            const std::string what = std::string(c.what) + ", closed " + std::to_string(closed);
            EXPECT_EQ(r.status, refused ? 1 : 0) << what;
            EXPECT_EQ(r.err, refused ? "vorlanth: cannot open /dev/null: NoDevice\n" : "") << what;
            EXPECT_EQ(testing::names_in(t.path / "run"),
                      refused ? std::set<std::string>{} : std::set<std::string>{"s.png"})
                << what;
            if (c.kind == Kind::file) {
                EXPECT_EQ(testing::read_whole(fake), "mine") << what;
            }
            if (c.kind == Kind::folder) {
                EXPECT_EQ(testing::names_in(fake), std::set<std::string>{}) << what;
            }
        }
    }
}

}
}
