// The files the tools write: whole or not at all. A tool that cannot finish its file (the
// file grows past the size limit, the folder is read-only, the name is a folder) keeps an
// older file of that name as it was, leaves no temporary beside it and says so in one line
// naming the file and the cause.
#include "app/process.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;
using testing::TempFolder;
using testing::names_in;

// Each tool on the built-in pack; "-" stands for the output's path.
struct Tool {
    const char* name;
    std::vector<std::string> args;
    const char* starts;  // how a finished file begins
};

std::vector<std::string> args_of(const Tool& tool, const std::string& data, const std::string& out) {
    std::vector<std::string> args{"--data", data};
    for (const std::string& a : tool.args) args.push_back(a == "-" ? out : a);
    return args;
}

const Tool tools[] = {
    {"--map", {"--map", "-"}, "\x89PNG"},
    {"--gallery", {"--gallery", "-"}, "\x89PNG"},
    {"--shot", {"--script", "r5", "--shot", "-"}, "\x89PNG"},
    {"--color-swatch", {"--color-swatch", "-"}, "\x89PNG"},
    {"--hashes", {"--script", "r5", "--hashes", "-"}, ""},
    {"--wav", {"--sound", "coin", "--frames", "60", "--wav", "-"}, "RIFF"},
};

TEST(Outputs, AFileThatCannotBeFinishedKeepsTheOldOne) {
    struct Condition {
        const char* what;
        testing::RunEnvironment env;
        const char* error;
        bool read_only_file = false;  // the old file of mode 0444, for root as for anyone
    };
    const Condition conditions[] = {
        {"a file size limit", {.vars = {}, .cwd = {}, .file_size_limit = 64}, "FileTooBig"},
        {"a read-only folder", {.vars = {}, .cwd = {}, .file_size_limit = {}, .obey_permissions = true}, "AccessDenied"},
        {"a read-only file", {}, "AccessDenied", true},
    };
    for (const Tool& tool : tools) {
        for (const Condition& c : conditions) {
            TempFolder t;
            t.write("out/old.file", "the old contents");
            if (c.env.obey_permissions) ::chmod((t.path / "out").c_str(), 0555);
            if (c.read_only_file) ::chmod((t.path / "out/old.file").c_str(), 0444);
            // Relative names keep the message within the size limit of its own file.
            const std::string out = "out/old.file";
            testing::RunEnvironment env = c.env;
            env.cwd = t.path.string();
            const auto r = testing::run_vorlanth(args_of(tool, "data", out), env);
            ::chmod((t.path / "out").c_str(), 0755);
            // A root without the power to give up its powers cannot be held by a folder.
            if (c.env.obey_permissions && r.status == 127 && r.err.empty())
                GTEST_SKIP() << "the run could not give up the powers that pass over permissions";
            const std::string what = std::string(tool.name) + " under " + c.what;
            EXPECT_EQ(r.status, 1) << what;
            EXPECT_EQ(r.err, "vorlanth: cannot write " + out + ": " + c.error + "\n") << what;
            EXPECT_EQ(testing::read_whole(t.path / out), "the old contents") << what;
            EXPECT_EQ(names_in(t.path / "out"), std::set<std::string>{"old.file"}) << what;
        }
    }
}

TEST(Outputs, AFolderOfThatNameIsRefusedAndAFinishedFileReplacesTheOld) {
    for (const Tool& tool : tools) {
        TempFolder t;
        stdfs::create_directories(t.path / "out" / "folder");
        t.write("out/old.file", "the old contents");
        const std::string folder = (t.path / "out" / "folder").string();
        const auto refused = testing::run_vorlanth(args_of(tool, (t.path / "data").string(), folder));
        EXPECT_EQ(refused.status, 1) << tool.name;
        EXPECT_EQ(refused.err, "vorlanth: cannot write " + folder + ": IsDir\n") << tool.name;

        const std::string out = (t.path / "out" / "old.file").string();
        const auto done = testing::run_vorlanth(args_of(tool, (t.path / "data").string(), out));
        EXPECT_EQ(done.status, 0) << tool.name << ": " << done.err;
        EXPECT_TRUE(testing::read_whole(out).starts_with(tool.starts)) << tool.name;
        EXPECT_NE(testing::read_whole(out), "the old contents") << tool.name;
        EXPECT_EQ(names_in(t.path / "out"), (std::set<std::string>{"folder", "old.file"})) << tool.name;
    }
}

