// Whole frames: what draw_frame draws with and without a menu, and frames of the built-in
// pack written as PNG files into test-output/draw/ under the folder the test runs in, for
// people to look at (they are not compared).
#include "app/save_png.hpp"
#include "builtin/members.hpp"
#include "draw/fixture.hpp"
#include "draw/frame.hpp"
#include "draw/view.hpp"
#include "game/level.hpp"
#include "game/play.hpp"
#include "game/step.hpp"
#include "pack/load.hpp"

#include <gtest/gtest.h>

#include <filesystem>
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
    game::Play play;
    play.pack = &pack;
    play.game = game.get();
    const draw::Blend half{.snapshot = &before, .fraction = 32768, .on = true};
    auto box_at = [&](const draw::FrameBuffer& frame) {
        for (int64_t x = 0; x < 300; ++x)
            if (frame.pixels[x] == 0xA06030) return x;
        return int64_t{-1};
    };
    auto frame = std::make_unique<draw::FrameBuffer>();

    play.menu_open = false;
    draw::draw_frame(play, *frame, half);
    EXPECT_EQ(frame->width, 300u);
    EXPECT_EQ(box_at(*frame), 105) << "blended";

    play.menu_open = true;
    play.over_game = true;
    draw::draw_frame(play, *frame, half);
    EXPECT_EQ(box_at(*frame), 110) << "the paused game is not blended";

    // The title side sets the width (the view setting for the player count); without
    // texts there is no menu to draw, so the pixels stay as they were.
    pack.texts.reset();
    play.over_game = false;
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

// The built-in pack, a game started at its first level, stepped with held buttons.
struct BuiltinGame {
    pack::Problem problem;
    std::vector<pack::PackFile> files = pack::pack_files_of(builtin::members());
    pack::Pack pack;
    std::unique_ptr<game::Game> game = std::make_unique<game::Game>();
    Progress progress;
    game::Play play;

    explicit BuiltinGame(uint8_t players, Settings settings = {}) {
        auto loaded = pack::load_pack(pack::source_of_table(files, problem));
        EXPECT_TRUE(loaded) << problem.text;
        pack = std::move(*loaded);
        progress.levels.resize(pack.levels.size());
        progress.expert_levels.resize(pack.levels.size());
        play = game::init_play(pack, *game, progress, settings);
        play.players = players;
        game::start_level(play, 0, false);
        play.menu_open = false;
    }
    void run(uint16_t buttons, int steps) {
        for (int i = 0; i < steps; ++i) game::step_game(*game, pack, buttons);
    }
};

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
    const struct { game::MenuScreen screen; bool over_game; } menus[] = {
        {game::MenuScreen::title, false},
        {game::MenuScreen::paused, true},
        {game::MenuScreen::settings, false},
        {game::MenuScreen::controls, false},
    };
    for (const auto& menu : menus) {
        built.play.menu_open = true;
        built.play.screen = menu.screen;
        built.play.over_game = menu.over_game;
        built.play.cursor = 1;
        draw::draw_frame(built.play, *frame, draw::no_blend);
        const std::set<uint32_t> chosen = row_colours(1);
        for (size_t other : {size_t{0}, size_t{2}}) {
            const std::set<uint32_t> plain = row_colours(other);
            ASSERT_FALSE(plain.empty()) << int(menu.screen);
            for (uint32_t c : plain) EXPECT_FALSE(chosen.contains(c)) << int(menu.screen) << std::hex << " colour " << c;
        }
    }
}

TEST(BuiltinFrames, AreWrittenForPeopleToLookAt) {
    const std::filesystem::path out = std::filesystem::current_path() / "test-output" / "draw";
    std::filesystem::create_directories(out);
    auto frame = std::make_unique<draw::FrameBuffer>();
    auto save = [&](const char* name) {
        const std::filesystem::path path = out / name;
        ASSERT_TRUE(save_png(std::span<const uint32_t>(frame->pixels.data(), frame->width * draw::frame_rows),
                             static_cast<uint32_t>(frame->width), draw::frame_rows, path.string()));
        // A drawn frame is never one colour.
        std::set<uint32_t> colours(frame->pixels.begin(), frame->pixels.begin() + frame->width * draw::frame_rows);
        EXPECT_GT(colours.size(), 3u) << name;
    };

    constexpr uint16_t right = button_right, running = button_run, jump = button_jump;
    BuiltinGame one(1);
    draw::draw_frame(one.play, *frame, draw::no_blend);
    save("1-first-frame.png");
    one.run(0, 200);
    draw::draw_frame(one.play, *frame, draw::no_blend);
    save("2-level-1-1.png");
    one.run(right | running, 90);
    one.run(right | running | jump, 20);
    const draw::Snapshot before = draw::snapshot_game(*one.game, one.pack);
    one.run(right | running, 1);
    draw::draw_frame(one.play, *frame, draw::Blend{.snapshot = &before, .fraction = 32768, .on = true});
    save("3-running-blended.png");

    Settings wide;
    wide.view_two = View::wide;
    wide.wide = 560;
    wide.status = StatusStyle::modern;
    BuiltinGame two(2, wide);
    two.play.settings = wide;
    two.run(0, 200);
    two.run(right | (right << 8), 60);
    draw::draw_frame(two.play, *frame, draw::no_blend);
    EXPECT_EQ(frame->width, 560u);
    save("4-two-players-wide-modern.png");
}

}
}
