// Scenarios of water and lava: air bubbles, swarms, fish, pulsing swimmers, leaping fish and
// lava jumpers, on fixture areas with the built-in parameter values.
#include "game/camera.hpp"
#include "game/enemy_fixture.hpp"
#include "game/fixture.hpp"
#include "game/level.hpp"
#include "game/object_table.hpp"
#include "game/objects.hpp"
#include "game/poses.hpp"
#include "game/water.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vorlanth::game {
namespace {

using testing::one_area_pack;
using testing::start_session;
using testing::step;

// The expected figures come from these built-in values. A test that changes `pack.params` on its
// own pack does not change what this returns, so it must not look for the changed value here.
const params::Params& params() { return testing::builtin_params(); }
Fixed fixed(const Fraction& f) { return fraction_to_fixed(f); }

// Open water over a floor, `columns` cells wide and 15 rows high.
pack::Pack water_pack(size_t columns = 64) {
    const std::string sky(columns, '.');
    // Thirteen rows of open cells and two of floor make up the 15. Both strings take their length
    // from `columns`, so the rows stay equally wide.
    pack::Pack pack = one_area_pack({sky, sky, sky, sky, sky, sky, sky, sky, sky, sky, sky, sky, sky,
                                     std::string(columns, '#'), std::string(columns, '#')});
    // Set by hand on the one area. The dry-land test clears this same flag to turn the bubbles
    // off.
    pack.areas[0].water = true;
    return pack;
}

// A generator advanced `n` times from the seed.
RandomState advanced(int n) {
    // A default RandomState is also what a fresh session's generator equals, so a state advanced
    // here can be compared with `g.random` directly.
    RandomState r;
    for (int i = 0; i < n; ++i) next_random(r);
    return r;
}

// Collects the objects with a payload of type T in table order, so what was spawned later comes
// later in the list. Beaten ones still in the table are counted too. The pointers lead into the
// game's own table, so fetch a new list after objects have been added or removed.
template <class T>
std::vector<const Object*> objects_of(const Game& g) {
    std::vector<const Object*> found;
    for (const Object& o : live_objects(g))
        if (payload_as<T>(o) != nullptr) found.push_back(&o);
    return found;
}

// Bubbles.

TEST(Bubbles, TheFirstComesAtOnceTheNextAfterTheFirstWaitThenAtDrawnWaits) {
    pack::Pack pack = water_pack();
    pack.params.looks.bubble_count = 8;          // no cap in the way
    pack.params.looks.bubble_rise = {{0, 1}};    // they stay where they start
    auto s = start_session(std::move(pack));
    Game& g = *s->game;
    const Player& p = g.players[0];
    std::vector<int> added_at;
    // The loop ends after six bubbles, or after 120 steps if they fail to come, so a broken wait
    // fails the test and does not hang it.
    for (int i = 0; i < 120 && added_at.size() < 6; ++i) {
        // With no bubble rising or bursting the count can only grow, so a higher count after the
        // step means that one was added in it.
        const uint16_t before = p.bubble_count;
        step(*s, 0);
        if (p.bubble_count > before) added_at.push_back(i);
    }
    // The checks below read the first two entries without looking, and the loop over the gaps
    // needs at least a third to test a drawn wait at all.
    ASSERT_GE(added_at.size(), 4u);
    EXPECT_EQ(added_at[0], 0) << "a bubble in the area's first step";
    EXPECT_EQ(added_at[1] - added_at[0], static_cast<int>(params().looks.bubble_first));
    const auto& waits = params().looks.bubble_waits;
    // Starts at 2 because the gap between entries 0 and 1 is the fixed first wait, checked above.
    // From there on a gap has to be one of the listed waits.
    for (size_t i = 2; i < added_at.size(); ++i)
        EXPECT_NE(std::find(waits.begin(), waits.end(), static_cast<uint32_t>(added_at[i] - added_at[i - 1])), waits.end())
            << "gap " << i;
    EXPECT_EQ(p.bubbles[0].x, whole_pixels(g.players[0].x) + params().looks.bubble_at.right_x);
    // The main generator must still be at its seed after all these bubbles. A draw taken from it
    // here would shift what swarms and enemies draw later.
    EXPECT_EQ(g.random, RandomState{}) << "bubbles draw from their own generator";
    EXPECT_NE(g.area_state.bubble_random, RandomState{});
}

TEST(Bubbles, NoneOnDryLand) {
    pack::Pack pack = water_pack();
    pack.areas[0].water = false;
    auto s = start_session(std::move(pack));
    step(*s, 0, 30);
    EXPECT_EQ(s->game->players[0].bubble_count, 0u);
    // Not even a draw is made on dry land, which a count of zero alone would not show.
    EXPECT_EQ(s->game->area_state.bubble_random, RandomState{});
}

TEST(Bubbles, OneComesAtOnceWhenHeComesBack) {
    auto s = start_session(water_pack());
    step(*s, 0, 5);
    Player& p = s->game->players[0];
    p.bubble_count = 0;
    // A wait of 5 would hold the next bubble back for several steps, so one that comes in the
    // single call below can only be due to `came_back`.
    p.bubble_wait = 5;
    p.came_back = true;
    update_bubbles(*s->game, s->pack);
    EXPECT_EQ(p.bubble_count, 1u);
    // After such a bubble the wait is the fixed first one again, as at the start of an area, and
    // not a drawn one.
    EXPECT_EQ(p.bubble_wait, params().looks.bubble_first);
}

TEST(Bubbles, StartBehindTheHead) {
    const auto& at = params().looks.bubble_at;
    for (const Side facing : {Side::right, Side::left}) {
        pack::Pack pack = water_pack();
        Player p;
        // The half and quarter pixels must be dropped: at x 100.5 and y 80.25 the bubble is placed
        // from 100 and 80. A start that kept the fractions would fail the checks on its place.
        p.x = from_pixels(100) + fixed_one / 2;
        p.y = from_pixels(80) + fixed_one / 4;
        p.facing = facing;
        const int64_t x = add_bubble(pack, p);
        EXPECT_EQ(x, 100 + (facing == Side::right ? at.right_x : at.left_x));
        ASSERT_EQ(p.bubble_count, 1u);
        // A bubble's x is held in whole pixels and its y in fixed point, which is why this line
        // compares plain numbers and the next converts with `from_pixels`.
        EXPECT_EQ(p.bubbles[0].x, x);
        EXPECT_EQ(p.bubbles[0].y, from_pixels(80 + at.y));
    }
    // With the player's bubble array already full, adding another has to leave the count alone,
    // since one more would lie past the last slot.
    Player full;
    full.bubble_count = max_bubbles;
    add_bubble(water_pack(), full);
    EXPECT_EQ(full.bubble_count, max_bubbles);
}

TEST(Bubbles, BurstWhenTheirTopPassesTheWatersTop) {
    const int64_t top = params().looks.bubble_top;
    // The two cases sit on either side of the limit. From the top itself any rise goes past it;
    // from 2 pixels below, even a full rise of 2 ends exactly on it, which is not yet past.
    const struct {
        Fixed y;
        bool bursts;
    } cases[] = {
        {from_pixels(top), true},       // any rise takes it above
        {from_pixels(top + 2), false},  // no rise is over 2 pixels
    };
    for (const auto& c : cases) {
        auto s = start_session(water_pack());
        step(*s, 0);
        Player& p = s->game->players[0];
        p.bubble_count = 1;
        p.bubbles[0] = {100, c.y};
        // A wait well above 1 keeps a new bubble from joining in the tested step, so the count
        // tells only whether the old one burst.
        p.bubble_wait = 5;
        step(*s, 0);
        EXPECT_EQ(p.bubble_count, c.bursts ? 0u : 1u) << whole_pixels(c.y);
        if (!c.bursts) {
            // The bubble that survives must still have moved, or a bubble that stood still would
            // pass as one that did not burst.
            EXPECT_LT(p.bubbles[0].y, c.y);
        }
    }
}

TEST(Bubbles, TheCapHoldsTheNextUntilOneHasBurst) {
    auto s = start_session(water_pack());
    step(*s, 0);
    Player& p = s->game->players[0];
    // The scene below is built for a cap of exactly two bubbles. If the built-in value changes,
    // this stops the test before its other checks mislead.
    ASSERT_EQ(params().looks.bubble_count, 2u);
    p.bubble_count = 2;
    p.bubbles[0] = {100, from_pixels(150)};
    p.bubbles[1] = {100, from_pixels(160)};
    // The wait runs out at once, and the steps after that must find it at 0 and the cap still
    // full. A wait drawn anew while capped would show as a value other than 0.
    p.bubble_wait = 1;
    step(*s, 0, 3);
    EXPECT_EQ(p.bubble_count, 2u) << "no third bubble";
    EXPECT_EQ(p.bubble_wait, 0u) << "the wait stays run out";
    // One bubble is put at the water's top so that its next rise bursts it. The other stays far
    // enough below to keep the count at 1.
    p.bubbles[0].y = from_pixels(params().looks.bubble_top);
    step(*s, 0);
    // The count is 1 and not 2 here: a place freed by a burst is filled in the next step, not in
    // the one where the burst happens.
    EXPECT_EQ(p.bubble_count, 1u) << "burst";
    step(*s, 0);
    EXPECT_EQ(p.bubble_count, 2u) << "the next one comes at once";
    EXPECT_NE(p.bubble_wait, 0u);
}

TEST(Bubbles, WhileTheWorldWaitsTheyRiseButNoneComes) {
    auto s = start_session(water_pack());
    step(*s, 0);
    Player& p = s->game->players[0];
    // Growing is what makes the world wait. With two frames left it lasts through the one step
    // taken below.
    p.mode = GrowMode{.frames = 2, .from = Power::small};
    p.bubble_count = 1;
    p.bubbles[0] = {100, from_pixels(150)};
    p.bubble_wait = 1;
    step(*s, 0);
    EXPECT_EQ(p.bubble_count, 1u);
    // The wait keeps its 1, so the countdown stands still along with the world, while the bubble's
    // own rise goes on.
    EXPECT_EQ(p.bubble_wait, 1u);
    EXPECT_LT(p.bubbles[0].y, from_pixels(150));
}

// Swarms.

// A session on a wide water area with these swarms, after its first step; the camera at 0.
std::unique_ptr<testing::Session> swarm_session(std::vector<pack::Swarm> swarms, bool expert = false,
                                                size_t columns = 128) {
    pack::Pack pack = water_pack(columns);
    pack.areas[0].swarms = std::move(swarms);
    return start_session(std::move(pack), 1, expert);
}

// The send point and the start edge of the view at camera x.
int64_t send_x(const testing::Session& s) {
    // Worked out from the camera as it is now, so this gives the right place only while the camera
    // is where it was when the swarm sent.
    return last_column(compute_view_window(*s.game, s.pack)) + params().swarms.swarm_entry;
}
// The division rounds down to a multiple of 16. With a margin of 32, camera x 0 gives 287 / 16 *
// 16 = 272 and camera x 16 gives 303 / 16 * 16 = 288, so moving the camera by 16 moves the edge by
// 16.
int64_t start_edge(int64_t camera_x) { return (camera_x + 255 + params().enemies.spawn_margin) / 16 * 16; }

// Left to its defaults, a swarm has no end position and is not kept to hard runs.
pack::Swarm swarm(pack::SwarmKind kind, int64_t from, std::optional<int64_t> to = std::nullopt, bool hard_only = false) {
    return pack::Swarm{kind, from, to, hard_only};
}

TEST(Swarms, StartWhenTheViewReachesThemAndStopAtTheirEnd) {
    // One 16-pixel step past the edge at camera 0, so the swarm is out of reach at first and
    // exactly reached once the camera is at 16.
    const int64_t from = start_edge(0) + 16;
    auto s = swarm_session({swarm(pack::SwarmKind::fish, from, from + 64)});
    Game& g = *s->game;
    send_swarms(g, s->pack);
    EXPECT_FALSE(g.swarms.started[0]) << "the view is not there yet";
    g.camera.x = 16;
    send_swarms(g, s->pack);
    EXPECT_TRUE(g.swarms.started[0]);
    EXPECT_TRUE(g.swarms.active[0]);
    EXPECT_EQ(objects_of<Fish>(g).size(), 1u) << "it sends in the step it starts";
    // At camera x 80 the start edge equals the swarm's end exactly, so reaching the end is enough
    // to stop it.
    g.camera.x = 16 + 64;
    send_swarms(g, s->pack);
    EXPECT_FALSE(g.swarms.active[0]);
    // The camera goes back to where the edge is inside the swarm's range again. A check of the
    // range alone would start it a second time.
    g.camera.x = 16;
    send_swarms(g, s->pack);
    EXPECT_FALSE(g.swarms.active[0]) << "never restarted";
    EXPECT_EQ(objects_of<Fish>(g).size(), 1u);
}

TEST(Swarms, WhoNeverStart) {
    // One left of the camera at the area's load; one for hard runs only.
    auto left = swarm_session({swarm(pack::SwarmKind::fish, 100)});
    // Loading the area at x 600 puts the camera past the swarm's start at 100. The assertion after
    // it makes sure of that, as the test would otherwise show nothing.
    load_area(*left->game, left->pack, 0, 600, EntryKind::start, CameraHold::free);
    ASSERT_GT(left->game->camera.x, 100);
    send_swarms(*left->game, left->pack);
    EXPECT_FALSE(left->game->swarms.active[0]);

    for (const bool expert : {false, true}) {
        // Position 100 is already within reach at camera 0, so whether the run is a hard one is
        // all that decides.
        auto s = swarm_session({swarm(pack::SwarmKind::fish, 100, std::nullopt, true)}, expert);
        send_swarms(*s->game, s->pack);
        EXPECT_EQ(s->game->swarms.active[0], expert);
    }
}

TEST(Swarms, AFishSwarmDrawsSlownessAndHeight) {
    const auto& water = params().water;
    // Shares of 1/1 and 0/1 settle the outcome whatever is drawn, so the expected speed needs no
    // look at the drawn number. Without a share the fish is fast.
    const struct {
        std::optional<Fraction> share;
        bool slow;
    } cases[] = {{std::nullopt, false}, {Fraction{1, 1}, true}, {Fraction{0, 1}, false}};
    for (const auto& c : cases) {
        auto s = swarm_session({swarm(pack::SwarmKind::fish, 0)});
        s->pack.levels[0].slow_share = c.share;
        Game& g = *s->game;
        send_swarms(g, s->pack);
        // A second generator from the same seed repeats the draws in the game's order: slowness
        // first, then height. The first is drawn and dropped, and it is made even when the level
        // has no share, so the sequence does not depend on the level.
        RandomState mirror;
        next_random(mirror);
        const int64_t height = water.swarm_heights[next_random(mirror) % water.swarm_heights.size()];
        EXPECT_EQ(g.random, mirror) << "two draws";
        auto fish = objects_of<Fish>(g);
        ASSERT_EQ(fish.size(), 1u);
        const Fish& f = *payload_as<Fish>(*fish[0]);
        EXPECT_EQ(fish[0]->x, from_pixels(send_x(*s)));
        EXPECT_EQ(fish[0]->y, from_pixels(height));
        EXPECT_EQ(fish[0]->dx, -fixed(c.slow ? water.fish_speed.slow : water.fish_speed.fast));
        EXPECT_EQ(f.fast, !c.slow);
        EXPECT_FALSE(f.bobs);
        EXPECT_TRUE(f.bob_up);
        EXPECT_EQ(f.bob_centre, height);
        EXPECT_FALSE(f.enemy.placement);
        // The call that sends already counts as the first of the round, so one less than the full
        // number is left.
        EXPECT_EQ(g.swarms.state[0].countdown, water.fish_swarm_frames - 1);
    }
}

TEST(Swarms, AFishSwarmAtItsCapWaitsAWholeRoundBeforeItTriesAgain) {
    const auto& water = params().water;
    auto s = swarm_session({swarm(pack::SwarmKind::fish, 0)});
    Game& g = *s->game;
    Object swimming;
    swimming.x = from_pixels(2000);  // far away: it stays as it is
    swimming.payload = Fish{};
    for (uint32_t i = 0; i < water.fish_swarm_cap; ++i) spawn_object(g, swimming);
    Object bobbing = swimming;
    bobbing.payload = Fish{.enemy = {}, .fast = false, .bobs = true};
    spawn_object(g, bobbing);  // placed fish do not count
    send_swarms(g, s->pack);
    EXPECT_EQ(g.random, RandomState{}) << "nothing drawn";
    EXPECT_EQ(g.swarms.state[0].countdown, water.fish_swarm_frames - 1);
    // The table holds the cap's worth of swimming fish and then the bobbing one. Cutting the count
    // to the cap less one drops the bobbing fish and one swimming fish from its end.
    g.object_count = static_cast<uint16_t>(water.fish_swarm_cap - 1);  // one swimming fish fewer
    // The first call left the countdown at the round less one, and these calls bring it to 0. With
    // a round of 4 it goes 3, 2, 1, 0, and the call after that tries again.
    for (uint32_t i = 1; i < water.fish_swarm_frames; ++i) send_swarms(g, s->pack);
    EXPECT_EQ(objects_of<Fish>(g).size(), water.fish_swarm_cap - 1) << "not before the round is over";
    send_swarms(g, s->pack);
    EXPECT_EQ(objects_of<Fish>(g).size(), water.fish_swarm_cap);
}

TEST(Swarms, AFullTableLeavesTheFishOutButTheCountdownMovesOn) {
    auto s = swarm_session({swarm(pack::SwarmKind::fish, 0)});
    Game& g = *s->game;
    Object lift;
    lift.payload = Lift{};
    while (g.object_count < max_objects) spawn_object(g, lift);
    // Noted before the attempt, to show that a fish with no room still uses up its number and both
    // its draws. Later serials and draws then do not depend on whether the table was full.
    const uint32_t serial = g.next_serial;
    send_swarms(g, s->pack);
    EXPECT_EQ(g.object_count, max_objects);
    EXPECT_EQ(g.next_serial, serial + 1) << "the serial number is used all the same";
    EXPECT_EQ(g.random, advanced(2));
    EXPECT_EQ(g.swarms.state[0].countdown, params().water.fish_swarm_frames - 1);
}

TEST(Swarms, ALeapingFishSwarmDrawsItsWaitEvenWhenCapped) {
    const auto& leap = params().leaping_fish;
    for (const bool expert : {false, true}) {
        auto s = swarm_session({swarm(pack::SwarmKind::leaping_fish, 0)}, expert);
        Game& g = *s->game;
        Object fish;
        fish.x = from_pixels(2000);
        fish.payload = LeapingFish{};
        // Fills the table up to the normal cap. An ordinary run must send nothing more, while a
        // hard run has room for one.
        for (uint32_t i = 0; i < leap.leap_cap; ++i) spawn_object(g, fish);
        send_swarms(g, s->pack);
        RandomState mirror;
        // The wait is drawn first, before the cap is looked at, so it matches in both runs. In the
        // hard run the new fish takes further draws, which is why the whole generator is compared
        // just for the ordinary run.
        const uint32_t wait = leap.leap_waits[next_random(mirror) % leap.leap_waits.size()];
        EXPECT_EQ(g.swarms.state[0].countdown, wait);
        EXPECT_EQ(objects_of<LeapingFish>(g).size(), expert ? leap.leap_cap + 1 : leap.leap_cap)
            << "the hard cap is higher";
        if (!expert) {
            EXPECT_EQ(g.random, mirror) << "only the wait was drawn";
        }
        // The countdown runs down to 1 before the next try.
        for (uint32_t i = 1; i < wait; ++i) send_swarms(g, s->pack);
        EXPECT_EQ(g.swarms.state[0].countdown, 1u);
    }
}

TEST(Swarms, ALeapingFishStartsBesideTheFollowedPlayer) {
    const auto& leap = params().leaping_fish;
    // The three cases pick the three speed lists. One unit below the limit is still slower, and
    // the limit itself is already faster. The last speed is negative, so it is the size of the
    // speed that counts, not its direction.
    const struct {
        Fixed vx;
        const std::vector<Fraction>* speeds;
    } cases[] = {
        {0, &leap.leap_speeds.standing},
        {fixed(leap.leap_fast_from) - 1, &leap.leap_speeds.slower},
        {-fixed(leap.leap_fast_from), &leap.leap_speeds.faster},
    };
    for (const auto& c : cases) {
        auto s = swarm_session({swarm(pack::SwarmKind::leaping_fish, 0)});
        Game& g = *s->game;
        Player& p = g.players[0];
        // Half a pixel is added to show that the offset is measured from the whole pixel, 120.
        p.x = from_pixels(120) + fixed_one / 2;
        p.vx = c.vx;
        send_swarms(g, s->pack);
        RandomState mirror;
        next_random(mirror);  // the wait
        const int64_t offset = leap.leap_offsets[next_random(mirror) % leap.leap_offsets.size()];
        // A chance n/d comes up when the remainder of the draw by d is below n: with 3/4, the
        // remainders 0, 1 and 2 put the fish on the right and 3 on the left. The order of draws is
        // wait, offset, side, speed.
        const bool right = next_random(mirror) % leap.leap_right_chance.d < leap.leap_right_chance.n;
        const Fixed speed = fixed((*c.speeds)[next_random(mirror) % c.speeds->size()]);
        EXPECT_EQ(g.random, mirror);
        auto fish = objects_of<LeapingFish>(g);
        ASSERT_EQ(fish.size(), 1u);
        EXPECT_EQ(fish[0]->x, from_pixels(right ? 120 + offset : 120 - offset));
        EXPECT_EQ(fish[0]->y, from_pixels(leap.leap_start));
        // Beside a standing player the fish leaps toward him, so from his right it goes left. In
        // the moving cases it goes right from either side, even when he runs left.
        EXPECT_EQ(fish[0]->dx, c.vx == 0 && right ? -speed : speed);
        EXPECT_EQ(fish[0]->dy, fixed(leap.leap.speed));
    }
}

TEST(Swarms, ABulletSwarmWaitsForItsLastBulletAndTheGap) {
    const auto& bullets = params().bullets;
    auto s = swarm_session({swarm(pack::SwarmKind::flying_bullets, 0)});
    Game& g = *s->game;
    send_swarms(g, s->pack);
    auto sent = objects_of<Bullet>(g);
    ASSERT_EQ(sent.size(), 1u);
    RandomState mirror;
    EXPECT_EQ(sent[0]->y, from_pixels(bullets.bullet_heights[next_random(mirror) % bullets.bullet_heights.size()]));
    EXPECT_EQ(sent[0]->x, from_pixels(send_x(*s)));
    EXPECT_EQ(sent[0]->dx, fixed(bullets.fly_bullet_speed));
    EXPECT_TRUE(payload_as<Bullet>(*sent[0])->swarm);
    EXPECT_TRUE(has_event(g.events, Event::bullet_in));
    // Unlike a fish swarm's countdown, this one holds the full number after the sending call.
    EXPECT_EQ(g.swarms.state[0].countdown, bullets.fly_bullet_frames);

    // Runs five calls past the end of the gap. The countdown must rest at 0 and not start over
    // while the swarm's own bullet is in the table.
    for (uint32_t i = 0; i < bullets.fly_bullet_frames + 5; ++i) send_swarms(g, s->pack);
    EXPECT_EQ(objects_of<Bullet>(g).size(), 1u) << "the first is still there";
    EXPECT_EQ(g.swarms.state[0].countdown, 0u);
    // A cannon's bullet does not hold it back.
    g.objects[0].payload = Bullet{};
    // The changed payload no longer has its swarm mark, and the gap is long over, so the very next
    // call sends. The count of 2 is the cannon's bullet and the new one.
    send_swarms(g, s->pack);
    EXPECT_EQ(objects_of<Bullet>(g).size(), 2u);
}

TEST(Swarms, AFlameSwarmSendsByItsPatternUntilABossComes) {
    const auto& castle = params().castle;
    const auto& swarms = params().swarms;
    for (const bool expert : {false, true}) {
        auto s = swarm_session({swarm(pack::SwarmKind::boss_flames, 0)}, expert);
        Game& g = *s->game;
        send_swarms(g, s->pack);
        auto flames = objects_of<BossFlame>(g);
        ASSERT_EQ(flames.size(), 1u);
        RandomState mirror;
        const int64_t height = castle.flame_heights[next_random(mirror) % castle.flame_heights.size()];
        EXPECT_EQ(flames[0]->y, from_pixels(height));
        EXPECT_EQ(payload_as<BossFlame>(*flames[0])->target_y, height);
        EXPECT_EQ(flames[0]->dx, -fixed(expert ? castle.hard_flame_speed : castle.flame_speed));
        EXPECT_TRUE(has_event(g.events, Event::flame));
        // With 10 from the pattern, a swarm gap of 5 and 2 less on hard runs, the gap is 13 there.
        // The sending call leaves 12, twelve more calls send nothing, and the next one sends the
        // second flame.
        const uint32_t gap = castle.flame_pattern[0] + swarms.flame_swarm_gap - (expert ? swarms.hard_swarm_less : 0);
        EXPECT_EQ(g.swarms.state[0].countdown, gap - 1);
        // The step has moved on to the next entry of the pattern, which sets the gap after the
        // second flame.
        EXPECT_EQ(g.swarms.state[0].step, 1u);
        for (uint32_t i = 1; i < gap; ++i) send_swarms(g, s->pack);
        EXPECT_EQ(objects_of<BossFlame>(g).size(), 1u);
        send_swarms(g, s->pack);
        EXPECT_EQ(objects_of<BossFlame>(g).size(), 2u);
    }

    auto s = swarm_session({swarm(pack::SwarmKind::boss_flames, 0)});
    Game& g = *s->game;
    Object boss;
    boss.payload = Boss{};
    spawn_object(g, boss);
    send_swarms(g, s->pack);
    EXPECT_FALSE(g.swarms.active[0]);
    // Takes the boss away by emptying the table. The swarm's start is still in reach, so a stop
    // that lasted just as long as the boss was there would let a flame come now.
    g.object_count = 0;
    send_swarms(g, s->pack);
    EXPECT_TRUE(objects_of<BossFlame>(g).empty()) << "stopped for good";
}

TEST(Swarms, ADrifterComesBackAfterItsEggTimes) {
    const auto& drifters = params().drifters;
    auto s = swarm_session({swarm(pack::SwarmKind::drifter, 0)});
    Game& g = *s->game;
    Drifter down;
    // It stays in the table after it is beaten, so the counts below include it: 1 means that
    // nothing was sent, 2 that a new one came.
    down.enemy.beaten = true;
    Object beaten;
    beaten.payload = down;
    spawn_object(g, beaten);  // a beaten drifter does not hold it back
    // The number of the call that sends. With a return of 3 and 4 frames to an egg it is 1 + 2 * 4
    // = 9, so eight calls bring nothing and the ninth brings the drifter.
    const uint32_t calls = 1 + (drifters.drifter_return - 1) * drifters.egg_frames;
    for (uint32_t i = 1; i < calls; ++i) send_swarms(g, s->pack);
    EXPECT_EQ(objects_of<Drifter>(g).size(), 1u);
    send_swarms(g, s->pack);
    auto sent = objects_of<Drifter>(g);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]->x, from_pixels(send_x(*s)));
    EXPECT_EQ(sent[1]->y, from_pixels(drifters.drifter_y));
    EXPECT_TRUE(payload_as<Drifter>(*sent[1])->turned);
    // While it lives the countdown runs as its egg timer, and no other comes.
    const uint32_t countdown = g.swarms.state[0].countdown;
    send_swarms(g, s->pack);
    EXPECT_EQ(g.swarms.state[0].countdown, countdown - 1);
    EXPECT_EQ(objects_of<Drifter>(g).size(), 2u);
}