// An output that is one of the run's inputs, by its own name or by another (a hard or a
// symbolic link), is refused before any work, and the input stays as it was. So is one
// that names a file of the data folder's own, there yet or not: written there, it would
// stand in the place of the user's settings or progress. (In a folder that is not there
// yet, no output can be written at all.)
TEST(Outputs, AnOutputThatIsAnInputIsRefusedBeforeAnyWork) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string output;
        std::string input;  // empty: none there yet
        const char* refused = "SameAsInput";
    };
    const Case cases[] = {
        {"the ROM image", {"--import", "my.nes", "--shot", "my.nes"}, "my.nes", "my.nes"},
        {"a script", {"--script", "moves.txt", "--hashes", "moves.txt"}, "moves.txt", "moves.txt"},
        {"player two's script by a hard link", {"--script", "r1", "--script-two", "moves.txt", "--hashes", "hard.txt"},
         "hard.txt", "moves.txt"},
        {"a script by a symbolic link", {"--script", "moves.txt", "--shot", "soft.txt"}, "soft.txt", "moves.txt"},
        {"a member of the pack", {"--pack", "pack", "--map", "pack/tiles.png"}, "pack/tiles.png", "pack/tiles.png"},
        {"a member of the pack by a link", {"--pack", "pack", "--gallery", "member.png"}, "member.png", "pack/looks.zon"},
        {"settings.zon", {"--color-swatch", "data/settings.zon"}, "data/settings.zon", "data/settings.zon"},
        {"the pack's progress file", {"--pack", "pack", "--sound", "coin", "--wav", "data/saves/packs/pack.zon"},
         "data/saves/packs/pack.zon", "data/saves/packs/pack.zon"},
        {"the built-in pack's progress file", {"--shot", "data/saves/builtin.zon"}, "data/saves/builtin.zon",
         "data/saves/builtin.zon"},
        {"a member of the pack the import writes", {"--import", "my.nes", "--shot", "data/packs/my/pack.zon"},
         "data/packs/my/pack.zon", "", "FileNotFound"},
        {"settings.zon not there yet", {"--data", "fresh", "--script", "r1", "--hashes", "fresh/settings.zon"},
         "fresh/settings.zon", ""},
        {"a copy kept of settings.zon", {"--color-swatch", "data/settings.zon.bad.2"}, "data/settings.zon.bad.2", ""},
        {"a progress file in a saves folder not there yet", {"--data", "fresh", "--map", "fresh/saves/packs/other.zon"},
         "fresh/saves/packs/other.zon", "", "FileNotFound"},
        {"the saves folder's name", {"--data", "fresh", "--sound", "coin", "--wav", "fresh/saves"}, "fresh/saves", ""},
        {"settings.zon by another spelling, in a data folder not there yet",
         {"--data", "new", "--script", "r1", "--shot", "fresh/../new/./settings.zon"}, "fresh/../new/./settings.zon", "",
         "FileNotFound"},
        {"settings.zon by another spelling", {"--data", "fresh", "--script", "r1", "--shot", "data/../fresh/./settings.zon"},
         "data/../fresh/./settings.zon", ""},
    };
    for (const Case& c : cases) {
        TempFolder t;
        t.write("my.nes", "an image");
        t.write("moves.txt", "r10");
        t.write("data/settings.zon", ".{}");
        t.write("data/saves/packs/pack.zon", ".{}");
        t.write("data/saves/builtin.zon", ".{}");
        stdfs::create_directory(t.path / "fresh");
        stdfs::copy(stdfs::path(VORLANTH_SOURCE_DIR) / "src/builtin", t.path / "pack", stdfs::copy_options::recursive);
        stdfs::create_hard_link(t.path / "moves.txt", t.path / "hard.txt");
        stdfs::create_symlink("moves.txt", t.path / "soft.txt");
        stdfs::create_symlink("pack/looks.zon", t.path / "member.png");
        const std::string before = c.input.empty() ? "" : testing::read_whole(t.path / c.input);
        std::vector<std::string> args{"--data", "data"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = testing::run_vorlanth(args, {.vars = {}, .cwd = t.path.string()});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, "vorlanth: cannot write " + c.output + ": " + c.refused + "\n") << c.what;
        if (!c.input.empty()) {
            EXPECT_EQ(testing::read_whole(t.path / c.input), before) << c.what;
        } else {
            EXPECT_FALSE(stdfs::exists(t.path / c.output)) << c.what;
        }
        EXPECT_FALSE(stdfs::exists(t.path / "data/packs")) << c.what;
        EXPECT_TRUE(stdfs::is_empty(t.path / "fresh")) << c.what;
    }
}

