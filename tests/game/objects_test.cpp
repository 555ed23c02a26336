/*
 * Checks the object table and the passes over it: spawning and serial numbers, the sweep of gone
 * objects, the bounce count, the order of updates and the rules for freezing. The tests work on a
 * bare Game without a loaded area. Those for the update pass hand in spawning_update, which logs
 * the serial of each object it is called for in the shared list updated; the list has to be
 * cleared before a pass is checked. Serials count up from 0 in spawn order, so they identify
 * objects even after slots have moved.
 */
#include "game/fixture.hpp"
#include "game/object_table.hpp"
#include "game/objects.hpp"
#include "game/water.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorlanth::game {
namespace {

using testing::one_area_pack;

// The tests here do not load this area; the pack is there because the update and preparation
// functions take one.
pack::Pack flat_pack() {
    return one_area_pack({
        "................",
        "................",
        "################",
    });
}

// The placement number ties the walker to its entry in placement_fates, which the sweep updates
// when the object goes.
Object walker_with_placement(uint16_t placement) {
    Walker w;
    w.enemy.placement = placement;
    return make_object(0, 0, w);
}

// The table holds 256 objects. A spawn beyond that returns null, leaves the count alone and adds
// one warning per attempt.
TEST(ObjectTable, TheTwoHundredFiftySeventhSpawnIsLeftOutWithAWarning) {
    auto game = std::make_unique<Game>();
    for (int i = 0; i < 256; ++i) ASSERT_NE(spawn_object(*game, make_object(i, 0, Firework{})), nullptr);
    EXPECT_EQ(game->object_count, 256);

    EXPECT_EQ(spawn_object(*game, make_object(0, 0, Firework{})), nullptr);
    EXPECT_EQ(spawn_object(*game, make_object(0, 0, Firework{})), nullptr);
    EXPECT_EQ(testing::take_warnings(*game), std::vector<Warning>(2, Warning::objects_full));
    EXPECT_EQ(game->object_count, 256);

    // The dropped spawns used their serial numbers.
    EXPECT_EQ(game->next_serial, 258u);
    // Removing slot 0 moves the rest down, so the object with serial 1 is now first and one slot
    // is free at the end. Serials 0 to 255 were stored and 256 and 257 dropped, so the next is
    // 258.
    remove_object(*game, 0);
    const Object* next = spawn_object(*game, make_object(0, 0, Firework{}));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->serial, 258u);
    EXPECT_EQ(game->objects[0].serial, 1u);  // the others moved down in order
}

// Of seven objects with serials 0 to 6, four are marked gone, and 1, 4 and 6 must close up in that
// order. What happens to a placement depends on how its object went.
TEST(ObjectTable, SweepKeepsTheSurvivorsInOrderAndSettlesPlacements) {
    auto game = std::make_unique<Game>();
    Object flat = walker_with_placement(1);
    // Only flat is set here, not beaten: being flat has to be enough for the placement to be done.
    payload_as<Walker>(flat)->flat = 3;
    flat.gone = true;
    ShellWalker unbeaten;
    unbeaten.enemy.placement = 2;
    Object left_view = make_object(0, 0, unbeaten);
    left_view.gone = true;
    Lobber beaten;
    beaten.enemy.placement = 3;
    beaten.enemy.beaten = true;
    Object knocked = make_object(0, 0, beaten);
    knocked.gone = true;
    // The fish gets no placement, so the sweep has to remove it without settling any of the
    // numbered ones.
    Object swarm_fish = make_object(0, 0, Fish{});
    swarm_fish.gone = true;

    spawn_object(*game, flat);
    spawn_object(*game, make_object(0, 0, Spring{}));        // serial 1
    spawn_object(*game, left_view);
    spawn_object(*game, knocked);
    spawn_object(*game, walker_with_placement(4));           // serial 4
    spawn_object(*game, swarm_fish);
    spawn_object(*game, make_object(0, 0, Cannon{}));        // serial 6
    // All four placements start as live and with their rearm bit set, so that each change made by
    // the sweep can be seen, as well as the lack of one for placement 4.
    for (uint16_t p = 1; p <= 4; ++p) {
        game->area_state.placement_fates[p] = PlacementFate::live;
        game->area_state.placement_rearm.set(p);
    }

    remove_gone_objects(*game);

    ASSERT_EQ(game->object_count, 3);
    EXPECT_EQ(game->objects[0].serial, 1u);
    EXPECT_EQ(game->objects[1].serial, 4u);
    EXPECT_EQ(game->objects[2].serial, 6u);
    EXPECT_EQ(game->area_state.placement_fates[1], PlacementFate::done);  // a flat walker does not come back
    EXPECT_EQ(game->area_state.placement_fates[2], PlacementFate::gone);  // unbeaten: may come again
    EXPECT_EQ(game->area_state.placement_fates[3], PlacementFate::done);  // beaten
    EXPECT_EQ(game->area_state.placement_fates[4], PlacementFate::live);  // still there
    EXPECT_FALSE(game->area_state.placement_rearm.test(1));
    EXPECT_FALSE(game->area_state.placement_rearm.test(2));
    EXPECT_FALSE(game->area_state.placement_rearm.test(3));
    EXPECT_TRUE(game->area_state.placement_rearm.test(4));
}

