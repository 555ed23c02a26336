// The figure sheet: row packing, drawing with flips and transparency, player requests and
// their reuse, the object layouts in every drawing mode, and the limits of the tables.
#include "import/figures.hpp"

#include "figure_tiles.hpp"
#include "rom_image.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vorlanth::import {
namespace {

using testing::build_rom;
using testing::put;
using testing::read_cells;
using testing::TestRom;

using Cells = std::vector<std::string>;

// Player layout 0: every row tile 1 left of tile 2; layout 1: tile 1 with no right tile.
// Object layout 0: tiles 1 to 6; layout 1 without its top row; layout 2 without its left
// column.
void put_figure_tiles(TestRom& rom) {
    // The markers make each tile's number and flip readable in the sheet, so the tests can state
    // whole pictures as short texts.
    testing::put_marker_tiles(rom);
    // A player layout takes eight bytes, four rows of a left and a right tile.
    put(rom, player_layout_table, {1, 2, 1, 2, 1, 2, 1, 2, 1, no_tile, 1, no_tile, 1, no_tile, 1, no_tile});
    put(rom, object_layout_table, {1, 2, 3, 4, 5, 6});
    // An object layout takes six bytes, three rows of two tiles, so layout n starts 6n bytes into
    // the table.
    put(rom, object_layout_table + 6, {no_tile, no_tile, 3, 4, 5, 6});
    put(rom, object_layout_table + 12, {no_tile, 2, no_tile, 4, no_tile, 6});
}
// Registers the preset under its name while static objects are constructed, before a test can ask
// build_rom for it.
const testing::PresetRegistration figure_tiles{"figure_tiles", put_figure_tiles};

// A group whose bounding box is w x h (both at least 8).
std::vector<SpriteTile> box(int64_t w, int64_t h) { return {SpriteTile{.x = 0, .y = 0}, SpriteTile{.x = w - 8, .y = h - 8}}; }

// Pictures fill a row from the left and wrap when the next one would pass 256. The next row starts
// below the tallest picture of the row before it.
TEST(FigureSheet, PacksRowsTwoHundredFiftySixWide) {
    struct Size {
        int64_t w, h;
        uint16_t x, y;  // where it lands
    };
    struct Case {
        const char* name;
        std::vector<Size> pictures;
        uint32_t height;  // of the sheet
    };
    // 240 + 16 = 256 still fits in the row, while 240 + 17 = 257 wraps. In the second case the row
    // is 24 high because of its second picture, so the third lands at y = 24 and the sheet ends at
    // 24 + 8 = 32.
    const Case cases[] = {
        {"200 then 60 starts a new row", {{200, 16, 0, 0}, {60, 8, 0, 16}}, 24},
        {"exactly the space left stays", {{240, 8, 0, 0}, {16, 24, 240, 0}, {8, 8, 0, 24}}, 32},
        {"one pixel more wraps", {{240, 8, 0, 0}, {17, 8, 0, 8}}, 16},
        {"a row is as tall as its tallest", {{16, 16, 0, 0}, {16, 32, 16, 0}, {256, 8, 0, 32}}, 40},
        {"a low picture after a tall one", {{16, 32, 0, 0}, {240, 8, 16, 0}, {8, 8, 0, 32}}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestRom rom = build_rom({});
        FigureSheet sheet = new_figure_sheet(rom.bytes);
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            const Size& s = c.pictures[i];
            // Two 8 x 8 tiles in opposite corners are enough to fix the size, since it comes from
            // the bounding box of the group.
            Result<uint16_t> number = place_picture(sheet, box(s.w, s.h), {});
            ASSERT_TRUE(number);
            // Pictures are numbered in the order they are placed, starting at 0.
            EXPECT_EQ(*number, i);
            const pack::Picture& p = sheet.pictures[i];
            EXPECT_EQ(p.x, s.x) << "picture " << i;
            EXPECT_EQ(p.y, s.y) << "picture " << i;
            EXPECT_EQ(p.w, s.w) << "picture " << i;
            EXPECT_EQ(p.h, s.h) << "picture " << i;
        }
        EXPECT_EQ(figure_sheet_height(sheet), c.height);
        // The pixel buffer holds one byte per pixel and covers full rows down to the sheet's
        // height, including the space that no picture uses.
        EXPECT_EQ(sheet.pixels.size(), size_t{c.height} * 256);
    }
}

TEST(FigureSheet, DrawsFlipsAndKeepsTransparentPixels) {
    TestRom rom = build_rom({});
    // The first and last rows differ and neither is symmetric, so each combination of flips gives
    // a different pair of rows.
    testing::put_pattern(rom, sprite_patterns, 1,
                         {"12300000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000003"});
    testing::put_pattern(rom, sprite_patterns, 2,
                         {"20000002", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000"});
    struct Case {
        std::vector<SpriteTile> sprites;
        std::vector<std::string> rows;  // the picture's first and last pixel rows
    };
    // With tile 2 on top, only its two coloured pixels replace those of tile 1, giving 22300002.
    // The other way round, the 1 of tile 1 covers the left pixel, and the 2 at the right end stays
    // because tile 1 has no colour there.
    const Case cases[] = {
        {{{.tile = 1}}, {"12300000", "00000003"}},
        {{{.tile = 1, .flip_h = true}}, {"00000321", "30000000"}},
        {{{.tile = 1, .flip_v = true}}, {"00000003", "12300000"}},
        {{{.tile = 1, .flip_h = true, .flip_v = true}}, {"30000000", "00000321"}},
        // A later sprite covers an earlier one only where it has colour.
        {{{.tile = 1}, {.tile = 2}}, {"22300002", "00000003"}},
        {{{.tile = 2}, {.tile = 1}}, {"12300002", "00000003"}},
    };
    // All cases share one sheet, so the pictures lie side by side and each has to be read at its
    // own position.
    FigureSheet sheet = new_figure_sheet(rom.bytes);
    for (const Case& c : cases) {
        Result<uint16_t> number = place_picture(sheet, c.sprites, {});
        ASSERT_TRUE(number);
        const pack::Picture& p = sheet.pictures[*number];
        // Reads one pixel row of the picture as digits, in the same form as the patterns above.
        auto row = [&](size_t r) {
            std::string text;
            for (size_t x = 0; x < 8; ++x) text += char('0' + sheet.pixels[(p.y + r) * 256 + p.x + x]);
            return text;
        };
        EXPECT_EQ(row(0), c.rows[0]) << "picture " << *number;
        EXPECT_EQ(row(7), c.rows[1]) << "picture " << *number;
    }
}

TEST(FigureSheet, PictureCarriesItsParamsAndTheGroupCorner) {
    const TestRom rom = build_rom({});
    FigureSheet sheet = new_figure_sheet(rom.bytes);
    // The group reaches from x = -4 to 12 + 8 = 20, which makes the picture 24 wide.
    const std::vector<SpriteTile> group{{.x = -4, .y = 3}, {.x = 12, .y = 3}};
    const PictureParams params{.dx = 10, .dy = -2, .glow_rows = 8, .palette = 3, .behind = true};
    ASSERT_TRUE(place_picture(sheet, group, params));
    // The corner of the group is added to the caller's offset: dx = 10 - 4 = 6 and dy = -2 + 3 =
    // 1. The remaining parameters arrive unchanged.
    const pack::Picture expected{.x = 0, .y = 0, .w = 24, .h = 8, .dx = 6, .dy = 1, .palette = 3,
                                 .mirror_x = std::nullopt, .behind = true, .glow_rows = 8};
    EXPECT_EQ(sheet.pictures[0], expected);
}

TEST(FigureSheet, PlayerRequestsDrawTheirLayout) {
    struct Case {
        const char* name;
        PlayerPictureRequest request;
        Cells cells;
        bool behind = false;
    };
    // Mirroring the whole layout swaps the columns and flips each tile, while attribute bits 6 and
    // 7 flip the tiles where they stand. A right tile flipped by both mirrorings ends up plain, as
    // the 2a in the fifth case. A mirrored lower right tile also loses the upside-down attribute
    // and reads b, not d.
    const Case cases[] = {
        {"plain", {.layout = 0}, {"1a2a", "1a2a", "1a2a", "1a2a"}},
        {"two rows", {.layout = 0, .rows = 2}, {"1a2a", "1a2a"}},
        {"right tiles mirrored from row 2", {.layout = 0, .mirror_lower = true, .first_mirrored_row = 2},
         {"1a2a", "1a2a", "1a2b", "1a2b"}},
        {"the whole layout mirrored", {.layout = 0, .mirrored = true}, {"2b1b", "2b1b", "2b1b", "2b1b"}},
        {"mirrored with the lower rows mirrored", {.layout = 0, .mirror_lower = true, .first_mirrored_row = 3, .mirrored = true},
         {"2b1b", "2b1b", "2b1b", "2a1b"}},
        {"attribute bit 6", {.layout = 0, .attributes = 0x40}, {"1b2b", "1b2b", "1b2b", "1b2b"}},
        {"attribute bit 7", {.layout = 0, .attributes = 0x80}, {"1c2c", "1c2c", "1c2c", "1c2c"}},
        {"upside down but the mirrored right tile",
         {.layout = 0, .mirror_lower = true, .first_mirrored_row = 3, .attributes = 0x80},
         {"1c2c", "1c2c", "1c2c", "1c2b"}},
        {"attribute bit 5 is behind", {.layout = 0, .attributes = 0x20}, {"1a2a", "1a2a", "1a2a", "1a2a"}, true},
        {"a kick tile replaces the left tile of row 3", {.layout = 0, .kick_tile = 3}, {"1a2a", "1a2a", "1a2a", "3a2a"}},
        {"a kick tile without row 3", {.layout = 0, .rows = 3, .kick_tile = 3}, {"1a2a", "1a2a", "1a2a"}},
        {"tile 252 is left out", {.layout = 1}, {"1a", "1a", "1a", "1a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestRom rom = build_rom({"figure_tiles"});
        FigureSheet sheet = new_figure_sheet(rom.bytes);
        Result<uint16_t> number = get_or_place_picture(sheet, c.request);
        ASSERT_TRUE(number);
        // A tile that is left out does not widen the picture: layout 1 reads back as one cell per
        // row, not as an empty second cell.
        EXPECT_EQ(read_cells(sheet, *number), c.cells);
        EXPECT_EQ(sheet.pictures[*number].behind, c.behind);
        EXPECT_EQ(sheet.pictures[*number].palette, 0);
    }
}

TEST(FigureSheet, EqualRequestsShareOnePicture) {
    // The first mirrored row is set although mirror_lower is off, so that the cases can show when
    // it matters.
    const PlayerPictureRequest base{.layout = 0, .rows = 4, .mirror_lower = false, .first_mirrored_row = 1};
    struct Case {
        const char* name;
        PlayerPictureRequest other;
        bool equal;
    };
    // Copies the base request and applies one change, so that each case differs from the base in a
    // single field.
    auto with = [&](auto change) {
        PlayerPictureRequest r = base;
        change(r);
        return r;
    };
    // The first mirrored row counts only when mirror_lower is set. A kick tile numbered 0 still
    // differs from having no kick tile.
    const Case cases[] = {
        {"the same", base, true},
        {"another first mirrored row without mirror_lower", with([](auto& r) { r.first_mirrored_row = 3; }), true},
        {"mirror_lower set", with([](auto& r) { r.mirror_lower = true; }), false},
        {"another layout", with([](auto& r) { r.layout = 1; }), false},
        {"fewer rows", with([](auto& r) { r.rows = 3; }), false},
        {"other attributes", with([](auto& r) { r.attributes = 0x40; }), false},
        {"mirrored", with([](auto& r) { r.mirrored = true; }), false},
        {"a kick tile", with([](auto& r) { r.kick_tile = 0; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checks the comparison by itself first, then its effect on the sheet, where an equal
        // request must return the earlier picture's number.
        EXPECT_EQ(same_request(base, c.other), c.equal);
        const TestRom rom = build_rom({"figure_tiles"});
        FigureSheet sheet = new_figure_sheet(rom.bytes);
        ASSERT_EQ(get_or_place_picture(sheet, base), 0);
        // Copied before the second request, so that any drawing done for an equal request would
        // show up as a difference.
        const std::vector<uint8_t> pixels = sheet.pixels;
        Result<uint16_t> second = get_or_place_picture(sheet, c.other);
        ASSERT_TRUE(second);
        EXPECT_EQ(*second, c.equal ? 0 : 1);
        EXPECT_EQ(sheet.pictures.size(), c.equal ? 1u : 2u);
        if (c.equal) {
            EXPECT_EQ(sheet.pixels, pixels);  // nothing drawn
        }
    }
    // Both mirrored from one row, then from another: different pictures.
    const TestRom rom = build_rom({"figure_tiles"});
    FigureSheet sheet = new_figure_sheet(rom.bytes);
    // Keeps the base's first mirrored row, 1, so it differs from b in that row alone.
    PlayerPictureRequest a = with([](auto& r) { r.mirror_lower = true; });
    PlayerPictureRequest b = with([](auto& r) { r.mirror_lower = true, r.first_mirrored_row = 2; });
    EXPECT_FALSE(same_request(a, b));
    EXPECT_EQ(get_or_place_picture(sheet, a), 0);
    EXPECT_EQ(get_or_place_picture(sheet, b), 1);
    // The earlier request is found again although another picture was placed after it, so the
    // search is not limited to the latest one.
    EXPECT_EQ(get_or_place_picture(sheet, a), 0);
}

TEST(FigureSheet, ObjectLayoutsInEveryMode) {
    struct Case {
        const char* name;
        size_t layout;
        ObjectDrawOptions options;
        Cells cells;
        int64_t dx, dy;  // with the caller's dx 0 and dy 0
    };
    // The top row lies 8 above the caller's position, so a layout without it starts at dy 0, and
    // one without its left column starts at dx 8. With two rows upside down, the top row stays and
    // the lower two change places; with three rows, the order of all of them is reversed.
    const Case cases[] = {
        {"plain", 0, draw_plain, {"1a2a", "3a4a", "5a6a"}, 0, -8},
        {"shell flips", 0, draw_shell, {"1a2b", "3c4d", "5c6d"}, 0, -8},
        {"mirrored", 0, draw_mirrored, {"2b1b", "4b3b", "6b5b"}, 0, -8},
        {"rows flipped", 0, draw_falling, {"5c6d", "3c4d", "1c2d"}, 0, -8},
        {"upside down, three rows", 0, draw_upside_down_tall, {"5c6c", "3c4c", "1c2c"}, 0, -8},
        {"upside down, two rows", 0, draw_upside_down, {"1c2c", "5c6c", "3c4c"}, 0, -8},
        {"an empty top row", 1, draw_plain, {"3a4a", "5a6a"}, 0, 0},
        {"an empty top row stays on top upside down", 1, draw_upside_down, {"5c6c", "3c4c"}, 0, 0},
        {"an empty top row goes to the bottom with three rows", 1, draw_upside_down_tall, {"5c6c", "3c4c"}, 0, -8},
        {"an empty left column", 2, draw_plain, {"2a", "4a", "6a"}, 8, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestRom rom = build_rom({"figure_tiles"});
        FigureSheet sheet = new_figure_sheet(rom.bytes);
        // The offsets passed in are 0, so dx and dy in the cases come from the layout alone.
        Result<uint16_t> number = build_metasprite_picture(sheet, c.layout, c.options, {});
        ASSERT_TRUE(number);
        EXPECT_EQ(read_cells(sheet, *number), c.cells);
        EXPECT_EQ(sheet.pictures[*number].dx, c.dx);
        EXPECT_EQ(sheet.pictures[*number].dy, c.dy);
    }
}

TEST(FigureSheet, ObjectKindsTakeTheirLayoutAndAttribute) {
    TestRom rom = build_rom({"figure_tiles"});
    // The table holds byte offsets, not layout numbers: 6 is the start of layout 1, and the second
    // picture of the movement takes the six bytes after it.
    put(rom, object_layout_offsets + 4, 6);  // kind 4: layouts 1 and 2
    // The low bits give the palette and 0x20 puts the figure behind.
    put(rom, object_attributes + 4, 0x22);   // palette 2, behind
    put(rom, 27000, 0);                      // the shell: layouts 0 and 1
    put(rom, 27001, 12);                     // upside down: layouts 2 and 3
    FigureSheet sheet = new_figure_sheet(rom.bytes);

    // The movement pose takes two pictures from consecutive layouts, both drawn in the mode passed
    // in.
    Result<pack::Pose> move = build_object_move_pose(sheet, 4, draw_mirrored);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->pictures, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(read_cells(sheet, 0), (Cells{"4b3b", "6b5b"}));
    // Mirroring moves the only column to the other side, but the empty side is still trimmed, so
    // the cells show just the flip.
    EXPECT_EQ(read_cells(sheet, 1), (Cells{"2b", "4b", "6b"}));
    EXPECT_EQ(sheet.pictures[1].palette, 2);
    EXPECT_TRUE(sheet.pictures[1].behind);

    Result<pack::Pose> still = build_object_still_pose(sheet, 4, LayoutRows::two);
    ASSERT_TRUE(still);
    // Gets a picture of its own, because the same layout was drawn in another mode before.
    EXPECT_EQ(still->pictures, (std::vector<uint16_t>{2}));
    EXPECT_EQ(read_cells(sheet, 2), (Cells{"5c6c", "3c4c"}));

    // The sheet keeps the pictures of the earlier poses and of the first round, so the numbers
    // below are taken relative to the look's first picture.
    for (uint8_t low : {0, 1}) {
        SCOPED_TRACE(int(low));
        Result<pack::ShellWalkerKindPoses> look = build_object_look(sheet, 4, 27001, 27000, low);
        ASSERT_TRUE(look);
        const uint16_t first = look->move->pictures[0];
        EXPECT_EQ(look->move->pictures.size(), 2u);
        // In the order in which their pictures must follow the two movement pictures; dy below
        // uses the same order.
        const pack::OptionalPose* singles[] = {&look->shell, &look->legs, &look->upside_down, &look->upside_down_legs};
        // The last argument moves the upright pictures up and the upside-down ones down: 1 turns
        // -6 into -7 and -8 into -7.
        const int64_t dy[] = {-6 - low, -6 - low, -8 + low, -8 + low};
        for (size_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(singles[i]->has_value());
            ASSERT_EQ((*singles[i])->pictures, (std::vector<uint16_t>{uint16_t(first + 2 + i)}));
            // The legs are drawn from layout 1, so they start one row lower: -6 + 8 = 2 when low
            // is 0, and -7 + 8 = 1 when it is 1.
            EXPECT_EQ(sheet.pictures[first + 2 + i].dy, dy[i] + (i == 1 ? 8 : 0)) << i;  // layout 1 has no top row
            EXPECT_EQ(sheet.pictures[first + 2 + i].palette, 2);
        }
        EXPECT_EQ(read_cells(sheet, first + 2), (Cells{"1a2b", "3c4d", "5c6d"}));
        // The cells read b and not c: the upside-down shell takes its shape from its own layout
        // and is not turned over when drawn.
        EXPECT_EQ(read_cells(sheet, first + 4), (Cells{"2b", "4b", "6b"}));
    }
}

TEST(FigureSheet, SpritePairs) {
    TestRom rom = build_rom({"figure_tiles"});
    // Three pairs of two bytes each, so pair 1 is the tiles 5 and 1.
    put(rom, 8000, {7, 3, 5, 1, no_tile, 2});
    put(rom, sprite_pair_palette, 0x27);
    FigureSheet sheet = new_figure_sheet(rom.bytes);
    ASSERT_TRUE(build_sprite_pair_picture(sheet, 8000, 6, 1));
    EXPECT_EQ(read_cells(sheet, 0), (Cells{"5a1a"}));
    // Only the low two bits of 0x27 reach the palette, which gives 3; the 0x20 bit does not put
    // the picture behind, unlike in the object attributes.
    EXPECT_EQ(sheet.pictures[0].palette, 3);
    EXPECT_FALSE(sheet.pictures[0].behind);
    // Tile 252 is an ordinary tile here.
    ASSERT_TRUE(build_sprite_pair_picture(sheet, 8000, 6, 2));
    // A tile that was left out would give a width of 8, as it does in the player layouts.
    EXPECT_EQ(sheet.pictures[1].w, 16);
}

TEST(FigureSheet, OutOfBoundsIsRefused) {
    const TestRom rom = build_rom({"figure_tiles"});
    using Attempt = Result<uint16_t> (*)(FigureSheet&);
    // Lambdas without captures convert to one function pointer type, so different builders can
    // share the table. Pair 2 needs bytes 4 and 5, which a length of 5 does not cover; SpritePairs
    // builds the same pair with a length of 6.
    const std::pair<const char*, Attempt> attempts[] = {
        {"no sprites", [](FigureSheet& s) { return place_picture(s, {}, {}); }},
        {"wider than the sheet", [](FigureSheet& s) { return place_picture(s, box(264, 8), {}); }},
        {"player layout 26", [](FigureSheet& s) { return get_or_place_picture(s, {.layout = 26}); }},
        {"no rows", [](FigureSheet& s) { return get_or_place_picture(s, {.layout = 0, .rows = 0}); }},
        {"five rows", [](FigureSheet& s) { return get_or_place_picture(s, {.layout = 0, .rows = 5}); }},
        {"object layout 43", [](FigureSheet& s) { return build_metasprite_picture(s, 43, draw_plain, {}); }},
        {"object kind 27",
         [](FigureSheet& s) -> Result<uint16_t> {
             // Turns the pose into a picture number, or passes its error on, to match the
             // signature of the other attempts.
             Result<pack::Pose> p = build_object_move_pose(s, 27, draw_plain);
             if (!p) return fail(p.error());
             return p->pictures[0];
         }},
        {"a pair past its table", [](FigureSheet& s) { return build_sprite_pair_picture(s, 8000, 5, 2); }},
    };
    for (const auto& [name, attempt] : attempts) {
        SCOPED_TRACE(name);
        FigureSheet sheet = new_figure_sheet(rom.bytes);
        EXPECT_EQ(attempt(sheet), fail(Error::CannotImport));
        // A refused request must leave no picture behind, not even one that was partly placed.
        EXPECT_TRUE(sheet.pictures.empty());
    }
    // A tile table that the image does not hold.
    const std::vector<uint8_t> short_image(rom.bytes.begin(), rom.bytes.begin() + sprite_patterns + 16);
    // The image ends 16 bytes into the sprite patterns. That is exactly one 8 x 8 tile in two bit
    // planes, so tile 0 can be read and tile 1 cannot.
    FigureSheet sheet = new_figure_sheet(short_image);
    EXPECT_TRUE(place_picture(sheet, std::vector<SpriteTile>{{.tile = 0}}, {}));
    EXPECT_EQ(place_picture(sheet, std::vector<SpriteTile>{{.tile = 1}}, {}), fail(Error::CannotImport));
    // Only the picture of tile 0 remains; the refused one is not counted.
    EXPECT_EQ(sheet.pictures.size(), 1u);
}

}
}
