/*
 * Checks the movement and player contact of walking enemies, shells, pipe lurkers and pricklers,
 * one object at a time. A test opens an enemy session, puts an object at a chosen place and speed,
 * and calls its kind's update directly instead of running a whole game step. Player one therefore
 * stays where he is unless the test or the contact changes him, and his position and downward
 * speed decide between a stomp and a touch. Results are read from the object, its payload, the
 * player, the popups and the events.
 */
#include "game/enemy_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth::game {
namespace {

using testing::enemy_session;
using testing::enemy_y;
using testing::extra_life;
using testing::fx;
using testing::player_y;
using testing::points;
using testing::popups;
using testing::put;

// The enemy world's wall (column 20, rows 10 and 11) has its top at y 160.
constexpr int64_t wall_top_y = 160 - 15;

// Calls the kind's update alone, without the rest of a game step. An object that ends is therefore
// seen by its gone flag and can still be read afterwards.
void update(Game& g, const pack::Pack& pack, Object& o, int times = 1) {
    for (int i = 0; i < times; ++i) update_object_kind(g, pack, o);
}

// ---------------------------------------------------------------------------------------
// Walkers

TEST(Walker, WalksOnTheGroundAndTurnsAtWalls) {
    auto s = enemy_session();
    Game& g = *s->game;
    const Fixed walk = fx(s->pack.params.enemies.walk_speed);
    Object& w = put(g, 100, enemy_y, Walker{}, walk);
    // Column 20 starts at x 320. The wall is judged before the move, so the turn already counts in
    // this update: 307 - 1 = 306.
    Object& at_wall = put(g, 307, enemy_y, Walker{}, from_pixels(1));  // its right point is in column 20
    update(g, s->pack, w);
    update(g, s->pack, at_wall);
    EXPECT_EQ(w.x, from_pixels(100) + walk);
    EXPECT_EQ(w.y, from_pixels(enemy_y));
    EXPECT_TRUE(payload_as<Walker>(w)->enemy.on_ground);
    EXPECT_EQ(at_wall.dx, from_pixels(-1));
    EXPECT_EQ(at_wall.x, from_pixels(306));

    // Off the ground it falls by the enemy gravity.
    Object& air = put(g, 100, 60, Walker{}, walk);
    // The move comes before the gravity: the first update moves by a speed of 0 and then adds
    // gravity, and the second moves by that one gravity. Two updates thus lower it by a single
    // gravity, not by two.
    update(g, s->pack, air, 2);
    EXPECT_EQ(air.y, from_pixels(60) + fx(s->pack.params.enemies.enemy_gravity));
}

TEST(Walker, AStompFlattensItForGoodAndItOnlyCountsDown) {
    auto s = enemy_session();
    Game& g = *s->game;
    Player& p = g.players[0];
    const auto& enemies = s->pack.params.enemies;
    Object& w = put(g, 200, enemy_y, Walker{}, fx(enemies.walk_speed));
    // The player comes from above with a downward speed, which makes the contact a stomp.
    // Afterwards vy holds the stomp bounce, so it has to be set again for another try.
    p.y = from_pixels(150);
    p.vy = from_pixels(2);
    update(g, s->pack, w);
    EXPECT_EQ(payload_as<Walker>(w)->flat, 0u);
    EXPECT_EQ(popups(g), std::vector<PopupContent>{points(enemies.combo_points[0])});
    EXPECT_EQ(p.vy, fx(enemies.stomp_bounce));
    EXPECT_EQ(p.combo, 1u);

    // Lying flat it neither slides on nor is stomped again, and it ends after flat_frames.
    const Fixed x = w.x;
    // Clearing the contact and giving the player a downward speed again sets up a second stomp.
    // The combo and the popups must stay as they are, so it is the flat state that rules it out
    // and not the lasting contact.
    payload_as<Walker>(w)->enemy.touching[0] = false;
    p.vy = from_pixels(2);
    // The loop makes flat_frames - 1 updates after the stomp, the last ones in which the walker
    // still lies there; the single update after it completes the count. With flat_frames at 30,
    // for example, 29 updates leave it in place and the 30th ends it.
    for (uint32_t i = 1; i < enemies.flat_frames; ++i) update(g, s->pack, w);
    EXPECT_EQ(w.x, x);
    EXPECT_EQ(p.combo, 1u);
    EXPECT_EQ(popups(g).size(), 1u);
    EXPECT_FALSE(w.gone);
    update(g, s->pack, w);
    EXPECT_TRUE(w.gone);
    EXPECT_EQ(p.mode, ModeState{PlayMode{}});
}

TEST(Walker, HurtsAPlayerItRunsIntoAndHeadsForHim) {
    auto s = enemy_session();
    Game& g = *s->game;
    Player& p = g.players[0];
    p.power = Power::big;
    // He has no downward speed here, so the contact hurts instead of being a stomp. Being big, he
    // shrinks and goes into the hurt mode rather than dying.
    Object& w = put(g, 205, enemy_y, Walker{}, from_pixels(1));  // right of him, walking away
    update(g, s->pack, w);
    EXPECT_EQ(w.dx, from_pixels(-1));
    EXPECT_EQ(p.power, Power::small);
    EXPECT_EQ(mode_of(p), PlayerMode::hurt);
}

TEST(Walker, AnInvinciblePlayerKnocksItOffAndItFallsOut) {
    auto s = enemy_session();
    Game& g = *s->game;
    Player& p = g.players[0];
    p.invincible_left = 100;
    const auto& enemies = s->pack.params.enemies;
    Object& w = put(g, 195, enemy_y, Walker{}, fx(enemies.walk_speed));
    update(g, s->pack, w);
    EXPECT_TRUE(payload_as<Walker>(w)->enemy.beaten);
    EXPECT_EQ(popups(g), std::vector<PopupContent>{points(enemies.defeat_points.walker)});
    // The speeds are kept from before the update because a beaten walker moves by them first and
    // only then gains gravity. Reading them afterwards would put the expected y off by one
    // gravity.
    const Fixed x = w.x, y = w.y, dx = w.dx, dy = w.dy;
    update(g, s->pack, w);
    EXPECT_EQ(w.x, x + dx);
    EXPECT_EQ(w.y, y + dy);
    EXPECT_EQ(w.dy, dy + fx(enemies.enemy_gravity));
}

// ---------------------------------------------------------------------------------------
// Shell walkers

ShellWalker shell_in(ShellState state, Flight flight = Flight::none) {
    ShellWalker s;
    s.shell = state;
    s.flight = flight;
    return s;
}

TEST(ShellWalker, AStompSendsAWalkerIntoItsShell) {
    auto s = enemy_session();
    Game& g = *s->game;
    Player& p = g.players[0];
    // The downward speed alone makes this a stomp; the player's place is left as the session gives
    // it. The shell stops dead and its rest count begins at 0.
    p.vy = from_pixels(2);
    Object& o = put(g, 200, enemy_y, ShellWalker{}, fx(s->pack.params.enemies.walk_speed));
    update(g, s->pack, o);
    const ShellWalker& sw = *payload_as<ShellWalker>(o);
    EXPECT_EQ(sw.shell, ShellState::resting);
    EXPECT_EQ(sw.rest, 0u);
    EXPECT_EQ(o.dx, 0);
    EXPECT_EQ(p.combo, 1u);
}

// Takes a resting shell through its whole rest at the exact updates where something changes. The
// rest length and the wake speed are chosen apart: an expert run has its own values for both, but
// a shell with long_rest keeps the normal length and still wakes at the expert speed. The cases
// use the built-in parameters, so the enemy pack has to agree with them.
TEST(ShellWalker, ARestingShellRestsShowsItsLegsAndWakesTowardThePlayer) {
    const params::EnemyParams& enemies = testing::builtin_params().enemies;
    struct Case {
        std::string what;
        bool expert;
        bool long_rest;
        uint32_t length;
        Fraction wake;
    };
    const Case cases[] = {
        {"normal run", false, false, enemies.shell_rest, enemies.wake_speed},
        {"expert run", true, false, enemies.expert_shell_rest, enemies.expert_wake_speed},
        {"expert run, knocked over", true, true, enemies.shell_rest, enemies.expert_wake_speed},
    };
    for (const Case& c : cases) {
        auto s = enemy_session(testing::enemy_pack(), 1, c.expert);
        Game& g = *s->game;
        ShellWalker rest = shell_in(ShellState::resting);
        rest.long_rest = c.long_rest;
        Object& o = put(g, 100, enemy_y, rest);
        // This refers into the object's payload, so the checks below see the state after each
        // update without fetching it again. It holds only while the object keeps a ShellWalker as
        // its payload.
        const ShellWalker& sw = *payload_as<ShellWalker>(o);
        // Stops one update before the legs show, which needs a length greater than shell_legs.
        // With a length of 100 and shell_legs of 20, the calls end at updates 79 (no legs), 80
        // (legs), 99 (still resting) and 100 (walking).
        update(g, s->pack, o, static_cast<int>(c.length - enemies.shell_legs - 1));
        EXPECT_FALSE(sw.legs) << c.what;
        update(g, s->pack, o);
        EXPECT_TRUE(sw.legs) << c.what;
        update(g, s->pack, o, static_cast<int>(enemies.shell_legs - 1));
        EXPECT_EQ(sw.shell, ShellState::resting) << c.what;
        EXPECT_EQ(o.x, from_pixels(100)) << c.what;
        update(g, s->pack, o);
        EXPECT_EQ(sw.shell, ShellState::walking) << c.what;
        EXPECT_FALSE(sw.legs) << c.what;
        EXPECT_EQ(sw.rest, 0u) << c.what;
        EXPECT_EQ(o.dx, std::abs(fx(c.wake))) << c.what;  // the player stands right of it
        // Waking and the first move fall in the same update, so the shell has already left x 100
        // by one dx.
        EXPECT_EQ(o.x, from_pixels(100) + o.dx) << c.what;
    }
}

TEST(ShellWalker, AShellTouchedFromTheSideOrStompedIsKickedAndNeverHurts) {
    // All four pairs of contact and shell state must end alike. The shell lies right of the
    // player, so away from him is a positive dx, and even a small player stays in play.
    for (bool stomp : {false, true}) {
        for (ShellState state : {ShellState::resting, ShellState::knocked}) {
            auto s = enemy_session();
            Game& g = *s->game;
            Player& p = g.players[0];
            if (stomp) p.vy = from_pixels(2);
            Object& o = put(g, 205, enemy_y, shell_in(state));
            update(g, s->pack, o);
            EXPECT_EQ(payload_as<ShellWalker>(o)->shell, ShellState::moving);
            EXPECT_EQ(mode_of(p), PlayerMode::play);
            EXPECT_EQ(p.death, DeathState::alive);
            EXPECT_EQ(o.dx, fx(s->pack.params.enemies.shell_speed));  // away from him
            EXPECT_TRUE(has_event(g.events, Event::kick));
        }
    }
}

TEST(ShellWalker, AStompTakesAFlyersWingsThenASecondShellsIt) {
    for (Flight flight : {Flight::hop, Flight::horizontal, Flight::vertical}) {
        auto s = enemy_session();
        Game& g = *s->game;
        Player& p = g.players[0];
        p.vy = from_pixels(2);
        Object& o = put(g, 195, enemy_y, shell_in(ShellState::walking, flight));
        // A speed left from the flight shows that the stomp clears dy. Without it, the check for 0
        // could pass on a flyer that never had any vertical speed.
        o.dy = from_pixels(-1);
        update(g, s->pack, o);
        const ShellWalker& sw = *payload_as<ShellWalker>(o);
        EXPECT_EQ(sw.flight, Flight::none);
        // Only the up-and-down flyer becomes an edge turner when it loses its wings; the hopper
        // and the swaying one walk on as plain shell walkers.
        EXPECT_EQ(sw.edge_turning, flight == Flight::vertical);
        EXPECT_EQ(sw.shell, ShellState::walking);
        EXPECT_EQ(o.dx, -std::abs(fx(s->pack.params.enemies.unwinged_speed)));  // away: it is left of him
        EXPECT_EQ(o.dy, 0);

        // The first stomp left the contact set and the player bouncing, so both are reset to make
        // the second contact count as a new stomp. The combo of 2 shows that both were counted.
        payload_as<ShellWalker>(o)->enemy.touching[0] = false;
        p.vy = from_pixels(2);
        update(g, s->pack, o);
        EXPECT_EQ(sw.shell, ShellState::resting);
        EXPECT_EQ(p.combo, 2u);
    }
}

TEST(ShellWalker, AnEdgeTurnerStaysOnItsLedgeUnlessItWasAlreadyInTheAir) {
    auto s = enemy_session();
    Game& g = *s->game;
    ShellWalker turner;
    turner.edge_turning = true;
    // Both start on the wall top at x 312 and head left at one pixel an update. Twelve updates
    // would bring a walker to x 300, short of the wall's left edge at 320, so the plain one falls
    // while the turner must have turned back by x 305.
    Object& on_ledge = put(g, 312, wall_top_y, turner, from_pixels(-1));
    Object& plain = put(g, 312, wall_top_y, ShellWalker{}, from_pixels(-1));
    for (int i = 0; i < 12; ++i) {
        update(g, s->pack, on_ledge);
        update(g, s->pack, plain);
    }
    EXPECT_EQ(on_ledge.y, from_pixels(wall_top_y));
    EXPECT_GE(on_ledge.x, from_pixels(305));
    EXPECT_GT(plain.y, from_pixels(wall_top_y));

    // Pushed off (in the air already), it falls.
    Object& pushed = put(g, 300, wall_top_y, turner, from_pixels(-1));
    // Three updates are needed because the first still moves it by a vertical speed of 0. It has
    // not stood on anything, so the edge rule does not hold it back.
    update(g, s->pack, pushed, 3);
    EXPECT_GT(pushed.y, from_pixels(wall_top_y));
}

TEST(ShellWalker, AMovingShellReboundsFromWallsAndSlowsOnlyInTheAir) {
    auto s = enemy_session();
    Game& g = *s->game;
    const auto& enemies = s->pack.params.enemies;
    const Fixed speed = fx(enemies.shell_speed);
    const Fixed slow = fx(enemies.shell_fall_slow);

    Object& ground = put(g, 100, enemy_y, shell_in(ShellState::moving), -speed);
    update(g, s->pack, ground);
    EXPECT_EQ(ground.x, from_pixels(100) - speed);

    Object& air = put(g, 100, 60, shell_in(ShellState::moving), -speed);
    update(g, s->pack, air);
    // In the air the step is shorter by slow, whichever way the shell goes: here it moves left, so
    // slow is added to the negative speed. The shell on the ground above moved by the full speed.
    EXPECT_EQ(air.x, from_pixels(100) - speed + slow);
    // This has to be asked before the wall case below, which sets the same event in the same game.
    EXPECT_FALSE(has_event(g.events, Event::shell_wall));

    Object& wall = put(g, 307, enemy_y, shell_in(ShellState::moving), speed);
    update(g, s->pack, wall);
    EXPECT_EQ(wall.dx, -speed);
    // As with a walker, the rebound comes before the move, so the shell leaves the wall at full
    // speed in this update.
    EXPECT_EQ(wall.x, from_pixels(307) - speed);
    EXPECT_TRUE(has_event(g.events, Event::shell_wall));
}

TEST(ShellWalker, AKnockedShellFallsAndRestsFullyWhenItLands) {
    // An expert run is where long_rest makes a difference, as it picks the normal rest length
    // there instead of the expert one.
    auto s = enemy_session(testing::enemy_pack(), 1, true);
    Game& g = *s->game;
    ShellWalker knocked = shell_in(ShellState::knocked);
    // The old ground mark must not count as a landing. With an upward speed the shell has to rise
    // first, and it may rest only once it comes down on the floor.
    knocked.enemy.on_ground = true;  // it stood when it was knocked over
    Object& o = put(g, 100, enemy_y - 20, knocked, from_pixels(1));
    o.dy = from_pixels(-2);
    update(g, s->pack, o);
    EXPECT_LT(o.y, from_pixels(enemy_y - 20));  // still rising
    // The loop ends at the landing, and the limit of 40 updates keeps a shell that does not land
    // from hanging the test; the resting check then fails instead.
    for (int i = 0; i < 40 && payload_as<ShellWalker>(o)->shell == ShellState::knocked; ++i) update(g, s->pack, o);
    const ShellWalker& sw = *payload_as<ShellWalker>(o);
    EXPECT_EQ(sw.shell, ShellState::resting);
    EXPECT_TRUE(sw.long_rest);
    EXPECT_EQ(o.dx, 0);
    EXPECT_EQ(o.y, from_pixels(enemy_y));
}

TEST(ShellWalker, AHopperTakesOffWhenItLandsFallingFastEnough) {
    auto s = enemy_session();
    Game& g = *s->game;
    const auto& enemies = s->pack.params.enemies;
    Object& o = put(g, 100, enemy_y, shell_in(ShellState::walking, Flight::hop), from_pixels(-1));
    // Exactly the landing speed is enough. The hopper is put back on the floor and takes off in
    // the same update: it moves up by hop_speed, then gravity is added to its speed for the next
    // one.
    o.dy = fx(enemies.hop_land_speed);
    update(g, s->pack, o);
    EXPECT_EQ(o.x, from_pixels(99));
    EXPECT_EQ(o.y, from_pixels(enemy_y) + fx(enemies.hop_speed));
    EXPECT_EQ(o.dy, fx(enemies.hop_speed) + fx(enemies.hop_gravity));

    // Slower than that it does not land, and sinks on.
    Object& slow = put(g, 100, enemy_y, shell_in(ShellState::walking, Flight::hop), from_pixels(-1));
    // The 1 is a single unit of Fixed, far less than a pixel, so this tests the limit itself.
    slow.dy = fx(enemies.hop_land_speed) - 1;
    update(g, s->pack, slow);
    EXPECT_EQ(slow.y, from_pixels(enemy_y) + fx(enemies.hop_land_speed) - 1);
}

TEST(ShellWalker, ASwayingFlyerSwaysAndBobs) {
    auto s = enemy_session();
    Game& g = *s->game;
    const auto& enemies = s->pack.params.enemies;
    Object& o = put(g, 100, 80, shell_in(ShellState::walking, Flight::horizontal));
    // Bob and sway run on separate counts from the same start. If fly_bob_frames were 4 and
    // sway_frames 10, the calls would end at update 3 (no bob yet), 4 (first bob), 9 (no sway
    // speed yet) and 10 (first sway step). The sums need sway_frames to be greater than
    // fly_bob_frames.
    update(g, s->pack, o, static_cast<int>(enemies.fly_bob_frames) - 1);
    EXPECT_EQ(o.y, from_pixels(80));
    update(g, s->pack, o);
    EXPECT_EQ(o.y, from_pixels(80 - enemies.fly_bob_px));  // bobs up first
    update(g, s->pack, o, static_cast<int>(enemies.sway_frames - enemies.fly_bob_frames) - 1);
    EXPECT_EQ(o.dx, 0);
    update(g, s->pack, o);
    EXPECT_EQ(o.dx, -fx(enemies.sway_step));
    // After fly_bob_half steps its bob steps go down.
    while (payload_as<ShellWalker>(o)->bob_turn_count != 0 || !payload_as<ShellWalker>(o)->bob_down)
        update(g, s->pack, o);
    // The loop stops right at the turn, with the direction down and the count at 0. One more full
    // fly_bob_frames then holds exactly one bob, which must add to y.
    const Fixed y = o.y;
    update(g, s->pack, o, static_cast<int>(enemies.fly_bob_frames));
    EXPECT_EQ(o.y, y + from_pixels(enemies.fly_bob_px));
}

TEST(ShellWalker, AnUpAndDownFlyerIsPulledToItsCentre) {
    auto s = enemy_session();
    Game& g = *s->game;
    const auto& enemies = s->pack.params.enemies;
    const Fixed pull = fx(enemies.fly_pull);
    const Fixed max = fx(enemies.fly_max);
    ShellWalker flyer = shell_in(ShellState::walking, Flight::vertical);
    flyer.centre_y = from_pixels(80);
    Object& o = put(g, 100, 80, flyer);
    // The side of the centre is judged before the move. In the second update the flyer starts at
    // the centre, so it is pulled up once more although it ends above it; only the third starts
    // above and is pulled down, from -2 * pull to -pull.
    update(g, s->pack, o);
    EXPECT_EQ(o.y, from_pixels(80));
    EXPECT_EQ(o.dy, -pull);  // at the centre: pulled up
    update(g, s->pack, o);
    EXPECT_EQ(o.y, from_pixels(80) - pull);
    EXPECT_EQ(o.dy, -2 * pull);
    update(g, s->pack, o);
    EXPECT_EQ(o.dy, -pull);  // above it: pulled down
    // Its speed stays within fly_max.
    o.dy = max;
    // Far above the centre the pull is downward, so it would raise a speed already at max. The
    // limit has to hold it there.
    o.y = from_pixels(10);
    update(g, s->pack, o);
    EXPECT_EQ(o.dy, max);
}

// ---------------------------------------------------------------------------------------
// Pipe lurkers

PipeLurker lurker_waiting(uint32_t wait) {
    PipeLurker l;
    l.wait = wait;
    return l;
}

TEST(PipeLurker, RisesWaitsSinksAndStaysHiddenWhileThePlayerIsNear) {
    auto s = enemy_session();
    Game& g = *s->game;
    const auto& enemies = s->pack.params.enemies;
    // The counts below rest on these values. The rise steps alternate between 2 and 1 pixels, 3
    // for each pair, so 30 pixels take 20 updates: 2 to reach y0 - 3, then 18 more for the other
    // 27.
    ASSERT_EQ(enemies.lurker_rise, std::string({2, 1}));
    ASSERT_EQ(enemies.lurker_rise_px, 30);
    const int64_t y0 = 150;
    Object& o = put(g, 300, y0, lurker_waiting(enemies.lurker_rest));
    const PipeLurker& l = *payload_as<PipeLurker>(o);
    update(g, s->pack, o);
    EXPECT_EQ(l.phase, LurkerPhase::rising);
    EXPECT_EQ(o.y, from_pixels(y0 - 2));
    update(g, s->pack, o);
    EXPECT_EQ(o.y, from_pixels(y0 - 3));
    update(g, s->pack, o, 18);
    EXPECT_EQ(l.phase, LurkerPhase::up);
    // The update that reaches the top already counts as the first of the wait. After lurker_rest -
    // 1 more the wait is full but it is still up, and the next one starts the sinking with a 2
    // pixel step.
    EXPECT_EQ(l.wait, 1u);
    EXPECT_EQ(o.y, from_pixels(y0 - 30));
    update(g, s->pack, o, static_cast<int>(enemies.lurker_rest) - 1);
    EXPECT_EQ(l.phase, LurkerPhase::up);
    update(g, s->pack, o);
    EXPECT_EQ(l.phase, LurkerPhase::sinking);  // sinks whoever stands near
    EXPECT_EQ(o.y, from_pixels(y0 - 28));
    update(g, s->pack, o, 19);
    EXPECT_EQ(l.phase, LurkerPhase::hidden);
    EXPECT_EQ(o.y, from_pixels(y0));

    // The player steps within lurker_near: it stays, its wait counting on.
    g.players[0].x = from_pixels(300 - enemies.lurker_near + 1);
    update(g, s->pack, o, static_cast<int>(enemies.lurker_rest) + 5);
    EXPECT_EQ(l.phase, LurkerPhase::hidden);
    EXPECT_EQ(l.wait, enemies.lurker_rest + 6);
    g.players[0].x = from_pixels(300 - enemies.lurker_near);
    update(g, s->pack, o);
    EXPECT_EQ(l.phase, LurkerPhase::rising);
}

TEST(PipeLurker, CannotBeStompedAndAnInvincibleTouchRemovesIt) {
    auto s = enemy_session();
    Game& g = *s->game;
    Player& p = g.players[0];
    // The same downward speed that stomps a walker gives no popup here, and the small player dies.
    p.vy = from_pixels(2);
    Object& o = put(g, 200, enemy_y - 6, lurker_waiting(0));
    update(g, s->pack, o);
    EXPECT_EQ(mode_of(p), PlayerMode::dying);
    EXPECT_TRUE(popups(g).empty());

    auto t = enemy_session();
    Game& h = *t->game;
    h.players[0].invincible_left = 9;
    Object& l = put(h, 200, enemy_y - 6, lurker_waiting(0));
    update(h, t->pack, l);
    // An invincible touch ends a lurker in that very update, unlike a walker, which is marked
    // beaten and goes on falling.
    EXPECT_TRUE(l.gone);
    EXPECT_TRUE(has_event(h.events, Event::invincible_defeat));
    EXPECT_EQ(popups(h), std::vector<PopupContent>{points(t->pack.params.enemies.defeat_points.pipe_lurker)});
}

// ---------------------------------------------------------------------------------------
// Pricklers

TEST(Prickler, AnEggFallsStraightAndWalksTowardThePlayerWhenItLands) {
    auto s = enemy_session();
    Game& g = *s->game;
    const auto& egg = s->pack.params.drifters.egg;
    Prickler p;
    p.egg = true;
    Object& o = put(g, 100, 150, p);
    update(g, s->pack, o);
    EXPECT_EQ(o.y, from_pixels(150));
    // The egg moves before it gains speed, so its first update leaves y alone. The speed is held
    // to egg.max even if one gravity would exceed it.
    EXPECT_EQ(o.dy, std::min(fx(egg.gravity), fx(egg.max)));
    // The limit of 60 updates ends the loop if the egg does not hatch. The x check below also
    // shows that it fell straight, since the only sideways move is the first walking step.
    for (int i = 0; i < 60 && payload_as<Prickler>(o)->egg; ++i) update(g, s->pack, o);
    EXPECT_FALSE(payload_as<Prickler>(o)->egg);
    EXPECT_EQ(o.y, from_pixels(enemy_y));
    EXPECT_EQ(o.dx, std::abs(fx(s->pack.params.enemies.walk_speed)));
    EXPECT_EQ(o.x, from_pixels(100) + o.dx);  // it walks in the step it lands
}

TEST(Prickler, ABumpedPricklerLandsWithoutASideStep) {
    auto s = enemy_session();
    Game& g = *s->game;
    Prickler p;
    p.bumped = true;
    // The sideways speed of -3 has to be dropped on landing: x stays at 100 for this update, and
    // the new dx points right toward the player. An egg, by contrast, walks in the step it lands.
    Object& o = put(g, 100, enemy_y, p, from_pixels(-3));
    update(g, s->pack, o);
    EXPECT_FALSE(payload_as<Prickler>(o)->bumped);
    EXPECT_EQ(o.x, from_pixels(100));
    EXPECT_GT(o.dx, 0);
    update(g, s->pack, o);
    EXPECT_EQ(o.x, from_pixels(100) + o.dx);
}

TEST(Prickler, CannotBeStompedAndHeadsForThePlayerItHurts) {
    auto s = enemy_session();
    Game& g = *s->game;
    Player& p = g.players[0];
    p.power = Power::big;
    p.vy = from_pixels(2);
    Object& o = put(g, 205, enemy_y, Prickler{}, from_pixels(1));
    update(g, s->pack, o);
    EXPECT_EQ(mode_of(p), PlayerMode::hurt);
    EXPECT_EQ(p.combo, 0u);
    EXPECT_EQ(o.dx, from_pixels(1));  // a stomp is a hurt, but it does not turn then

    // A second session gives a small player without downward speed. This time it is a plain touch,
    // which kills him and makes the prickler turn left toward him.
    auto t = enemy_session();
    Object& q = put(*t->game, 205, enemy_y, Prickler{}, from_pixels(1));
    update(*t->game, t->pack, q);
    EXPECT_EQ(mode_of(t->game->players[0]), PlayerMode::dying);
    EXPECT_EQ(q.dx, from_pixels(-1));
}

}
}
