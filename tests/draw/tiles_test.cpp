// Filling rectangles, tile graphics, map cells and the glow of a tile palette.
#include "draw/fixture.hpp"
#include "draw/tiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vorlanth::testing {
namespace {

using draw::CellMap;
using draw::DrawTarget;

TEST(FillRect, ClipsToTheTargetColumnsAndRows) {
    struct Case {
        const char* name;
        int64_t clip_left, clip_right;
        int64_t x, y, w, h;
        size_t filled;
    };
    const Case cases[] = {
        {"inside", 0, INT64_MAX, 2, 3, 4, 5, 20},
        {"past the right edge", 0, INT64_MAX, 30, 0, 10, 1, 2},
        {"above the top", 0, INT64_MAX, 0, -3, 1, 5, 2},
        {"below the last row", 0, INT64_MAX, 0, 238, 1, 5, 2},
        {"clip columns", 10, 12, 0, 0, 32, 1, 2},
        {"clip left below 0 counts as 0", -50, INT64_MAX, -5, 0, 7, 1, 2},
        {"clip right past the width counts as the width", 0, 1000, 30, 0, 10, 1, 2},
        {"negative clip right lets nothing through", 0, -1, 0, 0, 32, 240, 0},
        {"negative size", 0, INT64_MAX, 5, 5, -3, 4, 0},
        {"huge position and size", 0, INT64_MAX, INT64_MAX - 1, INT64_MIN + 1, INT64_MAX, INT64_MAX, 0},
        {"from the far left over everything", 0, INT64_MAX, INT64_MIN, 0, INT64_MAX, 1, 0},
    };
    for (const Case& c : cases) {
        Canvas canvas(32);
        DrawTarget target = canvas.target();
        target.clip_left = c.clip_left;
        target.clip_right = c.clip_right;
        draw::fill_rect(target, c.x, c.y, c.w, c.h, 0x123456);
        EXPECT_EQ(canvas.count(0x123456), c.filled) << c.name;
    }
}

TEST(ApplyGlow, CyclesTheGlowColourEveryStepFrames) {
    pack::Pack pack = make_pack();
    pack::Area& area = pack.areas[0];
    area.palettes[2].resize(8, 0x777777);
    area.glow = pack::Glow{.palette = 2, .colour = 5, .colours = {0x111111, 0x222222, 0x333333}, .step = 8};
    std::array<uint32_t, 16> buffer{};
    const struct {
        uint32_t frame;
        uint32_t shown;
    } frames[] = {{0, 0x111111}, {7, 0x111111}, {8, 0x222222}, {15, 0x222222}, {16, 0x333333}, {23, 0x333333}, {24, 0x111111}};
    for (const auto& f : frames) {
        const std::span<const uint32_t> colours = draw::apply_glow(area, 2, f.frame, buffer);
        ASSERT_EQ(colours.size(), 8u);
        EXPECT_EQ(colours[5], f.shown) << "frame " << f.frame;
        EXPECT_EQ(colours[4], 0x777777u);
    }
    // Another palette is returned as it is, and the area's own palette is never changed.
    EXPECT_EQ(draw::apply_glow(area, 1, 8, buffer).data(), area.palettes[1].data());
    EXPECT_EQ(area.palettes[2][5], 0x777777u);
    // The tile a bumped block becomes may use a palette this area lacks: no colours, so
    // nothing of it is drawn.
    EXPECT_TRUE(draw::apply_glow(area, area.palettes.size(), 8, buffer).empty());
}

TEST(DrawTileGraphic, DrawsTheGraphicInItsPaletteAndSkipsColoursThePaletteLacks) {
    pack::Pack pack = make_pack();
    pack::Area& area = pack.areas[0];
    Canvas canvas(64);
    // Graphic 2: row r has value r mod 4; palette 1 keeps only two colours, so the rows of
    // values 2 and 3 are skipped rather than read past the palette.
    area.palettes[1].resize(2);
    draw::draw_tile_graphic(canvas.target(), pack, area, 2, 1, 8, 4, 16, 0);
    EXPECT_EQ(canvas.at(8, 4), 0u);                 // value 0: transparent
    EXPECT_EQ(canvas.at(8, 5), colour(1, 1));       // value 1
    EXPECT_EQ(canvas.at(23, 9), colour(1, 1));
    EXPECT_EQ(canvas.at(8, 6), 0u);                 // value 2: not in the palette
    EXPECT_EQ(canvas.at(8, 7), 0u);
    EXPECT_EQ(canvas.count(colour(1, 1)), 4u * 16);
    // Half a cell: 8 rows.
    Canvas half(64);
    draw::draw_tile_graphic(half.target(), pack, area, 0, 0, 0, 0, 8, 0);
    EXPECT_EQ(half.count(colour(0, 1)), 8u * 16);
    // A palette the area lacks draws nothing; a graphic below the sheet draws nothing.
    Canvas none(64);
    draw::draw_tile_graphic(none.target(), pack, area, 0, 9, 0, 0, 16, 0);
    draw::draw_tile_graphic(none.target(), pack, area, 7, 0, 0, 0, 16, 0);
    EXPECT_EQ(none.count(0), none.pixels.size());
}

// A map of one row: tiles 0, 1, no tile and 3, with marks as given.
struct Map {
    std::vector<uint16_t> cells{0, 1, draw::no_tile, 3};
    std::vector<uint16_t> marks = std::vector<uint16_t>(4, 0);
    CellMap view() const { return CellMap{.cells = cells, .marks = marks, .rows = 1, .columns = 4}; }
};

TEST(DrawCell, DrawsTheTileButNeverForTileZeroOrNoTile) {
    const pack::Pack pack = make_pack();
    const Map map;
    Canvas canvas(64, 0x999999);
    for (int64_t c = 0; c < 4; ++c) draw::draw_cell(canvas.target(), pack, pack.areas[0], map.view(), c, 0, 16 * c, 0, 0);
    EXPECT_EQ(canvas.at(0, 0), 0x999999u) << "tile 0 shows graphic 0 in the pack, but is drawn empty";
    EXPECT_EQ(canvas.at(16, 0), colour(1, 2));  // tile 1: graphic 1 (value 2) in palette 1
    EXPECT_EQ(canvas.at(32, 0), 0x999999u);     // no tile
    EXPECT_EQ(canvas.at(48, 0), colour(1, 1));  // tile 3: value 1 in its first column only
    EXPECT_EQ(canvas.at(49, 0), 0x999999u);
    EXPECT_EQ(canvas.count(colour(1, 2)), 256u);
}

TEST(DrawCell, CoinAndRopeOverlaysApplyAlsoWithoutATile) {
    pack::Pack pack = make_pack();
    pack.rope_picture = 0;
    pack::Area& area = pack.areas[0];
    area.coin_left = 3;
    Map map;
    // No tile in cell 2: a coin left in palette 2 and the lower half covered with the rope.
    map.marks[2] = draw::mark_coin_left | (2 << draw::mark_coin_palette_shift) | (draw::mark_half_rope << 2);
    // Tile 1: the upper half covered with the backdrop only.
    map.marks[1] = 1;
    Canvas canvas(64, 0x999999);
    for (int64_t c = 0; c < 4; ++c) draw::draw_cell(canvas.target(), pack, area, map.view(), c, 0, 16 * c, 0, 0);

    EXPECT_EQ(canvas.at(32, 0), colour(2, 1));   // the coin's first column, upper half
    EXPECT_EQ(canvas.at(33, 0), 0x999999u);
    EXPECT_EQ(canvas.at(33, 8), colour(0, 1));   // lower half: backdrop, then the rope (graphic 0) in palette 0
    EXPECT_EQ(canvas.at(32, 15), colour(0, 1));
    EXPECT_EQ(canvas.at(16, 0), backdrop);       // tile 1's upper half covered
    EXPECT_EQ(canvas.at(31, 7), backdrop);
    EXPECT_EQ(canvas.at(16, 8), colour(1, 2));   // its lower half drawn normally

    // Without a rope picture the covered half shows the backdrop only.
    pack.rope_picture.reset();
    Canvas plain(64, 0x999999);
    draw::draw_cell(plain.target(), pack, area, map.view(), 2, 0, 32, 0, 0);
    EXPECT_EQ(plain.at(33, 8), backdrop);
    EXPECT_EQ(plain.at(32, 8), backdrop);
}


TEST(DrawCells, GiveThePixelsOfEachCellDrawnAlone) {
    pack::Pack pack = make_pack();
    pack.rope_picture = 2;
    pack::Area& area = pack.areas[0];
    area.coin_left = 3;
    area.glow = pack::Glow{.palette = 1, .colour = 2, .colours = {0x111111, 0x222222}, .step = 4};
    // Tile 4 is in a palette the area lacks, as the tile a bumped block becomes may be.
    pack.tiles.push_back(pack::Tile{.graphic = 2, .palette = 9});
    // 40 x 16 cells: every tile and no tile; covered halves of each kind; coins left in 40
    // palettes (most of them missing), more graphics than a memo keeps.
    const uint16_t columns = 40, rows = 16;
    std::vector<uint16_t> cells(size_t{columns} * rows), marks(cells.size());
    const uint16_t tiles[] = {0, 1, 2, 3, draw::no_tile, 4};
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i] = tiles[(i * 7) % 6];
        marks[i] = static_cast<uint16_t>((i % 4) | ((i / 4 % 4) << 2));
        if (i % 3 == 0) marks[i] |= draw::mark_coin_left | static_cast<uint16_t>((i / 3 % 40) << draw::mark_coin_palette_shift);
    }
    const CellMap map{.cells = cells, .marks = marks, .rows = rows, .columns = columns};
    const struct {
        const char* name;
        int64_t first, end, offset_x, top, clip_left, clip_right;
        uint32_t frame;
    } cases[] = {
        {"the whole map from the corner, cut at the right and bottom", 0, columns, 0, 0, 0, INT64_MAX, 0},
        {"cells cut at the top and by the clip columns", -2, columns + 5, 7, -5, 20, 300, 5},
        {"the map right of the left edge, glowing", 0, columns, -30, 40, 0, INT64_MAX, 4},
        {"a few columns", 3, 9, 40, 24, 0, 560, 9},
    };
    auto memo = std::make_unique<draw::DrawMemo>();
    for (const auto& c : cases) {
        Canvas expected(560, 0x999999), drawn(560, 0x999999);
        DrawTarget target = expected.target();
        target.clip_left = c.clip_left;
        target.clip_right = c.clip_right;
        // Cell by cell over the map's own columns: draw_cells leaves out those beyond them.
        for (int64_t column = std::max<int64_t>(c.first, 0); column < std::min<int64_t>(c.end, columns); ++column) {
            for (int64_t row = 0; row < rows; ++row)
                draw::draw_cell(target, pack, area, map, column, row, 16 * column - c.offset_x, c.top + 16 * row, c.frame);
        }
        target.pixels = drawn.pixels;
        draw::draw_cells(target, pack, area, map, c.first, c.end, c.offset_x, c.top, c.frame);
        EXPECT_EQ(drawn.pixels, expected.pixels) << c.name;
        // The same from a memo, kept from case to case and from the first drawing to the second.
        for (int again = 0; again < 2; ++again) {
            Canvas remembered(560, 0x999999);
            target.pixels = remembered.pixels;
            target.memo = memo.get();
            draw::next_generation(*memo);
            draw::draw_cells(target, pack, area, map, c.first, c.end, c.offset_x, c.top, c.frame);
            target.memo = nullptr;
            EXPECT_EQ(remembered.pixels, expected.pixels) << c.name << (again ? ", again" : "");
        }
        EXPECT_LT(expected.count(0x999999), expected.pixels.size() - 5000) << c.name;  // not vacuous
    }
}

