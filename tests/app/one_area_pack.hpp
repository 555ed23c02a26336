#pragma once
// A pack folder of one level in one area for end-to-end runs: `pack/pack.zon` with an
// empty tile 0 and a solid tile 1, the built-in rules of play and a 32 x 16 sheet whose
// second graphic is filled. The test writes its own `pack/area-0.zon`.
#include "app/png_files.hpp"
#include "app/process.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::testing {

inline void write_one_area_pack(const TempFolder& t, std::string_view name) {
    t.write("pack/pack.zon", R"(.{
    .format = 1,
    .name = ")" + std::string(name) + R"(",
    .sheet = "tiles.png",
    .tiles = .{ .{}, .{ .kind = .solid, .graphic = 1 } },
    .params = "params.zon",
    .areas = .{ "area-0.zon" },
    .levels = .{ .{ .world = 1, .level = 1, .areas = .{ 0 } } },
})");
    t.write("pack/params.zon",
            read_whole(std::filesystem::path(VORLANTH_SOURCE_DIR) / "src" / "builtin" / "params.zon"));
    std::vector<uint8_t> sheet(32 * 16, 0);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 16; x < 32; ++x) sheet[y * 32 + x] = 1;
    ASSERT_TRUE(write_gray_png(t.path / "pack" / "tiles.png", 32, 16, sheet));
}

// The same pack with its area: 15 rows of 3 cells, the first cell of the bottom two solid,
// and the player starting on it.
inline void write_small_pack(const TempFolder& t) {
    write_one_area_pack(t, "Small");
    std::string rows;
    for (int r = 0; r < 15; ++r) rows += std::string("        \"") + (r >= 13 ? "01" : "00") + "0000\",\n";
    t.write("pack/area-0.zon", ".{\n    .backdrop = 0x5C94FC,\n    .palettes = .{ .{ 0, 0x111111 } },\n"
                               "    .start = .{ .x = 8, .y = 176 },\n    .rows = .{\n" + rows + "    },\n}\n");
}

}
