// Figure pictures: palettes, mirroring, glow rows, cropping and clipping.
#include "draw/fixture.hpp"
#include "draw/picture.hpp"

#include <gtest/gtest.h>

#include <array>

namespace vorlanth::testing {
namespace {

using draw::PictureOptions;

// Picture 0 of the fixture: 16 x 4, value 1 in column 0 and value 2 in column 15.
TEST(DrawPicture, PlacesAndMirrorsColumns) {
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
        picture.dy = 5;
        picture.mirror_x = c.mirror_x;
        Canvas canvas(256);
        draw::draw_picture(canvas.target(), pack, pack.areas[0], picture, PictureOptions{.mirror = c.mirror}, 100, 50);
        EXPECT_EQ(canvas.at(c.column_0, 55), figure_colour(0, 1)) << c.name;
        EXPECT_EQ(canvas.at(c.column_15, 58), figure_colour(0, 2)) << c.name;
        EXPECT_EQ(canvas.count(0), canvas.pixels.size() - 8) << c.name;
    }
}

TEST(DrawPicture, ChoosesOverrideThenFireThenTheAreaPalette) {
    pack::Pack pack = make_pack();
    pack::Looks& looks = *pack.looks;
    looks.player_palette = 1;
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
        if (c.override) options.override = player_two;
        Canvas canvas(256);
        draw::draw_picture(canvas.target(), pack, pack.areas[0], picture, options, 0, 0);
        EXPECT_EQ(canvas.at(7, 7), c.shown) << c.name;
    }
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
    picture.glow_rows = 4;
    Canvas canvas(256);
    // Phase 3 of two glow palettes: the second.
    draw::draw_picture(canvas.target(), pack, pack.areas[0], picture, PictureOptions{.glow = true, .glow_phase = 3}, 0, 0);
    EXPECT_EQ(canvas.count(glow_colour(1, 1)), 4u * 16);
    EXPECT_EQ(canvas.at(0, 3), glow_colour(1, 1));
    EXPECT_EQ(canvas.at(0, 4), figure_colour(0, 1));

    picture.glow_rows.reset();
    Canvas all(256);
    draw::draw_picture(all.target(), pack, pack.areas[0], picture, PictureOptions{.crop = true, .crop_rows = 5, .glow = true}, 0, 0);
    EXPECT_EQ(all.count(glow_colour(0, 1)), 5u * 16) << "every row glows, only 5 are drawn";

    Canvas taller(256);
    draw::draw_picture(taller.target(), pack, pack.areas[0], picture, PictureOptions{.crop = true, .crop_rows = 40}, 0, 0);
    EXPECT_EQ(taller.count(figure_colour(0, 1)), 16u * 16) << "a crop taller than the picture draws it whole";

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
        draw::draw_picture(target, pack, pack.areas[0], pack.looks->pictures[1], PictureOptions{.mirror = mirror}, -8, 0);
        draw::draw_picture(target, pack, pack.areas[0], pack.looks->pictures[1], PictureOptions{.mirror = mirror}, 24, 230);
        EXPECT_EQ(canvas.count(figure_colour(0, 1)), 8u * 16 + 8u * 10) << mirror;
        EXPECT_EQ(canvas.at(8, 0), 0u);
        EXPECT_EQ(canvas.at(0, 16), 0u);
        EXPECT_EQ(canvas.at(23, 239), 0u);
    }
}

}
}