TEST(ObjectTable, TheBounceCountFollowsTheTableInAndOut) {
    // Landing skips its search for a bounce while the count is 0: a count short of the
    // bounces in the table would let a walker stand on a bouncing block unbumped.
    auto game = std::make_unique<Game>();
    // Recounts the bounces from the table itself, to be held against the running count.
    const auto counted = [&] {
        return std::ranges::count_if(live_objects(*game), [](const Object& o) { return kind_of(o) == ObjectKind::bounce; });
    };
    Object gone = make_object(0, 0, Bounce{});
    gone.gone = true;
    spawn_object(*game, make_object(0, 0, Bounce{}));
    spawn_object(*game, gone);
    spawn_object(*game, make_object(0, 0, Boss{}));
    spawn_object(*game, make_object(0, 0, Bounce{}));
    // The bounce marked gone still counts, because it stays in the table until the sweep.
    EXPECT_EQ(game->bounce_count, 3);

    remove_gone_objects(*game);
    EXPECT_EQ(game->bounce_count, 2);
    // After the sweep the table is bounce, boss, bounce, so slot 0 is a bounce and the count falls
    // from 2 to 1.
    remove_object(*game, 0);
    EXPECT_EQ(game->bounce_count, 1);
    while (game->object_count < max_objects) spawn_object(*game, make_object(0, 0, Firework{}));
    // A spawn that fails must not raise the count, or it would stay one too high for good.
    EXPECT_EQ(spawn_object(*game, make_object(0, 0, Bounce{})), nullptr);  // the table is full
    EXPECT_EQ(game->bounce_count, counted());
    EXPECT_EQ(game->bounce_count, 1);

    // This removes objects by another way than the sweep, and the count has to follow here too.
    // The same goes for clear_game below.
    stop_swarms_for_castle(*game);  // only the boss stays
    EXPECT_EQ(game->object_count, 1);
    EXPECT_EQ(game->bounce_count, 0);
    spawn_object(*game, make_object(0, 0, Bounce{}));
    clear_game(*game, {});
    EXPECT_EQ(game->bounce_count, 0);
}

// What the test updates below did, in order.
std::vector<uint32_t> updated;

// Pole points with points 1 spawn a walker and pole points with points 2; those with
// points 2 spawn nothing.
void spawning_update(Game& game, const pack::Pack&, Object& object) {
    // Logged before the spawns, so the list shows the order in which the pass reached the objects.
    updated.push_back(object.serial);
    if (const PolePoints* p = payload_as<PolePoints>(object); p != nullptr && p->points == 1) {
        spawn_object(game, make_object(0, 0, Walker{}));
        spawn_object(game, make_object(0, 0, PolePoints{2}));
    }
}

// The pass looks at the table's current length as it goes. Serial 0 acts and appends 1, a walker,
// and 2, pole points, and the pass then comes to both.
TEST(UpdatePass, ObjectsSpawnedInAPassAreReachedByIt) {
    auto game = std::make_unique<Game>();
    const pack::Pack pack = flat_pack();
    spawn_object(*game, make_object(0, 0, PolePoints{1}));
    updated.clear();
    run_update_pass(*game, pack, 0, 0, ObjectPass::all_but_fireballs, spawning_update);
    ASSERT_EQ(game->object_count, 3);
    // The spawned pole points acted in the same pass; the walker (a first-step kind) only
    // counted its first step.
    EXPECT_EQ(updated, (std::vector<uint32_t>{0, 2}));
    // The ages show that all three were reached, though the walker did not act: its first step
    // counts in its age and no more.
    EXPECT_EQ(game->objects[0].age, 1u);
    EXPECT_EQ(game->objects[1].age, 1u);
    EXPECT_EQ(game->objects[2].age, 1u);

    updated.clear();
    run_update_pass(*game, pack, 0, 0, ObjectPass::all_but_fireballs, spawning_update);
    // The walker acts from its second pass on; the new walker (serial 3) waits again.
    EXPECT_EQ(updated, (std::vector<uint32_t>{0, 1, 2, 4}));
    EXPECT_EQ(game->objects[1].age, 2u);
}

