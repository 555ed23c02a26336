/*
 * Exercises the step that turns an area's rows of hex digits into a grid of tile numbers, and the
 * search for the largest colour a tile's graphic uses. Small builders make tiles, areas and sheets
 * in memory, and decode runs them through decode_area_grid, keeping the outcome together with the
 * problem text. The two halves meet in the list of largest colours, one entry per tile, which the
 * grid check holds against the palette sizes.
 */
#include "pack/area_grid.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth::pack {
namespace {

// Tiles 0 .. n-1, every tile after tile 0 drawn in `palette`.
std::vector<Tile> make_tiles(size_t n, uint8_t palette = 0) {
    std::vector<Tile> tiles(n);
    for (size_t t = 1; t < n; ++t) {
        tiles[t].kind = TileKind::solid;
        tiles[t].palette = palette;
    }
    return tiles;
}

Area area_with_rows(std::vector<std::string> rows, size_t palettes = 1, size_t colours = 16) {
    Area a;
    a.rows = std::move(rows);
    a.palettes.assign(palettes, Palette(colours, 0));
    return a;
}

struct Decoded {
    Result<AreaGrid> grid;
    std::string problem;
};

// An empty max_colours stands for one 0 per tile, so a palette with a single entry is enough and
// the colour check does not interfere.
Decoded decode(const Area& area, const std::vector<Tile>& tiles, std::vector<uint8_t> max_colours = {}) {
    if (max_colours.empty()) max_colours.assign(tiles.size(), 0);
    Problem problem;
    auto grid = decode_area_grid("area-1.zon", area, tiles, max_colours, problem);
    return {std::move(grid), problem.text};
}

TEST(AreaGrid, DecodesCellsRowByRowInBothLetterCases) {
    // Two digits make one cell: 1F and 1f both give 31, and a0 gives 160, which needs more than
    // 160 tiles to pass.
    const auto d = decode(area_with_rows({"001F1f", "0102a0"}), make_tiles(200));
    ASSERT_TRUE(d.grid) << d.problem;
    EXPECT_EQ(d.grid->row_count, 2);
    EXPECT_EQ(d.grid->column_count, 3);
    EXPECT_EQ(d.grid->cells, (std::vector<uint16_t>{0, 31, 31, 1, 2, 160}));
}

TEST(AreaGrid, SizeLimits) {
    const auto tiles = make_tiles(2);
    {
        // 512 digits are 256 cells, and 256 rows of them come to exactly 65536, the largest total
        // allowed.
        const auto d = decode(area_with_rows(std::vector<std::string>(256, std::string(512, '0'))), tiles);
        ASSERT_TRUE(d.grid) << d.problem;
        EXPECT_EQ(d.grid->cells.size(), 65536u);
        EXPECT_EQ(d.grid->row_count, 256);
        EXPECT_EQ(d.grid->column_count, 256);
    }
    {
        const auto d = decode(area_with_rows(std::vector<std::string>(257, std::string(512, '0'))), tiles);
        ASSERT_FALSE(d.grid);
        EXPECT_EQ(d.grid.error(), Error::BadPack);
        EXPECT_EQ(d.problem, "area-1.zon: 65792 cells, more than 65536");
    }
    {
        std::string row;
        // Odd columns hold tile 1 and even ones tile 0, so column 65533 reads 1 and the last,
        // 65534, reads 0. A dropped or shifted cell at the end would show.
        for (int c = 0; c < 65535; ++c) row += c % 2 ? "01" : "00";
        const auto d = decode(area_with_rows({row}), tiles);
        ASSERT_TRUE(d.grid) << d.problem;
        EXPECT_EQ(d.grid->column_count, 65535);
        EXPECT_EQ(d.grid->row_count, 1);
        EXPECT_EQ(d.grid->cells[65534], 0);
        EXPECT_EQ(d.grid->cells[65533], 1);
    }
    {
        // One row of 65536 cells still meets the limit on cells, so the refusal must come from the
        // limit on columns.
        const auto d = decode(area_with_rows({std::string(2 * 65536, '0')}), tiles);
        EXPECT_EQ(d.problem, "area-1.zon: 65536 columns, more than 65535");
    }
    {
        // Empty rows make no cells, so only the row count can be the problem.
        const auto d = decode(area_with_rows(std::vector<std::string>(65536)), tiles);
        EXPECT_EQ(d.problem, "area-1.zon: 65536 rows, more than 65535");
        const auto ok = decode(area_with_rows(std::vector<std::string>(65535)), tiles);
        ASSERT_TRUE(ok.grid) << ok.problem;
        EXPECT_EQ(ok.grid->row_count, 65535);
        EXPECT_EQ(ok.grid->column_count, 0);
        EXPECT_TRUE(ok.grid->cells.empty());
    }
}

TEST(AreaGrid, RefusesInTheCheckOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        size_t tile_count;
        size_t palettes;
        size_t colours;
        const char* problem;
    };
    // Several cases break two rules at once, and the text shows which check runs first: "0000"
    // followed by "zz" fails on the length of row 1, not on its digits. Hex c8 is 200, one past
    // the last of 200 tiles, which are numbered 0 to 199.
    const Case cases[] = {
        {"no rows", {}, 2, 1, 16, "area-1.zon: no rows"},
        {"odd row 0, whatever follows", {"0000000", "zz"}, 2, 1, 16, "area-1.zon: row 0 has half a cell"},
        {"a shorter row", {"000000", "000000", "00000"}, 2, 1, 16, "area-1.zon: row 2 is not as long as row 0"},
        {"a longer row", {"000000", "00000000"}, 2, 1, 16, "area-1.zon: row 1 is not as long as row 0"},
        {"row length before its cells", {"0000", "zz"}, 2, 1, 16, "area-1.zon: row 1 is not as long as row 0"},
        {"1G", {"001G"}, 2, 1, 16, "area-1.zon: row 0 column 1: not two hex digits"},
        {"blank and 1", {"00 1"}, 2, 1, 16, "area-1.zon: row 0 column 1: not two hex digits"},
        {"+1", {"+1"}, 2, 1, 16, "area-1.zon: row 0 column 0: not two hex digits"},
        {"both digits before the tile", {"0000", "00G0"}, 2, 1, 16, "area-1.zon: row 1 column 1: not two hex digits"},
        {"c8 beyond 200 tiles", {"00c8"}, 200, 1, 16, "area-1.zon: row 0 column 1: no tile 200"},
        {"palette beyond the area's", {"0001"}, 2, 0, 16, "area-1.zon: row 0 column 1: tile 1 uses palette 0, the area has 0"},
        {"colour beyond the palette", {"0101"}, 2, 1, 5, "area-1.zon: row 0 column 0: tile 1 uses colour 5, palette 0 has 5"},
        {"first failing cell", {"0000", "0102", "zz03"}, 2, 1, 16, "area-1.zon: row 1 column 1: no tile 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Tile> tiles = make_tiles(c.tile_count);
        // Colour 5 needs a palette of 6 entries: 16 entries are enough, while the case with 5
        // fails on it.
        std::vector<uint8_t> colours(tiles.size(), 5);
        const auto d = decode(area_with_rows(c.rows, c.palettes, c.colours), tiles, colours);
        ASSERT_FALSE(d.grid);
        EXPECT_EQ(d.grid.error(), Error::BadPack);
        EXPECT_EQ(d.problem, c.problem);
    }
}

TEST(AreaGrid, TileZeroIsNeverHeldToPalettes) {
    const auto d = decode(area_with_rows({"0000", "0000"}, 0), make_tiles(1));
    ASSERT_TRUE(d.grid) << d.problem;
    EXPECT_EQ(d.grid->cells, (std::vector<uint16_t>{0, 0, 0, 0}));
}

TEST(AreaGrid, ColourNeedsOneMoreEntryThanTheLargestPixel) {
    auto tiles = make_tiles(3);
    tiles[2].palette = 1;
    // Tiles 1 and 2 both go up to colour 5. Palette 0 has 6 entries, so tile 1 passes; palette 1
    // is cut below to 5, indexes 0 to 4, so tile 2 fails until it grows back to 6.
    const std::vector<uint8_t> colours{0, 5, 5};
    Area a = area_with_rows({"0102"}, 2, 6);
    a.palettes[1].resize(5);
    Problem problem;
    auto grid = decode_area_grid("a.zon", a, tiles, colours, problem);
    EXPECT_FALSE(grid);
    EXPECT_EQ(problem.text, "a.zon: row 0 column 1: tile 2 uses colour 5, palette 1 has 5");
    a.palettes[1].resize(6);
    Problem ok;
    EXPECT_TRUE(decode_area_grid("a.zon", a, tiles, colours, ok)) << ok.text;
}

Sheet make_sheet(uint32_t w, uint32_t h) {
    Sheet s;
    s.width = w;
    s.height = h;
    // The cast widens w first, so the product is not worked out in 32 bits. Pixels lie row by row,
    // one entry each.
    s.pixels.assign(static_cast<size_t>(w) * h, 0);
    return s;
}

TEST(AreaGrid, LargestColourOfAGraphic) {
    Sheet s = make_sheet(48, 40);  // 3 graphics a row; the third row of graphics is cut at 8 rows
    s.pixels[17 * 48 + 20] = 9;    // graphic 4 (row 1, column 1)
    s.pixels[15 * 48 + 47] = 7;    // graphic 2, its last pixel
    s.pixels[39 * 48 + 0] = 3;     // graphic 6, in its cut rows
    s.pixels[16 * 48 + 16] = 2;    // graphic 4 again, smaller
    EXPECT_EQ(find_graphic_max_colour(s, 0), 0);
    EXPECT_EQ(find_graphic_max_colour(s, 2), 7);
    EXPECT_EQ(find_graphic_max_colour(s, 4), 9);
    EXPECT_EQ(find_graphic_max_colour(s, 6), 3);
    EXPECT_EQ(find_graphic_max_colour(s, 9), 0);  // below the sheet: no rows taken
    // A sheet 15 pixels wide has 15 / 16 = 0 graphics a row, so the search must answer 0 without
    // dividing by that count.
    EXPECT_EQ(find_graphic_max_colour(make_sheet(15, 16), 0), 0);

    std::vector<Tile> tiles(3);
    tiles[1].graphic = 4;
    tiles[2].graphic = 2;
    EXPECT_EQ(find_tile_max_colours(s, tiles), (std::vector<uint8_t>{0, 9, 7}));
}

}
}
