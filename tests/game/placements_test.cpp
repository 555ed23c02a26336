/*
 * Checks how a level's placements become objects, from the values read for a run to the moment a
 * placement is used up. run_with builds the session, and the tests then call the placement
 * functions directly, moving the camera by hand instead of playing. The shared state is in
 * area_state: a fate, a shift and a re-arm bit for a placement, found by its index in the area's
 * list. set_placement_fates_at_load gives the first fates, spawn_placements turns waiting ones
 * live, and remove_gone_objects writes back whether a placement may return. A stretch shifts
 * placements and makes some of them wait again.
 */
#include "game/enemy_fixture.hpp"
#include "game/placements.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth::game {
namespace {

using pack::PlacementKind;
using testing::enemy_pack;
using testing::fx;
using testing::placement;
using testing::start_session;

// How a test run plays: the normal run, the expert run, or the normal run of a level
// marked hard.
enum class RunKind { normal, expert, hard_level };

// The three runs differ in two separate switches: hard_level marks level 0 in the pack, while
// expert is passed to start_session. armored_walkers is a setting of the pack and can be combined
// with each run.
std::unique_ptr<testing::Session> run_with(std::vector<pack::Placement> placements, RunKind run = RunKind::normal,
                                           bool armored_walkers = false) {
    pack::Pack pack = enemy_pack();
    pack.areas[0].placements = std::move(placements);
    pack.levels[0].hard = run == RunKind::hard_level;
    if (armored_walkers) pack.expert = pack::Expert{true};
    return start_session(std::move(pack), 1, run == RunKind::expert);
}

size_t count_of(const Game& g, ObjectKind kind) {
    size_t n = 0;
    for (const Object& o : live_objects(g)) n += kind_of(o) == kind ? 1 : 0;
    return n;
}

// Finds the object through the placement index kept in its enemy part. Objects without an enemy
// part are passed over, and so are enemies with no index, such as members of a group, because an
// empty optional equals no number.
const Object* placed(const Game& g, size_t index) {
    for (const Object& o : live_objects(g))
        if (const EnemyPart* e = enemy_part(o); e != nullptr && e->placement == index) return &o;
    return nullptr;
}

pack::Placement hard_only(pack::Placement p) {
    p.hard_only = true;
    return p;
}

// ---------------------------------------------------------------------------------------
// Values of a run

TEST(ReadPlacement, HardValuesOnlyWithTheExpertRunOrAHardLevel) {
    pack::Placement lift = placement(PlacementKind::lift, 300, 100);
    lift.hard_x = 340;
    lift.hard_narrow = true;
    const pack::Placement walker = placement(PlacementKind::walker, 400, 176);
    for (RunKind run : {RunKind::normal, RunKind::expert, RunKind::hard_level}) {
        auto s = run_with({lift, walker}, run, true);
        const bool hard = run != RunKind::normal;
        s->game->area_state.placement_shift[0] = 32;
        const pack::Placement l = read_placement(*s->game, s->pack, 0);
        // The shift is added to whichever x the run picks: 340 + 32 = 372 for the expert run and
        // the hard level, 300 + 32 = 332 for the normal run.
        EXPECT_EQ(l.x, (hard ? 340 : 300) + 32);
        EXPECT_EQ(l.narrow, hard);
        // Armored walkers only in the expert run.
        const pack::Placement w = read_placement(*s->game, s->pack, 1);
        // Armored walkers need both the expert run and the pack's setting. The setting is on in
        // all three runs here, so the hard level shows that its mark alone does not change the
        // kind.
        EXPECT_EQ(w.kind, run == RunKind::expert ? PlacementKind::shell_walker : PlacementKind::walker);
        EXPECT_EQ(w.armored, run == RunKind::expert);
    }
    // An expert run of a pack that does not ask for armored walkers keeps them.
    auto s = run_with({walker}, RunKind::expert, false);
    EXPECT_EQ(read_placement(*s->game, s->pack, 0).kind, PlacementKind::walker);
}

TEST(MakePlacementObject, EachKindStartsAsItsPlacementSays) {
    auto s = run_with({});
    Game& g = *s->game;
    const params::Params& params = s->pack.params;
    // Starts from an empty table, so that the objects made below do not depend on what the area
    // load left there.
    g.object_count = 0;

    const Object* w = make_placement_object(g, s->pack, placement(PlacementKind::walker, 300, 176), 310);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(kind_of(*w), ObjectKind::walker);
    EXPECT_EQ(w->x, from_pixels(310));  // the x given, not the placement's
    EXPECT_EQ(w->y, from_pixels(176));
    EXPECT_EQ(w->dx, fx(params.enemies.walk_speed));
    EXPECT_EQ(w->age, 0u);

    struct Flyer {
        Flight flight;
        Fixed dx;
    };
    // The flight decides the first speed: hopping has its own walk speed, horizontal and vertical
    // flight start at rest, and without flight the ordinary walk speed applies.
    for (const Flyer& f : {Flyer{Flight::hop, fx(params.enemies.hopper_walk_speed)}, Flyer{Flight::horizontal, 0},
                           Flyer{Flight::vertical, 0}, Flyer{Flight::none, fx(params.enemies.walk_speed)}}) {
        pack::Placement p = placement(PlacementKind::shell_walker, 300, 100);
        p.flight = f.flight;
        p.edge_turning = true;
        p.armored = true;
        // The centre differs from the placement's y of 100, so a mix-up of the two would show.
        p.centre_y = 90;
        const Object* o = make_placement_object(g, s->pack, p, 300);
        ASSERT_NE(o, nullptr);
        const ShellWalker& sw = *payload_as<ShellWalker>(*o);
        EXPECT_EQ(o->dx, f.dx);
        EXPECT_EQ(sw.flight, f.flight);
        EXPECT_TRUE(sw.edge_turning);
        EXPECT_TRUE(sw.armored);
        EXPECT_EQ(sw.centre_y, from_pixels(90));
        EXPECT_EQ(sw.shell, ShellState::walking);
    }

    const Object* lurker = make_placement_object(g, s->pack, placement(PlacementKind::pipe_lurker, 300, 160), 300);
    ASSERT_NE(lurker, nullptr);
    // The lurker starts 8 pixels right of the x given, 300 + 8 = 308, and its y is moved by
    // lurker_body_dy.
    EXPECT_EQ(lurker->x, from_pixels(308));
    EXPECT_EQ(lurker->y, from_pixels(160 + params.enemies.lurker_body_dy));
    EXPECT_EQ(payload_as<PipeLurker>(*lurker)->wait, params.enemies.lurker_rest);
    EXPECT_EQ(payload_as<PipeLurker>(*lurker)->phase, LurkerPhase::hidden);

    const Object* jumper = make_placement_object(g, s->pack, placement(PlacementKind::lava_jumper, 300, 5), 300);
    ASSERT_NE(jumper, nullptr);
    // The placement's y of 5 plays no part: a lava jumper starts at lava_start wherever it was
    // placed.
    EXPECT_EQ(jumper->y, from_pixels(params.lava_jumpers.lava_start));
    EXPECT_EQ(payload_as<LavaJumper>(*jumper)->wait, params.lava_jumpers.lava_first);

    pack::Placement fast_fish = placement(PlacementKind::fish, 300, 120);
    fast_fish.fast = true;
    const Object* fish = make_placement_object(g, s->pack, fast_fish, 300);
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->dx, -fx(params.water.fish_speed.fast));
    EXPECT_EQ(*payload_as<Fish>(*fish), (Fish{{}, true, true, true, 120, 0}));

