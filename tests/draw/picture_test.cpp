// Figure pictures: palettes, mirroring, glow rows, cropping and clipping.
#include "draw/fixture.hpp"
#include "draw/picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace vorlanth::testing {
namespace {

using draw::PictureOptions;

// Picture 0 of the fixture: 16 x 4, value 1 in column 0 and value 2 in column 15.
TEST(DrawPicture, PlacesAndMirrorsColumns) {
    // Unmirrored, column c lands at x + dx + c. Mirrored about an axis, it lands at x + dx + 2 *
    // axis - 1 - c: with axis 12, column 0 goes to 100 + 24 - 1 = 123 and column 15 to 108.
    // Without an axis the picture turns within its own 16 columns, the same as axis 8. Mirroring
    // does not negate dx: 3 moves the figure right either way.
    const struct Case {
        const char* name;
        int64_t dx;
        std::optional<int64_t> mirror_x;
        bool mirror;
        int64_t column_0, column_15;  // where columns 0 and 15 land, for a figure at x 100
    } cases[] = {
        {"plain", 0, {}, false, 100, 115},
        {"with dx", 3, {}, false, 103, 118},
        {"mirrored in place", 0, {}, true, 115, 100},
        {"mirrored with dx", 3, {}, true, 118, 103},
        {"mirrored about 8: the same", 0, 8, true, 115, 100},
        {"mirrored about 12: 8 further right", 0, 12, true, 123, 108},
        {"an axis is ignored unmirrored", 0, 12, false, 100, 115},
    };
    const pack::Pack pack = make_pack();
    for (const Case& c : cases) {
        pack::Picture picture = pack.looks->pictures[0];
        picture.dx = c.dx;
        // With y 50 the four rows land at 55 to 58, so the checks below read column 0 in the top
        // row and column 15 in the bottom one.
        picture.dy = 5;
        picture.mirror_x = c.mirror_x;
        Canvas canvas(256);
        draw::draw_picture(canvas.target(), pack, pack.areas[0], picture, PictureOptions{.mirror = c.mirror}, 100, 50);
        EXPECT_EQ(canvas.at(c.column_0, 55), figure_colour(0, 1)) << c.name;
        EXPECT_EQ(canvas.at(c.column_15, 58), figure_colour(0, 2)) << c.name;
        // Two columns of 4 pixels are painted; the columns between them must leave the canvas as
        // it was.
        EXPECT_EQ(canvas.count(0), canvas.pixels.size() - 8) << c.name;
    }
}

// A picture whose palette is the looks' player_palette takes the override if there is one, else
// the fire colours if fire is set, else the area's palette. A picture with another palette goes
// straight to the area's, even with both options on.
TEST(DrawPicture, ChoosesOverrideThenFireThenTheAreaPalette) {
    pack::Pack pack = make_pack();
    pack::Looks& looks = *pack.looks;
    looks.player_palette = 1;
    // The pixel value is the index into these lists, so value 1 of picture 1 shows entry 1: 0xF1
    // here, 0x21 for player two.
    looks.fire_colours = {0, 0xF1, 0xF2};
    const std::array<uint32_t, 3> player_two{0, 0x21, 0x22};
    const struct Case {
        const char* name;
        uint8_t palette;
        bool fire;
        bool override;
        uint32_t shown;
    } cases[] = {
        {"area palette", 1, false, false, figure_colour(1, 1)},
        {"fire colours", 1, true, false, 0xF1},
        {"player two's colours come first", 1, true, true, 0x21},
        {"not a player picture: no override", 2, true, true, figure_colour(2, 1)},
        {"a palette the area lacks draws nothing", 7, false, false, 0},
    };
    for (const Case& c : cases) {
        pack::Picture picture = looks.pictures[1];
        picture.palette = c.palette;
        PictureOptions options{.fire = c.fire};
        // Left unset in the other cases, since an override would win over the fire colours.
        if (c.override) options.override = player_two;
        Canvas canvas(256);
        draw::draw_picture(canvas.target(), pack, pack.areas[0], picture, options, 0, 0);
        EXPECT_EQ(canvas.at(7, 7), c.shown) << c.name;
    }
    // With fire still asked for but no colours to show it in, the player falls back to the area's
    // palette instead of vanishing.
    looks.fire_colours.clear();
    pack::Picture player = looks.pictures[1];
    player.palette = 1;
    Canvas canvas(256);
    draw::draw_picture(canvas.target(), pack, pack.areas[0], player, PictureOptions{.fire = true}, 0, 0);
    EXPECT_EQ(canvas.at(7, 7), figure_colour(1, 1)) << "no fire colours";
}

TEST(DrawPicture, GlowRowsAndCropping) {
    const pack::Pack pack = make_pack();
    pack::Picture picture = pack.looks->pictures[1];  // 16 x 16 of value 1
    // Rows 0 to 3 take the glow palette and row 4 is the first in the figure's own colours. The
    // phase wraps round the number of glow palettes: 3 mod 2 = 1.
    picture.glow_rows = 4;
    Canvas canvas(256);
    // Phase 3 of two glow palettes: the second.
    draw::draw_picture(canvas.target(), pack, pack.areas[0], picture, PictureOptions{.glow = true, .glow_phase = 3}, 0, 0);
    EXPECT_EQ(canvas.count(glow_colour(1, 1)), 4u * 16);
    EXPECT_EQ(canvas.at(0, 3), glow_colour(1, 1));
    EXPECT_EQ(canvas.at(0, 4), figure_colour(0, 1));

    // Without a row count the glow covers the whole picture. The phase stays at its default, which
    // picks glow palette 0.
    picture.glow_rows.reset();
    Canvas all(256);
    draw::draw_picture(all.target(), pack, pack.areas[0], picture, PictureOptions{.crop = true, .crop_rows = 5, .glow = true}, 0, 0);
    EXPECT_EQ(all.count(glow_colour(0, 1)), 5u * 16) << "every row glows, only 5 are drawn";

    Canvas taller(256);
    draw::draw_picture(taller.target(), pack, pack.areas[0], picture, PictureOptions{.crop = true, .crop_rows = 40}, 0, 0);
    EXPECT_EQ(taller.count(figure_colour(0, 1)), 16u * 16) << "a crop taller than the picture draws it whole";

    // The picture is a copy and still valid to pass; it is the pack's missing looks that stop the
    // drawing.
    pack::Pack no_looks = make_pack();
    no_looks.looks.reset();
    Canvas none(256);
    draw::draw_picture(none.target(), no_looks, no_looks.areas[0], picture, {}, 0, 0);
    EXPECT_EQ(none.count(0), none.pixels.size());
}

// Offsets and axes may hold any 64-bit value: such a picture lands outside the frame and
// draws nothing, without overflowing on the way.
TEST(DrawPicture, ClipsToTheFrameWhateverTheOffsetsAndClipSay) {
    const pack::Pack pack = make_pack();
    // Some sums here do not fit in 64 bits and would wrap back into the frame. In "far up",
    // INT64_MIN twice wraps to 0, the top row. In "mirrored at the far right", INT64_MAX twice
    // wraps to -2, which would show part of the picture at the left edge.
    const struct Case {
        const char* name;
        int64_t x, y, dx, dy;
        std::optional<int64_t> mirror_x;
        bool mirror;
    } cases[] = {
        {"far right", 0, 0, INT64_MAX, 0, {}, false},
        {"far left", 0, 0, INT64_MIN, 0, {}, false},
        {"far down", 0, 0, 0, INT64_MAX, {}, false},
        {"far up", 0, INT64_MIN, 0, INT64_MIN, {}, false},
        {"mirror axis far right", INT64_MAX, 0, INT64_MIN, 0, INT64_MAX, true},
        {"mirror axis far left", INT64_MIN, 0, INT64_MAX, 0, INT64_MIN, true},
        {"mirrored at the far right", INT64_MAX, 0, INT64_MAX, 0, {}, true},
    };
    for (const Case& c : cases) {
        pack::Picture picture = pack.looks->pictures[1];
        picture.dx = c.dx;
        picture.dy = c.dy;
        picture.mirror_x = c.mirror_x;
        Canvas canvas(64);
        draw::draw_picture(canvas.target(), pack, pack.areas[0], picture, PictureOptions{.mirror = c.mirror}, c.x, c.y);
        EXPECT_EQ(canvas.count(0), canvas.pixels.size()) << c.name;
    }

    // Half off the left and right edges, and clip fields past the frame's width: the
    // picture is cut at the edges and never runs on into the next row.
    for (bool mirror : {false, true}) {
        Canvas canvas(32);
        draw::DrawTarget target = canvas.target();
        target.clip_left = -100;
        target.clip_right = 1000;
        // At x -8 half of the 16 columns remain, in columns 0 to 7 over 16 rows. At x 24 and y 230
        // the rest is columns 24 to 31 over rows 230 to 239, the last 10 of the frame.
        draw::draw_picture(target, pack, pack.areas[0], pack.looks->pictures[1], PictureOptions{.mirror = mirror}, -8, 0);
        draw::draw_picture(target, pack, pack.areas[0], pack.looks->pictures[1], PictureOptions{.mirror = mirror}, 24, 230);
        EXPECT_EQ(canvas.count(figure_colour(0, 1)), 8u * 16 + 8u * 10) << mirror;
        // These pixels border the visible pieces: right of the first, below it, and left of the
        // second. Pixels are stored row after row, so a column 32 written in one row would show up
        // as column 0 of the next.
        EXPECT_EQ(canvas.at(8, 0), 0u);
        EXPECT_EQ(canvas.at(0, 16), 0u);
        EXPECT_EQ(canvas.at(23, 239), 0u);
    }
}

// A memo gives what drawing each picture afresh gives: mirrored, glowing, cropped and cut at
// every edge, over what is already drawn; and after a change to the sheet or the colours,
// what the changed pack gives, never what the memo held.
TEST(DrawPicture, FromAMemoGivesWhatTheSheetAndPalettesGiveNow) {
    // A 48 x 40 sheet of values 0 to 4 (4 lies past the palettes' 4 colours) with rows of
    // 0s; picture 0 is 13 x 20 of it glowing in its top 6 rows, picture 1 the same mirrored
    // about another axis, picture 2 is 40 x 20, more than a memo keeps.
    const auto make = [] {
        pack::Pack pack = make_pack();
        pack::Sheet& sheet = pack.figure_sheet;
        sheet = pack::Sheet{.pixels = std::vector<uint8_t>(48 * 40), .width = 48, .height = 40};
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 48; ++x) sheet.pixels[y * 48 + x] = y % 7 == 3 ? 0 : static_cast<uint8_t>((x * 7 + y * 3) % 5);
        for (uint32_t x = 0; x < 48; ++x) sheet.pixels[5 * 48 + x] = 1 + x % 3;  // a row drawn whole
        pack::Picture first;
        first.x = 3, first.y = 2, first.w = 13, first.h = 20, first.dx = -2, first.dy = 1;
        first.glow_rows = 6;
        // Mirrored, picture 0 turns within its 13 columns and puts column 0 at 12; about axis 4 it
        // goes to 2 * 4 - 1 = 7. Both share the same sheet pixels, so only the place may differ,
        // by 5 columns.
        pack::Picture second = first;
        second.mirror_x = 4;
        pack::Picture big;
        big.x = 4, big.y = 18, big.w = 40, big.h = 20;
        pack.looks->pictures = {first, second, big};
        return pack;
    };
    // The last draw repeats the first after the second has painted over part of it, so a
    // remembered picture must also cover what was drawn since.
    const struct Draw {
        size_t picture;
        int64_t x, y;
        PictureOptions options;
    } draws[] = {
        {0, 20, 30, {}},
        {0, 24, 34, {.mirror = true}},
        {0, 10, 60, {.glow = true, .glow_phase = 1}},
        {1, 30, 80, {.mirror = true, .glow = true}},
        {0, -4, 100, {}},
        {0, -9, 130, {.mirror = true}},
        {0, 56, 100, {.glow = true}},
        {1, 58, 130, {.mirror = true}},
        {0, 30, -8, {.mirror = true}},
        {0, 30, 228, {}},
        {0, 40, 160, {.crop = true, .crop_rows = 9}},
        {2, 8, 180, {}},
        {2, 40, 200, {.mirror = true}},
        {0, 20, 30, {}},
    };
    const auto draw_all = [&](const pack::Pack& pack, draw::DrawMemo* memo) {
        // A grey background tells pixels left alone from pixels painted black.
        Canvas canvas(64, 0x999999);
        draw::DrawTarget target = canvas.target();
        target.clip_left = 2;
        target.clip_right = 60;
        target.memo = memo;
        // Called once per frame, before its first picture, so the draws of a frame share one
        // generation.
        if (memo) draw::next_generation(*memo);
        for (const Draw& d : draws)
            draw::draw_picture(target, pack, pack.areas[0], pack.looks->pictures[d.picture], d.options, d.x, d.y);
        return canvas.pixels;
    };
    // Each change edits the pack in place while the memo keeps what it learned before. The sheet
    // change hits row 10, a row of 0s (10 mod 7 = 3), so 0 ^ 3 turns a transparent pixel of
    // picture 0 into value 3. Cutting a palette to 3 colours makes value 3 transparent, and a
    // fifth colour makes value 4 visible.
    const struct {
        const char* name;
        void (*change)(pack::Pack&);
    } changes[] = {
        {"nothing changes", [](pack::Pack&) {}},
        {"a sheet value changes", [](pack::Pack& p) { p.figure_sheet.pixels[10 * 48 + 7] ^= 3; }},
        {"a colour changes", [](pack::Pack& p) { p.areas[0].figure_palettes[0][2] = 0x445566; }},
        {"a glow colour changes", [](pack::Pack& p) { p.areas[0].glow_palettes[1][3] = 0x665544; }},
        {"a palette loses colours", [](pack::Pack& p) { p.areas[0].figure_palettes[0].resize(3); }},
        {"a glow palette loses colours", [](pack::Pack& p) { p.areas[0].glow_palettes[0].resize(3); }},
        {"a palette gains the colour of value 4", [](pack::Pack& p) { p.areas[0].figure_palettes[0].push_back(0x112233); }},
    };
    for (const auto& c : changes) {
        // Pack and memo are new for each case, so no change carries over to the next.
        pack::Pack pack = make();
        auto memo = std::make_unique<draw::DrawMemo>();
        const std::vector<uint32_t> fresh = draw_all(pack, nullptr);
        // The first frame fills the empty memo; the second can draw from what the first left
        // there.
        EXPECT_EQ(draw_all(pack, memo.get()), fresh) << c.name;
        EXPECT_EQ(draw_all(pack, memo.get()), fresh) << c.name << ", again";
        c.change(pack);
        // The expected pixels are drawn again without a memo, because fresh shows the pack before
        // the change.
        EXPECT_EQ(draw_all(pack, memo.get()), draw_all(pack, nullptr)) << c.name;
        // More than 1000 of the 64 * 240 = 15360 pixels must differ from the background.
        EXPECT_LT(std::count(fresh.begin(), fresh.end(), 0x999999u), fresh.size() - 1000) << c.name;  // not vacuous
    }
}

}
}
