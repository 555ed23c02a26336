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

}
}