TEST(Swarms, WhatASwarmSendsIsHandledByTheStepsThirdPass) {
    auto s = swarm_session({swarm(pack::SwarmKind::fish, 0)});
    // A whole step is taken here, not a direct call of `send_swarms`, because the order of sending
    // and passes within the step is what is tested.
    step(*s, 0);
    auto fish = objects_of<Fish>(*s->game);
    ASSERT_EQ(fish.size(), 1u);
    EXPECT_EQ(fish[0]->age, 1u) << "met by a pass, which only starts it";
}

TEST(Swarms, TheCastleStopsThemAndClearsAllButBossesAndBridges) {
    auto s = swarm_session({swarm(pack::SwarmKind::fish, 0), swarm(pack::SwarmKind::drifter, 0)});
    Game& g = *s->game;
    send_swarms(g, s->pack);
    Walker walker;
    walker.enemy.placement = 3;
    Object placed;
    placed.payload = walker;
    // The walker is spawned straight into the table, so the fate of its placement has to be marked
    // live by hand before the clearing can change it.
    g.area_state.placement_fates[3] = PlacementFate::live;
    spawn_object(g, placed);
    Object boss;
    boss.payload = Boss{};
    spawn_object(g, boss);
    Object bridge;
    bridge.payload = Bridge{};
    spawn_object(g, bridge);
    stop_swarms_for_castle(g);
    EXPECT_TRUE(g.swarms.active.none());
    // The fish and the walker are gone, and the two that remain move to the front of the table in
    // their old order.
    ASSERT_EQ(g.object_count, 2u);
    EXPECT_EQ(kind_of(g.objects[0]), ObjectKind::boss);
    EXPECT_EQ(kind_of(g.objects[1]), ObjectKind::bridge);
    // Clearing the walker also closes its placement, so the area no longer holds it as live.
    EXPECT_EQ(g.area_state.placement_fates[3], PlacementFate::done);
    send_swarms(g, s->pack);
    EXPECT_EQ(g.object_count, 2u) << "nothing restarts them";
}