    pack::Placement bar = placement(PlacementKind::spin_bar, 300, 100);
    bar.long_bar = true;
    bar.counter_clockwise = true;
    const Object* spin = make_placement_object(g, s->pack, bar, 300);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->x, from_pixels(300 + params.spin_bars.spin_first.x));
    // Counter-clockwise turning is the negative of the speed chosen by the bar's length.
    EXPECT_EQ(payload_as<SpinBar>(*spin)->turn_speed, -fx(params.spin_bars.spin.long_));
    EXPECT_EQ(payload_as<SpinBar>(*spin)->balls, params.spin_bars.spin.long_balls);

    pack::Placement boss_at = placement(PlacementKind::boss, 300, 160);
    boss_at.chase = 48;
    const Object* boss = make_placement_object(g, s->pack, boss_at, 300);
    ASSERT_NE(boss, nullptr);
    // The boss starts 16 pixels above its placement, 160 - 16 = 144. Its home_y holds whole
    // pixels, while the lift's home_y below is a Fixed value, so the two must not be mixed.
    EXPECT_EQ(boss->y, from_pixels(144));
    EXPECT_EQ(payload_as<Boss>(*boss)->home_y, 144);
    EXPECT_EQ(payload_as<Boss>(*boss)->chase, 48);
    EXPECT_TRUE(payload_as<Boss>(*boss)->facing_left);

    pack::Placement cloud = placement(PlacementKind::lift, 300, 100);
    cloud.type = LiftType::cloud;
    cloud.narrow = true;
    const Object* lift = make_placement_object(g, s->pack, cloud, 300);
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(payload_as<Lift>(*lift)->rope, RopeState::waiting);
    EXPECT_EQ(payload_as<Lift>(*lift)->width, LiftWidth::narrow);
    EXPECT_EQ(payload_as<Lift>(*lift)->home_y, from_pixels(100));
}