// A pass takes a first slot, a player and a set of kinds. Fireballs are picked by owner and the
// other pass leaves them out whoever owns them, so a fireball is not moved twice in a step.
TEST(UpdatePass, EachPassHandlesItsOwnSetFromItsFirstSlot) {
    auto game = std::make_unique<Game>();
    const pack::Pack pack = flat_pack();
    spawn_object(*game, make_object(0, 0, Fireball{.owner = 1, .bounced = false, .burst = {}}));  // 0
    spawn_object(*game, make_object(0, 0, Spring{}));                                          // 1
    spawn_object(*game, make_object(0, 0, Fireball{.owner = 0, .bounced = false, .burst = {}}));  // 2
    Object gone = make_object(0, 0, Spring{});
    gone.gone = true;
    spawn_object(*game, gone);                                                                 // 3
    spawn_object(*game, make_object(0, 0, Cannon{}));                                          // 4

    updated.clear();
    run_update_pass(*game, pack, 0, 1, ObjectPass::fireballs_of_player, spawning_update);
    EXPECT_EQ(updated, (std::vector<uint32_t>{0}));
    updated.clear();
    run_update_pass(*game, pack, 0, 0, ObjectPass::fireballs_of_player, spawning_update);
    EXPECT_EQ(updated, (std::vector<uint32_t>{2}));
    updated.clear();
    run_update_pass(*game, pack, 0, 0, ObjectPass::all_but_fireballs, spawning_update);
    EXPECT_EQ(updated, (std::vector<uint32_t>{1, 4}));
    updated.clear();
    // Starting at slot 2 skips the spring in slot 1. Slot 2 is a fireball and slot 3 is gone,
    // which leaves the cannon.
    run_update_pass(*game, pack, 2, 0, ObjectPass::all_but_fireballs, spawning_update);
    EXPECT_EQ(updated, (std::vector<uint32_t>{4}));
    // An object already gone is passed over entirely, without even counting its age.
    EXPECT_EQ(game->objects[3].age, 0u);
}

// Turns a kind known only at run time into an object with that payload: the fold compares the kind
// with every index and emplaces the alternative that matches. This relies on ObjectKind having the
// same order as the payload's alternatives. The payload gets its default values.
Object of_kind(ObjectKind kind) {
    Object o;
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((I == static_cast<size_t>(kind) ? (void)o.payload.emplace<I>() : void()), ...);
    }(std::make_index_sequence<object_kind_count>{});
    return o;
}

// Checks the freeze for every kind in each of the three modes, then takes away the conditions one
// at a time: the player's presence in play and his being counted in player_count.
TEST(FrozenObjects, WhileAPlayerGrowsIsHurtOrDies) {
    auto game = std::make_unique<Game>();
    game->player_count = 2;
    // Not yet: a player's mode holds the world from its second frame on.
    game->players[1].mode = GrowMode{1, Power::small};
    EXPECT_FALSE(is_object_frozen(*game, of_kind(ObjectKind::walker)));

    for (ModeState mode : {ModeState{GrowMode{2, Power::small}}, ModeState{HurtMode{2}}, ModeState{DyingMode{5}}}) {
        game->players[1].mode = mode;
        for (size_t k = 0; k < object_kind_count; ++k) {
            const auto kind = static_cast<ObjectKind>(k);
            // The kinds that wait form one unbroken range of the enum, so a new kind's position
            // there decides whether it freezes. Items lie outside this simple rule and are checked
            // on their own.
            const bool waits = kind >= ObjectKind::walker && kind <= ObjectKind::firework;
            if (kind == ObjectKind::item) continue;
            EXPECT_EQ(is_object_frozen(*game, of_kind(kind)), waits) << "kind " << k;
        }
        // An item still rising out of its block goes on; one that is out waits.
        Object item = of_kind(ObjectKind::item);
        // A default item still has steps to go out of its block; setting out_steps to 0 makes it
        // count as out.
        EXPECT_FALSE(is_object_frozen(*game, item));
        payload_as<Item>(item)->out_steps = 0;
        EXPECT_TRUE(is_object_frozen(*game, item));
    }

    // Only a player in play holds the world.
    game->players[1].presence = Presence::leaving;
    EXPECT_FALSE(is_object_frozen(*game, of_kind(ObjectKind::walker)));
    // And only the players that take part.
    game->players[1].presence = Presence::in_play;
    game->player_count = 1;
    EXPECT_FALSE(is_object_frozen(*game, of_kind(ObjectKind::walker)));
    game->player_count = 0;
    // Player one is dying here but the count is 0, so his mode must not be looked at.
    game->players[0].mode = DyingMode{5};
    EXPECT_FALSE(is_object_frozen(*game, of_kind(ObjectKind::walker)));
}

