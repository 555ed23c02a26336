// The Play record: its set-up for a pack (init_play) and a level start (start_level), which
// starts a new game as the Play's players and settings say and begins its timed run.
#include "game/fixture.hpp"
#include "play/fixture.hpp"
#include "play/play.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vorlanth::play {
namespace {

using game::Game;
using game::Presence;
using testing::new_session;

// Gives each number its own level, in the order passed, so a test controls exactly what the walk
// over the levels meets. The function adds no area records to the pack; the start_level tests,
// which need an area to load, use two_level_pack instead.
pack::Pack pack_with_worlds(std::vector<uint16_t> worlds) {
    pack::Pack p;
    for (uint16_t w : worlds) {
        pack::Level level;
        level.world = w;
        level.areas = {0};
        p.levels.push_back(level);
    }
    return p;
}

TEST(InitPlay, WorldListKeepsFirstUseOrder) {
    auto game = std::make_unique<Game>();
    Progress progress;
    // World 1 returns after world 2, so comparing each level only with the one before would list
    // 1, 2, 1, 3 and count 4. The expected 3 shows that a new number is looked up among all those
    // already kept.
    const pack::Pack p = pack_with_worlds({1, 1, 2, 1, 3});
    const Play play = init_play(p, *game, progress, {});
    ASSERT_EQ(play.world_count, 3u);
    EXPECT_EQ(play.worlds[0], 1);
    EXPECT_EQ(play.worlds[1], 2);
    EXPECT_EQ(play.worlds[2], 3);
}

TEST(InitPlay, AtMostSixtyFourWorldsAndTheWalkStopsAtTheSixtyFifth) {
    auto game = std::make_unique<Game>();
    Progress progress;
    std::vector<uint16_t> worlds;
    for (uint16_t w = 1; w <= 64; ++w) worlds.push_back(w);
    worlds.push_back(100);  // the 65th distinct number ends the walk
    worlds.push_back(1);
    const pack::Pack p = pack_with_worlds(worlds);
    const Play play = init_play(p, *game, progress, {});
    EXPECT_EQ(play.world_count, 64u);
    // Index 63 is the last of the 64 places. It must still hold 64, so the surplus world 100 has
    // not replaced an earlier entry.
    EXPECT_EQ(play.worlds[63], 64);
}

// The players are the Play's and the Game's at once, with the view width for them.
TEST(InitPlay, FreshPlayOpensOnTheTitleAndSetsTheGameUp) {
    struct Case {
        View view;
        View view_two;
        uint16_t wide;
        uint8_t players;
        uint16_t expected_width;
    };
    // The two views differ in every row, so the width tells which of them was read: `view` for one
    // player, `view_two` for two. A wide view takes `settings.wide`, here 400, and a classic one
    // is 256. In the second row one player has a classic `view`, so the width is 256 although
    // `view_two` is wide.
    for (const Case c : {Case{View::wide, View::classic, 400, 1, 400}, Case{View::classic, View::wide, 400, 1, 256},
                         Case{View::classic, View::wide, 400, 2, 400}, Case{View::wide, View::classic, 400, 2, 256}}) {
        auto game = std::make_unique<Game>();
        // A halted game with a score is handed in so that the checks for false and 0 below prove a
        // reset by init_play, not merely the state of a new Game.
        game->halted = true;
        game->score = 9;
        Progress progress;
        const pack::Pack p = pack_with_worlds({1});
        Settings settings;
        settings.view = c.view;
        settings.view_two = c.view_two;
        settings.wide = c.wide;
        settings.classic_lives = true;
        const Play play = init_play(p, *game, progress, {.settings = settings, .players = c.players});
        EXPECT_EQ(game->view_width, c.expected_width);
        EXPECT_TRUE(game->classic_lives);
        EXPECT_EQ(game->player_count, c.players);
        EXPECT_FALSE(game->halted);
        EXPECT_EQ(game->score, 0u);
        EXPECT_TRUE(play.menu.open);
        EXPECT_EQ(play.menu.screen, MenuScreen::title);
        EXPECT_EQ(play.players, c.players);
        EXPECT_EQ(play.max_scale, 1);
        EXPECT_TRUE(play.window_options);
        EXPECT_FALSE(play.keep_continue);
        EXPECT_TRUE(play.message.empty());
        EXPECT_EQ(play.settings, settings);
        EXPECT_EQ(play.saved_settings, settings);
        EXPECT_EQ(play.bindings, default_binding_codes);
        // The Play keeps the addresses of the pack, the Game and the Progress, not copies, so all
        // three must outlive it. Here they are declared before it and therefore destroyed after
        // it.
        EXPECT_EQ(play.pack, &p);
        EXPECT_EQ(play.game, game.get());
        EXPECT_EQ(play.progress, &progress);
    }
}

// 40 columns (640 pixels) with ground in the bottom row, and a second level on it.
pack::Pack two_level_pack() {
    const std::string air(40, '.');
    const std::string ground(40, '#');
    // Thirteen rows of air lie over one of ground. The added level lists area 0 again, so both
    // levels share one area.
    pack::Pack p = game::testing::one_area_pack({air, air, air, air, air, air, air, air, air, air, air, air, air, ground});
    game::testing::add_level(p, {0});
    return p;
}

TEST(StartLevel, StartsTheGameAsThePlaySaysAndBeginsTheRun) {
    auto s = new_session(two_level_pack());
    Play& play = s->play;
    // The message, the menu's cursor and screen and the score get values other than those expected
    // after the start, so each of those checks proves that start_level reset them.
    play.message = "drop the file on the window";
    play.players = 2;
    play.settings.view_two = View::wide;
    play.settings.wide = 480;
    play.settings.classic_lives = true;
    play.menu.cursor = 3;
    play.menu.screen = MenuScreen::settings;
    s->game->score = 500;
    start_level(play, {.level = 1, .expert = true});
    // A reference is enough for both starts in this test: start_level sets up the session's Game
    // in place and does not replace the object.
    const Game& g = *s->game;
    EXPECT_EQ(g.player_count, 2);
    EXPECT_EQ(g.players[1].presence, Presence::in_play);
    EXPECT_EQ(g.view_width, 480);
    EXPECT_TRUE(g.classic_lives);
    EXPECT_TRUE(g.expert);
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.score, 0u);
    EXPECT_TRUE(g.area_loaded);
    EXPECT_TRUE(play.message.empty());
    EXPECT_FALSE(play.menu.open);
    EXPECT_EQ(play.menu.screen, MenuScreen::title);
    EXPECT_EQ(play.menu.cursor, 0);
    EXPECT_TRUE(play.keep_continue);
    EXPECT_EQ(play.run, (LevelRun{0, 1, true, true}));
    // An expert start marks the level in the expert list alone; the ordinary list has its own
    // marks, and the same level must stay unreached there.
    EXPECT_TRUE(s->progress.expert_levels[1].reached);
    EXPECT_FALSE(s->progress.levels[1].reached);

    // One player: the one-player view.
    play.players = 1;
    // `view_two` is still wide and `wide` still 480 from the first start, so 256 shows that the
    // width is worked out anew from the current player count.
    play.settings.view = View::classic;
    start_level(play, {.level = 0, .expert = false});
    EXPECT_EQ(g.view_width, 256);
    EXPECT_EQ(g.player_count, 1);
    EXPECT_TRUE(s->progress.levels[0].reached);
}

TEST(StartLevel, ALevelBeyondThePacksStartsTheRunAtTheFirst) {
    auto s = new_session(two_level_pack());
    // The pack has levels 0 and 1. Level 7 goes back to 0 and is not clamped to the last level, 1.
    // The Game, the run and the progress mark must all use the corrected number.
    start_level(s->play, {.level = 7, .expert = false});
    EXPECT_EQ(s->game->level, 0);
    EXPECT_EQ(s->play.run.level, 0);
    EXPECT_TRUE(s->progress.levels[0].reached);
}

}
}