// The kinds.

// A session on a water area after its first step, with one object of the template in it.
struct KindSession {
    std::unique_ptr<testing::Session> s;
    // Points into the game owned by `s`. Moving the struct moves the owner and not the game, so
    // the pointer still holds after a return by value. It lasts no longer than the session.
    Object* object = nullptr;
};
KindSession with_object(const Object& made) {
    KindSession k{start_session(water_pack())};
    // The step comes before the spawn, so the object has had no update yet when a test makes its
    // first one.
    step(*k.s, 0);
    k.object = spawn_object(*k.s->game, made);
    return k;
}

TEST(Fish, APlacedFishBobsAboutItsHomeOnePixelEveryBobFrames) {
    const auto& water = params().water;
    Object made;
    made.x = from_pixels(200);
    made.y = from_pixels(100);
    made.dx = -fixed(water.fish_speed.slow);
    made.payload = Fish{.enemy = {}, .fast = false, .bobs = true, .bob_up = true, .bob_centre = 100, .bob_wait = 0};
    auto k = with_object(made);
    // A set keeps the heights sorted, so its first and last entries are the two ends of the bob.
    std::set<int64_t> heights;
    int moves = 0;
    // A full bob goes up one span, down two and up one again, four spans of one-pixel moves, plus
    // one update. With 3 frames and a span of 2 that is 25 updates and 25 / 3 + 1 = 9 moves, at
    // updates 0, 3, 6 and so on to 24.
    const int updates = static_cast<int>(water.bob_frames) * 4 * static_cast<int>(water.bob_span) + 1;
    for (int i = 0; i < updates; ++i) {
        const Fixed y = k.object->y;
        update_fish(*k.s->game, k.s->pack, *k.object);
        if (k.object->y != y) ++moves;
        heights.insert(whole_pixels(k.object->y));
    }
    EXPECT_EQ(*heights.begin(), 100 - water.bob_span);
    EXPECT_EQ(*heights.rbegin(), 100 + water.bob_span);
    EXPECT_EQ(moves, updates / static_cast<int>(water.bob_frames) + 1) << "the first step at once, then one a round";
    EXPECT_EQ(k.object->x, from_pixels(200) + updates * made.dx);

    // The bob fields are filled in as before, so `bobs` being false is what must keep the height
    // still.
    made.payload = Fish{.enemy = {}, .fast = true, .bobs = false, .bob_up = true, .bob_centre = 100, .bob_wait = 0};
    auto swarmed = with_object(made);
    for (int i = 0; i < 40; ++i) update_fish(*swarmed.s->game, swarmed.s->pack, *swarmed.object);
    EXPECT_EQ(swarmed.object->y, from_pixels(100)) << "a swarm's fish swims level";
}

