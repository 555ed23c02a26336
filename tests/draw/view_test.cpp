// The game view: the screens between levels and the play view with its margins, tiles,
// area texts and status line.
#include "draw/fixture.hpp"
#include "draw/view.hpp"

#include <gtest/gtest.h>

namespace vorlanth::testing {
namespace {

using game::GameScreen;

// Draws frames from small hand-built games and packs, then checks chosen pixels and glyphs against
// positions worked out from the setup. Each test takes a pack from a builder, sets fields on a
// game from make_game, runs draw_view into a Frame, and reads it back through at for single pixels
// or canvas for text. Both readers go by the buffer's current width, so they are used after a
// draw. Text positions count cells of 8 pixels and tiles are 16 pixels wide. An empty cell reads
// back as a dot.
struct Frame {
    std::unique_ptr<draw::FrameBuffer> buffer = std::make_unique<draw::FrameBuffer>();
    uint32_t at(int64_t x, int64_t y) const { return buffer->pixels[static_cast<size_t>(y) * buffer->width + x]; }
    // The frame's pixels as a canvas for the glyph readers, the background made 0.
    Canvas canvas(uint32_t background = backdrop) const {
        Canvas c(buffer->width);
        // The count comes from the canvas, which is built at the frame's own width, so rows of
        // both line up and only the part of the buffer that the canvas covers is copied.
        std::copy_n(buffer->pixels.begin(), c.pixels.size(), c.pixels.begin());
        for (uint32_t& p : c.pixels) p = p == background ? 0 : p;
        return c;
    }
};

pack::Level level_of(uint16_t world, uint16_t number) {
    pack::Level level;
    level.world = world;
    level.level = number;
    level.areas = {0};
    return level;
}

// The screens' colours: text 0xD0D0D0, sign 0xE0E000 on a backdrop of 0x000040.
pack::Pack screens_pack() {
    pack::Pack pack = make_pack();
    pack::Screens& screens = pack.texts->screens;
    screens.backdrop = 0x000040;
    screens.text = {0, text_colour};
    screens.sign = {0, sign_colour};
    // WORLD fills cells 10 to 14, the world number cell 16 and the level number cell 18, so
    // reading nine cells from 10 gives "WORLD.3.2" with the gaps as dots.
    screens.lives.lines = {{.x = 10, .y = 10, .text = "WORLD"}};
    screens.lives.lives = {.x = 14, .y = 14, .digits = 1};
    screens.lives.world = {.x = 16, .y = 10, .digits = 1};
    screens.lives.level = {.x = 18, .y = 10, .digits = 1};
    screens.time_up = {{.x = 12, .y = 14, .text = "TIME UP"}};
    screens.game_over = {{.x = 11, .y = 14, .text = "GAME OVER"}};
    // The lives screen takes its 3 and 2 from this level.
    pack.levels = {level_of(3, 2)};
    return pack;
}

// The layout is 256 pixels wide and is moved right by half of what the view has beyond that: at
// 320 by 64 / 2 = 32, at 427 by 171 / 2 = 85, rounded down. Cell 12 of TIME UP thus starts at 96
// in a 256-pixel view.
TEST(ScreensBetweenLevels, ShowTheirLinesCentredInTheFrame) {
    const pack::Pack pack = screens_pack();
    const struct Case {
        GameScreen screen;
        uint16_t width;
        int64_t x, y;
        const char* text;
    } cases[] = {
        {GameScreen::time_up, 256, 96, 112, "TIME.UP"},
        {GameScreen::game_over, 256, 88, 112, "GAME.OVER"},
        {GameScreen::lives, 256, 80, 80, "WORLD.3.2"},
        {GameScreen::lives, 320, 80 + 32, 80, "WORLD.3.2"},
        {GameScreen::lives, 427, 80 + 85, 80, "WORLD.3.2"},
    };
    for (const Case& c : cases) {
        auto game = make_game(16, 15, 1, c.width);
        game->in_transition = true;
        game->screen = c.screen;
        Frame frame;
        draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
        EXPECT_EQ(frame.buffer->width, c.width);
        // The bottom left corner lies outside the centred layout in the wider cases, so this also
        // shows that the backdrop fills the full width.
        EXPECT_EQ(frame.at(0, 239), 0x000040u);
        const Canvas canvas = frame.canvas(0x000040);
        EXPECT_EQ(read_glyphs(canvas, c.x, c.y, static_cast<int>(std::string_view(c.text).size())), c.text) << c.width;
    }
}

TEST(ScreensBetweenLevels, LivesWithAndWithoutTheTenMark) {
    pack::Pack pack = screens_pack();
    // The pack is captured by reference, so the calls after the ten mark is set below draw with
    // it.
    const auto lives_shown = [&](uint32_t lives) {
        auto game = make_game(16, 15, 1);
        game->in_transition = true;
        game->screen = GameScreen::lives;
        game->lives = lives;
        Frame frame;
        draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
        const Canvas canvas = frame.canvas(0x000040);
        // The mark would stand in cell 12 (x 96) and the number starts in cell 14 (x 112). Two
        // cells are read so that a second digit, or its absence, shows.
        return std::pair{read_glyph(canvas, 96, 112, sign_colour), read_glyphs(canvas, 112, 112, 2)};
    };
    EXPECT_EQ(lives_shown(12), std::pair('.', std::string("12"))) << "without ten: every digit, though digits is 1";
    EXPECT_EQ(lives_shown(7), std::pair('.', std::string("7.")));
    pack.texts->screens.lives.ten = pack::TextMark{.x = 12, .y = 14, .mark = '$', .sign = true};
    // With a ten mark, 12 becomes the mark and the remaining 2; 9 below has no ten, so the mark's
    // cell stays empty.
    EXPECT_EQ(lives_shown(12), std::pair('$', std::string("2.")));
    EXPECT_EQ(lives_shown(9), std::pair('.', std::string("9.")));
}

TEST(ScreensBetweenLevels, BlackWithoutTextsAndEmptyWithNoScreen) {
    pack::Pack pack = screens_pack();
    auto game = make_game(16, 15, 1, 300);
    game->in_transition = true;
    game->screen = GameScreen::none;
    Frame frame;
    // A colour that neither draw should leave behind, so an untouched pixel cannot pass for a
    // drawn backdrop.
    frame.buffer->pixels.fill(0x123456);
    draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
    EXPECT_EQ(frame.at(0, 0), 0x000040u);
    EXPECT_EQ(frame.at(299, 239), 0x000040u);
    // The backdrop colour goes with the texts. The frame still holds the last draw's 0x000040, so
    // the zeros below show that the row was painted black again.
    pack.texts.reset();
    game->screen = GameScreen::lives;
    draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
    for (int64_t x = 0; x < 300; ++x) ASSERT_EQ(frame.at(x, 100), 0u) << x;
}

TEST(PlayView, AWideViewOnANarrowAreaShowsBlackMargins) {
    pack::Pack pack = make_pack();
    // The strip pushes the tiles down: row 0 covers y 32 to 47, and 13 rows of 16 pixels end at 32
    // + 208 = 240.
    pack.params.camera.status_height = 32;
    auto game = make_game(20, 13, 1, 400);  // 320 pixels of area in a 400-pixel view
    game->cells[0] = 1;                     // tile 1, graphic 1 (value 2) in palette 1
    game->cells[19] = 1;
    Frame frame;
    draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
    EXPECT_EQ(frame.buffer->width, 400u);
    // The spare 400 - 320 = 80 pixels are split evenly, so the area covers x 40 to 359. These four
    // checks sit on both sides of each edge.
    EXPECT_EQ(frame.at(39, 100), 0u);
    EXPECT_EQ(frame.at(40, 100), backdrop);
    EXPECT_EQ(frame.at(359, 0), backdrop);
    EXPECT_EQ(frame.at(360, 100), 0u);
    EXPECT_EQ(frame.at(40, 32), colour(1, 2));   // column 0, row 0 below the status strip
    EXPECT_EQ(frame.at(359, 47), colour(1, 2));  // column 19
    EXPECT_EQ(frame.at(40, 31), backdrop);
}

TEST(PlayView, TilesScrollWithTheCameraAndGlowByTheFramesInTheArea) {
    pack::Pack pack = make_pack();
    pack::Area& area = pack.areas[0];
    // The glow replaces colour 2 of palette 1, the colour in which tile 1 is drawn, so the tile's
    // pixels show the glow colour directly.
    area.glow = pack::Glow{.palette = 1, .colour = 2, .colours = {0x0000A0, 0x0000B0}, .step = 8};
    auto game = make_game(40, 15, 1);
    game->camera.x = 20;
    game->cells[3] = 1;  // column 3 at x 48 - 20
    game->frames_in_area = 9;  // frame counter 8: the second glow colour
    Frame frame;
    draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
    EXPECT_EQ(frame.at(28, 0), 0x0000B0u);
    EXPECT_EQ(frame.at(43, 15), 0x0000B0u);
    EXPECT_EQ(frame.at(44, 0), backdrop);
    // The counter is one less than the frames in the area: 8 gives 7, and 7 / 8 is still step 0,
    // the first colour. With 9 above, 8 / 8 moved on to the second.
    game->frames_in_area = 8;
    draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
    EXPECT_EQ(frame.at(28, 0), 0x0000A0u);
}

// The texts of a warp zone and the end room, and the status line, in the area's palettes.
pack::Pack texts_pack() {
    pack::Pack pack = make_pack();
    pack::Area& area = pack.areas[0];
    // Status, warp zone and message texts take their colours from the area's palettes, so letters
    // and signs get a palette each and the glyph readers can tell them apart by colour.
    area.palettes[2] = {0, text_colour, 0, 0};
    area.palettes[3] = {0, sign_colour, 0, 0};
    pack::Texts& texts = *pack.texts;
    texts.status.palette = 2;
    texts.status.sign_palette = 3;
    texts.status.lines = {{.x = 1, .y = 1, .text = "$"}};
    texts.status.score = {.x = 3, .y = 1, .digits = 3};
    texts.status.coins = {.x = 10, .y = 1, .digits = 2};
    texts.status.world = {.x = 20, .y = 1, .digits = 1};
    texts.status.level = {.x = 22, .y = 1, .digits = 1};
    texts.status.time = {.x = 29, .y = 1, .digits = 3};
    texts.warp_zone.lines = {{.x = 0, .y = 10, .text = "WARP $"}};
    texts.warp_zone.numbers = {pack::TextNumber{.x = 0, .y = 12}, pack::TextNumber{.x = 2, .y = 12}, pack::TextNumber{.x = 4, .y = 12}};
    texts.messages = {{{.x = 0, .y = 5, .text = "THANKS"}}, {{.x = 0, .y = 7, .text = "BYE"}}};
    texts.message_palette = 2;
    // The three entries pair with the three number positions at cells 0, 2 and 4. The empty middle
    // one leaves its cell blank, so the row reads "4...6".
    area.warp_zone = pack::WarpZone{.from = 100, .text_x = 160, .numbers = {4, std::nullopt, 6}, .pipes = {}};
    pack::Level level = level_of(1, 1);
    level.end_room_x = 64;
    level.end_messages = pack::EndMessages{.lines = {{.at = 0, .message = 0}, {.at = 9, .message = 1}}, .victory = {}, .end_at = 0};
    pack.levels = {level};
    return pack;
}

TEST(PlayView, WarpZoneTextsOnceTheViewReachesTheZone) {
    const pack::Pack pack = texts_pack();
    auto game = make_game(40, 15, 1);
    game->camera.x = 99;
    Frame frame;
    draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
    // One pixel short of the zone's start at 100. The text would stand at 160 - 99 = 61, so the
    // blank cells are read exactly where it would appear.
    EXPECT_EQ(read_glyphs(frame.canvas(), 61, 80, 4), "....");

    game->camera.x = 100;
    draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
    const Canvas canvas = frame.canvas();
    EXPECT_EQ(read_glyphs(canvas, 60, 80, 5), "WARP.");
    // The sign is the sixth character of "WARP $", so it stands at 60 + 5 x 8 = 100 and is read in
    // the sign colour.
    EXPECT_EQ(read_glyph(canvas, 100, 80, sign_colour), '$');
    EXPECT_EQ(read_glyphs(canvas, 60, 96, 5), "4...6");
}

TEST(PlayView, EndRoomLinesRevealedInTheCastle) {
    const pack::Pack pack = texts_pack();
    auto game = make_game(40, 15, 2);
    game->camera.x = 32;
    // Only the second player is in the castle mode, which is enough to show the text. One line is
    // revealed, so THANKS appears at 64 - 32 = 32 and BYE, the second message, does not.
    game->players[1].mode = game::CastleMode{.state = 0, .frames = 0, .collapses = 0, .view_x = 0, .at_end = false, .lines = 1};
    Frame frame;
    draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
    EXPECT_EQ(read_glyphs(frame.canvas(), 32, 40, 6), "THANKS");
    EXPECT_EQ(read_glyphs(frame.canvas(), 32, 56, 3), "...");

    // Player one in the goal mode decides first: no end-room text.
    game->players[0].mode = game::GoalMode{};
    draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
    EXPECT_EQ(read_glyphs(frame.canvas(), 32, 40, 6), "......");
}

TEST(PlayView, TheStatusLineIsDrawnOverTheWholeFrameWithItsClock) {
    const pack::Pack pack = texts_pack();
    // Ten columns cover 160 pixels, so the area runs from x 120 to 279. The sign at 13 falls in
    // the left margin and the time at 376 in the right one.
    auto game = make_game(10, 15, 1, 400);  // a narrow area: margins where the status still shows
    game->score = 42;
    game->clock = 321;
    Frame frame;
    draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
    const Canvas canvas = frame.canvas();
    // The classic layout stretched over 400: the sign and score group (cells 1 to 6) move
    // 144 x 1 / 27 = 5; the time at cells 29 to 32 moves 144.
    EXPECT_EQ(read_glyph(canvas, 8 + 5, 8, sign_colour), '$');
    // The score field has three digits, so 42 is filled up with a leading zero.
    EXPECT_EQ(read_glyphs(canvas, 24 + 5, 8, 3), "042");
    EXPECT_EQ(read_glyphs(canvas, 232 + 144, 8, 3), "321");
}

TEST(PlayView, ThePlayersBoxLandsBelowTheStatusStrip) {
    pack::Pack pack = make_pack();
    // Without looks the player is drawn as a plain box of one colour, so its corners can be
    // checked pixel by pixel.
    pack.looks.reset();
    pack.params.camera.status_height = 32;
    auto game = make_game(40, 15, 1);
    game->camera.x = 50;
    game->players[0].x = game::from_pixels(150);
    game->players[0].y = game::from_pixels(100);
    game->players[0].look.record.visible = true;
    Frame frame;
    draw::draw_view(*frame.buffer, *game, pack, draw::no_blend, StatusStyle::classic);
    // The top edge is 100 + 32 for the strip + 16 for the empty upper half = 148. The box is 16
    // pixels each way, ending at 115 and 163, and the last two checks lie just outside it.
    EXPECT_EQ(frame.at(100, 148), 0xF0F0F0u);   // x 150 - 50; small: the lower 16 of 32 rows
    EXPECT_EQ(frame.at(115, 163), 0xF0F0F0u);
    EXPECT_EQ(frame.at(100, 147), backdrop);
    EXPECT_EQ(frame.at(116, 163), backdrop);
}

}
}
