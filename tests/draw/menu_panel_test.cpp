// The menus as drawn: where rows, titles and the message go, the values shown, and whole
// frames with the panel over a paused game or the title screen on the whole frame.
#include "draw/frame.hpp"
#include "draw/menu_fixture.hpp"
#include "draw/menu_panel.hpp"
#include "draw/view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vorlanth::testing {
namespace {

using draw::MenuRow;
using play::MenuItem;
using play::MenuScreen;
using play::testing::Session;

// On settings and controls the label starts at the block's left edge and the value ends at its
// right edge. In 32 columns the block runs from 4 to 28, so a 3-character value starts at 25. A
// title or pause row is centred as label, two spaces and value: 10 + 2 + 7 = 19 columns start at
// 6. Without a value the two spaces do not count towards the width.
TEST(PlaceMenuRow, SettingsAlignInABlockOf24ColumnsTitlesCentreLabelAndValue) {
    const struct Case {
        const char* name;
        MenuScreen screen;
        // Whole 8-pixel columns in the frame. Halves round down even below zero: 53 columns put
        // the block at 14, and 21 columns put it at -2 rather than -1.
        int64_t columns;
        size_t label;
        // Characters in the value before any cutting; 0 stands for a row without one.
        size_t value;
        // The label's column, the value's column and how many of the value's characters are kept.
        // At least one column stays free after the label: a 5-character label from column 4 lets
        // the value start at 10, which leaves 18 of its 19 characters before column 28.
        MenuRow row;
    } cases[] = {
        {"VOLUME 100 in 256 pixels", MenuScreen::settings, 32, 6, 3, {4, 25, 3}},
        {"a row without a value", MenuScreen::settings, 32, 4, 0, {4, 28, 0}},
        {"RIGHT while captured: cut to 18", MenuScreen::controls, 32, 5, 19, {4, 10, 18}},
        {"LEFT while captured: all 19 fit", MenuScreen::controls, 32, 4, 19, {4, 9, 19}},
        {"426 pixels: 53 columns", MenuScreen::settings, 53, 6, 3, {14, 35, 3}},
        {"narrower than the block", MenuScreen::controls, 21, 4, 2, {-2, 20, 2}},
        {"NEW GAME alone", MenuScreen::title, 32, 8, 0, {12, 22, 0}},
        {"EXPERT RUN  WORLD 2", MenuScreen::title, 32, 10, 7, {6, 18, 7}},
        {"PLAYERS  1", MenuScreen::title, 32, 7, 1, {11, 20, 1}},
        {"RESUME in 53 columns", MenuScreen::paused, 53, 6, 0, {23, 31, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(draw::place_menu_row(c.screen, c.columns, c.label, c.value), c.row) << c.name;
}

// Half the free columns, rounded down, times 8. 53 columns less 6 leave 47, so the text starts at
// column 23, x 184. A text one column too long for 32 starts at -8, where rounding towards zero
// would give 0.
TEST(CentredX, CentresOnThe8PixelGrid) {
    const struct Case {
        int64_t columns;
        size_t length;
        int64_t x;
    } cases[] = {
        {32, 8, 96}, {32, 6, 104}, {53, 6, 184}, {53, 8, 176}, {32, 64, -128}, {32, 33, -8}, {70, 64, 24},
    };
    for (const Case& c : cases) EXPECT_EQ(draw::centred_x(c.columns, c.length), c.x) << c.columns << " " << c.length;
}

TEST(MenuValue, EachItemShowsItsSetting) {
    const struct Case {
        const char* name;
        // For a binding the second number is the action's index, counted from 0: 0 is LEFT, 3
        // DOWN, 4 JUMP and 5 RUN.
        play::MenuEntry entry;
        std::function<void(Session&)> set_up;
        const char* value;
    } cases[] = {
        {"NEW GAME", {MenuItem::new_game}, [](Session&) {}, ""},
        {"EXPERT RUN", {MenuItem::new_game},
         [](Session& s) {
             // The same entry as in the case before, now with a world to show. world_choice counts
             // from 0, so 1 reads as WORLD 2.
             s.progress.beaten = true;
             s.play.menu.world_choice = 1;
         },
         "WORLD 2"},
        {"CONTINUE", {MenuItem::continue_game}, [](Session&) {}, ""},
        {"PLAYERS", {MenuItem::players}, [](Session& s) { s.play.players = 2; }, "2"},
        {"VIEW classic", {MenuItem::view}, [](Session&) {}, "CLASSIC"},
        {"VIEW with two players", {MenuItem::view}, [](Session& s) { s.play.players = 2; }, "WIDE"},
        {"WIDTH", {MenuItem::width}, [](Session& s) { s.play.settings.wide = 384; }, "384"},
        {"SCALE", {MenuItem::scale}, [](Session& s) { s.play.settings.scale = 12; }, "12"},
        {"FULL SCREEN", {MenuItem::full_screen}, [](Session&) {}, "OFF"},
        {"FULL SCREEN on", {MenuItem::full_screen}, [](Session& s) { s.play.settings.fullscreen = true; }, "ON"},
        {"STATUS BAR", {MenuItem::status_bar}, [](Session& s) { s.play.settings.status = StatusStyle::modern; },
         "MODERN"},
        {"LIVES", {MenuItem::lives}, [](Session&) {}, "NO GAME OVER"},
        {"LIVES classic", {MenuItem::lives}, [](Session& s) { s.play.settings.classic_lives = true; }, "CLASSIC"},
        {"SLOW MODE off", {MenuItem::slow_mode}, [](Session&) {}, "OFF"},
        {"SLOW MODE", {MenuItem::slow_mode}, [](Session& s) { s.play.settings.speed = 75; }, "75"},
        {"VOLUME", {MenuItem::volume}, [](Session& s) { s.play.settings.volume = 0; }, "0"},
        {"PLAYER", {MenuItem::player}, [](Session& s) { s.play.menu.controls_player = 1; }, "2"},
        {"player one's RUN", {MenuItem::binding, 5}, [](Session&) {}, "Z  X"},
        {"player two's JUMP", {MenuItem::binding, 4}, [](Session& s) { s.play.menu.controls_player = 1; },
         "RIGHT ALT  A"},
        {"a key but no pad button", {MenuItem::binding, 0},
         [](Session& s) { s.play.bindings[0].actions[0].pad.fill(no_code); }, "LEFT  "},
        {"no key", {MenuItem::binding, 0},
         [](Session& s) { s.play.bindings[0].actions[0].keys.fill(no_code); }, "  DPLEFT"},
        {"the row being captured", {MenuItem::binding, 2},
         [](Session& s) {
             // The prompt replaces the bindings only where capture_action equals the entry's own
             // index. The next case keeps this state and asks for action 3, which must still show
             // its key and pad button.
             s.play.menu.capturing = true;
             s.play.menu.capture_action = 2;
         },
         "PRESS KEY OR BUTTON"},
        {"another row while capturing", {MenuItem::binding, 3},
         [](Session& s) {
             s.play.menu.capturing = true;
             s.play.menu.capture_action = 2;
         },
         "DOWN  DPDOWN"},
        {"BACK", {MenuItem::back}, [](Session&) {}, ""},
    };
    for (const Case& c : cases) {
        // A new session for each case, so that one case's settings cannot reach the next. The menu
        // state is fetched after set_up and therefore reflects its changes.
        auto s = menu_session();
        c.set_up(*s);
        EXPECT_EQ(draw::menu_value(s->play, c.entry, play::get_menu_state(s->play)).view(), c.value) << c.name;
    }
}

// The frame as a canvas, with the menus' backdrop made empty so that glyphs read.
Canvas canvas_of(const draw::FrameBuffer& frame) {
    // Canvas and frame both store rows of frame.width pixels without gaps, so the same index is
    // the same point in both. The canvas sets the loop's end because the frame buffer also has
    // room for wider frames.
    Canvas canvas(frame.width);
    for (size_t i = 0; i < canvas.pixels.size(); ++i)
        canvas.pixels[i] = frame.pixels[i] == panel_colour ? 0 : frame.pixels[i];
    return canvas;
}

// A paused game with this menu screen open over it.
std::unique_ptr<Session> paused_game(MenuScreen screen, uint16_t view_width = 256) {
    // over_game is what makes draw_frame put a panel over the game instead of drawing the title
    // side. The screen is set directly, without going through the menu's own navigation.
    auto s = play::testing::start_session(menu_pack());
    s->game->view_width = view_width;
    s->game->paused = true;
    s->play.menu.open = true;
    s->play.menu.over_game = true;
    s->play.menu.screen = screen;
    return s;
}

// The panel leaves 16 pixels free on the left and ends one column before the last whole column:
// 426 pixels hold 53 columns, so it ends at 52 - 1 = 51 columns of 8, x 408. Its height follows
// the items, 64 + 16 * n: 9 items end at 208 and 3 at 112.
TEST(MenuFrame, APanelOverThePausedGameSizedByItsItems) {
    const struct Case {
        const char* name;
        MenuScreen screen;
        uint16_t width;
        int64_t right;   // first column right of the panel
        int64_t bottom;  // first row below it
    } cases[] = {
        {"9 settings items in 256 pixels", MenuScreen::settings, 256, 240, 208},
        {"3 pause items in 426 pixels", MenuScreen::paused, 426, 408, 112},
    };
    auto frame = std::make_unique<draw::FrameBuffer>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = paused_game(c.screen, c.width);
        // The buffer is shared by the cases, so the panel of the case before must be wiped or its
        // pixels could pass for this one's.
        frame->pixels.fill(0);
        draw::draw_frame(s->play, *frame, draw::no_blend);
        // Stops the test on a mismatch, because the lambda below uses c.width as the row length.
        ASSERT_EQ(frame->width, c.width);
        auto at = [&](int64_t x, int64_t y) { return frame->pixels[static_cast<size_t>(y) * c.width + x]; };
        // The four corner pixels inside the panel.
        for (auto [x, y] : {std::pair<int64_t, int64_t>{16, 24}, {c.right - 1, 24}, {16, c.bottom - 1}, {c.right - 1, c.bottom - 1}})
            EXPECT_EQ(at(x, y), panel_colour) << x << "," << y;
        // One pixel beyond each of the four edges: left, top, right and bottom.
        for (auto [x, y] : {std::pair<int64_t, int64_t>{15, 24}, {16, 23}, {c.right, 24}, {16, c.bottom}})
            EXPECT_NE(at(x, y), panel_colour) << x << "," << y << ": the game shows around the panel";
    }
}

// Item i has its row at y 64 + 16 * i, so VIEW is at 64, SLOW MODE at 144, VOLUME at 160 and BACK
// at 192. Columns turn into x by a factor of 8: labels start at 32 and values end before 224.
TEST(MenuFrame, SettingsRowsRunFromColumn4To28WithTheCursorOnTheSelectedRow) {
    auto s = paused_game(MenuScreen::settings);
    s->play.menu.cursor = 5;  // SLOW MODE
    s->play.settings.speed = 50;
    auto frame = std::make_unique<draw::FrameBuffer>();
    draw::draw_frame(s->play, *frame, draw::no_blend);
    const Canvas canvas = canvas_of(*frame);

    EXPECT_EQ(read_glyphs(canvas, 96, 32, 8), "SETTINGS");
    EXPECT_EQ(read_glyphs(canvas, 32, 64, 4), "VIEW");
    // Seven characters that end before column 28 start at column 21, x 168.
    EXPECT_EQ(read_glyphs(canvas, 168, 64, 7), "CLASSIC");
    // Read in the default text colour, so a row wrongly drawn as selected would come back as
    // question marks.
    EXPECT_EQ(read_glyphs(canvas, 32, 160, 6), "VOLUME");
    EXPECT_EQ(read_glyphs(canvas, 200, 160, 3), "100");
    EXPECT_EQ(read_glyphs(canvas, 24, 160, 1), ".") << "nothing left of column 4";
    EXPECT_EQ(read_glyphs(canvas, 224, 160, 1), ".") << "nothing from column 28";
    EXPECT_EQ(read_glyphs(canvas, 32, 192, 4), "BACK");

    // The selected row in the sign colours, the sign two cells left of its label.
    EXPECT_EQ(read_glyphs(canvas, 32, 144, 9, sign_colour), "SLOW.MODE") << "the font has no space";
    // The value takes the sign colour along with its label. Two characters start at column 26, x
    // 208.
    EXPECT_EQ(read_glyphs(canvas, 208, 144, 2, sign_colour), "50");
    EXPECT_EQ(read_glyphs(canvas, 16, 144, 1, sign_colour), "$");
    EXPECT_EQ(read_glyphs(canvas, 16, 160, 1), ".") << "no cursor on the other rows";
}

// Label, one free column and the 19-character prompt need 25 columns for RIGHT but 24 for LEFT, so
// only RIGHT loses the final N.
TEST(MenuFrame, TheCapturedRowIsCutTo18Characters) {
    auto s = paused_game(MenuScreen::controls);
    auto frame = std::make_unique<draw::FrameBuffer>();
    // One row stands above the bindings, so action a is on row a + 1 and cursor 2 selects RIGHT at
    // y 96.
    s->play.menu.cursor = 2;
    s->play.menu.capturing = true;

    s->play.menu.capture_action = 1;  // RIGHT
    draw::draw_frame(s->play, *frame, draw::no_blend);
    Canvas canvas = canvas_of(*frame);
    EXPECT_EQ(read_glyphs(canvas, 32, 96, 24, sign_colour), "RIGHT.PRESS.KEY.OR.BUTTO");
    // LEFT is not being captured here and keeps its bindings: 12 characters that end at column 28
    // leave eight empty cells after the label.
    EXPECT_EQ(read_glyphs(canvas, 32, 80, 24), "LEFT........LEFT..DPLEFT");

    // The cursor stays on RIGHT, so the prompt on the LEFT row is read in the plain text colour.
    s->play.menu.capture_action = 0;  // LEFT
    // Draws into the same buffer without clearing it, so the panel has to paint over the old
    // bindings before the prompt can read correctly.
    draw::draw_frame(s->play, *frame, draw::no_blend);
    canvas = canvas_of(*frame);
    EXPECT_EQ(read_glyphs(canvas, 32, 80, 24), "LEFT.PRESS.KEY.OR.BUTTON");
}

TEST(MenuFrame, TheTitleScreenFillsTheFrameAndShowsTheMessage) {
    auto s = menu_session();
    s->progress.beaten = true;
    s->play.menu.world_choice = 1;
    // One player is playing, so view decides the width here, and wide gives 560 pixels or 70
    // columns.
    s->play.settings.view = View::wide;
    s->play.settings.wide = 560;
    const std::string message = "import failed: not a supported rom image - check the file and try again";
    // The line breaks expected below depend on this length: 61 characters, the space dropped at
    // the break, and 9 more.
    ASSERT_EQ(message.size(), 71u);
    s->play.message = message;
    auto frame = std::make_unique<draw::FrameBuffer>();
    // A colour that is neither the panel's nor a text colour, so a pixel the title screen failed
    // to paint would show up.
    frame->pixels.fill(0x777777);
    draw::draw_frame(s->play, *frame, draw::no_blend);
    ASSERT_EQ(frame->width, 560u);
    EXPECT_EQ(frame->pixels[0], panel_colour);
    // The last pixel of the last row; with pixel 0 it checks both ends of the frame.
    EXPECT_EQ(frame->pixels[560 * 240 - 1], panel_colour);

    const Canvas canvas = canvas_of(*frame);
    EXPECT_EQ(read_glyphs(canvas, 248, 32, 8), "VORLANTH");
    // EXPERT RUN  WORLD 2 is 19 columns of 70: from column 25.
    EXPECT_EQ(read_glyphs(canvas, 184, 64, 21, sign_colour), "$.EXPERT.RUN..WORLD.2");
    // Only the chosen row is in the sign colour. This one is 7 + 2 + 1 = 10 columns wide and
    // starts at column 30, x 240.
    EXPECT_EQ(read_glyphs(canvas, 240, 80, 10), "PLAYERS..1");
    // Five items: the message from y 152, upper-cased, in lines of at most 64 characters
    // broken at a space, each centred: 61 characters from column 4, then 9 from column 30.
    EXPECT_EQ(read_glyphs(canvas, 0, 152, 70),
              "....IMPORT.FAILED..NOT.A.SUPPORTED.ROM.IMAGE.-.CHECK.THE.FILE.AND.....");
    // The second line is centred by its own length, not aligned with the first: (70 - 9) / 2
    // rounds down to column 30.
    EXPECT_EQ(read_glyphs(canvas, 0, 168, 70), std::string(30, '.') + "TRY.AGAIN" + std::string(31, '.'));
    // The text is used up after two lines, so the next line's place stays empty.
    EXPECT_EQ(read_glyphs(canvas, 0, 184, 70), std::string(70, '.'));

    // Only the title screen shows it.
    s->play.menu.screen = MenuScreen::settings;
    draw::draw_frame(s->play, *frame, draw::no_blend);
    EXPECT_EQ(read_glyphs(canvas_of(*frame), 24, 16 * 10 + 72, 64), std::string(64, '.'));
}

// A notice wider than the frame's columns goes on over as many lines as it needs; one that
// fits stays one line, centred, as it always was.
TEST(MenuFrame, ANoticeWiderThanTheFrameIsWrappedAtSpaces) {
    const struct Case {
        const char* notice;
        // A full stop has no glyph in the font and reads as '.', just like a space. The empty last
        // row in each list proves that no further line follows.
        std::vector<std::string> lines;  // rows of 32 cells from y 152, 16 pixels apart
    } cases[] = {
        {"another copy of the game is running. nothing is saved.",
         {"..ANOTHER.COPY.OF.THE.GAME.IS...", "...RUNNING..NOTHING.IS.SAVED....", std::string(32, '.')}},
        {"drop the file on the window", {"..DROP.THE.FILE.ON.THE.WINDOW...", std::string(32, '.')}},
        {"exactly thirty-two characters go", {"EXACTLY.THIRTY-TWO.CHARACTERS.GO", std::string(32, '.')}},
        {"a-word-longer-than-thirty-two-columns is cut",
         {"A-WORD-LONGER-THAN-THIRTY-TWO-CO", "..........LUMNS.IS.CUT..........", std::string(32, '.')}},
    };
    for (const Case& c : cases) {
        auto s = menu_session(false);
        s->play.message = c.notice;
        auto frame = std::make_unique<draw::FrameBuffer>();
        draw::draw_frame(s->play, *frame, draw::no_blend);
        // The 32 cells read per row cover the frame exactly only at this width.
        ASSERT_EQ(frame->width, 256u);
        const Canvas canvas = canvas_of(*frame);
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(read_glyphs(canvas, 0, 152 + 16 * static_cast<int64_t>(i), 32), c.lines[i]) << c.notice << ", line " << i;
    }
}

// A call takes one line off the front of the text and hands back the rest for the next call. The
// spaces at the break belong to neither part: "ab   cd" in 4 columns gives "ab" and "cd". Spaces
// elsewhere stay, even leading ones.
TEST(NextNoticeLine, BreaksAtTheLastSpaceThatFits) {
    const struct Case {
        const char* name;
        std::string_view text;
        // Counts characters, not bytes: an accented letter of two UTF-8 bytes takes one column. At
        // width 0 the rest comes back empty too, so a loop that runs until nothing is left still
        // ends.
        size_t width;
        // The line to draw, then the text that remains. An empty remainder means that this was the
        // last line.
        draw::NoticeLine line;
    } cases[] = {
        {"fits", "ab cd", 5, {"ab cd", ""}},
        {"fits with its spaces", " ab ", 4, {" ab ", ""}},
        {"the space right after the line", "abc def", 3, {"abc", "def"}},
        {"the last space inside it", "ab cd ef", 6, {"ab cd", "ef"}},
        {"every space at the break goes", "ab   cd", 4, {"ab", "cd"}},
        {"a word longer than a line is cut", "abcdefg hi", 4, {"abcd", "efg hi"}},
        {"spaces before a long word", "  abcdefg", 4, {"  ab", "cdefg"}},
        {"characters, not bytes", "\xc3\xa9t\xc3\xa9 ici", 4, {"\xc3\xa9t\xc3\xa9", "ici"}},
        {"a character is never split", "\xc3\xa9\xc3\xa9\xc3\xa9", 2, {"\xc3\xa9\xc3\xa9", "\xc3\xa9"}},
        {"no room at all", "ab", 0, {"", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(draw::next_notice_line(c.text, c.width), c.line) << c.name;
}

TEST(MenuFrame, APackWithoutTextsShowsNoMenu) {
    auto frame = std::make_unique<draw::FrameBuffer>();
    auto title = menu_session();
    title->pack.texts.reset();
    frame->pixels.fill(0x777777);
    draw::draw_frame(title->play, *frame, draw::no_blend);
    // The count equals the frame's whole area, so a single repainted pixel would fail the test.
    EXPECT_EQ(canvas_of(*frame).count(0x777777), 256u * 240) << "the title side is not repainted";

    auto paused = paused_game(MenuScreen::paused);
    paused->pack.texts.reset();
    draw::draw_frame(paused->play, *frame, draw::no_blend);
    auto game_alone = std::make_unique<draw::FrameBuffer>();
    // The reference picture is drawn by draw_view directly, with the same game and pack and
    // without blending, so any trace of a panel would make the two differ.
    draw::draw_view(*game_alone, *paused->game, paused->pack, draw::no_blend, StatusStyle::classic);
    // Compares just the 256 x 240 pixels in use. Beyond them the reused buffer still holds the
    // earlier fill colour, which the new one never received.
    EXPECT_TRUE(std::equal(game_alone->pixels.begin(), game_alone->pixels.begin() + 256 * 240, frame->pixels.begin()))
        << "the game is drawn, and no panel";
}

}
}