// Two outputs on one file, by one name or by two (another spelling of the path, a hard or a
// symbolic link, a link to a file not there yet), are refused before any work: one line
// naming the later of the two (in the order --shot, --hashes, ...), and nothing written. A
// device takes more than one.
TEST(Outputs, TwoOutputsOnOneFileAreRefusedBeforeAnyWork) {
    struct Case {
        const char* what;
        std::vector<std::string> outputs;  // after --script r60
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"one name", {"--shot", "same.png", "--hashes", "same.png"}, 1,
         "vorlanth: cannot write same.png: SameAsOutput\n"},
        {"another spelling", {"--shot", "out/../same.png", "--hashes", "./same.png"}, 1,
         "vorlanth: cannot write ./same.png: SameAsOutput\n"},
        {"a hard link", {"--shot", "old.txt", "--hashes", "hard.txt"}, 1,
         "vorlanth: cannot write hard.txt: SameAsOutput\n"},
        {"a symbolic link", {"--shot", "soft.txt", "--hashes", "old.txt"}, 1,
         "vorlanth: cannot write old.txt: SameAsOutput\n"},
        {"a link to a file not there yet", {"--shot", "new.png", "--hashes", "dangling.txt"}, 1,
         "vorlanth: cannot write dangling.txt: SameAsOutput\n"},
        {"a device", {"--shot", "/dev/null", "--hashes", "/dev/null"}, 0, ""},
    };
    for (const Case& c : cases) {
        TempFolder t;
        stdfs::create_directory(t.path / "out");
        t.write("old.txt", "the old contents");
        stdfs::create_hard_link(t.path / "old.txt", t.path / "hard.txt");
        stdfs::create_symlink("old.txt", t.path / "soft.txt");
        stdfs::create_symlink("new.png", t.path / "dangling.txt");
        std::vector<std::string> args{"--data", "data", "--script", "r60"};
        args.insert(args.end(), c.outputs.begin(), c.outputs.end());
        const auto r = testing::run_vorlanth(args, {.vars = {}, .cwd = t.path.string()});
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        if (c.status != 0) {
            EXPECT_EQ(testing::read_whole(t.path / "old.txt"), "the old contents") << c.what;
            EXPECT_EQ(names_in(t.path), (std::set<std::string>{"dangling.txt", "hard.txt", "old.txt", "out", "soft.txt"}))
                << c.what;
        }
    }
}

