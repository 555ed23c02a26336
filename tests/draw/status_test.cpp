// The status line in its classic and modern styles, and the colours of two players.
#include "draw/fixture.hpp"
#include "draw/status.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vorlanth::testing {
namespace {

using draw::CellSpan;
using vorlanth::StatusStyle;
using draw::StatusValues;

const std::array<uint32_t, 2> text_palette{0, text_colour};
const std::array<uint32_t, 2> sign_palette{0, sign_colour};

TEST(ShiftStatusItem, KeepsTheGroupsShareOfFreeCells) {
    const struct Case {
        const char* name;
        std::vector<CellSpan> spans;
        CellSpan item;
        int64_t extra;
        int64_t shift;
    } cases[] = {
        {"at the left edge", {{0, 6}}, {0, 6}, 64, 0},
        {"ending at column 32", {{26, 32}}, {26, 32}, 64, 64},
        {"13 free on each side", {{13, 19}}, {13, 19}, 64, 32},
        {"a classic frame", {{13, 19}}, {13, 19}, 0, 0},
        {"joined by an adjoining span", {{0, 3}, {4, 8}}, {4, 8}, 64, 0},
        {"a gap of two cells keeps it apart", {{0, 3}, {5, 8}}, {5, 8}, 64, 64 * 5 / 29},
        {"joined through a chain", {{20, 24}, {0, 3}, {3, 10}, {10, 20}}, {20, 24}, 64, 0},
        {"wider than the grid", {}, {-2, 40}, 64, 32},
    };
    for (const Case& c : cases) EXPECT_EQ(draw::shift_status_item(c.spans, c.item, c.extra), c.shift) << c.name;
}

// The classic layout: "SCORE" at cell (1, 1), "$" at (12, 2), "WORLD" at (24, 1); the
// score's 6 digits at (1, 2), coins (2 digits) at (13, 2), world and level at (25, 2) and
// (27, 2), the time (3 digits) at (29, 2).
pack::Pack status_pack() {
    pack::Pack pack = make_pack();
    pack::StatusLayout& status = pack.texts->status;
    status.lines = {{.x = 1, .y = 1, .text = "SCORE"}, {.x = 12, .y = 2, .text = "$"}, {.x = 24, .y = 1, .text = "WORLD"}};
    status.score = {.x = 1, .y = 2, .digits = 6};
    status.coins = {.x = 13, .y = 2, .digits = 2};
    status.world = {.x = 25, .y = 2, .digits = 1};
    status.level = {.x = 27, .y = 2, .digits = 1};
    status.time = {.x = 29, .y = 2, .digits = 3};
    return pack;
}

const StatusValues values{.score = 4321, .coins = 7, .clock = 250, .world = 1, .level = 4};

TEST(ClassicStatus, PlacesTheLayoutOnTheGrid) {
    const pack::Pack pack = status_pack();
    Canvas canvas(256);
    draw::draw_status_bar(canvas.target(), pack, text_palette, sign_palette, values, StatusStyle::classic);
    EXPECT_EQ(read_glyphs(canvas, 8, 8, 5), "SCORE");
    EXPECT_EQ(read_glyphs(canvas, 8, 16, 6), "004321");
    EXPECT_EQ(read_glyph(canvas, 96, 16, sign_colour), '$');
    EXPECT_EQ(read_glyphs(canvas, 104, 16, 2), "07");
    EXPECT_EQ(read_glyphs(canvas, 192, 8, 5), "WORLD");
    EXPECT_EQ(read_glyphs(canvas, 200, 16, 6), "1.4.25");
    EXPECT_EQ(read_glyphs(canvas, 232, 16, 3), "250");
}

TEST(ClassicStatus, StretchesOverAWideFrameAndLeavesOutAMissingClock) {
    const pack::Pack pack = status_pack();
    Canvas canvas(320);
    StatusValues no_clock = values;
    no_clock.clock.reset();
    draw::draw_status_bar(canvas.target(), pack, text_palette, sign_palette, no_clock, StatusStyle::classic);
    // SCORE and the score form a group at cells 1 to 7: 1 free left, 25 right: 64 * 1 / 26 = 2.
    EXPECT_EQ(read_glyphs(canvas, 8 + 2, 8, 5), "SCORE");
    // The coin sign and the coins, cells 12 to 15: 12 left, 17 right: 64 * 12 / 29 = 26.
    EXPECT_EQ(read_glyphs(canvas, 104 + 26, 16, 2), "07");
    // WORLD, world, level and time, cells 24 to 32: 64 pixels right. No clock, no time.
    EXPECT_EQ(read_glyphs(canvas, 192 + 64, 8, 5), "WORLD");
    EXPECT_EQ(read_glyphs(canvas, 200 + 64, 16, 7), "1.4....");
}

TEST(ClassicStatus, ColourSquaresAboveOrUnderTheStatus) {
    pack::Pack pack = status_pack();
    StatusValues two = values;
    two.colours = std::pair{0x0000F1u, 0x0000F2u};
    Canvas canvas(256);
    draw::draw_status_bar(canvas.target(), pack, text_palette, sign_palette, two, StatusStyle::classic);
    // Topmost row 1: y = 8 - 6 = 2; at the score's cell x 8, player two 6 further.
    EXPECT_EQ(canvas.count(0x0000F1), 16u);
    EXPECT_EQ(canvas.at(8, 2), 0x0000F1u);
    EXPECT_EQ(canvas.at(11, 5), 0x0000F1u);
    EXPECT_EQ(canvas.at(14, 2), 0x0000F2u);

    // A status that starts in row 0 gets its squares under its bottom row (2): y = 26.
    pack.texts->status.lines[0].y = 0;
    Canvas under(256);
    draw::draw_status_bar(under.target(), pack, text_palette, sign_palette, two, StatusStyle::classic);
    EXPECT_EQ(under.at(8, 26), 0x0000F1u);
    EXPECT_EQ(under.at(14, 29), 0x0000F2u);

    // No colours (one player): no squares in either style.
    for (StatusStyle style : {StatusStyle::classic, StatusStyle::modern}) {
        Canvas one(256);
        draw::draw_status_bar(one.target(), pack, text_palette, sign_palette, values, style);
        EXPECT_EQ(one.count(0x0000F1) + one.count(0x0000F2), 0u);
    }
}

TEST(ModernStatus, OneRowOfShadowedNumbers) {
    const pack::Pack pack = status_pack();
    StatusValues two = values;
    two.colours = std::pair{0x0000F1u, 0x0000F2u};
    two.world = 12;
    for (uint64_t width : {256u, 426u}) {
        Canvas canvas(width);
        draw::draw_status_bar(canvas.target(), pack, text_palette, sign_palette, two, StatusStyle::modern);
        const int64_t w = static_cast<int64_t>(width);
        EXPECT_EQ(read_glyphs(canvas, 16, 8, 6), "004321") << width;
        EXPECT_EQ(read_glyph(canvas, 80, 8, sign_colour), '$');   // score ends at 64, the sign 16 further
        EXPECT_EQ(read_glyphs(canvas, 88, 8, 2), "07");
        EXPECT_EQ(read_glyphs(canvas, (w - 32) / 2, 8, 4), "12-4");
        EXPECT_EQ(read_glyphs(canvas, w - 40, 8, 3), "250");
        EXPECT_EQ(canvas.at(4, 10), 0x0000F1u);
        EXPECT_EQ(canvas.at(10, 10), 0x0000F2u);
        // Nothing else: 6 + 2 + 2 + 1 + 3 digits and the dash light one pixel each; the
        // layout's lines are not drawn.
        EXPECT_EQ(canvas.count(text_colour), 15u);
        EXPECT_EQ(canvas.count(sign_colour), 1u);
    }
}

TEST(ModernStatus, WorldAndLevelCentredInAClassicFrame) {
    const pack::Pack pack = status_pack();
    Canvas canvas(256);
    StatusValues no_clock = values;
    no_clock.clock.reset();
    draw::draw_status_bar(canvas.target(), pack, text_palette, sign_palette, no_clock, StatusStyle::modern);
    EXPECT_EQ(read_glyphs(canvas, 116, 8, 3), "1-4");
    EXPECT_EQ(read_glyphs(canvas, 216, 8, 3), "...");
}

TEST(StatusBar, NothingWithoutTexts) {
    pack::Pack pack = status_pack();
    pack.texts.reset();
    for (StatusStyle style : {StatusStyle::classic, StatusStyle::modern}) {
        Canvas canvas(256);
        StatusValues two = values;
        two.colours = std::pair{1u, 2u};
        draw::draw_status_bar(canvas.target(), pack, text_palette, sign_palette, two, style);
        EXPECT_EQ(canvas.count(0), canvas.pixels.size());
    }
}

// Player one's small stand picture is picture 1 (16 x 16 of value 1) or, in the second
// case, picture 0 (values 1 and 2).
TEST(FindFigureColours, PicksTheColourThatDiffersMost) {
    pack::Pack pack = make_pack();
    pack::Looks& looks = *pack.looks;
    looks.player_palette = 0;
    looks.poses.player.small.stand = pack::Pose{.pictures = {1}};
    const pack::Area& area = pack.areas[0];

    EXPECT_FALSE(draw::find_figure_colours(1, pack, area)) << "one player";
    // Player two without colours of his own: the same colours, still a pair.
    EXPECT_EQ(draw::find_figure_colours(2, pack, area), std::pair(figure_colour(0, 1), figure_colour(0, 1)));
    looks.player_two_palettes.small = {0, 0x0000AA, 0x0000BB, 0x0000CC};
    EXPECT_EQ(draw::find_figure_colours(2, pack, area), std::pair(figure_colour(0, 1), 0x0000AAu));

    // Picture 0: 4 pixels of value 1 and 4 of value 2; only value 2 differs.
    looks.poses.player.small.stand = pack::Pose{.pictures = {0}};
    looks.player_two_palettes.small = {0, figure_colour(0, 1), 0x0000BB, 0x0000CC};
    EXPECT_EQ(draw::find_figure_colours(2, pack, area), std::pair(figure_colour(0, 2), 0x0000BBu));

    looks.poses.player.small.stand = pack::Pose{.pictures = {}};
    EXPECT_FALSE(draw::find_figure_colours(2, pack, area)) << "no pictures";
    pack.looks.reset();
    EXPECT_FALSE(draw::find_figure_colours(2, pack, area)) << "no looks";
}

}
}