// During the castle scene other objects stand still, but the boss has to be able to finish his
// fall. Either player's castle mode is enough, as the loop tries both.
TEST(FrozenObjects, InTheCastleOnlyABossThatNoLongerFightsMoves) {
    for (size_t castle_player : {0, 1}) {
        auto game = std::make_unique<Game>();
        game->player_count = 2;
        game->players[castle_player].mode = CastleMode{};
        EXPECT_TRUE(is_object_frozen(*game, of_kind(ObjectKind::fireball)));
        EXPECT_TRUE(is_object_frozen(*game, of_kind(ObjectKind::bounce)));
        Object boss = of_kind(ObjectKind::boss);
        // A boss with the default defeat value still counts as fighting and is frozen like the
        // rest.
        EXPECT_TRUE(is_object_frozen(*game, boss));
        for (BossDefeat d : {BossDefeat::dropped, BossDefeat::falling, BossDefeat::turning}) {
            payload_as<Boss>(boss)->defeat = d;
            EXPECT_FALSE(is_object_frozen(*game, boss));
        }
    }
    // Player one at the goal is the one looked at; player two's castle does not count then,
    // but his dying does.
    auto game = std::make_unique<Game>();
    game->player_count = 2;
    // With player one in the castle instead, this walker would be frozen, as the loop above shows
    // for other kinds.
    game->players[0].mode = GoalMode{};
    game->players[1].mode = CastleMode{};
    EXPECT_FALSE(is_object_frozen(*game, of_kind(ObjectKind::walker)));
}

// The cannon is frozen and the fragment is not, so only serial 1 is logged. Since age is what
// marks an object's first step, counting it while frozen would use that step up unseen.
TEST(FrozenObjects, AFrozenObjectKeepsItsAge) {
    auto game = std::make_unique<Game>();
    const pack::Pack pack = flat_pack();
    game->player_count = 1;
    game->players[0].mode = HurtMode{3};
    spawn_object(*game, make_object(0, 0, Cannon{}));
    spawn_object(*game, make_object(0, 0, Fragment{}));
    updated.clear();
    run_update_pass(*game, pack, 0, 0, ObjectPass::all_but_fireballs, spawning_update);
    EXPECT_EQ(updated, (std::vector<uint32_t>{1}));
    EXPECT_EQ(game->objects[0].age, 0u);
}

// The limit is inclusive: with the bottom at 48, a walker at 79 stays and one at 80 is marked
// gone. The lava jumper is exempt however deep it is. Preparation only sets the flag, so the
// indices below still match the spawn order.
TEST(ObjectStage, PreparationKeepsPositionsAndDropsEnemiesBelowTheLevel) {
    auto game = std::make_unique<Game>();
    const pack::Pack pack = flat_pack();  // 3 rows: the bottom is y 48, gone from 48 + 32
    // No area is loaded that would set the number of rows, so it is written by hand to match the
    // pack.
    game->rows = 3;
    const auto at = [](ObjectKind kind, int64_t y) {
        Object o = of_kind(kind);
        o.x = from_pixels(5);
        o.y = from_pixels(y);
        return o;
    };
    spawn_object(*game, at(ObjectKind::walker, 79));
    spawn_object(*game, at(ObjectKind::walker, 80));
    spawn_object(*game, at(ObjectKind::lava_jumper, 500));
    spawn_object(*game, at(ObjectKind::lift, 500));
    prepare_objects(*game, pack);
    EXPECT_FALSE(game->objects[0].gone);
    EXPECT_TRUE(game->objects[1].gone);
    EXPECT_FALSE(game->objects[2].gone);
    EXPECT_FALSE(game->objects[3].gone);  // not an enemy
    // The previous position is taken from the current one here, before anything moves, so later
    // code can tell how far the object went in the step.
    EXPECT_EQ(game->objects[0].prev_x, from_pixels(5));
    EXPECT_EQ(game->objects[0].prev_y, from_pixels(79));
}

}
}
