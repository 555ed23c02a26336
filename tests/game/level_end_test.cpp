/*
 * Plays the two ways a level ends, the goal pole and the castle axe, by stepping a real Game and
 * watching its state and events after each step. Small packs are drawn in memory, a helper brings
 * the player to the pole or the axe, and each test then steps on and compares the score, clock,
 * objects and mode with the parameters. Helpers that run to the end return an outcome struct, so
 * that several cases can share one run. The last test plays the end of a built-in level with real
 * button input. Loops that wait for a stage are mostly bounded by a step count.
 */
#include "builtin_pack.hpp"
#include "game/fixture.hpp"
#include "game/level_end.hpp"
#include "game/object_table.hpp"

#include <gtest/gtest.h>


namespace vorlanth::game {
namespace {

using testing::add_area;
using testing::add_level;
using testing::empty_pack;
using testing::start_session;
using testing::step;

// The unedited built-in values. A pack from empty_pack holds its own copy, so a test may change
// pack.params, but it must then state the changed value itself and not look for it here.
const params::Params& params() { return testing::builtin_params(); }

using vorlanth::testing::builtin_pack;

using testing::find_object;

// std::get throws when the player is not in GoalMode, so call this only while the goal runs, or
// check mode_of first as the loops that may run past it do.
GoalStep goal_step(const Player& p) { return step_of(std::get<GoalMode>(p.mode)); }

// A goal: the pole in column 8 (rows 2 to 12), the castle door in column 14; the ground's
// top is row 13, so a player on it stands at y 176.
constexpr int64_t pole_column = 8;
// 8 * 16 - 8 = 120, half a tile left of the pole column, whose left edge is x 128.
constexpr int64_t flag_x = pole_column * 16 - 8;

// Every level uses the same area. With the default of two, level 0 leads on to level 1; with one,
// level 0 is the last and the goal ends in a halt.
pack::Pack goal_pack(int levels = 2) {
    pack::Pack pack = empty_pack();
    const uint16_t area = add_area(pack, {
        "................................",
        "................................",
        "........P.......................",
        "........P.......................",
        "........P.......................",
        "........P.......................",
        "........P.......................",
        "........P.......................",
        "........P.......................",
        "........P.......................",
        "........P.......................",
        "........P.....D.................",
        "........P.....D.................",
        "################################",
        "################################",
    });
    for (int i = 0; i < levels; ++i) add_level(pack, {area});
    return pack;
}

// Owns the session, while `flag` only points into that session's Game. The Game sits behind
// pointers, so moving a GoalRun leaves `flag` valid; it is null when the run was made without a
// flag.
struct GoalRun {
    std::unique_ptr<testing::Session> s;
    Object* flag = nullptr;