TEST(LeapingFish, LeapsInAnArcAndDropsStraightOnceStomped) {
    const auto& leap = params().leaping_fish;
    // Both cases start with the same speed along x. Once stomped, the fish falls by the drop's own
    // gravity and top speed, and its `dx` no longer moves it.
    const struct {
        bool stomped;
        params::Fall fall;
        Fixed dx;
    } cases[] = {
        {false, params::Fall{leap.leap.gravity, leap.leap.max}, from_pixels(1)},
        {true, leap.leap_drop, 0},
    };
    for (const auto& c : cases) {
        Object made;
        made.x = from_pixels(120);
        made.y = from_pixels(leap.leap_start);
        made.dx = from_pixels(1);
        made.dy = fixed(leap.leap.speed);
        made.payload = LeapingFish{.enemy = {}, .stomped = c.stomped};
        auto k = with_object(made);
        Fixed y = made.y, dy = made.dy;
        for (int i = 0; i < 60; ++i) {
            update_leaping_fish(*k.s->game, k.s->pack, *k.object);
            // The expected path moves by the old speed first and adds gravity afterwards, up to
            // the top speed. In the other order every position would be off by one step of
            // gravity.
            y += dy;
            dy = std::min(dy + fixed(c.fall.gravity), fixed(c.fall.max));
        }
        EXPECT_EQ(k.object->y, y) << c.stomped;
        EXPECT_EQ(k.object->dy, dy) << c.stomped;
        EXPECT_EQ(k.object->x, made.x + 60 * c.dx) << c.stomped;
    }
}

