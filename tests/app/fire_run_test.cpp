// A scripted run through an area of a pack folder with every thrower and shooter: a fiery
// player's fireballs, a cannon and its bullets, a lobber and its lobs, and a drifter swarm
// whose eggs hatch into pricklers. Each build plays it alike, and the sanitizer build gives
// the same hash lines as the normal one.
#include "app/one_area_pack.hpp"
#include "app/png_files.hpp"
#include "app/process.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;
using testing::TempFolder;

// One level of one area, 96 cells wide: ground in the two bottom rows, a wall for the
// fireballs to burst on, a ledge of blocks the lobber can jump onto, and the placements.
void write_fire_pack(const TempFolder& t) {
    testing::write_one_area_pack(t, "Fire");
    std::string rows;
    for (int r = 0; r < 15; ++r) {
        std::string row;
        for (int c = 0; c < 96; ++c) {
            const bool ground = r >= 13;
            const bool wall = (c == 30 || c == 70) && r >= 11;
            const bool ledge = r == 9 && c >= 40 && c < 48;
            row += ground || wall || ledge ? "01" : "00";
        }
        rows += "        \"" + row + "\",\n";
    }
    t.write("pack/area-0.zon", ".{\n    .backdrop = 0x5C94FC,\n    .palettes = .{ .{ 0, 0x111111 } },\n"
                               "    .start = .{ .x = 40, .y = 176 },\n"
                               "    .placements = .{\n"
                               "        .{ .kind = .walker, .x = 300, .y = 192 },\n"
                               "        .{ .kind = .cannon, .x = 400, .y = 176 },\n"
                               "        .{ .kind = .lobber, .x = 700, .y = 192 },\n"
                               "        .{ .kind = .shell_walker, .x = 900, .y = 192 },\n"
                               "    },\n"
                               "    .swarms = .{ .{ .kind = .drifter, .from = 200 } },\n"
                               "    .rows = .{\n" + rows + "    },\n}\n");
}

testing::ProcessResult run_fire(const TempFolder& t, const std::string& hashes, const std::string& exe) {
    const std::vector<std::string> args = {"--data", (t.path / "data").string(), "--pack", (t.path / "pack").string(),
                                           "--script", "f1 r30 x1 r5 x1 r5 x1 r40 jr12 r40 x1 n4 x1 n4 x1 r60 jr16 "
                                                       "r80 x1 l4 x1 n200 r120 jr10 r100",
                                           "--hashes", hashes};
    return testing::run_program_file(exe, args, {{}, t.path.string()});
}

TEST(FireRun, BothBuildsGiveTheSameLines) {
    TempFolder t;
    write_fire_pack(t);
    const auto here = run_fire(t, "here.txt", VORLANTH_EXE);
    ASSERT_EQ(here.status, 0) << here.err;
    const std::string lines = testing::read_whole(t.path / "here.txt");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 739) << "one line a step";

    const std::string other = VORLANTH_OTHER_BUILD_EXE;
    if (other.empty()) GTEST_SKIP() << "no other build named";
    const auto there = run_fire(t, "there.txt", other);
    ASSERT_EQ(there.status, 0) << there.err;
    EXPECT_EQ(lines, testing::read_whole(t.path / "there.txt"));
}

}
}
