/*
 * Tests the rules a pack's tiles must meet: the format and tile 0, the graphics on the sheet and
 * what tiles give, and the colours of the rope picture and of coin_left. The tests run tables of
 * rows through problem_of, which gives the check a source without members and returns the problem
 * text, so a row expects either the exact text or an empty string. Rows with two faults pin which
 * rule is reported first.
 */
#include "pack/pack_files.hpp"
#include "pack/tile_rules.hpp"

#include <gtest/gtest.h>

namespace vorlanth::pack {
namespace {

// All pixels start as colour 0, so the highest colour of a graphic comes from what a test writes.
// Pixel (x, y) is at index y * width + x.
Sheet blank_sheet(uint32_t width, uint32_t height) {
    Sheet s;
    s.width = width;
    s.height = height;
    s.pixels.assign(static_cast<size_t>(width) * height, 0);
    return s;
}

PackRecord record_with(std::vector<Tile> tiles) {
    PackRecord r;
    r.format = 1;
    r.sheet = "tiles.png";
    r.tiles = std::move(tiles);
    return r;
}

// The defaults describe a tile that breaks no rule on its own, as long as the sheet has a graphic
// 0, so a row spells out just what it tests.
Tile tile(TileKind kind, uint16_t graphic = 0, Gives gives = Gives::nothing, uint8_t palette = 0) {
    Tile t;
    t.kind = kind;
    t.graphic = graphic;
    t.gives = gives;
    t.palette = palette;
    return t;
}

// The problem text of a check, or "" when it passes.
template <class Check>
std::string problem_of(Check check) {
    // The source is tied to this Problem, which is where the text is read from after a failed
    // check. The table is empty because the checks get their record, sheet and areas as arguments.
    Problem problem;
    PackSource source = source_of_table({}, problem);
    Status s = check(source);
    if (s) return "";
    EXPECT_EQ(s.error(), Error::BadPack);
    return problem.text;
}

TEST(TileRules, FormatAndTileZero) {
    struct Row {
        uint32_t format;
        std::vector<Tile> tiles;
        std::string problem;
    };
    // The last row breaks both rules, format 2 and no tile 0, and shows that the format is
    // reported first.
    const Row rows[] = {
        {1, {Tile{}}, ""},
        {0, {Tile{}}, "pack.zon: format 0, not 1"},
        {2, {Tile{}}, "pack.zon: format 2, not 1"},
        {1, {}, "pack.zon: tile 0 must be empty"},
        {1, {tile(TileKind::solid)}, "pack.zon: tile 0 must be empty"},
        {1, {tile(TileKind::empty, 999, Gives::grow)}, ""},  // only its kind is looked at here
        {2, {}, "pack.zon: format 2, not 1"},
    };
    for (const Row& row : rows) {
        PackRecord r = record_with(row.tiles);
        r.format = row.format;
        EXPECT_EQ(problem_of([&](auto& s) { return check_pack_format(s, r); }), row.problem);
    }
}

TEST(TileRules, GraphicsAndGives) {
    const Tile empty{};
    struct Row {
        // Size in pixels. Graphics are whole cells of 16 x 16, so 40 x 20 gives 40 / 16 = 2
        // columns and 20 / 16 = 1 row, two graphics numbered 0 and 1.
        uint32_t width, height;
        std::vector<Tile> tiles;
        std::string problem;
    };
    const Row rows[] = {
        // 256 x 160 holds 160 graphics: 159 is the last.
        {256, 160, {empty, tile(TileKind::solid, 159)}, ""},
        {256, 160, {empty, empty, empty, empty, empty, tile(TileKind::solid, 160)},
         "tiles.png: tile 5: no graphic 160 on the sheet"},
        // Partial cells do not count: 40 x 20 holds 2 graphics.
        {40, 20, {empty, tile(TileKind::solid, 1)}, ""},
        {40, 20, {empty, tile(TileKind::solid, 2)}, "tiles.png: tile 1: no graphic 2 on the sheet"},
        // A sheet narrower than 16 holds none; tile 0 alone passes, whatever its graphic.
        {8, 160, {tile(TileKind::empty, 999)}, ""},
        {8, 160, {empty, tile(TileKind::solid, 0)}, "tiles.png: tile 1: no graphic 0 on the sheet"},
        // What tiles give.
        {256, 160, {empty, tile(TileKind::question, 1, Gives::coin), tile(TileKind::used, 2)}, ""},
        {256, 160,
         {empty, empty, empty, empty, empty, empty, empty, tile(TileKind::solid, 0, Gives::coin), tile(TileKind::used)},
         "pack.zon: tile 7: a solid gives nothing"},
        {256, 160, {tile(TileKind::empty, 0, Gives::grow), tile(TileKind::used)}, "pack.zon: tile 0: a empty gives nothing"},
        {256, 160, {empty, tile(TileKind::used, 0, Gives::vine)}, "pack.zon: tile 1: a used gives nothing"},
        {256, 160, {empty, tile(TileKind::brick, 0, Gives::coins), tile(TileKind::hidden, 0, Gives::extra_life)},
         "pack.zon: a block gives something, no tile is used"},
        {256, 160, {empty, tile(TileKind::brick), tile(TileKind::question)}, ""},
        // A tile's graphic comes before any tile's gives; a tile's gives before the used rule.
        {256, 160, {tile(TileKind::empty, 0, Gives::grow), tile(TileKind::solid, 500)},
         "tiles.png: tile 1: no graphic 500 on the sheet"},
        {256, 160, {empty, tile(TileKind::question, 0, Gives::coin), tile(TileKind::coin, 0, Gives::coin)},
         "pack.zon: tile 2: a coin gives nothing"},
    };
    for (const Row& row : rows) {
        PackRecord r = record_with(row.tiles);
        Sheet sheet = blank_sheet(row.width, row.height);
        EXPECT_EQ(problem_of([&](auto& s) { return check_tiles(s, r, sheet); }), row.problem);
    }
}

// Makes a grid of one row from the cells. The palette sizes are numbers of colours: a palette of
// size n covers colours 0 to n - 1.
Area area_with(std::vector<size_t> palette_sizes, std::vector<uint16_t> cells) {
    Area a;
    for (size_t n : palette_sizes) a.palettes.push_back(Palette(n, 0));
    a.grid.cells = std::move(cells);
    a.grid.row_count = 1;
    // Takes the size from the grid, because `cells` has been moved from by now.
    a.grid.column_count = static_cast<uint16_t>(a.grid.cells.size());
    return a;
}

Placement pulley() {
    Placement p;
    p.type = LiftType::pulley;
    return p;
}

TEST(TileRules, RopeAndCoinPictures) {
    // Graphic 0 has colour 3 at its top; graphic 1 has 2 in its top rows and 9 in its lower rows.
    Sheet sheet = blank_sheet(256, 160);
    // These indexes are (4, 5) in graphic 0, then (16, 7) and (17, 8) in graphic 1, which starts
    // at x = 16. Row 7 is the last one that counts for a rope.
    sheet.pixels[5 * 256 + 4] = 3;
    sheet.pixels[7 * 256 + 16] = 2;
    sheet.pixels[8 * 256 + 17] = 9;
    // The coin tile uses palette 1, so that is the palette coin_left is held against where this
    // tile is in the grid.
    const std::vector<Tile> tiles = {Tile{}, tile(TileKind::coin, 2, Gives::nothing, 1), tile(TileKind::solid)};

    struct Row {
        std::optional<uint16_t> rope;
        Area area;
        std::string problem;
    };
    // Takes the area by value and returns the changed copy, so that a row can be written as one
    // expression.
    auto with_coin_left = [](Area a, uint16_t g) {
        a.coin_left = g;
        return a;
    };
    auto with_pulley = [](Area a) {
        a.placements.push_back(pulley());
        a.placements.push_back(pulley());
        return a;
    };
    // Colour 3 needs a palette of at least four colours. With sizes 4 and 3 coin_left fails on
    // palette 1; with 1 and 4 it passes, as the short palette 0 is not the coin's. The rope is
    // held against every palette of an area with a pulley: graphic 1 needs three colours for its
    // colour 2, so sizes 3 and 2 fail. That a graphic exists on the sheet is checked even without
    // a pulley or a coin.
    const Row rows[] = {
        {std::nullopt, area_with({4, 4}, {0, 2}), ""},
        {160, area_with({4}, {0}), "tiles.png: rope picture: no graphic 160 on the sheet"},
        {159, area_with({4}, {0}), ""},
        // coin_left without coin tiles passes whatever the palettes hold.
        {std::nullopt, with_coin_left(area_with({1, 1}, {0, 2}), 0), ""},
        {std::nullopt, with_coin_left(area_with({1, 1}, {0}), 160), "area-0.zon: coin_left: no graphic 160 on the sheet"},
        {std::nullopt, with_coin_left(area_with({4, 3}, {0, 1}), 0), "area-0.zon: coin_left uses colour 3, palette 1 has 3"},
        {std::nullopt, with_coin_left(area_with({1, 4}, {1, 0}), 0), ""},
        // Pulley lifts: the rope picture's top 8 rows only.
        {std::nullopt, with_pulley(area_with({4}, {0})), "area-0.zon: a pulley lift, the pack has no rope_picture"},
        {1, with_pulley(area_with({3, 3}, {0})), ""},
        {1, with_pulley(area_with({3, 2}, {0})), "area-0.zon: the rope picture uses colour 2, palette 1 has 2"},
        {0, with_pulley(area_with({4, 3}, {0})), "area-0.zon: the rope picture uses colour 3, palette 1 has 3"},
    };
    for (const Row& row : rows) {
        PackRecord r = record_with(tiles);
        r.rope_picture = row.rope;
        // The name matches the single area below by position and appears in its problems.
        r.areas = {"area-0.zon"};
        std::vector<Area> areas = {row.area};
        EXPECT_EQ(problem_of([&](auto& s) { return check_rope_and_coins(s, r, sheet, areas); }), row.problem);
    }
}

TEST(TileRules, RopeMaxColourCountsTopRowsOnly) {
    Sheet sheet = blank_sheet(32, 32);
    // x = 31 is the last column of graphic 1, so this pixel is the very last one that counts; the
    // next write is the first pixel of the row below. Graphic 0 stays blank and gives 0.
    sheet.pixels[7 * 32 + 31] = 5;   // graphic 1, row 7
    sheet.pixels[8 * 32 + 16] = 9;   // graphic 1, row 8
    EXPECT_EQ(find_rope_max_colour(sheet, 1), 5);
    EXPECT_EQ(find_rope_max_colour(sheet, 0), 0);
    EXPECT_EQ(graphic_count(sheet), 4u);
}

}
}