// Walk speed depends on the expert run alone, unlike hard_x and hard_narrow, which a level marked
// hard switches on too.
TEST(MakePlacementObject, TheExpertRunWalksFaster) {
    auto s = run_with({}, RunKind::expert);
    s->game->object_count = 0;
    const Object* w = make_placement_object(*s->game, s->pack, placement(PlacementKind::walker, 300, 176), 300);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dx, fx(s->pack.params.enemies.expert_walk_speed));
    // A level marked hard alone does not.
    auto h = run_with({}, RunKind::hard_level);
    h->game->object_count = 0;
    w = make_placement_object(*h->game, h->pack, placement(PlacementKind::walker, 300, 176), 300);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dx, fx(h->pack.params.enemies.walk_speed));
}

// ---------------------------------------------------------------------------------------
// Fates at the area load

TEST(PlacementFates, AtTheAreaLoad) {
    const std::vector<pack::Placement> list = {
        placement(PlacementKind::walker, 100, 176),            // 0: inside the first screen
        placement(PlacementKind::walker, 256, 176),            // 1: just right of it
        placement(PlacementKind::pipe_lurker, 100, 160),       // 2: a lurker inside it
        hard_only(placement(PlacementKind::walker, 400, 176)),        // 3
        hard_only(placement(PlacementKind::pipe_lurker, 100, 160)),   // 4
        placement(PlacementKind::flag, 600, 32),               // 5
        placement(PlacementKind::castle_flag, 700, 80),        // 6
    };
    struct Case {
        RunKind run;
        std::vector<PlacementFate> fates;
    };
    using F = PlacementFate;
    // With the camera at 0 the view covers columns 0 to 255, so the walker at 100 is done and the
    // one at 256 waits. A lurker inside the view still waits. Hard-only placements are done from
    // the start in the normal run.
    const Case cases[] = {
        {RunKind::normal, {F::done, F::waiting, F::waiting, F::done, F::done, F::done, F::done}},
        {RunKind::expert, {F::done, F::waiting, F::waiting, F::waiting, F::waiting, F::done, F::done}},
        {RunKind::hard_level, {F::done, F::waiting, F::waiting, F::waiting, F::waiting, F::done, F::done}},
    };
    for (const Case& c : cases) {
        auto s = run_with(list, c.run);
        const Game& g = *s->game;
        // The expected fates hold only for a view that starts at column 0.
        ASSERT_EQ(g.camera.x, 0);
        const auto& all_fates = g.area_state.placement_fates;
        // The array of fates is longer than the list, so just the entries that belong to it are
        // compared.
        const std::vector<PlacementFate> fates(all_fates.begin(), all_fates.begin() + list.size());
        EXPECT_EQ(fates, c.fates) << static_cast<int>(c.run);
        // Both flags are done because the load has already made their objects, exactly one of
        // each.
        EXPECT_EQ(count_of(g, ObjectKind::flag), 1u);
        EXPECT_EQ(count_of(g, ObjectKind::castle_flag), 1u);
    }
}