TEST(LavaJumper, LeapsFirstWhenItsFirstWaitRunsOutThenAtDrawnWaits) {
    const auto& lava = params().lava_jumpers;
    Object made;
    made.x = from_pixels(150);
    made.y = from_pixels(lava.lava_start);
    made.payload = LavaJumper{.enemy = {}, .wait = lava.lava_first};
    auto k = with_object(made);
    Game& g = *k.s->game;
    const RandomState before = g.random;
    // One call fewer than the first wait. The leap has to come in the call that brings the wait to
    // 0, which is the next one.
    for (uint32_t i = 1; i < lava.lava_first; ++i) update_lava_jumper(g, k.s->pack, *k.object);
    EXPECT_EQ(g.random, before) << "no leap yet";
    EXPECT_GE(k.object->y, from_pixels(lava.lava_start)) << "it waits below";
    update_lava_jumper(g, k.s->pack, *k.object);

    RandomState mirror = before;
    // The leap draws its next wait first and its speed second. Swapping the two would give other
    // values from the same seed.
    const uint32_t wait = lava.lava_waits[next_random(mirror) % lava.lava_waits.size()];
    const Fixed most = fixed(lava.lava_speed_rand);
    // The added 1 lets the largest extra speed be drawn as well: with a `most` of 3 the remainders
    // run from 0 to 3.
    const Fixed dy = fixed(lava.lava_speed) + static_cast<Fixed>(next_random(mirror) % static_cast<uint64_t>(most + 1));
    EXPECT_EQ(g.random, mirror);
    EXPECT_EQ(payload_as<LavaJumper>(*k.object)->wait, wait);
    // The leaping call already moves the jumper by the drawn speed, and gravity changes `dy` after
    // that.
    EXPECT_EQ(k.object->y, from_pixels(lava.lava_start) + dy);
    EXPECT_EQ(k.object->dy, std::min(dy + fixed(lava.lava_fall.gravity), fixed(lava.lava_fall.max)));

    for (uint32_t i = 1; i < wait; ++i) update_lava_jumper(g, k.s->pack, *k.object);
    const RandomState between = g.random;
    EXPECT_EQ(between, mirror) << "no draw while it waits";
    update_lava_jumper(g, k.s->pack, *k.object);
    EXPECT_NE(g.random, between) << "the next leap";
}


