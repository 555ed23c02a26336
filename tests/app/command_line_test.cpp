// End-to-end runs of the program: what it prints and its exit status before any pack
// is loaded.
#include "temp_folder.hpp"
#include "app/process.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;

using testing::TempFolder;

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
        auto r = testing::run_vorlanth({"--pack", c.folder, "--map", "out.png"});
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

}
}