// Tests both edges to the pixel. On the left, 101 + 32 = 133 does not pass the view's edge and the
// lurker is done, while 102 + 32 = 134 does and it waits. On the right, the last column is 133 +
// 255 = 388, so the walker at 388 is done and the one at 389 waits.
TEST(PlacementFates, APipeLurkerLeftOfTheViewStaysAway) {
    auto s = run_with({placement(PlacementKind::pipe_lurker, 101, 160), placement(PlacementKind::pipe_lurker, 102, 160),
                       placement(PlacementKind::walker, 389, 176), placement(PlacementKind::walker, 388, 176)});
    Game& g = *s->game;
    g.camera.x = 133;  // the view's left edge is x + 32 of the first lurker
    // The load has already set fates for a camera at 0, so they are worked out again after the
    // move.
    set_placement_fates_at_load(g, s->pack);
    using F = PlacementFate;
    const std::vector<F> fates(g.area_state.placement_fates.begin(), g.area_state.placement_fates.begin() + 4);
    EXPECT_EQ(fates, (std::vector<F>{F::done, F::waiting, F::waiting, F::done}));
}

// ---------------------------------------------------------------------------------------
// The spawn window

TEST(SpawnWindow, APlacementComesToLifeWhenTheWindowReachesIt) {
    // The window's right limit is the view's last column plus 56, down to a multiple of 16.
    auto s = run_with({placement(PlacementKind::walker, 320, 176), placement(PlacementKind::walker, 310, 176)});
    Game& g = *s->game;
    // Clearing the count empties the table without a sweep, so the fates stay as the load left
    // them and both walkers are still waiting.
    g.object_count = 0;
    // With the camera at 0 the limit is 255 + 56 = 311, rounded down to 304, which leaves the
    // walker at 320 outside.
    spawn_placements(g, s->pack);
    EXPECT_EQ(placed(g, 0), nullptr);
    ASSERT_NE(placed(g, 1), nullptr);  // 310 counts as 304: inside
    EXPECT_EQ(placed(g, 1)->x, from_pixels(310));

    g.camera.x = 8;  // last column 263: limit 304
    spawn_placements(g, s->pack);
    EXPECT_EQ(placed(g, 0), nullptr);
    // One more pixel makes 264 + 56 exactly 320, so the limit jumps a whole 16 pixels and takes in
    // the walker.
    g.camera.x = 9;  // limit 320
    spawn_placements(g, s->pack);
    const Object* w = placed(g, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(kind_of(*w), ObjectKind::walker);
    EXPECT_EQ(w->age, 0u);
    EXPECT_EQ(g.area_state.placement_fates[0], PlacementFate::live);
    EXPECT_EQ(g.object_count, 2u);
    spawn_placements(g, s->pack);  // live: nothing more
    EXPECT_EQ(g.object_count, 2u);
}

TEST(SpawnWindow, AnEnemyThatLeftComesBackOnlyAfterItsPointLeftTheWindow) {
    auto s = run_with({placement(PlacementKind::walker, 320, 176)});
    Game& g = *s->game;
    g.object_count = 0;
    g.camera.x = 100;
    spawn_placements(g, s->pack);
    ASSERT_NE(placed(g, 0), nullptr);

    // It walks out of the view unbeaten and is swept: its placement is gone.
    g.objects[0].gone = true;
    // The sweep, not the gone mark by itself, changes the fate from live to gone. That fate allows
    // a return, but only once the re-arm bit is set.
    remove_gone_objects(g);
    ASSERT_EQ(g.area_state.placement_fates[0], PlacementFate::gone);
    spawn_placements(g, s->pack);
    EXPECT_EQ(g.object_count, 0u);  // the point is still inside the window

    // The left limit is the camera less 56, here 377 - 56 = 321. Passing the point just sets the
    // re-arm bit; the walker comes when a later call finds the point inside again, and that spawn
    // clears the bit.
    g.camera.x = 377;  // left limit 321: the point is left of the window
    spawn_placements(g, s->pack);
    EXPECT_EQ(g.object_count, 0u);
    EXPECT_TRUE(g.area_state.placement_rearm.test(0));
    g.camera.x = 376;  // left limit 320: inside again
    spawn_placements(g, s->pack);
    ASSERT_NE(placed(g, 0), nullptr);
    EXPECT_EQ(g.area_state.placement_fates[0], PlacementFate::live);
    EXPECT_FALSE(g.area_state.placement_rearm.test(0));

    // Right of the window re-arms it too.
    g.objects[0].gone = true;
    remove_gone_objects(g);
    // The right limit falls back to 304, left of the point at 320, and this sets the bit again.
    g.camera.x = 0;
    spawn_placements(g, s->pack);
    EXPECT_EQ(g.object_count, 0u);
    g.camera.x = 9;
    spawn_placements(g, s->pack);
    EXPECT_NE(placed(g, 0), nullptr);
}

TEST(SpawnWindow, AFlattenedWalkerNeverComesBack) {
    auto s = run_with({placement(PlacementKind::walker, 320, 176)});
    Game& g = *s->game;
    g.object_count = 0;
    g.camera.x = 100;
    spawn_placements(g, s->pack);
    ASSERT_EQ(g.object_count, 1u);
    // A walker that is flat when it is swept counts as beaten, so its fate becomes done instead of
    // gone.
    payload_as<Walker>(g.objects[0])->flat = 54;
    g.objects[0].gone = true;
    remove_gone_objects(g);
    // The camera passes the point on both sides and returns each time: 400 puts the left limit at
    // 344, and 0 puts the right limit at 304. These moves would re-arm a placement that is gone,
    // but not one that is done.
    for (int64_t x : {400, 100, 0, 100}) {
        g.camera.x = x;
        spawn_placements(g, s->pack);
    }
    EXPECT_EQ(g.object_count, 0u);
    EXPECT_EQ(g.area_state.placement_fates[0], PlacementFate::done);
}

// The group is triggered by its point at 320, yet its members start at the view's last column, 20
// + 255 = 275, one group_gap apart. They carry no placement index and the fate is done at once, so
// nothing that happens to them can bring the group back.
TEST(SpawnWindow, AGroupComesInARowAtTheViewsEdgeOnce) {
    pack::Placement group = placement(PlacementKind::walker, 320, 176);
    group.count = 3;
    auto s = run_with({group});
    Game& g = *s->game;
    g.object_count = 0;
    g.camera.x = 20;
    spawn_placements(g, s->pack);
    ASSERT_EQ(g.object_count, 3u);
    const int64_t gap = s->pack.params.enemies.group_gap;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g.objects[i].x, from_pixels(275 + static_cast<int64_t>(i) * gap));
        EXPECT_FALSE(enemy_part(g.objects[i])->placement.has_value());
    }
    EXPECT_EQ(g.area_state.placement_fates[0], PlacementFate::done);
    g.camera.x = 500;
    spawn_placements(g, s->pack);
    g.camera.x = 20;
    spawn_placements(g, s->pack);
    EXPECT_EQ(g.object_count, 3u);
}