TEST(WaterEnemies, TouchesOfThePlayers) {
    const auto& enemies = params().enemies;
    using testing::points;
    // The water flag matters to the leaping fish: the same falling player stomps it on dry land
    // and is hurt by it in water. Being invincible beats the fish and swimmers either way, with
    // points shown.
    const struct {
        const char* name;
        ObjectPayload payload;
        bool water;
        bool invincible;
        bool dies;                            // the small player is hurt
        bool beaten;
        std::optional<PopupContent> popup;
        bool stomped;
    } cases[] = {
        {"fish falls on", Fish{}, false, false, true, false, std::nullopt, false},
        {"fish, invincible", Fish{}, true, true, false, true, points(enemies.defeat_points.fish), false},
        {"swimmer falls on", PulsingSwimmer{}, true, false, true, false, std::nullopt, false},
        {"swimmer, invincible", PulsingSwimmer{}, true, true, false, true, points(enemies.defeat_points.fish), false},
        {"leaping fish stomped", LeapingFish{}, false, false, false, false, points(enemies.stomp_points.leaping_fish), true},
        {"leaping fish in water", LeapingFish{}, true, false, true, false, std::nullopt, false},
        {"leaping fish, invincible", LeapingFish{}, false, true, false, true, points(enemies.defeat_points.leaping_fish), false},
        {"lava jumper falls on", LavaJumper{.enemy = {}, .wait = 50}, false, false, true, false, std::nullopt, false},
        // Knocked off but not beaten: it comes back at its next leap.
        {"lava jumper, invincible", LavaJumper{.enemy = {}, .wait = 50}, false, true, false, false,
         points(enemies.defeat_points.lava_jumper), false},
    };
    for (const auto& c : cases) {
        pack::Pack pack = testing::enemy_pack();
        pack.areas[0].water = c.water;
        auto s = testing::enemy_session(std::move(pack));
        Game& g = *s->game;
        Player& p = g.players[0];
        // Falling and off the ground is what makes a touch from above count as a stomp where a
        // kind allows one. The same fall is used for the kinds that hurt him, to show that it does
        // not help there.
        p.vy = fixed_one;  // falling
        p.on_ground = false;
        p.invincible_left = c.invincible ? 100 : 0;
        Object& o = testing::put(g, 200, testing::player_y + 16, c.payload);
        update_object_kind(g, s->pack, o);
        EXPECT_EQ(mode_of(p) == PlayerMode::dying, c.dies) << c.name;
        // A stomped leaping fish is not marked as beaten. It keeps its place in the table and
        // drops, with `stomped` as its own mark.
        EXPECT_EQ(enemy_part(o)->beaten, c.beaten) << c.name;
        const auto shown = testing::popups(g);
        if (c.popup) {
            // The whole list is compared, so a second popup from the same touch would fail as
            // well.
            EXPECT_EQ(shown, std::vector<PopupContent>{*c.popup}) << c.name;
        } else {
            EXPECT_TRUE(shown.empty()) << c.name;
        }
        if (const LeapingFish* fish = payload_as<LeapingFish>(o)) {
            EXPECT_EQ(fish->stomped, c.stomped) << c.name;
        }
        if (c.stomped) {
            EXPECT_EQ(p.vy, testing::fx(enemies.stomp_bounce_low)) << c.name;
            const Fixed y = o.y;
            // A second update is needed to see the drop, as the first one spent its touch on the
            // stomp.
            update_object_kind(g, s->pack, o);
            EXPECT_GT(o.y, y) << c.name << ": it drops";
            EXPECT_EQ(o.x, from_pixels(200)) << c.name << ": straight down";
        }
    }
}

