// Whole frames: what draw_frame draws with and without a menu, and the menus of the
// built-in pack.
#include "builtin_game.hpp"
#include "draw/fixture.hpp"
#include "draw/frame.hpp"
#include "draw/view.hpp"
#include "play/play.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace vorlanth::testing {
namespace {

TEST(DrawFrame, TheGameBlendedWithoutAMenuAndUnblendedUnderOne) {
    pack::Pack pack = make_pack();
    pack.looks.reset();
    pack.params.boxes.walker = Box{.x = 0, .y = 0, .w = 1, .h = 1};
    auto game = make_game(40, 15, 0, 300);
    add_object(*game, 100, 0, game::Walker{});
    const draw::Snapshot before = draw::snapshot_game(*game, pack);
    game->objects[0].x = game::from_pixels(110);
    play::Play play;
    play.pack = &pack;
    play.game = game.get();
    const draw::Blend half{.snapshot = &before, .fraction = 32768, .on = true};
    auto box_at = [&](const draw::FrameBuffer& frame) {
        for (int64_t x = 0; x < 300; ++x)
            if (frame.pixels[x] == 0xA06030) return x;
        return int64_t{-1};
    };
    auto frame = std::make_unique<draw::FrameBuffer>();

    play.menu.open = false;
    draw::draw_frame(play, *frame, half);
    EXPECT_EQ(frame->width, 300u);
    EXPECT_EQ(box_at(*frame), 105) << "blended";

    play.menu.open = true;
    play.menu.over_game = true;
    draw::draw_frame(play, *frame, half);
    EXPECT_EQ(box_at(*frame), 110) << "the paused game is not blended";

    // The title side sets the width (the view setting for the player count); without
    // texts there is no menu to draw, so the pixels stay as they were.
    pack.texts.reset();
    play.menu.over_game = false;
    frame->pixels.fill(0x777777);
    play.settings.view_two = View::wide;
    play.settings.wide = 500;
    play.players = 2;
    draw::draw_frame(play, *frame, half);
    EXPECT_EQ(frame->width, 500u);
    EXPECT_EQ(frame->pixels[0], 0x777777u);
    play.players = 1;
    draw::draw_frame(play, *frame, half);
    EXPECT_EQ(frame->width, 256u);
}

// In every menu of the built-in pack the chosen item is drawn in colours of its own, not
// only marked by the cursor: no colour of its row is a colour of another item's row.
TEST(BuiltinFrames, EveryMenuDrawsTheChosenItemInColoursOfItsOwn) {
    BuiltinGame built(1);
    const pack::Screens& screens = built.pack.texts->screens;
    auto frame = std::make_unique<draw::FrameBuffer>();
    // The colours other than the backdrop in the row of item i, within the panel that a
    // menu over a game has (16 pixels in from either side).
    auto row_colours = [&](size_t item) {
        std::set<uint32_t> colours;
        for (int64_t y = 64 + 16 * static_cast<int64_t>(item); y < 72 + 16 * static_cast<int64_t>(item); ++y)
            for (uint64_t x = 16; x + 16 < frame->width / 8 * 8; ++x)
                if (const uint32_t c = frame->pixels[static_cast<size_t>(y) * frame->width + x]; c != screens.backdrop)
                    colours.insert(c);
        return colours;
    };
    const struct { play::MenuScreen screen; bool over_game; } menus[] = {
        {play::MenuScreen::title, false},
        {play::MenuScreen::paused, true},
        {play::MenuScreen::settings, false},
        {play::MenuScreen::controls, false},
    };
    for (const auto& menu : menus) {
        built.play.menu.open = true;
        built.play.menu.screen = menu.screen;
        built.play.menu.over_game = menu.over_game;
        built.play.menu.cursor = 1;
        draw::draw_frame(built.play, *frame, draw::no_blend);
        const std::set<uint32_t> chosen = row_colours(1);
        for (size_t other : {size_t{0}, size_t{2}}) {
            const std::set<uint32_t> plain = row_colours(other);
            ASSERT_FALSE(plain.empty()) << int(menu.screen);
            for (uint32_t c : plain) EXPECT_FALSE(chosen.contains(c)) << int(menu.screen) << std::hex << " colour " << c;
        }
    }
}

}
}