// /dev/stdout is what the run's standard output is. A pipe takes more than one output, each
// written into it whole; a file would be replaced by each, so a second is refused.
TEST(Outputs, StandardOutputOnAPipeOrASocketTakesMoreThanOneOutput) {
    TempFolder t;
    const testing::RunEnvironment in_folder{.vars = {}, .cwd = t.path.string()};
    const auto alone = testing::run_vorlanth(
        {"--data", "data", "--script", "r3", "--shot", "shot.png", "--hashes", "hashes.txt"}, in_folder);
    ASSERT_EQ(alone.status, 0) << alone.err;
    const std::string png = testing::read_whole(t.path / "shot.png"), lines = testing::read_whole(t.path / "hashes.txt");
    ASSERT_EQ(lines.size(), 3u * 17);

    using Output = testing::RunEnvironment::Output;
    for (const Output output : {Output::pipe, Output::socket}) {
        const char* what = output == Output::pipe ? "a pipe" : "a socket";
        testing::RunEnvironment straight = in_folder;
        straight.output = output;
        const auto both = testing::run_vorlanth({"--data", "data", "--script", "r3", "--shot", "/dev/stdout",
                                                 "--hashes", "/dev/stdout"},
                                                straight);
        EXPECT_EQ(both.status, 0) << what;
        EXPECT_EQ(both.err, "") << what;
        EXPECT_TRUE(both.out == png + lines || both.out == lines + png) << what << ": " << both.out.size() << " bytes";
        for (const char* one : {"--shot", "--hashes"}) {
            const auto alone_there = testing::run_vorlanth({"--data", "data", "--script", "r3", one, "/dev/stdout"}, straight);
            EXPECT_EQ(alone_there.status, 0) << what << ", " << one << ": " << alone_there.err;
            EXPECT_EQ(alone_there.out, std::string_view(one) == "--shot" ? png : lines) << what << ", " << one;
        }
    }

    const auto to_file = testing::run_vorlanth(
        {"--data", "data", "--script", "r3", "--shot", "/dev/stdout", "--hashes", "/dev/stdout"}, in_folder);
    EXPECT_EQ(to_file.status, 1);
    EXPECT_EQ(to_file.err, "vorlanth: cannot write /dev/stdout: SameAsOutput\n");
    EXPECT_EQ(to_file.out, "");
}

// What a run writes into the named pipe `pipe`, read by the test as the run goes. The
// reader is open before the run, so that the run's open does not wait for it; once the run
// has ended, a writer of the test's own comes and goes, so that the reading ends even
// where the run never opened the pipe.
std::pair<testing::ProcessResult, std::string> run_into_pipe(const std::vector<std::string>& args,
                                                             const std::string& pipe,
                                                             const testing::RunEnvironment& env = {}) {
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    testing::ProcessResult result;
    std::thread run([&] {
        result = testing::run_vorlanth(args, env);
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    });
    std::string got;
    // Until every writer that came has gone (a pipe read before any came is not at its end).
    for (pollfd ready{reader, POLLIN, 0}; reader >= 0 && ::poll(&ready, 1, -1) >= 0;) {
        char bytes[4096];
        const ssize_t n = ::read(reader, bytes, sizeof bytes);
        if (n > 0) got.append(bytes, static_cast<size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR)) break;
    }
    run.join();
    if (reader >= 0) ::close(reader);
    return {result, got};
}

// A named pipe is looked at, not opened, when the outputs are checked: a run that stops
// after the check (a refused output beside it, an area the pack does not have) ends at once
// with no reader on the pipe. Its output opens it when the output starts (the hash file at
// the run's start, the shot at its end) and writes into it whole; one pipe takes both. So
// it does where /proc is not there to open the pipe found by (a preloaded library hides
// it, as a container may).
TEST(Outputs, ANamedPipeIsOpenedWhenItsOutputStarts) {
    TempFolder t;
    const std::string pipe = (t.path / "p").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto args = [&](std::vector<std::string> more) {
        more.insert(more.begin(), {"--data", (t.path / "data").string(), "--script", "r3"});
        return more;
    };
    const struct {
        std::vector<std::string> args;
        std::string line;
    } stopped[] = {
        {{"--shot", pipe, "--hashes", (t.path / "nothere/h.txt").string()},
         "cannot write " + (t.path / "nothere/h.txt").string() + ": FileNotFound"},
        {{"--hashes", pipe, "--area", "99"}, "the pack has no area 99"},
        {{"--shot", pipe, "--area", "99"}, "the pack has no area 99"},
    };
    for (const auto& c : stopped) {
        const testing::ProcessResult r = testing::run_vorlanth(args(c.args));
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.err, "vorlanth: " + c.line + "\n");
    }

    const auto alone = testing::run_vorlanth(
        args({"--shot", (t.path / "shot.png").string(), "--hashes", (t.path / "hashes.txt").string()}));
    ASSERT_EQ(alone.status, 0) << alone.err;
    const std::string png = testing::read_whole(t.path / "shot.png"), lines = testing::read_whole(t.path / "hashes.txt");
    ASSERT_EQ(lines.size(), 3u * 17);
    for (const bool proc_hidden : {false, true}) {
        SCOPED_TRACE(proc_hidden ? "/proc hidden" : "/proc there");
        testing::RunEnvironment env;
        if (proc_hidden) env.vars = {std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS, "VORLANTH_HIDE_PROC=1"};
        const auto [shot, shot_bytes] = run_into_pipe(args({"--shot", pipe}), pipe, env);
        EXPECT_EQ(shot.status, 0) << shot.err;
        EXPECT_EQ(shot_bytes, png);
        const auto [hashes, hash_bytes] = run_into_pipe(args({"--hashes", pipe}), pipe, env);
        EXPECT_EQ(hashes.status, 0) << hashes.err;
        EXPECT_EQ(hash_bytes, lines);
        const auto [both, both_bytes] = run_into_pipe(args({"--shot", pipe, "--hashes", pipe}), pipe, env);
        EXPECT_EQ(both.status, 0) << both.err;
        EXPECT_TRUE(both_bytes == lines + png || both_bytes == png + lines) << both_bytes.size() << " bytes";
    }
}