// A placed swimmer in the water session, with turns switched off.
struct SwimmerWorld {
    KindSession k;
    // Looks the payload up anew at each call, and `std::get` throws if the object holds another
    // kind.
    PulsingSwimmer& swimmer() { return std::get<PulsingSwimmer>(k.object->payload); }
    void update() { update_pulsing_swimmer(*k.s->game, k.s->pack, *k.object); }
};
SwimmerWorld swimmer_at(int64_t x, int64_t y, int64_t player_y) {
    pack::Pack pack = water_pack();
    // A chance of 0/1 can't come up, so the swimmer keeps to the left and its path can be worked
    // out without following the draws.
    pack.params.water.turn_chance = {0, 1};
    SwimmerWorld w{KindSession{start_session(std::move(pack))}};
    step(*w.k.s, 0);
    Player& p = w.k.s->game->players[0];
    p.x = from_pixels(40);
    // The player's height is left to the caller because it decides how long a swimmer sinks: it
    // goes on sinking while he is far below.
    p.y = from_pixels(player_y);
    w.k.object = spawn_object(*w.k.s->game, make_object(x, y, PulsingSwimmer{.enemy = {}, .clock = 0, .facing_left = true}));
    return w;
}

TEST(PulsingSwimmer, PulsesUpAndAlongThenSinksAtLeastTheSinkFrames) {
    const auto& water = params().water;
    auto w = swimmer_at(200, 150, 150);
    // A pulse: the speed rises a step every pulse_frames up to its top and falls back.
    int64_t pulse_px = 0;
    for (int64_t v = water.pulse_step; v < water.pulse_max; v += water.pulse_step) pulse_px += 2 * v;
    // With a step of 1, a top of 2 and 3 frames for a speed, the speeds 1, 2 and 1 add up to 4,
    // times 3 is 12 pixels. It moves that far left and that far up.
    pulse_px = (pulse_px + water.pulse_max) * water.pulse_frames;
    // In the same example the pulse takes 3 * 2 * 2 / 1 = 12 updates. Eleven of them cover the
    // full 12 pixels, and the twelfth turns it to sinking without a move.
    const uint32_t pulse_end = water.pulse_frames * static_cast<uint32_t>(2 * water.pulse_max / water.pulse_step);
    for (uint32_t i = 1; i < pulse_end; ++i) w.update();
    EXPECT_EQ(w.k.object->x, from_pixels(200 - pulse_px));
    EXPECT_EQ(w.k.object->y, from_pixels(150 - pulse_px));
    EXPECT_FALSE(w.swimmer().sinking);
    w.update();
    EXPECT_TRUE(w.swimmer().sinking);
    EXPECT_EQ(w.swimmer().sink_steps, 1u);
    EXPECT_EQ(w.k.object->x, from_pixels(200 - pulse_px)) << "it does not move as the pulse ends";

    // It sinks sink_frames steps by the step cycle, and its look opens for the last of them.
    const Fixed top = w.k.object->y;
    // Level with the swimmer, he gives it no reason to sink on, so the sink lasts just its
    // minimum.
    w.k.s->game->players[0].y = top;  // not far below it
    int64_t sunk = 0;
    int open = 0;
    uint32_t steps = 0;
    // The limit of 1000 ends the loop if the sinking does not, and the check on `steps` then
    // fails.
    while (w.swimmer().sinking && steps < 1000) {
        w.update();
        ++steps;
        if (w.swimmer().sinking) {
            // The cycle is text whose character codes are the pixels to sink, read at the clock as
            // it stands after the update. The unsigned cast keeps a code above 127 from counting
            // as negative. The update that ends the sink is left out, as it moves nothing.
            sunk += static_cast<unsigned char>(water.swimmer_sink[w.swimmer().clock % water.swimmer_sink.size()]);
        }
        // The look is set by `update_poses` and not by the swimmer's own update, so it has to run
        // after each update for the open frames to be counted.
        update_poses(*w.k.s->game, w.k.s->pack);
        if (w.k.object->look.record && w.k.object->look.record->pose == PoseId::pulsing_swimmer_open) ++open;
    }
    EXPECT_EQ(steps, water.sink_frames);
    EXPECT_EQ(w.k.object->y, top + from_pixels(sunk));
    EXPECT_EQ(open, static_cast<int>(params().looks.swimmer_open_look));
}