TEST(SpawnWindow, AFullTableLeavesThePlacementWaiting) {
    auto s = run_with({placement(PlacementKind::walker, 300, 176)});
    Game& g = *s->game;
    g.object_count = 0;
    // 256 objects fill the table, so the next spawn has no room.
    for (int i = 0; i < 256; ++i) spawn_object(g, make_object(0, 0, Firework{}));
    ::testing::internal::CaptureStderr();
    // The capture around this call keeps what it writes to stderr out of the test's output. The
    // leading :: is needed there because plain testing means the game's own test namespace here.
    spawn_placements(g, s->pack);
    ::testing::internal::GetCapturedStderr();
    // A failed spawn must not use up the placement: it stays waiting, and the next call tries
    // again once a place is free.
    EXPECT_EQ(g.area_state.placement_fates[0], PlacementFate::waiting);
    g.objects[0].gone = true;
    remove_gone_objects(g);
    spawn_placements(g, s->pack);
    EXPECT_EQ(g.area_state.placement_fates[0], PlacementFate::live);
    EXPECT_NE(placed(g, 0), nullptr);
}

TEST(SpawnWindow, ADrifterWaitsWhileADrifterSwarmHasStarted) {
    pack::Pack pack = enemy_pack();
    pack.areas[0].placements = {placement(PlacementKind::drifter, 300, 40)};
    pack.areas[0].swarms.push_back(pack::Swarm{pack::SwarmKind::drifter, 2000, std::nullopt, false});
    auto s = start_session(std::move(pack));
    Game& g = *s->game;
    g.object_count = 0;
    // The bit's index is the swarm's place in the area's list. While it is set the drifter stays
    // waiting, and it is not lost: the first call after the reset makes it.
    g.swarms.started.set(0);
    spawn_placements(g, s->pack);
    EXPECT_EQ(g.area_state.placement_fates[0], PlacementFate::waiting);
    g.swarms.started.reset(0);
    spawn_placements(g, s->pack);
    ASSERT_NE(placed(g, 0), nullptr);
    EXPECT_TRUE(payload_as<Drifter>(*placed(g, 0))->turned);
}

