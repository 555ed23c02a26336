/*
 * Checks the state that load_area, enter_level and start_new_game leave behind in a Game. Each
 * test builds a small pack, puts it in a session that owns both the game and the pack, makes one
 * or more of these calls and then reads the game's fields. start_session has already loaded an
 * area by the time it returns, so a later load_area or enter_level acts on a game in progress;
 * new_session leaves start_new_game to the test. Tests change s->pack or the game between calls to
 * show which values are taken afresh and which are carried over.
 */
#include "game/fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace vorlanth::game {
namespace {

using testing::add_area;
using testing::add_level;
using testing::add_link;
using testing::empty_pack;
using testing::new_session;
using testing::one_area_pack;
using testing::start_session;

// 40 columns (640 pixels) with ground in the bottom row (y 208): start point (32, 176).
pack::Pack wide_pack() {
    // The width matters to the camera tests: 640 pixels less a view of 256 leaves 384 as the
    // furthest camera x, so entries at 0 and 100 are not clamped.
    const std::string air(40, '.');
    const std::string ground(40, '#');
    // Thirteen rows of air at 16 pixels each put the ground at 13 * 16 = 208. A player 32 pixels
    // tall who stands on it has y 208 - 32 = 176, the y expected for the start and walk_in
    // entries.
    return one_area_pack({air, air, air, air, air, air, air, air, air, air, air, air, air, ground});
}

// Each expected x is the entry x plus an offset that depends on the kind of entry: 100 + 32 for
// start and vine, 100 + 8 for walk_in and rise, 100 + 16 for fall. The y is absolute and takes
// nothing from the entry x.
TEST(LoadArea, ArrivalPointsAndSetUpByEntryKind) {
    struct Case {
        EntryKind entry;
        // Whole pixels, while the players' positions are in fixed point, hence from_pixels in the
        // checks.
        int64_t x, y;
        PlayerMode mode;
        uint32_t still;
    };
    // Built-in values: start_still 10; pipe_entry_x 8; pipe_exit (8, 168); fall_exit
    // (16, -24); vine_entry (32, 224). The entry x is 100.
    const Case cases[] = {
        {EntryKind::start, 132, 176, PlayerMode::play, 10},
        {EntryKind::walk_in, 108, 176, PlayerMode::play, 10},
        {EntryKind::rise, 108, 168, PlayerMode::pipe, 0},
        {EntryKind::fall, 116, -24, PlayerMode::play, 10},
        {EntryKind::vine, 132, 224, PlayerMode::play, 0},
    };
    // A fresh session for each kind keeps the vine or pipe mode of one case out of the next. Both
    // players are expected at the same point with the same mode and wait.
    for (const Case& c : cases) {
        auto s = start_session(wide_pack(), 2);
        Game& g = *s->game;
        load_area(g, s->pack, 0, 100, c.entry, CameraHold::free);
        for (size_t i = 0; i < 2; ++i) {
            const Player& p = g.players[i];
            EXPECT_EQ(p.x, from_pixels(c.x)) << static_cast<int>(c.entry);
            EXPECT_EQ(p.y, from_pixels(c.y)) << static_cast<int>(c.entry);
            EXPECT_EQ(mode_of(p), c.mode) << static_cast<int>(c.entry);
            EXPECT_EQ(p.still_frames, c.still) << static_cast<int>(c.entry);
        }
        EXPECT_EQ(g.camera.x, 100);
        // Rising out of a pipe is a mode of its own, so besides PlayerMode::pipe the direction
        // held in the mode is checked too.
        if (c.entry == EntryKind::rise) {
            const PipeMode* pipe = mode_as<PipeMode>(g.players[0]);
            ASSERT_NE(pipe, nullptr);
            EXPECT_TRUE(std::holds_alternative<PipeRise>(pipe->way));
        }
        if (c.entry == EntryKind::vine) {
            // These must be ASSERTs, since the lines below read through the optionals.
            ASSERT_TRUE(g.players[0].climb.has_value());
            ASSERT_TRUE(g.players[0].climb->arrival.has_value());
            EXPECT_EQ(g.players[0].climb->arrival->entry_x, 100);
            EXPECT_EQ(g.players[0].climb->arrival->vine_column, 8);  // (132 + 8) / 16
            // Two players climb in but one vine is spawned. It stands at the left edge of the
            // column worked out above, 8 * 16 = 128, and its base at 224 is the lower edge of the
            // 14 rows.
            ASSERT_EQ(g.object_count, 1);
            const Object& vine = g.objects[0];
            ASSERT_NE(payload_as<ClimbingVine>(vine), nullptr);
            EXPECT_EQ(vine.x, from_pixels(128));
            EXPECT_EQ(vine.y, from_pixels(224));
            EXPECT_EQ(payload_as<ClimbingVine>(vine)->base_y, 224);
        } else {
            EXPECT_FALSE(g.players[0].climb.has_value());
            EXPECT_EQ(g.object_count, 0);
        }
    }
}

// The camera is held between 0 and the area's width less the view of 256 pixels, and that upper
// limit never drops below 0. Forty columns give 640 - 256 = 384; ten columns (160 pixels) are
// narrower than the view and sixteen (256) just fill it, so both give 0.
TEST(LoadArea, TheCameraStartsInsideTheArea) {
    struct Case {
        size_t columns;
        int64_t x, camera;
    };
    // The case at 384 sits exactly on the limit and must pass through unchanged, while 10000 and
    // -50 are pulled back to the two ends.
    for (const Case c : {Case{40, 10000, 384}, Case{40, 384, 384}, Case{40, -50, 0}, Case{10, 100, 0}, Case{16, 8, 0}}) {
        pack::Pack p = empty_pack();
        add_area(p, {std::string(c.columns, '.'), std::string(c.columns, '#')});
        add_level(p, {0});
        auto s = start_session(std::move(p));
        load_area(*s->game, s->pack, 0, c.x, EntryKind::walk_in, CameraHold::free);
        EXPECT_EQ(s->game->camera.x, c.camera) << c.columns << " columns at " << c.x;
        // low_x must start at the clamped value as well, not at the x that was asked for.
        EXPECT_EQ(s->game->camera.low_x, c.camera);
        // The players arrive by the entry x as given, not by the clamped camera.
        EXPECT_EQ(s->game->players[0].x, from_pixels(c.x + 8));
    }
}

// Gives the fields values that a fresh load would not leave, loads the same area again, and checks
// which of them survive. A new field of Game or AreaState that belongs to one area should be added
// to both halves of this test.
TEST(LoadArea, ResetsWhatBelongsToTheAreaLeftBehind) {
    auto s = start_session(wide_pack(), 2);
    Game& g = *s->game;
    // Power, out_order and last_buttons belong to the player rather than the area and must come
    // through the load unchanged.
    g.players[0].power = Power::fire;
    g.players[0].out_order = 4;
    g.players[0].last_buttons = button_start;
    // From here on the player's values are tied to the area left behind: invincibility, the hurt
    // mode and the bubbles all have to go.
    g.players[0].invincible_left = 50;
    g.players[0].mode = HurtMode{3};
    g.players[0].bubble_count = 3;
    g.players[1].presence = Presence::out;
    // An x that no entry would produce here, walk_in at 0 giving 8, so a player who was placed by
    // mistake would show.
    g.players[1].x = from_pixels(7);
    g.players[1].bubble_count = 2;
    g.object_count = 5;
    // Set to the same number as object_count, yet the two fare differently: the count goes back to
    // 0 and the serial carries on from 5.
    g.next_serial = 5;
    g.frames_in_area = 99;
    g.area_coins = 7;
    g.area_state.bump_count = 1;
    g.area_state.coin_timer_count = 1;
    g.seen.set(3);
    g.clock_tick = 4;
    // Both generators are moved on from the seed first; otherwise the checks for random_seed below
    // would pass even if load_area left them alone.
    next_random(g.random);
    next_random(g.area_state.bubble_random);
    g.cell_marks[0] = 3;
    g.area_state.placement_fates[0] = PlacementFate::done;
    g.area_state.placement_shift[0] = 16;
    g.area_state.stretch_count = 2;
    g.area_state.group_count = 1;

    // Area 0 is already the current one, so this also shows that loading an area again resets it
    // in full.
    load_area(g, s->pack, 0, 0, EntryKind::walk_in, CameraHold::free);

    EXPECT_EQ(g.players[0].power, Power::fire);
    EXPECT_EQ(g.players[0].out_order, 4u);
    EXPECT_EQ(g.players[0].last_buttons, button_start);
    EXPECT_EQ(g.players[0].invincible_left, 0u);
    EXPECT_EQ(mode_of(g.players[0]), PlayerMode::play);
    EXPECT_EQ(g.players[0].bubble_count, 0);
    EXPECT_EQ(g.players[0].look, PlayerLook{});
    // A player who is out is not placed, but loses his bubbles.
    EXPECT_EQ(g.players[1].x, from_pixels(7));
    EXPECT_EQ(g.players[1].presence, Presence::out);
    EXPECT_EQ(g.players[1].bubble_count, 0);
    EXPECT_EQ(g.object_count, 0);
    // The walk_in entry spawns nothing in this pack, so the serial is exactly what it was before
    // the load.
    EXPECT_EQ(g.next_serial, 5u);
    EXPECT_EQ(g.frames_in_area, 0u);
    EXPECT_EQ(g.area_coins, 0u);
    EXPECT_EQ(g.area_state.bump_count, 0);
    EXPECT_EQ(g.area_state.coin_timer_count, 0);
    EXPECT_FALSE(g.seen.any());
    EXPECT_FALSE(g.clock_tick.has_value());
    // The game's generator and the one for bubbles return to the same seed, so random events after
    // a load do not depend on what happened before it.
    EXPECT_EQ(g.random.state, random_seed);
    EXPECT_EQ(g.area_state.bubble_random.state, random_seed);
    EXPECT_EQ(g.cell_marks[0], 0);
    EXPECT_EQ(g.area_state.placement_fates[0], PlacementFate::waiting);
    EXPECT_EQ(g.area_state.placement_shift[0], 0);
    EXPECT_EQ(g.area_state.stretch_count, 0);
    EXPECT_EQ(g.area_state.group_count, 0u);
    EXPECT_TRUE(g.area_loaded);
    EXPECT_EQ(g.rows, 14);
    EXPECT_EQ(g.columns, 40);
    // Cells are stored row by row, so 13 * 40 is the first cell of the bottom row, which is
    // ground.
    EXPECT_EQ(g.cells[13 * 40], testing::tile_of('#'));
}

// The two comparisons treat equality differently. With the camera at 100, a checkpoint whose
// stretch ends at 99 or 100 counts as passed, but a swarm at 100 has not started and one at 99
// has.
TEST(LoadArea, CheckpointsAndSwarmsAgainstTheStartCamera) {
    pack::Pack p = wide_pack();
    auto& area = p.areas[0];
    // The first number is the trigger and the last is the end of the stretch. The three differ
    // only in that end, one pixel either side of the camera and one level with it.
    area.checkpoints = {{50, 100, 60, 99}, {50, 100, 60, 100}, {50, 100, 60, 101}};
    area.swarms = {{pack::SwarmKind::fish, 99, {}, false}, {pack::SwarmKind::fish, 100, {}, false}};
    auto s = start_session(std::move(p));
    load_area(*s->game, s->pack, 0, 100, EntryKind::walk_in, CameraHold::free);
    const Game& g = *s->game;
    ASSERT_EQ(g.area_state.checkpoint_count, 3);
    EXPECT_TRUE(g.area_state.checkpoints[0].passed);
    EXPECT_TRUE(g.area_state.checkpoints[1].passed);
    // Its trigger is left of the camera but its stretch ends right of it: judged later.
    EXPECT_FALSE(g.area_state.checkpoints[2].passed);
    EXPECT_EQ(g.area_state.checkpoints[2].trigger_x, 50);
    EXPECT_TRUE(g.swarms.started.test(0));
    EXPECT_FALSE(g.swarms.started.test(1));
}

// Of 40 checkpoints the first 32 are kept in the pack's order and the rest are dropped, which the
// trigger of the last slot shows: slot 31 holds checkpoint 31.
TEST(LoadArea, AtMostThirtyTwoCheckpoints) {
    pack::Pack p = wide_pack();
    for (int i = 0; i < 40; ++i) p.areas[0].checkpoints.push_back({i, 0, i, i});
    auto s = start_session(std::move(p));
    EXPECT_EQ(s->game->area_state.checkpoint_count, 32);
    EXPECT_EQ(s->game->area_state.checkpoints[31].trigger_x, 31);
}

// The search runs row by row from the top, so the run in row 1 wins although those in row 2 begin
// further left. Its first column is 10, giving x 10 * 16 = 160 and y 1 * 16 = 16, and the other
// two runs spawn nothing.
TEST(LoadArea, OneBridgeForTheFirstRun) {
    auto s = start_session(one_area_pack({
        "............",
        "..........==",
        "..===..==...",
        "############",
    }));
    const Game& g = *s->game;
    ASSERT_EQ(g.object_count, 1);
    const Bridge* bridge = payload_as<Bridge>(g.objects[0]);
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(g.objects[0].x, from_pixels(160));
    EXPECT_EQ(g.objects[0].y, from_pixels(16));
    EXPECT_EQ(bridge->pieces, 2u);  // the run ends with the row
    EXPECT_EQ(bridge->collapse, BridgeState::standing);
}

TEST(EnterLevel, TheClockStartsWithTheFirstAreaProper) {
    pack::Pack p = wide_pack();
    p.levels[0].clock = 300;
    auto s = start_session(std::move(p));
    // The clock is set to one more than the level's value, here 300 + 1.
    EXPECT_EQ(s->game->clock, 301u);
    // A link into another area keeps the running clock.
    s->game->clock = 120;
    load_area(*s->game, s->pack, 0, 0, EntryKind::walk_in, CameraHold::free);
    EXPECT_EQ(s->game->clock, 120u);
    // A level without a clock has none.
    s->pack.levels[0].clock.reset();
    load_area(*s->game, s->pack, 0, 0, EntryKind::start, CameraHold::free);
    EXPECT_FALSE(s->game->clock.has_value());
}

// Level 0: a lead-in area 0 whose link leads to area 1 at x 48; area 1 is the level proper.
pack::Pack lead_in_pack() {
    pack::Pack p = empty_pack();
    const std::string air(20, '.');
    const std::string ground(20, '#');
    add_area(p, {air, air, ground});
    add_area(p, {air, air, air, ground});
    p.areas[0].lead_in = true;
    add_level(p, {0, 1});
    add_link(p, 0, 0, 288, 1, 48);
    p.levels[0].clock = 400;
    return p;
}

// The level has a clock of 400, but it stays unset as long as the lead-in area is the one loaded.
TEST(EnterLevel, ALeadInAreaStartsTheLeadInWalkWithoutTheClock) {
    auto s = start_session(lead_in_pack());
    EXPECT_EQ(s->game->area, 0);
    EXPECT_EQ(mode_of(s->game->players[0]), PlayerMode::lead_in);
    EXPECT_FALSE(s->game->clock.has_value());
}

// The restart goes straight to area 1 as a start entry: the player stands 32 pixels right of the
// link's target x, is in play rather than in the lead-in walk, and the clock begins at 400 + 1.
TEST(EnterLevel, ARestartAfterALostLifeSkipsTheLeadIn) {
    auto s = start_session(lead_in_pack());
    Game& g = *s->game;
    g.players[0].power = Power::big;
    enter_level(g, s->pack, LevelEntry::after_lost_life);
    EXPECT_EQ(g.area, 1);
    EXPECT_EQ(g.camera.x, 48);
    EXPECT_EQ(g.players[0].x, from_pixels(48 + 32));
    EXPECT_EQ(mode_of(g.players[0]), PlayerMode::play);
    EXPECT_EQ(g.clock, 401u);
    EXPECT_EQ(g.players[0].power, Power::small);
}

// The last area is the last in the level's own list, not the one with the highest index: {0, 2, 1}
// ends with area 1.
TEST(EnterLevel, ARestartAfterTheMidpointBeginsThereInTheLastArea) {
    pack::Pack p = empty_pack();
    const std::string air(60, '.');
    const std::string ground(60, '#');
    add_area(p, {air, ground});
    add_area(p, {air, air, ground});
    add_area(p, {air, air, air, ground});
    add_level(p, {0, 2, 1});
    // Sixty columns allow a camera x up to 960 - 256 = 704, so 400 is reached without clamping.
    p.levels[0].midpoint = 400;
    auto s = start_session(std::move(p));
    Game& g = *s->game;
    // Without this flag the midpoint has no say in where a restart begins.
    g.midpoint_reached = true;
    enter_level(g, s->pack, LevelEntry::after_lost_life);
    EXPECT_EQ(g.area, 1);
    EXPECT_EQ(g.camera.x, 400);
}

// What decides is the player's presence when the life is lost: in_play and waiting shrink him to
// small, falling_through and held let him keep his power.
TEST(EnterLevel, PowerAfterALostLife) {
    auto s = start_session(wide_pack(), 2);
    Game& g = *s->game;
    struct Case {
        Presence presence;
        Power after;
    };
    for (const Case c : {Case{Presence::in_play, Power::small}, Case{Presence::falling_through, Power::big},
                         Case{Presence::held, Power::big}, Case{Presence::waiting, Power::small}}) {
        // Presence and power are both set again for each case, because enter_level may have
        // changed them in the one before.
        g.players[1].presence = c.presence;
        g.players[1].power = Power::big;
        enter_level(g, s->pack, LevelEntry::after_lost_life);
        EXPECT_EQ(g.players[1].power, c.after) << static_cast<int>(c.presence);
        enter_level(g, s->pack, LevelEntry::anew);
    }
}

TEST(StartNewGame, SetsTheGameUp) {
    pack::Pack p = wide_pack();
    // Adds a second level that uses the same area, so that level 1 is a valid choice below.
    add_level(p, {0});
    auto s = new_session(std::move(p));
    Game& g = *s->game;
    // A leftover score, to show that a new game clears it.
    g.score = 500;
    start_new_game(g, s->pack, 1, NewGame{.players = 2, .expert = true, .classic_lives = true, .view_width = 480});
    EXPECT_EQ(g.player_count, 2);
    EXPECT_EQ(g.players[0].presence, Presence::in_play);
    EXPECT_EQ(g.players[1].presence, Presence::in_play);
    EXPECT_EQ(g.view_width, 480);
    EXPECT_TRUE(g.classic_lives);
    EXPECT_TRUE(g.expert);
    EXPECT_EQ(g.lives, 9u);  // flow.start_lives
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.score, 0u);
    EXPECT_TRUE(g.area_loaded);

    // The second call reuses the same Game with default options. Each option set above has to fall
    // back to its default instead of lingering from the first game.
    start_new_game(g, s->pack, 0, NewGame{});
    EXPECT_EQ(g.view_width, 256);
    EXPECT_EQ(g.player_count, 1);
    EXPECT_FALSE(g.expert);
    EXPECT_FALSE(g.classic_lives);
}

// An index past the last level is not an error: the game starts at level 0 with its area loaded.
TEST(StartNewGame, ALevelBeyondThePacksStartsAtTheFirst) {
    auto s = new_session(wide_pack());
    start_new_game(*s->game, s->pack, 7, NewGame{});
    EXPECT_EQ(s->game->level, 0);
    EXPECT_TRUE(s->game->area_loaded);
}

}
}