TEST(PulsingSwimmer, SinksOnWhileThePlayerIsFarBelowAndNeverRisesAboveItsTop) {
    const auto& water = params().water;
    auto w = swimmer_at(200, 60, 60 + water.sink_above + 100);
    w.swimmer().sinking = true;
    // The minimum of sink frames is already used up, so the player's depth is all that can keep it
    // sinking. The extra 100 pixels keep him far below through all 20 updates.
    w.swimmer().sink_steps = water.sink_frames;
    for (int i = 0; i < 20; ++i) w.update();
    EXPECT_TRUE(w.swimmer().sinking);
    EXPECT_GT(w.k.object->y, from_pixels(60));

    // Three pixels below its top and level with the player, it soon pulses upward into the limit.
    auto high = swimmer_at(200, water.swimmer_top + 3, water.swimmer_top + 3);
    // A smaller y is higher up, so the highest point is kept with `std::min`, starting from where
    // the swimmer is placed.
    int64_t highest = water.swimmer_top + 3;
    for (int i = 0; i < 100; ++i) {
        high.update();
        highest = std::min(highest, whole_pixels(high.k.object->y));
    }
    EXPECT_EQ(highest, water.swimmer_top);
    EXPECT_EQ(high.k.object->y % fixed_one, 0) << "held at its top in whole pixels";
}

TEST(PulsingSwimmer, TurnsTowardThePlayerByItsChance) {
    for (const bool expert : {false, true}) {
        pack::Pack pack = water_pack();
        pack.params.water.turn_chance = {1, 1};
        // The two chances are opposites, 1/1 and 0/1, so a hard run that used the ordinary chance,
        // or the other way round, would give the wrong side.
        pack.params.water.hard_turn_chance = {0, 1};
        auto s = start_session(std::move(pack), 1, expert);
        step(*s, 0);
        // The player is to the right of a swimmer that faces left, so a turn toward him is there
        // to be made.
        s->game->players[0].x = from_pixels(240);
        Object* o = spawn_object(*s->game, make_object(200, 100, PulsingSwimmer{.enemy = {}, .clock = 0, .facing_left = true}));
        update_pulsing_swimmer(*s->game, s->pack, *o);
        // The ordinary run turns it right and the hard run leaves it facing left, so the expected
        // value is the same as `expert`.
        EXPECT_EQ(std::get<PulsingSwimmer>(o->payload).facing_left, expert) << "the hard chance never comes up";
    }
}

}
}