// A socket in the file system is reached by connecting, not by opening its name: refused
// before any work.
TEST(Outputs, ASocketByItsNameIsRefusedBeforeAnyWork) {
    TempFolder t;
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = (t.path / "sock").string();
    ASSERT_LT(name.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const auto r = testing::run_vorlanth({"--data", "data", "--script", "r3", "--hashes", "h.txt", "--shot", "sock"},
                                         {.vars = {}, .cwd = t.path.string()});
    ::close(s);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: cannot write sock: NoDevice\n");
    EXPECT_FALSE(stdfs::exists(t.path / "h.txt"));
}

// Every output the run writes is checked before any work: one that cannot be made (its
// folder is not there, or is a file; a folder in its place) stops the run with one line,
// and no other output is written. An output the run would not write (--shot beside
// --sound) is refused as the command line it is, before its file is looked at.
TEST(Outputs, AnOutputThatCannotBeMadeIsRefusedBeforeAnyWork) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"a folder that is not there", {"--script", "r60", "--shot", "nodir/x.png", "--hashes", "y.txt"}, 1,
         "vorlanth: cannot write nodir/x.png: FileNotFound\n"},
        {"a folder in the shot's place", {"--script", "r60", "--hashes", "y.txt", "--shot", "out"}, 1,
         "vorlanth: cannot write out: IsDir\n"},
        {"a file where a folder should be", {"--script", "r60", "--shot", "y.png", "--hashes", "old.txt/y.txt"}, 1,
         "vorlanth: cannot write old.txt/y.txt: NotDir\n"},
        // Both unwritable: the hash file, made first, is the one named.
        {"two folders that are not there", {"--script", "r60", "--shot", "n1/s.png", "--hashes", "n2/h"}, 1,
         "vorlanth: cannot write n2/h: FileNotFound\n"},
        {"a map in a folder that is not there", {"--map", "nodir/m.png"}, 1,
         "vorlanth: cannot write nodir/m.png: FileNotFound\n"},
        {"a wav in a folder that is not there", {"--sound", "coin", "--wav", "nodir/c.wav"}, 1,
         "vorlanth: cannot write nodir/c.wav: FileNotFound\n"},
        {"a shot the sound trace does not write", {"--sound", "coin", "--frames", "1", "--shot", "nodir/x.png"}, 2,
         "vorlanth: --shot cannot go with --sound: one tool a run\n"},
    };
    for (const Case& c : cases) {
        TempFolder t;
        stdfs::create_directory(t.path / "out");
        t.write("old.txt", "the old contents");
        std::vector<std::string> args{"--data", "data"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = testing::run_vorlanth(args, {.vars = {}, .cwd = t.path.string()});
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(names_in(t.path), (std::set<std::string>{"old.txt", "out"})) << c.what;
        EXPECT_TRUE(stdfs::is_empty(t.path / "out")) << c.what;
    }
}

