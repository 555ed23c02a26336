// End-to-end runs of the program: what it prints and its exit status before any pack
// is loaded.
#include "temp_folder.hpp"
#include "app/process.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;

using testing::TempFolder;
using testing::names_in;

TEST(CommandLine, ImportOrNoPackNeedsADataFolder) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--import", "game.nes"},
                                                  {"--import", "game.nes", "--pack", "somewhere"}}) {
        auto r = testing::run_vorlanth(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vorlanth: no data directory; give one with --data\n");
    }
}

TEST(CommandLine, APackFolderThatCannotBeOpened) {
    TempFolder t;
    std::ofstream(t.path / "plain") << "x";
    struct Case {
        std::string folder;
        std::string error;
    };
    for (const Case& c : {Case{"no/such/pack", "FileNotFound"}, Case{(t.path / "plain").string(), "NotDir"}}) {
        auto r = testing::run_vorlanth({"--pack", c.folder, "--map", "out.png"}, {.vars = {}, .cwd = t.path.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vorlanth: cannot open " + c.folder + ": " + c.error + "\n");
    }
}

TEST(CommandLine, APacksEntryThatIsNoFolderCannotBeRead) {
    TempFolder t;
    stdfs::create_directories(t.path / "vorlanth");
    std::ofstream(t.path / "vorlanth" / "packs") << "x";
    std::string packs = (t.path / "vorlanth" / "packs").string();
    // APPDATA names the folder that holds "vorlanth"; --data names the data folder itself.
    for (auto [args, env] : {std::pair{std::vector<std::string>{}, std::vector<std::string>{"APPDATA=" + t.path.string()}},
                             std::pair{std::vector<std::string>{}, std::vector<std::string>{"XDG_DATA_HOME=" + t.path.string()}},
                             std::pair{std::vector<std::string>{"--data", (t.path / "vorlanth").string()}, std::vector<std::string>{}}}) {
        auto r = testing::run_vorlanth(args, {env, {}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vorlanth: cannot read " + packs + ": NotDir\n");
    }
}

TEST(CommandLine, ARunThatGetsPastItsOptionsStartsTheWindow) {
    TempFolder t;
    // A video driver that does not exist: the run gets as far as starting the window.
    auto r = testing::run_vorlanth({"--data", t.path.string(), "--slow", "50", "--players", "2"},
                                   {{"SDL_VIDEO_DRIVER=none"}, {}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: SDL: none not available\nvorlanth: Sdl\n");
}

// What the user gave goes out with its line feeds and escapes written as \xNN: no message
// splits in two or sends the terminal a command.
TEST(CommandLine, NamesTheUserGaveAreWrittenEscaped) {
    TempFolder t;
    const std::string odd = "x\n\x1b[31m";  // a line feed, then an escape that would turn the text red
    const std::string shown = "x\\x0a\\x1b[31m";
    stdfs::create_directories(t.path / odd);  // a script that is a folder cannot be read
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--data", "d", "--import", odd + ".nes"}, "vorlanth: cannot import " + shown + ".nes: cannot read the file\n"},
        {{"--data", "d", "--script", odd}, "vorlanth: cannot read the script " + shown + ": IsDir\n"},
        {{"--data", "d", "--sound", odd}, "vorlanth: the sound has no effect or track " + shown + "\n"},
        {{"--data", "d", "--sound", "area" + odd}, "vorlanth: no track area" + shown + "\n"},
        {{"--data", "d", "--shot", odd + "/no/s.png"}, "vorlanth: cannot write " + shown + "/no/s.png: FileNotFound\n"},
        {{"--pack", odd + "/no", "--map", "m.png"}, "vorlanth: cannot open " + shown + "/no: FileNotFound\n"},
    };
    for (const Case& c : cases) {
        const auto r = testing::run_vorlanth(c.args, {.vars = {}, .cwd = t.path.string()});
        EXPECT_EQ(r.status, 1) << c.args[2];
        EXPECT_EQ(r.err, c.err);
    }
}

// One tool a run, one file an output: a command line that asks for two tools, for an
// output the run would not write, or for one output twice, is refused before any work with
// a line naming the options (status 2, as any command line the program cannot take):
// nothing is made (not even the data folder), and an older file of an output's name keeps
// what it held.
TEST(CommandLine, ARunAskedForWhatItWouldNotWriteIsRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string two = ": one tool a run\n";
    const std::string twice = ": one file an output\n";
    const Case cases[] = {
        {{"--map", "m.png", "--gallery", "old.png"}, "vorlanth: --gallery cannot go with --map" + two},
        {{"--gallery", "old.png", "--map", "m.png"}, "vorlanth: --gallery cannot go with --map" + two},
        {{"--gallery", "g.png", "--shot", "old.png"}, "vorlanth: --shot cannot go with --gallery" + two},
        {{"--map", "m.png", "--shot", "old.png", "--script", "r3"}, "vorlanth: --script cannot go with --map" + two},
        {{"--sound", "coin", "--wav", "w.wav", "--shot", "old.png"}, "vorlanth: --shot cannot go with --sound" + two},
        {{"--map", "m.png", "--hashes", "old.png", "--script", "r3"}, "vorlanth: --script cannot go with --map" + two},
        {{"--script-two", "r3", "--sound", "coin"}, "vorlanth: --script-two cannot go with --sound" + two},
        {{"--color-swatch", "old.png", "--map", "m.png"}, "vorlanth: --map cannot go with --color-swatch" + two},
        {{"--script", "r3", "--color-swatch", "old.png"}, "vorlanth: --script cannot go with --color-swatch" + two},
        {{"--color-swatch", "s.png", "--hashes", "old.png"}, "vorlanth: --hashes cannot go with --color-swatch" + two},
        {{"--color-swatch", "old.png", "--import", "game.nes"}, "vorlanth: --import cannot go with --color-swatch" + two},
        // Outputs the chosen tool does not write.
        {{"--hashes", "old.png"}, "vorlanth: --hashes goes only with --script, --script-two or --shot\n"},
        {{"--wav", "old.png", "--frames", "60"}, "vorlanth: --wav goes only with --sound\n"},
        {{"--script", "r3", "--wav", "old.png"}, "vorlanth: --wav cannot go with --script" + two},
        {{"--sound", "coin", "--hashes", "old.png"}, "vorlanth: --hashes cannot go with --sound" + two},
        {{"--import", "game.nes", "--hashes", "old.png"}, "vorlanth: --hashes goes only with --script, --script-two or --shot\n"},
        // An output named twice: the run would write one of the two files.
        {{"--script", "n5", "--shot", "old.png", "--shot", "b.png"}, "vorlanth: --shot is given twice" + twice},
        {{"--script", "n5", "--hashes", "b.txt", "--hashes", "old.png"}, "vorlanth: --hashes is given twice" + twice},
        {{"--map", "old.png", "--map", "old.png"}, "vorlanth: --map is given twice" + twice},
        {{"--gallery", "old.png", "--area", "0", "--gallery", "g.png"}, "vorlanth: --gallery is given twice" + twice},
        {{"--sound", "coin", "--wav", "old.png", "--wav", "w.wav"}, "vorlanth: --wav is given twice" + twice},
        {{"--color-swatch", "old.png", "0.5", "--color-swatch", "c.png"}, "vorlanth: --color-swatch is given twice" + twice},
        // The first output named twice is told, before any other fault of the line.
        {{"--map", "m.png", "--wav", "old.png", "--shot", "s.png", "--wav", "w.wav", "--shot", "t.png"},
         "vorlanth: --wav is given twice" + twice},
    };
    for (const Case& c : cases) {
        TempFolder t;
        t.write("old.png", "OLD");
        t.write("game.nes", "an image");
        std::vector<std::string> args{"--data", "data"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = testing::run_vorlanth(args, {.vars = {}, .cwd = t.path.string()});
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.err, c.err) << what;
        EXPECT_EQ(testing::read_whole(t.path / "old.png"), "OLD") << what;
        EXPECT_EQ(names_in(t.path), (std::set<std::string>{"game.nes", "old.png"})) << what;
    }
}

// A path option given an empty value (a launcher's variable left unset, most often) names
// no file or folder: the command line is refused before any work, status 2, with the first
// such option in the table's order; nothing is made, and no pack is played in place of the
// folder meant. The last value given counts, as for every option.
TEST(CommandLine, AnEmptyPathIsRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string refused;  // the option named; "" where the run goes on
    };
    const Case cases[] = {
        {{"--data", ""}, "--data"},
        {{"--data", "", "--script", "n3", "--shot", "s.png"}, "--data"},
        {{"--data", "", "--color-swatch", "s.png"}, "--data"},
        {{"--data", "", "--sound", "coin"}, "--data"},
        {{"--pack", ""}, "--pack"},
        {{"--pack", "", "--map", "m.png"}, "--pack"},
        {{"--data", "d", "--pack", "", "--map", "m.png"}, "--pack"},
        {{"--pack", "", "--data", ""}, "--data"},
        {{"--data", "d", "--import", ""}, "--import"},
        {{"--data", "d", "--script", "n3", "--shot", ""}, "--shot"},
        {{"--data", "d", "--script", "n3", "--hashes", ""}, "--hashes"},
        {{"--data", "d", "--map", ""}, "--map"},
        {{"--data", "d", "--gallery", ""}, "--gallery"},
        {{"--data", "d", "--sound", "coin", "--wav", ""}, "--wav"},
        {{"--color-swatch", ""}, "--color-swatch"},
        {{"--data", "", "--data", "d", "--map", "m.png"}, ""},
    };
    for (const Case& c : cases) {
        TempFolder t;
        std::string what;
        for (const std::string& a : c.args) what += "'" + a + "' ";
        // No window may open, and the environment names no data folder.
        const auto r = testing::run_vorlanth(c.args, {.vars = {"SDL_VIDEO_DRIVER=none"}, .cwd = t.path.string()});
        if (c.refused.empty()) {
            EXPECT_EQ(r.status, 0) << what << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.err, "vorlanth: " + c.refused + " is given an empty path\n") << what;
        EXPECT_EQ(names_in(t.path), std::set<std::string>{}) << what;
    }
}

// What the tool does not use and is no output keeps having no effect: --frames beside a
// scripted run, the settings' switches beside a tool, anything but another tool beside the
// swatch. An option that is no output may be given again: its last value counts.
TEST(CommandLine, AnOptionThatIsNoOutputMayStandBesideAnyTool) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--script", "r3", "--frames", "5", "--shot", "s.png"},
          std::vector<std::string>{"--map", "s.png", "--frames", "5", "--lives", "--fullscreen", "--slow", "50"},
          std::vector<std::string>{"--script-two", "r3", "--shot", "s.png", "--no-blend", "--continue"},
          std::vector<std::string>{"--color-swatch", "s.png", "--players", "2", "--area", "9", "--data", "d"},
          std::vector<std::string>{"--script", "bad", "--area", "9", "--script", "r3", "--area", "0", "--shot", "s.png",
                                   "--data", "d", "--data", "data", "--slow", "50", "--slow", "100"}}) {
        TempFolder t;
        std::vector<std::string> all{"--data", "data"};
        all.insert(all.end(), args.begin(), args.end());
        const auto r = testing::run_vorlanth(all, {.vars = {}, .cwd = t.path.string()});
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_TRUE(stdfs::exists(t.path / "s.png")) << args[0];
    }
}

}
}
