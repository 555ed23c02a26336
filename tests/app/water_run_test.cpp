// A scripted run through a water area of a pack folder: swimming with strokes against a
// current among bubbles, swarm fish, a pulsing swimmer and a bobbing fish. The sanitizer
// build gives the same hash lines as the normal one.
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

// One level of one water area, 48 cells wide: open water over two rows of floor, a current
// from x 160 to 320, a fish swarm from the start and a leaping-fish swarm further on, a
// placed pulsing swimmer and a placed fish.
void write_water_pack(const TempFolder& t) {
    testing::write_one_area_pack(t, "Water");
    std::string rows;
    for (int r = 0; r < 15; ++r) {
        std::string row;
        for (int c = 0; c < 48; ++c) row += r >= 13 ? "01" : "00";
        rows += "        \"" + row + "\",\n";
    }
    t.write("pack/area-0.zon", ".{\n    .backdrop = 0x2038EC,\n    .palettes = .{ .{ 0, 0x111111 } },\n"
                               "    .water = true,\n    .start = .{ .x = 40, .y = 176 },\n"
                               "    .currents = .{ .{ .from = 160, .to = 320 } },\n"
                               "    .swarms = .{ .{ .kind = .fish, .from = 0 }, .{ .kind = .leaping_fish, .from = 400 } },\n"
                               "    .placements = .{ .{ .kind = .pulsing_swimmer, .x = 330, .y = 120 },\n"
                               "                     .{ .kind = .fish, .x = 420, .y = 80 } },\n"
                               "    .rows = .{\n" + rows + "    },\n}\n");
}

testing::ProcessResult run_water(const TempFolder& t, const std::string& hashes, const std::string& exe) {
    const std::vector<std::string> args = {"--data", (t.path / "data").string(), "--pack", (t.path / "pack").string(),
                                           "--script", "r20 jr6 r14 jr6 r14 jr6 r30 j4 n20 jr6 r60 l20",
                                           "--hashes", hashes};
    return testing::run_program_file(exe, args, {{}, t.path.string()});
}

TEST(WaterRun, BothBuildsGiveTheSameLines) {
    TempFolder t;
    write_water_pack(t);
    const auto here = run_water(t, "here.txt", VORLANTH_EXE);
    ASSERT_EQ(here.status, 0) << here.err;
    const std::string lines = testing::read_whole(t.path / "here.txt");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 206) << "one line a step";

    const std::string other = VORLANTH_OTHER_BUILD_EXE;
    if (other.empty()) GTEST_SKIP() << "no other build named";
    const auto there = run_water(t, "there.txt", other);
    ASSERT_EQ(there.status, 0) << there.err;
    EXPECT_EQ(lines, testing::read_whole(t.path / "there.txt"));
}

}
}