// A run that ends early with a message of its own leaves the old file too.
TEST(Outputs, ARunThatEndsEarlyKeepsTheOldFile) {
    TempFolder t;
    t.write("out/old.file", "the old contents");
    const auto r = testing::run_vorlanth({"--data", "data", "--script", "r30 Q1", "--hashes", "out/old.file"},
                                         {.vars = {}, .cwd = t.path.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: bad script token\n");
    EXPECT_EQ(testing::read_whole(t.path / "out/old.file"), "the old contents");
    EXPECT_EQ(names_in(t.path / "out"), std::set<std::string>{"old.file"});
}

// The second of two outputs cannot go in place (renames fail as on a failing disk), so
// the first is taken back. Where that fails too, no file of the user's is lost: an old file
// swapped out stays under the temporary's name, and the run says where; a new file that
// cannot be taken back stays, and the run says so.
TEST(Outputs, AnOutputThatCannotBeTakenBackLosesNoFile) {
    const std::string hashes = "out/h.txt", shot = "out/s.png";
    const std::string cannot_write_shot = "vorlanth: cannot write " + shot + ": InputOutput\n";
    struct Case {
        const char* what;
        const char* fail;  // renameat2 calls that fail: "<call>=<errno>", ...
        bool old_hashes;   // an old hash file is there
        std::string err;   // "<kept>" stands for the name the old hash file is kept under
        bool hashes_new;
    };
    const Case cases[] = {
        {"a swap taken back", "2=5", true, cannot_write_shot, false},
        {"a swap that cannot be taken back", "2=5,3=5", true,
         cannot_write_shot + "vorlanth: " + hashes + " could not be put back; its old file is kept as <kept>\n", true},
        {"a new file that cannot be taken back", "2=5,3=5", false,
         cannot_write_shot + "vorlanth: " + hashes + " could not be put back; it holds the new file\n", true},
        // The first swap is refused as on a file system that cannot swap: that file is
        // replaced outright.
        {"a file system that cannot swap", "1=22,2=5", true,
         cannot_write_shot + "vorlanth: " + hashes + " could not be put back; it holds the new file\n", true},
    };
    for (const Case& c : cases) {
        TempFolder t;
        if (c.old_hashes) t.write(hashes, "old hashes");
        t.write(shot, "old shot");
        const testing::RunEnvironment env{
            .vars = {std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS, std::string("VORLANTH_FAIL_RENAMEAT2=") + c.fail},
            .cwd = t.path.string()};
        const auto r = testing::run_vorlanth({"--data", "data", "--script", "r30", "--hashes", hashes, "--shot", shot}, env);
        EXPECT_EQ(r.status, 1) << c.what;
        std::set<std::string> names = names_in(t.path / "out");
        std::string kept;
        for (const std::string& name : names) {
            if (name.starts_with(".h.txt.") && name.ends_with(".part") && name.size() == 7 + 16 + 5) kept = name;
        }
        std::string err = c.err;
        if (const size_t at = err.find("<kept>"); at != std::string::npos) {
            if (kept.empty()) {
                ADD_FAILURE() << c.what << ": no old file kept; " << r.err;
                continue;
            }
            EXPECT_EQ(testing::read_whole(t.path / "out" / kept), "old hashes") << c.what;
            err.replace(at, 6, "out/" + kept);
            names.erase(kept);
        }
        EXPECT_EQ(r.err, err) << c.what;
        EXPECT_EQ(names, (std::set<std::string>{"h.txt", "s.png"})) << c.what;
        // 30 lines of 16 digits when new.
        const std::string now = testing::read_whole(t.path / hashes);
        EXPECT_EQ(now.size(), c.hashes_new ? 30u * 17u : 10u) << c.what;
        EXPECT_EQ(testing::read_whole(t.path / shot), "old shot") << c.what;
    }
}

// A long run ended by a signal while it writes: its temporary goes with it, and the process
// ends by that signal as it would have. Each signal whose default action ends the process
// and can be caught, with its default action restored in the child (a background job of a
// script ignores SIGINT and SIGQUIT). The runs would take minutes; the signal comes as soon
// as the temporary is there.
TEST(Outputs, ARunEndedBySignalLeavesNoTemporary) {
    const std::vector<const char*> wav{"--sound", "area0", "--frames", "2684354", "--wav", "out/old.file"};
    const std::vector<const char*> hashes{"--script", "r9999999", "--hashes", "out/old.file"};
    const struct {
        int signal;
        const std::vector<const char*>* run;
    } cases[] = {{SIGTERM, &wav}, {SIGINT, &wav},     {SIGHUP, &hashes}, {SIGQUIT, &wav},
                 {SIGPIPE, &wav}, {SIGUSR1, &hashes}, {SIGUSR2, &wav},   {SIGALRM, &hashes}};
    for (const auto& c : cases) {
        TempFolder t;
        t.write("out/old.file", "the old contents");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::signal(c.signal, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (::chdir(t.path.c_str()) != 0) ::_exit(127);
            std::vector<const char*> argv{VORLANTH_EXE, "--data", "data"};
            argv.insert(argv.end(), c.run->begin(), c.run->end());
            argv.push_back(nullptr);
            ::execv(VORLANTH_EXE, const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        bool started = false;
        for (int i = 0; i < 60000 && !started; ++i) {
            started = names_in(t.path / "out").size() == 2;
            if (!started) ::usleep(1000);
        }
        ::kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string what = strsignal(c.signal);
        ASSERT_TRUE(started) << what << ": no temporary appeared";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << what;
        EXPECT_EQ(testing::read_whole(t.path / "out/old.file"), "the old contents") << what;
        EXPECT_EQ(names_in(t.path / "out"), std::set<std::string>{"old.file"}) << what;
    }
}

// An output keeps what the user set on the file it replaces: its mode, and a link stays a
// link whose file is replaced whole; a link to a file not yet there makes that file, whole
// or not at all.
TEST(Outputs, AReplacedFileKeepsItsModeAndItsLink) {
    TempFolder t;
    t.write("out/private.png", "old");
    ::chmod((t.path / "out" / "private.png").c_str(), 0600);
    t.write("elsewhere/real.png", "old");
    stdfs::create_symlink("../elsewhere/real.png", t.path / "out" / "link.png");
    stdfs::create_symlink("../elsewhere/new.png", t.path / "out" / "dangling.png");
    const testing::RunEnvironment here{.vars = {}, .cwd = t.path.string()};
    for (const char* out : {"out/private.png", "out/link.png", "out/dangling.png"}) {
        const auto r = testing::run_vorlanth({"--data", "data", "--color-swatch", out}, here);
        EXPECT_EQ(r.status, 0) << out << ": " << r.err;
        EXPECT_TRUE(testing::read_whole(t.path / out).starts_with("\x89PNG")) << out;
    }
    EXPECT_EQ(stdfs::status(t.path / "out" / "private.png").permissions() & stdfs::perms::all,
              stdfs::perms::owner_read | stdfs::perms::owner_write);
    EXPECT_TRUE(stdfs::is_symlink(t.path / "out" / "link.png"));
    EXPECT_TRUE(stdfs::is_symlink(t.path / "out" / "dangling.png"));
    EXPECT_EQ(names_in(t.path / "out"), (std::set<std::string>{"dangling.png", "link.png", "private.png"}));
    EXPECT_EQ(names_in(t.path / "elsewhere"), (std::set<std::string>{"new.png", "real.png"}));

    // A run that fails leaves no half file where the link points.
    stdfs::remove(t.path / "elsewhere" / "new.png");
    testing::RunEnvironment limited = here;
    limited.file_size_limit = 64;
    const auto r = testing::run_vorlanth({"--data", "data", "--color-swatch", "out/dangling.png"}, limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: cannot write out/dangling.png: FileTooBig\n");
    EXPECT_EQ(names_in(t.path / "elsewhere"), std::set<std::string>{"real.png"});
}

// --wav writes as it renders: a long file takes no more memory than a short one.
TEST(Outputs, ALongWavFileTakesNoMoreMemory) {
    TempFolder t;
    const auto wav = [&](const char* frames) {
        const auto r = testing::run_vorlanth({"--data", "data", "--sound", "area0", "--frames", frames, "--wav", "a.wav"},
                                             {.vars = {}, .cwd = t.path.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(stdfs::file_size(t.path / "a.wav"), 44 + 1600 * std::stoull(frames));
        return r.peak_kib;
    };
    const long short_peak = wav("200"), long_peak = wav("20000");  // 32 MB of samples
    EXPECT_LE(long_peak - short_peak, 10 * 1024) << "KiB more for the long file";
}

}
}