    Game& game() { return *s->game; }
    Player& player() { return s->game->players[0]; }
};

// A session on the goal pack with a flag on the pole and a castle flag behind the door;
// player one stands (or hangs in the air) at (x, y) and holds right until he grips the pole.
GoalRun grip_at(pack::Pack pack, int64_t x, int64_t y, bool with_flag = true) {
    GoalRun run{start_session(std::move(pack))};
    Game& g = run.game();
    // y 32 is the top of row 2, where the pole begins.
    if (with_flag) spawn_object(g, make_object(flag_x, 32, Flag{}));
    spawn_object(g, make_object(14 * 16 + 8, 120, CastleFlag{}));
    Player& p = run.player();
    p.x = from_pixels(x);
    p.y = from_pixels(y);
    p.still_frames = 0;
    // Stops on the very step that changes the mode, so callers see the state as the grip left it.
    // The bound of 100 turns a missed pole into a failed check instead of an endless loop.
    for (int i = 0; i < 100 && mode_of(p) != PlayerMode::goal; ++i) step(*run.s, button_right);
    EXPECT_EQ(mode_of(p), PlayerMode::goal);
    run.flag = find_object<Flag>(g);
    return run;
}

TEST(Goal, TheGripPaysThePolePointsOfItsHeightOnceWhenTheFlagIsDown) {
    struct Case {
        int64_t y;  // where he starts, just left of the pole
        uint32_t points;
    };
    // The y values run from above the pole down to the ground at 176. 0 and 20 both pay 1200, so
    // the top award covers a range of heights and not a single one.
    for (const Case c : {Case{0, 1200}, Case{20, 1200}, Case{90, 450}, Case{176, 50}}) {
        SCOPED_TRACE(c.y);
        GoalRun run = grip_at(goal_pack(), pole_column * 16 - 14, c.y);
        Game& g = run.game();
        Player& p = run.player();
        EXPECT_EQ(whole_pixels(p.x), pole_column * 16 - params().player.hang_dx);
        EXPECT_EQ(p.vx, 0);
        EXPECT_EQ(p.vy, 0);
        EXPECT_EQ(goal_step(p), GoalStep::slide);
        const Object* points = find_object<PolePoints>(g);
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(std::get<PolePoints>(points->payload).points, c.points);
        EXPECT_EQ(whole_pixels(points->x), flag_x + params().goal.pole_points_at.dx);
        // Read after the grip but before any payment: the points are only shown as an object so
        // far, and the score must stay at this value until the flag is down.
        const uint32_t score = g.score;

        // The slide begins with the goal pole's sound; he swings round in the step after the
        // flag came down, and the points are paid in that flag step, once.
        step(*run.s, 0);
        EXPECT_TRUE(has_event(g.events, Event::goal_pole));
        int steps = 0;
        // The flag's own `down` ends the loop, and the step that sets it is also the one that
        // pays. Inside the loop the score is checked before each step, so an early payment would
        // show up here.
        while (!std::get<Flag>(run.flag->payload).down && steps++ < 200) {
            EXPECT_EQ(goal_step(p), GoalStep::slide);
            EXPECT_EQ(g.score, score);
            step(*run.s, 0);
            EXPECT_FALSE(has_event(g.events, Event::goal_pole));
        }
        EXPECT_EQ(g.score, score + c.points);
        EXPECT_EQ(find_object<PolePoints>(g), nullptr);
        EXPECT_EQ(goal_step(p), GoalStep::slide);
        step(*run.s, 0);
        EXPECT_EQ(goal_step(p), GoalStep::swung);
        EXPECT_EQ(p.facing, Side::left);
        // Sixty more steps take him on from the pole, to show that the points are not paid a
        // second time.
        step(*run.s, 0, 60);
        EXPECT_EQ(g.score, score + c.points);
    }
}

// With no flag there is nothing to wait for: no points object appears, and the first step after
// the grip already swings him round, moving him by side_step_round from his hanging place.
TEST(Goal, WithoutAFlagHeSwingsAtOnce) {
    GoalRun run = grip_at(goal_pack(), pole_column * 16 - 14, 60, false);
    EXPECT_EQ(find_object<PolePoints>(run.game()), nullptr);
    step(*run.s, 0);
    EXPECT_EQ(goal_step(run.player()), GoalStep::swung);
    EXPECT_EQ(whole_pixels(run.player().x),
              pole_column * 16 - params().player.hang_dx + params().player.side_step_round);
}

// The goal from the grip to the next level, with the clock at `clock` when he grips.
struct GoalOutcome {
    uint32_t ticks = 0;
    uint32_t fireworks = 0;
    uint32_t level_clears = 0;
    // Steps that began in the count stage, which can differ from the number of tick sounds.
    uint32_t count_steps = 0;
    // Points gained after the flag came down, so the pole's own points are not in it.
    uint32_t score_gain = 0;
    bool halted = false;
    uint16_t level = 0;
};

GoalOutcome run_goal(pack::Pack pack, uint32_t clock) {
    GoalRun run = grip_at(std::move(pack), pole_column * 16 - 14, 176);
    Game& g = run.game();
    Player& p = run.player();
    // Set after the grip, so the time taken to reach the pole has no effect on the count.
    g.clock = clock;
    GoalOutcome out;
    step(*run.s, 0);
    while (std::get<Flag>(run.flag->payload).down == false) step(*run.s, 0);
    const uint32_t score = g.score;
    Object* castle_flag = find_object<CastleFlag>(g);
    for (int i = 0; i < 2000 && g.transition_frames == 0 && !g.halted; ++i) {
        // Sampled before the step, because the step that empties the clock also leaves the count
        // stage. Sampling afterwards would miss that last step.
        const bool counting = goal_step(p) == GoalStep::count;
        step(*run.s, 0);
        out.ticks += has_event(g.events, Event::time_tick);
        out.fireworks += has_event(g.events, Event::firework);
        out.level_clears += has_event(g.events, Event::level_clear);
        out.count_steps += counting;
        // The mode is checked first because goal_step throws outside the goal. y grows downward,
        // so "at most top" means that the castle flag has been raised fully by the time the wait
        // begins.
        if (mode_of(p) == PlayerMode::goal && goal_step(p) == GoalStep::wait) {
            EXPECT_LE(whole_pixels(castle_flag->y), params().goal.castle_flag.top);
        }
    }
    out.score_gain = g.score - score;
    out.halted = g.halted;
    out.level = g.level;
    // The clock is optional, and an empty one does not compare equal to 0, so this asks for a
    // clock that is still set and has been counted down.
    EXPECT_TRUE(g.clock == 0u);
    return out;
}

TEST(Goal, TheClockCountsIntoPointsAndItsLastDigitChoosesTheFireworks) {
    const auto& goal = params().goal;
    struct Case {
        uint32_t clock;
        uint32_t fireworks;
    };
    for (const Case c : {Case{23, 3}, Case{40, 0}, Case{35, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.clock);
        pack::Pack pack = goal_pack();
        // Pairs of last digit and number of fireworks. Digit 3 is listed twice, and clock 23
        // expects the 3 of the later entry, not the 2 of the earlier one; 40 ends in 0, which is
        // not listed, and gives none.
        pack.params.goal.fireworks_by_clock = {{3, 2}, {5, 1}, {3, 3}};
        const GoalOutcome out = run_goal(std::move(pack), c.clock);
        EXPECT_EQ(out.level_clears, 1u);
        // One unit of the clock goes in each step, so 23 takes 23 steps. An empty clock still
        // spends one step in the stage, hence the 1 for clock 0.
        EXPECT_EQ(out.count_steps, std::max(c.clock, 1u));
        EXPECT_EQ(out.ticks, c.clock / goal.tick_every);
        EXPECT_EQ(out.fireworks, c.fireworks);
        EXPECT_EQ(out.score_gain, c.clock * goal.time_points + c.fireworks * goal.firework.points);
        EXPECT_FALSE(out.halted);
        EXPECT_EQ(out.level, 1);
    }
}

TEST(Goal, FireworksBurstOneGapApartAtTheSpotsInTurn) {
    pack::Pack pack = goal_pack();
    pack.params.goal.fireworks_by_clock = {{4, 4}};
    GoalRun run = grip_at(std::move(pack), pole_column * 16 - 14, 176);
    Game& g = run.game();
    Player& p = run.player();
    g.clock = 4;
    // Steps up to the start of the fireworks stage, before the first burst, so that the loop below
    // sees all four.
    for (int i = 0; i < 500 && !(mode_of(p) == PlayerMode::goal && goal_step(p) == GoalStep::fireworks); ++i) step(*run.s, 0);
    const Object* castle_flag = find_object<CastleFlag>(g);
    // Hides the constant of the same name: here it is the x of the castle flag. Spots are offsets
    // from it sideways, but their y is used as it stands.
    const int64_t flag_x = whole_pixels(castle_flag->x);
    const auto& spots = params().goal.firework.spots;
    std::vector<std::pair<uint32_t, Point>> spawned;
    // Serials grow as objects are spawned, so anything at or above the number noted before a step
    // is new in that step. A firework lives on for some steps and would otherwise be recorded
    // again in each.
    uint32_t last_serial = g.next_serial;
    for (uint32_t frame = 0; frame < 600 && goal_step(p) == GoalStep::fireworks; ++frame) {
        step(*run.s, 0);
        for (const Object& o : live_objects(g))
            if (payload_as<Firework>(o) != nullptr && o.serial >= last_serial)
                spawned.push_back({frame, Point{whole_pixels(o.x), whole_pixels(o.y)}});
        last_serial = g.next_serial;
    }
    ASSERT_EQ(spawned.size(), 4u);
    for (size_t i = 0; i < spawned.size(); ++i) {
        // The spots are used in order and start over when there are more fireworks than spots.
        const Point spot = spots[i % spots.size()];
        EXPECT_EQ(spawned[i].second.x, flag_x + spot.x);
        EXPECT_EQ(spawned[i].second.y, spot.y);
        if (i > 0) { EXPECT_EQ(spawned[i].first - spawned[i - 1].first, params().goal.firework.gap); }
    }
    // The wait begins once the last one burst.
    EXPECT_EQ(goal_step(p), GoalStep::wait);
}

TEST(Goal, TheLastLevelHaltsAfterTheWait) {
    const GoalOutcome out = run_goal(goal_pack(1), 5);
    EXPECT_TRUE(out.halted);
    EXPECT_EQ(out.level, 0);
}

TEST(Goal, TheNextLevelWaitsForTheLevelClearTrack) {
    pack::Pack pack = goal_pack();
    // The fixture pack sets no sound, so the built-in one is lent to it to have a level clear
    // track that takes time to play.
    pack.sound = builtin_pack().sound;
    GoalRun run = grip_at(std::move(pack), pole_column * 16 - 14, 176);
    Game& g = run.game();
    Player& p = run.player();
    g.clock = 1;
    bool waited_for_track = false;
    bool track_was_done = false;
    for (int i = 0; i < 3000 && g.transition_frames == 0; ++i) {
        if (mode_of(p) == PlayerMode::goal && goal_step(p) == GoalStep::wait) {
            const GoalWait& wait = std::get<GoalWait>(std::get<GoalMode>(p.mode).step);
            // Proves that the track is what holds the level back: castle_wait has already run out
            // here and the stage is still waiting.
            if (wait.frames >= params().goal.castle_wait && !g.sequencer.track_done) waited_for_track = true;
        }
        // Taken before each step, so after the loop it tells whether the track was done on entry
        // to the step that began the transition.
        track_was_done = g.sequencer.track_done;
        step(*run.s, 0);
    }
    EXPECT_TRUE(waited_for_track);
    EXPECT_TRUE(track_was_done);
    EXPECT_EQ(g.transition.kind, TransitionKind::enter_level);
    EXPECT_EQ(g.level, 1);
}

TEST(Goal, TheBonusBlockComesBackWhenTheAreaCoinsReachTheLevelsLifeCoins) {
    for (const uint32_t coins : {9u, 10u}) {
        pack::Pack pack = goal_pack();
        pack.levels[0].life_coins = 10;
        GoalRun run = grip_at(std::move(pack), pole_column * 16 - 14, 176);
        Game& g = run.game();
        g.area_coins = coins;
        // Cleared by hand, so a true value at the end can only come from the goal. 9 coins fall
        // short of life_coins and 10 just reach it.
        g.bonus_block = false;
        for (int i = 0; i < 2000 && g.transition_frames == 0; ++i) step(*run.s, 0);
        EXPECT_EQ(g.bonus_block, coins >= 10);
    }
}

// The castle: the bridge (columns 5 to 10 of row 11) under the boss, its chain above the
// axe in column 11, and the end room at x 480.
constexpr int64_t end_room = 480;

pack::Pack castle_pack(bool last, bool messages) {
    pack::Pack pack = empty_pack();
    const uint16_t area = add_area(pack, {
        "........................................",
        "........................................",
        "........................................",
        "........................................",
        "........................................",
        "........................................",
        "........................................",
        "........................................",
        "........................................",
        "........................................",
        "..........C.............................",
        "##...======#............................",
        "##.........#............................",
        "##.........#############################",
        "##.........#############################",
    });
    // The legend's own axe tile is empty and could not be landed on, so a solid one is added. It
    // becomes tile 22, after the 22 legend tiles, and replaces the '#' in column 11 of row 11;
    // rows are 40 cells wide, which gives cell 11 * 40 + 11.
    pack::Tile axe;
    axe.kind = pack::TileKind::solid;
    axe.mark = pack::TileMark::axe;
    pack.tiles.push_back(axe);
    pack.areas[area].grid.cells[11 * 40 + 11] = static_cast<uint16_t>(pack.tiles.size() - 1);
    const uint16_t level = add_level(pack, {area});
    pack.levels[level].end_room_x = end_room;
    if (messages)
        pack.levels[level].end_messages = pack::EndMessages{{{40, 0}, {90, 1}}, 1, 160};
    if (!last) add_level(pack, {area});
    return pack;
}

struct CastleRun {
    std::unique_ptr<testing::Session> s;
    Game& game() { return *s->game; }
    Player& player() { return s->game->players[0]; }
    // Looks the mode up anew at each call and throws if the player is not in CastleMode.
    CastleMode& castle() { return std::get<CastleMode>(player().mode); }
};

// A boss on the bridge, a walker and a flame swarm; the player drops onto the axe.
CastleRun land_on_axe(pack::Pack pack) {
    CastleRun run{start_session(std::move(pack))};
    Game& g = run.game();
    // y 11 * 16 - 32 = 144 puts the feet at 176, the top of the bridge row. The walker and the
    // active swarm are there only to be cleared away by the castle's first step.
    spawn_object(g, make_object(7 * 16, 11 * 16 - 32, Boss{}));
    spawn_object(g, make_object(300, 176, Walker{}));
    g.swarms.active.set(0);
    Player& p = run.player();
    // Directly over the axe with his feet at its top, so a single step without buttons is enough
    // to land and start the castle.
    p.x = from_pixels(11 * 16);
    p.y = from_pixels(11 * 16 - 32);
    p.still_frames = 0;
    p.no_control = false;
    step(*run.s, 0);
    EXPECT_EQ(mode_of(p), PlayerMode::castle);
    return run;
}

// Reads the Game's cells, where the axe, the chain and the bridge pieces turn to 0 as they go.
int64_t cell_at(const Game& g, int64_t column, int64_t row) { return g.cells[cell_index(g, column, row)]; }

TEST(Castle, TheAxeClearsTheCastleInItsFirstStepAndDropsTheBridgeFromTheRight) {
    CastleRun run = land_on_axe(castle_pack(false, false));
    Game& g = run.game();
    const auto& castle = params().castle;
    EXPECT_EQ(cell_at(g, 11, 11), 0);
    EXPECT_EQ(run.player().vx, fraction_to_fixed(castle.axe_walk_speed));
    EXPECT_FALSE(run.player().on_ground);
    // The castle's first step, the landing, ends with all but the boss and the bridge
    // removed and the swarms stopped.
    EXPECT_EQ(run.castle().frames, 1u);
    EXPECT_EQ(find_object<Walker>(g), nullptr);
    EXPECT_NE(find_object<Boss>(g), nullptr);
    EXPECT_NE(find_object<Bridge>(g), nullptr);
    EXPECT_FALSE(g.swarms.active.any());

    // Every `collapse` steps a call: the first starts the collapse, the second takes the
    // chain, then one piece at a time from the right; the boss drops with the last.
    const Object* bridge = find_object<Bridge>(g);
    Object* boss = find_object<Boss>(g);
    std::vector<int64_t> emptied;
    uint32_t pieces_sounded = 0;
    for (int i = 0; i < 100 && std::get<Boss>(boss->payload).defeat == BossDefeat::fighting; ++i) {
        // The count before the step is the one that decides: a piece may go only when it is a
        // multiple of `collapse`.
        const uint32_t frames = run.castle().frames;
        step(*run.s, 0);
        pieces_sounded += has_event(g.events, Event::bridge_piece);
        if (has_event(g.events, Event::bridge_piece)) { EXPECT_EQ(frames % castle.collapse, 0u); }
        for (int64_t column = 5; column <= 10; ++column)
            if (cell_at(g, column, 11) == 0 && std::find(emptied.begin(), emptied.end(), column) == emptied.end())
                emptied.push_back(column);
        if (run.castle().collapses == 1) { EXPECT_EQ(std::get<Bridge>(bridge->payload).collapse, BridgeState::collapsing); }
        if (run.castle().collapses == 1) { EXPECT_EQ(cell_at(g, 10, 10), testing::tile_of('C')); }
        if (run.castle().collapses == 2) { EXPECT_EQ(cell_at(g, 10, 10), 0); }
    }
    // Columns are noted in the order they first read 0, so this checks the direction of the
    // collapse as well as its extent.
    EXPECT_EQ(emptied, (std::vector<int64_t>{10, 9, 8, 7, 6, 5}));
    // Eight sounds for six pieces: the call that starts the collapse and the one that takes the
    // chain sound too.
    EXPECT_EQ(pieces_sounded, 8u);
    EXPECT_TRUE(has_event(g.events, Event::boss_falls));
    EXPECT_EQ(std::get<Boss>(boss->payload).defeat, BossDefeat::dropped);
    EXPECT_EQ(std::get<Bridge>(bridge->payload).collapse, BridgeState::gone);

    // The stage waits while the boss falls; once it is gone the castle is clear.
    step(*run.s, 0, 5);
    EXPECT_EQ(run.castle().state, 0);
    // Stands in for the fall, which the test does not play out. The castle only looks for the boss
    // being gone.
    boss->gone = true;
    step(*run.s, 0);
    EXPECT_TRUE(has_event(g.events, Event::castle_clear));
    EXPECT_EQ(run.castle().state, 1);
}

// Steps the castle on from the state 1 until the next level, the halt or the run-button
// wait; gives the steps taken.
struct EndOutcome {
    uint32_t lines = 0;
    uint32_t victories = 0;
    uint8_t state = 0;
    bool halted = false;
    bool next_level = false;
};

// Marks the boss gone before the bridge has collapsed, so state 1 is reached within two steps and
// the tests of the end room need not sit through the collapse. Call it straight after land_on_axe.
EndOutcome walk_to_the_end(CastleRun& run) {
    Game& g = run.game();
    Object* boss = find_object<Boss>(g);
    if (boss != nullptr) boss->gone = true;
    step(*run.s, 0, 2);
    EXPECT_EQ(run.castle().state, 1);
    EndOutcome out;
    int64_t last_camera = g.camera.x;
    for (int i = 0; i < 2000 && g.transition_frames == 0 && !g.halted && run.castle().state != 3; ++i) {
        step(*run.s, 0);
        out.victories += has_event(g.events, Event::victory);
        // Until it reaches the end room the camera has to advance in every step; a single step at
        // rest fails here.
        if (g.camera.x < end_room) { EXPECT_GT(g.camera.x, last_camera); }
        last_camera = g.camera.x;
    }
    EXPECT_GE(g.camera.x, end_room);
    EXPECT_GE(whole_pixels(run.player().x), end_room + params().castle.end_stand);
    out.lines = run.castle().lines;
    out.state = run.castle().state;
    out.halted = g.halted;
    // Needs a transition under way into level 1, so a halt does not count as going on.
    out.next_level = g.transition_frames > 0 && g.transition.kind == TransitionKind::enter_level && g.level == 1;
    return out;
}

TEST(Castle, TheEndRoomScrollsAndTheEndMessagesLeadOnOrEndTheGame) {
    struct Case {
        bool last;
        bool messages;
        EndOutcome expected;
    };
    // The expected values are lines, victories, state, halted and next_level. Only the last level
    // with messages stops in state 3; without messages the last level halts straight from state 2.
    for (const Case c : {Case{false, true, {2, 1, 2, false, true}}, Case{false, false, {0, 0, 2, false, true}},
                         Case{true, true, {2, 1, 3, false, false}}, Case{true, false, {0, 0, 2, true, false}}}) {
        SCOPED_TRACE(std::to_string(c.last) + std::to_string(c.messages));
        CastleRun run = land_on_axe(castle_pack(c.last, c.messages));
        const EndOutcome out = walk_to_the_end(run);
        EXPECT_EQ(out.lines, c.expected.lines);
        EXPECT_EQ(out.victories, c.expected.victories);
        EXPECT_EQ(out.state, c.expected.state);
        EXPECT_EQ(out.halted, c.expected.halted);
        EXPECT_EQ(out.next_level, c.expected.next_level);
        if (c.messages && !c.last) {
            // 160 is the last value of the pack's end_messages. The level moves on in the step
            // after that many frames plus end_frames, hence the 1.
            EXPECT_EQ(run.castle().frames, 160 + params().castle.end_frames + 1);
        }
        if (out.state != 3) continue;

        // The last level waits for a press of the run button.
        step(*run.s, button_run);
        EXPECT_TRUE(run.game().halted);
    }
}

TEST(Castle, AHeldRunButtonDoesNotEndTheLastLevel) {
    CastleRun run = land_on_axe(castle_pack(true, true));
    walk_to_the_end(run);
    ASSERT_EQ(run.castle().state, 3);
    // Makes the button look held since the step before. Three more steps of holding are then no
    // new press; only the release and the press after it end the game.
    run.player().last_buttons = button_run;
    step(*run.s, button_run, 3);
    EXPECT_FALSE(run.game().halted);
    step(*run.s, 0);
    step(*run.s, button_run);
    EXPECT_TRUE(run.game().halted);
}

}
}

namespace vorlanth::game {
namespace {

// The end of the built-in level 1-1, played from the stairs before the goal pole: up the
// stairs, a running jump to the pole, then the goal runs by itself into level 1-2.
// The pack's own goal heights hold: a player on the ground stands at y 176, below
// pole_land_y, so the walk sends the clear.
TEST(BuiltinLevel, TheFirstLevelEndsAtItsPoleAndTheNextLevelBegins) {
    auto s = start_session(builtin_pack());
    Game& g = *s->game;
    Player& p = g.players[0];
    step(*s, 0, 12);
    // Sets him down at column 176 and puts the camera 96 pixels to his left by hand, as he did not
    // walk here.
    p.x = from_pixels(176 * 16);
    p.y = from_pixels(144);
    g.camera.x = 176 * 16 - 96;
    struct Token {
        uint16_t buttons;
        int count;
    };
    constexpr uint16_t run_right = button_right | button_run;
    // Two jumps with a gap of 32 steps in which the jump button is up, so that the second counts
    // as a new press. The tokens add up to 100 steps, and the inner loop drops whatever is left
    // once he grips the pole.
    for (const Token t : {Token{run_right, 2}, Token{run_right | button_jump, 18}, Token{run_right, 32},
                          Token{run_right | button_jump, 28}, Token{run_right, 20}}) {
        for (int i = 0; i < t.count && mode_of(p) != PlayerMode::goal; ++i) step(*s, t.buttons);
    }
    ASSERT_EQ(mode_of(p), PlayerMode::goal);
    // Clock and score are read at the grip, before the pole points are paid and the count begins.
    const uint32_t clock = g.clock.value_or(0);
    const uint32_t score = g.score;
    for (int i = 0; i < 5000 && g.transition_frames == 0; ++i) step(*s, 0);
    EXPECT_EQ(g.transition.kind, TransitionKind::enter_level);
    // 450 is the pole award for the height of this jump. The sum is exact, so this run expects no
    // firework points.
    EXPECT_EQ(g.score, score + 450 + clock * params().goal.time_points);
    // Steps on through the transition until the new area is loaded, since he is back in play mode
    // only then.
    for (int i = 0; i < 1000 && !g.area_loaded; ++i) step(*s, 0);
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.area, builtin_pack().levels[1].areas.front());
    EXPECT_EQ(mode_of(p), PlayerMode::play);
}

}
}