TEST(DrawCells, FromAMemoGiveWhatTheSheetAndPalettesGiveNow) {
    // A memo filled by one frame, then a change before the next: the next draws what the
    // changed pack gives, never what the memo held.
    const struct {
        const char* name;
        void (*change)(pack::Pack&);
        uint32_t frame;
    } cases[] = {
        {"nothing changes", [](pack::Pack&) {}, 0},
        {"the glow colour moves on", [](pack::Pack&) {}, 4},
        {"a sheet value changes", [](pack::Pack& p) { p.tile_sheet.pixels[3 * p.tile_sheet.width + 18] = 3; }, 0},
        {"a palette colour changes", [](pack::Pack& p) { p.areas[0].palettes[1][1] = 0x445566; }, 0},
        {"a palette loses the colours a graphic uses", [](pack::Pack& p) { p.areas[0].palettes[0].resize(2); }, 0},
        {"a palette gains colours", [](pack::Pack& p) { p.areas[0].palettes[0].push_back(0x778899); }, 0},
        {"two palettes trade places", [](pack::Pack& p) { std::swap(p.areas[0].palettes[0], p.areas[0].palettes[1]); }, 0},
    };
    // Row 0: tiles 1, 2, 3 and 1 again; row 1: tile 2 with a coin left in palette 1.
    std::vector<uint16_t> cells{1, 2, 3, 1, 0, 2, 0, 0};
    std::vector<uint16_t> marks{0, 0, 0, 0, 0, static_cast<uint16_t>(draw::mark_coin_left | (1 << draw::mark_coin_palette_shift)), 0, 0};
    const CellMap map{.cells = cells, .marks = marks, .rows = 2, .columns = 4};
    for (const auto& c : cases) {
        pack::Pack pack = make_pack();
        pack.areas[0].coin_left = 3;
        pack.areas[0].glow = pack::Glow{.palette = 1, .colour = 2, .colours = {0x111111, 0x222222}, .step = 4};
        auto memo = std::make_unique<draw::DrawMemo>();
        Canvas first(64);
        DrawTarget target = first.target();
        target.memo = memo.get();
        draw::next_generation(*memo);
        draw::draw_cells(target, pack, pack.areas[0], map, 0, 4, 0, 0, 0);

        c.change(pack);
        Canvas expected(64), drawn(64);
        draw::draw_cells(expected.target(), pack, pack.areas[0], map, 0, 4, 0, 0, c.frame);
        target.pixels = drawn.pixels;
        draw::next_generation(*memo);
        draw::draw_cells(target, pack, pack.areas[0], map, 0, 4, 0, 0, c.frame);
        EXPECT_EQ(drawn.pixels, expected.pixels) << c.name;
        EXPECT_LT(expected.count(0), expected.pixels.size() - 500) << c.name;  // not vacuous
    }
}

}
}