// The lurker lies inside the first view, where lurkers still wait after the load, so three steps
// are enough for it to appear in the expert run. In the normal run its fate is done from the
// start.
TEST(SpawnWindow, AHardOnlyPipeLurkerStaysAwayOutsideTheHardRuns) {
    for (RunKind run : {RunKind::normal, RunKind::expert}) {
        auto s = run_with({hard_only(placement(PlacementKind::pipe_lurker, 100, 160))}, run);
        Game& g = *s->game;
        step(*s, 0, 3);
        EXPECT_EQ(count_of(g, ObjectKind::pipe_lurker), run == RunKind::expert ? 1u : 0u);
    }
}

// ---------------------------------------------------------------------------------------
// Stretches

TEST(StretchPlacements, ShiftAndReArmThoseInTheCopy) {
    const std::vector<pack::Placement> list = {
        placement(PlacementKind::walker, 100, 176),                   // 0: left of the stretch
        placement(PlacementKind::walker, 500, 176),                   // 1: inside it
        placement(PlacementKind::cannon, 520, 176),                   // 2: a live cannon inside it
        hard_only(placement(PlacementKind::walker, 540, 176)),        // 3
        placement(PlacementKind::walker, 700, 176),                   // 4: right of it
    };
    for (RunKind run : {RunKind::normal, RunKind::expert}) {
        auto s = run_with(list, run);
        Game& g = *s->game;
        // The fates are set by hand so that live and done placements are found inside the copy,
        // and live ones on both sides of it.
        g.area_state.placement_fates[0] = PlacementFate::live;
        g.area_state.placement_fates[1] = PlacementFate::done;
        g.area_state.placement_fates[2] = PlacementFate::live;
        g.area_state.placement_fates[3] = PlacementFate::done;
        g.area_state.placement_fates[4] = PlacementFate::live;
        g.area_state.placement_rearm.set(1);
        // Columns 480 up to 640 are put in again, which is 640 - 480 = 160 pixels. Placements from
        // 480 on move right by that much, and the one at 100 keeps a shift of 0.
        shift_placements_for_stretch(g, s->pack, 480, 640);
        using F = PlacementFate;
        const std::vector<F> fates(g.area_state.placement_fates.begin(), g.area_state.placement_fates.begin() + 5);
        // Inside the copy a placement waits again whether it was live or done, except a hard-only
        // one in the normal run, which stays done. Live placements outside the copy become gone.
        EXPECT_EQ(fates, (std::vector<F>{F::gone, F::waiting, F::waiting, run == RunKind::expert ? F::waiting : F::done,
                                         F::gone}));
        EXPECT_FALSE(g.area_state.placement_rearm.test(1));
        const auto& all_shifts = g.area_state.placement_shift;
        const std::vector<int64_t> shifts(all_shifts.begin(), all_shifts.begin() + 5);
        EXPECT_EQ(shifts, (std::vector<int64_t>{0, 160, 160, 160, 160}));
        // read_placement adds the new shift, 700 + 160 = 860.
        EXPECT_EQ(read_placement(g, s->pack, 4).x, 860);
    }
}

}
}
