/*
 * Checks how fireballs, cannons, bullets, lobbers, lobs and drifters move, hit, shoot and leave.
 * Apart from the last test, which runs whole steps, a test puts objects into the table, sets
 * players, camera or random state by hand, and then updates one object at a time, so the order of
 * the update calls is the order in which things happen. Random results are checked by copying the
 * generator state before the update and making the same draws on the copy, which also pins down
 * how many draws were made. Events stay set between updates, so a check that one is absent needs a
 * fresh session or a reset first.
 */
#include "game/enemy_fixture.hpp"
#include "game/random.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorlanth::game {
namespace {

using testing::enemy_session;
using testing::enemy_y;
using testing::fx;
using testing::player_y;
using testing::points;
using testing::popups;
using testing::put;

// Runs only the object's own behaviour, with no camera, player or sweep in between, so an object
// that is gone can still be read. The age must go up here because several kinds act differently in
// their first pass: a cannon at age 0 does not count down, and a bullet sounds only on its first
// move.
void update(Game& g, const pack::Pack& pack, Object& o, int times = 1) {
    for (int i = 0; i < times; ++i) {
        update_object_kind(g, pack, o);
        ++o.age;
    }
}

// Objects marked gone stay in the table until they are swept, so they are skipped here;
// g.object_count, which some tests compare instead, still includes them.
size_t count_of(const Game& g, ObjectKind kind) {
    size_t n = 0;
    for (const Object& o : live_objects(g)) n += kind_of(o) == kind && !o.gone ? 1 : 0;
    return n;
}

// The lowest slot wins, and unlike count_of this also finds an object already marked gone. Callers
// check for null or for a count before they use the result.
Object* first_of(Game& g, ObjectKind kind) {
    for (Object& o : live_objects(g))
        if (kind_of(o) == kind) return &o;
    return nullptr;
}

// A generator state whose next chance draw comes out as wanted.
uint64_t state_for_chance(const params::Chance& chance, bool wanted) {
    // The search has no upper end, so it stops only if the chance can come out as wanted; a chance
    // that is certain or impossible would loop forever when asked for the other result. The zeros
    // stand where the game passes a draw id and a number, so the tests count on the outcome
    // following from the state alone.
    for (uint64_t seed = 1;; ++seed) {
        RandomState r{seed, std::nullopt};
        if (draw_chance(r, 0, 0, chance) == wanted) return seed;
    }
}

// ---------------------------------------------------------------------------------------
// Fireballs

Object& fireball_at(Game& g, int64_t x, int64_t y, Fixed dx, Fixed dy) {
    // put takes a sideways speed only, so the vertical speed is set afterwards, before the first
    // update.
    Object& f = put(g, x, y, Fireball{}, dx);
    f.dy = dy;
    return f;
}

// Follows one fireball from its drop to its burst. The wall cell at column 20 covers x 320 to 335,
// so a burst there has the fireball's point in that range.
TEST(Fireball, BouncesAlongTheGroundAndBurstsOnAWall) {
    auto s = enemy_session();
    Game& g = *s->game;
    const auto& power = s->pack.params.power;
    g.camera.x = 120;  // the wall at x 320 is inside the view
    Object& f = fireball_at(g, 200, 178, fx(power.fireball.speed), fx(power.fireball.down_speed));
    int bounces = 0;
    int steps = 0;
    // The limit of 60 updates turns a fireball that never bursts into a failed assertion below
    // instead of an endless loop.
    while (!payload_as<Fireball>(f)->burst && steps++ < 60) {
        update(g, s->pack, f);
        // The flag is read after each update, so this counts bounces only if it is set just for
        // the update that bounces. A flag left standing would fail the speed check, since gravity
        // changes dy in the following update.
        if (payload_as<Fireball>(f)->bounced && !payload_as<Fireball>(f)->burst) {
            ++bounces;
            // Set on the ground's top, going up.
            EXPECT_EQ(f.dy, fx(power.fireball.bounce));
            EXPECT_EQ(whole_pixels(f.y) + power.fireball_point.y, testing::ground_y);
        }
        EXPECT_LE(whole_pixels(f.y) + power.fireball_point.y, testing::ground_y);
    }
    EXPECT_GE(bounces, 2);
    ASSERT_TRUE(payload_as<Fireball>(f)->burst);
    EXPECT_TRUE(has_event(g.events, Event::fireball_burst));
    EXPECT_GE(whole_pixels(f.x) + power.fireball_point.x, 320);
    EXPECT_LT(whole_pixels(f.x) + power.fireball_point.x, 336);

    // The burst shows for explosion_frames and then it is gone.
    const Fixed x = f.x;
    // The burst stays for explosion_frames updates after the one that started it and goes with the
    // next, so the two update calls check both sides of that limit. It must also stay where it
    // burst, whatever speed it had.
    update(g, s->pack, f, static_cast<int>(power.explosion_frames));
    EXPECT_FALSE(f.gone);
    EXPECT_EQ(f.x, x);
    update(g, s->pack, f);
    EXPECT_TRUE(f.gone);
}

TEST(Fireball, RisingIntoABlockBursts) {
    auto s = enemy_session();
    Game& g = *s->game;
    g.camera.x = 120;
    // Its point lands in the wall (column 20, rows 10 and 11) while it rises.
    Object& f = fireball_at(g, 318, 170, from_pixels(1), from_pixels(-1));
    // One update takes it to x 319, y 169, and its point lies further right, inside the wall.
    // Since it is rising, meeting the block must not be taken for a landing and a bounce.
    update(g, s->pack, f);
    EXPECT_TRUE(payload_as<Fireball>(f)->burst);
    EXPECT_TRUE(has_event(g.events, Event::fireball_burst));
}

// With the camera at 0 the view is columns 0 to 255. After one update the first fireball is at
// 248, and 248 + 8 = 256 is one past the end; the second is at 2 - 4 = -2; the third is at 104 and
// stays.
TEST(Fireball, LeavesTheViewAndTheArea) {
    auto s = enemy_session();
    Game& g = *s->game;
    Object& right = fireball_at(g, 244, 100, from_pixels(4), 0);  // x + 8 past column 255
    Object& left = fireball_at(g, 2, 100, from_pixels(-4), 0);
    Object& inside = fireball_at(g, 100, 100, from_pixels(4), 0);
    update(g, s->pack, right);
    update(g, s->pack, left);
    update(g, s->pack, inside);
    EXPECT_TRUE(right.gone);
    EXPECT_TRUE(left.gone);
    EXPECT_FALSE(inside.gone);
}

// Separates three results: the enemy is beaten and pays points, the fireball bursts but the enemy
// is unharmed, or the fireball passes through.
TEST(Fireball, WhatItBeatsAndWhatItOnlyBurstsOn) {
    const params::EnemyParams& enemies = testing::builtin_params().enemies;
    ShellWalker armored;
    armored.armored = true;
    Walker flat;
    flat.flat = 1;
    Walker beaten;
    beaten.enemy.beaten = true;
    struct Case {
        std::string what;
        std::function<Object&(Game&)> put_enemy;  // in the fireball's way at x 104
        bool bursts;
        // The points of the popup when the enemy is beaten; empty when the enemy must not be
        // beaten by this fireball, whether or not the fireball bursts.
        std::optional<uint32_t> paid;
    };
    const Case cases[] = {
        {"a walker", [](Game& g) -> Object& { return put(g, 104, 96, Walker{}); }, true, enemies.defeat_points.walker},
        {"a shell walker", [](Game& g) -> Object& { return put(g, 104, 96, ShellWalker{}); }, true,
         enemies.defeat_points.shell_walker},
        {"a pulsing swimmer", [](Game& g) -> Object& { return put(g, 104, 96, PulsingSwimmer{}); }, true,
         enemies.defeat_points.fish},
        {"a pipe lurker", [](Game& g) -> Object& { return put(g, 104, 96, PipeLurker{}); }, true,
         enemies.defeat_points.pipe_lurker},
        {"an armored shell walker", [&](Game& g) -> Object& { return put(g, 104, 96, armored); }, true, std::nullopt},
        {"a bullet", [](Game& g) -> Object& { return put(g, 104, 96, Bullet{}); }, true, std::nullopt},
        {"a lava jumper", [](Game& g) -> Object& { return put(g, 104, 96, LavaJumper{}); }, true, std::nullopt},
        {"a flat walker", [&](Game& g) -> Object& { return put(g, 104, 96, flat); }, false, std::nullopt},
        {"a beaten walker", [&](Game& g) -> Object& { return put(g, 104, 96, beaten); }, false, std::nullopt},
        {"a walker in its first step", [](Game& g) -> Object& {
             Object& o = put(g, 104, 96, Walker{});
             // put gives an object the age of one that has had its first step. Setting it back to
             // 0 makes this walker new, and a new enemy cannot be hit yet.
             o.age = 0;
             return o; }, false, std::nullopt},
        {"an item", [](Game& g) -> Object& { return put(g, 104, 96, Item{}); }, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps events, popups and enemies of one case from showing up
        // in the next.
        auto s = enemy_session();
        Game& g = *s->game;
        Object& f = fireball_at(g, 100, 100, from_pixels(4), 0);
        Object& enemy = c.put_enemy(g);
        // The fireball moves from 100 to 104 and then meets the enemy put there, all in this one
        // update. The enemy itself is not updated, so what changes in it comes from the hit.
        update(g, s->pack, f);
        EXPECT_EQ(payload_as<Fireball>(f)->burst.has_value(), c.bursts) << c.what;
        EXPECT_FALSE(has_event(g.events, Event::fireball_burst)) << c.what;  // that sound is for walls
        // An object that is not an enemy may have no enemy part, so the pointer is tested before
        // the unpaid cases read it. The walker put in already beaten is left out there because its
        // flag was set before the fireball came.
        const EnemyPart* part = enemy_part(enemy);
        if (c.paid) {
            EXPECT_TRUE(part->beaten) << c.what;
            EXPECT_EQ(popups(g), std::vector<PopupContent>{points(*c.paid)}) << c.what;
            EXPECT_TRUE(has_event(g.events, Event::fireball_defeat)) << c.what;
            // A beaten pipe lurker is removed at once, while the other beaten kinds stay in the
            // table, knocked away and still on their way out.
            EXPECT_EQ(enemy.gone, kind_of(enemy) == ObjectKind::pipe_lurker) << c.what;
            EXPECT_LT(enemy.dx, 0) << c.what;  // knocked away from the owner, who is right of it
        } else if (part != nullptr && c.what != "a beaten walker") {
            EXPECT_FALSE(part->beaten) << c.what;
            EXPECT_TRUE(popups(g).empty()) << c.what;
        }
    }
}

// Both fireballs reach the walker at the same spot, but the first update marks it beaten, so the
// second finds nothing left to hit. One burst and one popup show that the enemy pays once.
TEST(Fireball, TwoFireballsOnOneEnemyTheSecondFliesOn) {
    auto s = enemy_session();
    Game& g = *s->game;
    Object& first = fireball_at(g, 100, 100, from_pixels(4), 0);
    Object& second = fireball_at(g, 100, 100, from_pixels(4), 0);
    put(g, 104, 96, Walker{});
    update(g, s->pack, first);
    update(g, s->pack, second);
    EXPECT_TRUE(payload_as<Fireball>(first)->burst);
    EXPECT_FALSE(payload_as<Fireball>(second)->burst);
    EXPECT_EQ(popups(g).size(), 1u);
}

// The boss is hit through two halves that are tested against the view separately, so a boss at the
// edge can be open to fire in front while its rear is not.
TEST(Fireball, HitsABossHalfOnlyInsideTheView) {
    auto s = enemy_session();
    Game& g = *s->game;
    const Point rear = s->pack.params.castle.boss_rear;
    Boss boss;
    boss.facing_left = true;
    Object& b = put(g, 250, 100, boss);  // its front half reaches past the view's edge at 255
    // A fireball at the rear half, which lies outside the view.
    Object& at_rear = fireball_at(g, 250 + rear.x + 2, 108, 0, 0);
    update(g, s->pack, at_rear);
    EXPECT_FALSE(payload_as<Fireball>(at_rear)->burst);
    // The front half starts left of the view's end: it can be hit.
    Object& at_front = fireball_at(g, 246, 108, 0, 0);
    // This fireball, at x 246, overlaps the front half, which starts at 250 and so still within
    // the view's last column 255. The hit count of 1 below shows that the first fireball left no
    // mark on the boss.
    update(g, s->pack, at_front);
    EXPECT_TRUE(payload_as<Fireball>(at_front)->burst);
    EXPECT_EQ(payload_as<Boss>(b)->hits, 1u);
}

// ---------------------------------------------------------------------------------------
// Cannons and bullets

Object& cannon_at(Game& g, int64_t x, uint32_t wait) { return put(g, x, enemy_y, Cannon{wait}); }

// A wait of 3 becomes 1 after two updates without touching the random state. The third update
// brings it to 0, shoots in the same pass and draws the next wait.
TEST(Cannon, CountsDownShootsTowardThePlayerAndDrawsItsNextWait) {
    auto s = enemy_session();
    Game& g = *s->game;
    const auto& bullets = s->pack.params.bullets;
    Object& c = cannon_at(g, 100, 3);
    g.random.state = 12345;
    update(g, s->pack, c, 2);
    EXPECT_EQ(payload_as<Cannon>(c)->wait, 1u);
    EXPECT_EQ(count_of(g, ObjectKind::bullet), 0u);
    EXPECT_EQ(g.random.state, 12345u);

    // The copy has to be taken before the update, and the draw on it needs the same arguments as
    // the game's own: the draw id, the cannon's x of 100 and the range. Equal states afterwards
    // prove that exactly this one draw was made.
    RandomState expected = g.random;
    const uint32_t wait = draw_in_range(expected, draw::cannon_wait, 100, bullets.cannon_waits.from, bullets.cannon_waits.to);
    update(g, s->pack, c);
    EXPECT_EQ(g.random.state, expected.state);
    EXPECT_EQ(payload_as<Cannon>(c)->wait, wait);
    const Object* b = first_of(g, ObjectKind::bullet);
    ASSERT_NE(b, nullptr);
    // The new bullet sits on the cannon with age 0, so it has not moved yet; its first move
    // belongs to its own update.
    EXPECT_EQ(b->x, c.x);
    EXPECT_EQ(b->y, c.y);
    EXPECT_EQ(b->dx, std::abs(fx(bullets.bullet_speed)));  // the player is right of it
    EXPECT_EQ(b->age, 0u);
    EXPECT_FALSE(payload_as<Bullet>(*b)->swarm);
}

// Each case is a cannon whose wait is out, so one update is one try to shoot. A refused try must
// still draw a new wait, or the cannon would try again in the following step and fire as soon as
// the condition lifted.
TEST(Cannon, ShotConditionsAndTheDrawThatComesAnyway) {
    struct Case {
        std::string what;
        int64_t camera_x;
        int64_t cannon_x;
        int64_t player_x;
        int cannon_bullets;
        int swarm_bullets;
        bool fires;
    };
    const params::BulletParams& bullets = testing::builtin_params().bullets;
    // The cases come in pairs on both sides of a limit. With the camera at 0, a cannon at 255
    // fires and one at 256 does not. A player cannon_near pixels away lets it fire, and one pixel
    // closer on either side stops it. One cannon bullet out leaves room for another, two do not.
    const Case cases[] = {
        {"in the view", 0, 100, 200, 0, 0, true},
        {"at the view's last column", 0, 255, 100, 0, 0, true},
        {"right of the view", 0, 256, 100, 0, 0, false},
        {"just less than shot_left left of the view", 300, 300 - bullets.shot_left + 1, 400, 0, 0, true},
        {"shot_left left of the view", 300, 300 - bullets.shot_left, 400, 0, 0, false},
        {"a player just near enough", 0, 100, 100 + bullets.cannon_near, 0, 0, true},
        {"a player beside it", 0, 100, 100 + bullets.cannon_near - 1, 0, 0, false},
        {"the player left of it, beside", 0, 100, 100 - bullets.cannon_near + 1, 0, 0, false},
        {"one cannon bullet out", 0, 100, 200, 1, 0, true},
        {"the cap of cannon bullets out", 0, 100, 200, 2, 0, false},
        {"swarm bullets do not count", 0, 100, 200, 1, 3, true},
    };
    for (const Case& c : cases) {
        auto s = enemy_session();
        Game& g = *s->game;
        g.camera.x = c.camera_x;
        g.players[0].x = from_pixels(c.player_x);
        for (int i = 0; i < c.cannon_bullets; ++i) put(g, 20, 20, Bullet{});
        for (int i = 0; i < c.swarm_bullets; ++i) put(g, 20, 20, Bullet{.enemy = {}, .swarm = true, .stomped = false});
        Object& cannon = cannon_at(g, c.cannon_x, 0);
        const uint64_t before = g.random.state;
        const size_t objects = g.object_count;
        update(g, s->pack, cannon);
        EXPECT_EQ(g.object_count, objects + (c.fires ? 1 : 0)) << c.what;
        EXPECT_NE(g.random.state, before) << c.what;
        EXPECT_GE(payload_as<Cannon>(cannon)->wait, bullets.cannon_waits.from) << c.what;
    }
}

// The cannon looks at the distance to each player, not just the nearest target's side: one player
// is 400 pixels off, yet the other, 10 pixels away, is enough to stop the shot.
TEST(Cannon, TwoPlayersEitherBesideItKeepsItSilent) {
    auto s = enemy_session(testing::enemy_pack(), 2);
    Game& g = *s->game;
    g.players[0].x = from_pixels(500);
    g.players[1].x = from_pixels(110);
    Object& cannon = cannon_at(g, 100, 0);
    update(g, s->pack, cannon);
    EXPECT_EQ(count_of(g, ObjectKind::bullet), 0u);
    // One who is out of play does not count.
    g.players[1].presence = Presence::waiting;
    // The silent try above drew a new wait, so it is set to 1 again to make the next update a try.
    payload_as<Cannon>(cannon)->wait = 1;
    update(g, s->pack, cannon);
    EXPECT_EQ(count_of(g, ObjectKind::bullet), 1u);
}

// The cannon at age 0 keeps its wait of 1, while an older one with that wait would count down to 0
// and fire in the same update. With a wait of 0 the first pass fires like a later one.
TEST(Cannon, InItsFirstPassItShootsOnlyWithNoWaitLeft) {
    auto s = enemy_session();
    Game& g = *s->game;
    Object& waiting = cannon_at(g, 100, 1);
    waiting.age = 0;
    update(g, s->pack, waiting);
    EXPECT_EQ(payload_as<Cannon>(waiting)->wait, 1u);
    EXPECT_EQ(count_of(g, ObjectKind::bullet), 0u);
    Object& ready = cannon_at(g, 150, 0);
    ready.age = 0;
    update(g, s->pack, ready);
    EXPECT_EQ(count_of(g, ObjectKind::bullet), 1u);
}

// In an expert run the wait comes from hard_cannon_waits, using the same draw id and the same
// number of draws as a normal run.
TEST(Cannon, ExpertRunDrawsTheHardWaits) {
    auto s = enemy_session(testing::enemy_pack(), 1, true);
    Game& g = *s->game;
    const auto& bullets = s->pack.params.bullets;
    Object& cannon = cannon_at(g, 100, 0);
    RandomState expected = g.random;
    const uint32_t wait =
        draw_in_range(expected, draw::cannon_wait, 100, bullets.hard_cannon_waits.from, bullets.hard_cannon_waits.to);
    update(g, s->pack, cannon);
    EXPECT_EQ(payload_as<Cannon>(cannon)->wait, wait);
}

TEST(Bullet, FliesSoundsOnItsFirstMoveAndHurts) {
    auto s = enemy_session();
    Game& g = *s->game;
    Object& cannon_shot = put(g, 100, 100, Bullet{}, from_pixels(2));
    update(g, s->pack, cannon_shot);
    EXPECT_TRUE(has_event(g.events, Event::cannon_shot));
    EXPECT_EQ(cannon_shot.x, from_pixels(102));
    // The event from the first move would still be set, so it is cleared before checking that the
    // second move is silent. The swarm bullet after it is also on its first move and yet makes no
    // cannon sound.
    g.events.reset();
    update(g, s->pack, cannon_shot);
    EXPECT_FALSE(has_event(g.events, Event::cannon_shot));
    Object& swarm = put(g, 100, 60, Bullet{.enemy = {}, .swarm = true, .stomped = false}, from_pixels(-2));
    update(g, s->pack, swarm);
    EXPECT_FALSE(has_event(g.events, Event::cannon_shot));

    Object& into_him = put(g, 205, enemy_y, Bullet{}, from_pixels(-2));
    // Past its first move the bullet goes from 205 to 203, into the player at 200. He is standing,
    // not falling, so this is a hit and not a stomp, and without a power he goes straight to
    // dying.
    into_him.age = 2;
    update(g, s->pack, into_him);
    EXPECT_EQ(mode_of(g.players[0]), PlayerMode::dying);
}

// The same contact that hurts a standing player is a stomp when he is falling, which is why his vy
// is set to 2 pixels down. Cannon bullets and swarm bullets pay the same but drop by different
// parameters.
TEST(Bullet, AStompedBulletDropsStraightAndTouchesNothingMore) {
    for (bool swarm : {false, true}) {
        auto s = enemy_session();
        Game& g = *s->game;
        Player& p = g.players[0];
        const auto& bullets = s->pack.params.bullets;
        const params::Fall& drop = swarm ? bullets.fly_bullet_drop : bullets.bullet_drop;
        p.vy = from_pixels(2);
        Object& b = put(g, 200, enemy_y, Bullet{.enemy = {}, .swarm = swarm, .stomped = false}, from_pixels(-2));
        b.age = 2;
        update(g, s->pack, b);
        EXPECT_TRUE(payload_as<Bullet>(b)->stomped);
        EXPECT_EQ(popups(g), std::vector<PopupContent>{points(s->pack.params.enemies.stomp_points.bullet)});
        EXPECT_EQ(p.vy, fx(s->pack.params.enemies.stomp_bounce_low));
        const Fixed x = b.x;
        // It rose by the defeat hop, stopped, and dropped once in the same update.
        EXPECT_EQ(b.y, from_pixels(enemy_y - s->pack.params.enemies.defeat_hop.rise));
        // The drop moves the bullet by its old speed, here 0, before gravity is added. That is why
        // y shows the hop alone while dy already holds one step of gravity.
        EXPECT_EQ(b.dy, fx(drop.gravity));
        // The player is made to fall again, his invincibility is ended and the touch mark is
        // cleared, so that the stomped state alone has to keep the bullet from paying or hurting a
        // second time.
        p.vy = from_pixels(2);
        p.invincible_left = 0;
        payload_as<Bullet>(b)->enemy.touching[0] = false;
        // Thirty updates are enough for dy to reach the drop's maximum and show that it is held
        // there.
        update(g, s->pack, b, 30);
        EXPECT_EQ(b.x, x);
        EXPECT_EQ(b.dy, fx(drop.max));
        EXPECT_EQ(popups(g).size(), 1u);
        EXPECT_EQ(mode_of(p), PlayerMode::play);
    }
}

// ---------------------------------------------------------------------------------------
// Lobbers and lobs

Lobber lobber_with(uint32_t lifetime, uint32_t jump_wait, uint32_t throw_wait) {
    // Starts the lobber standing, since pacing and a jump on its wait belong to one on the ground.
    // A test that wants it to fall clears on_ground afterwards.
    Lobber l;
    l.lifetime = lifetime;
    l.jump_wait = jump_wait;
    l.throw_wait = throw_wait;
    l.enemy.on_ground = true;
    return l;
}

TEST(Lobber, PacesTurningEveryPaceFramesAndChasesLateOnlyLeftward) {
    const params::LobberParams& lobbers = testing::builtin_params().lobbers;
    const Fixed pace = fx(lobbers.pace_speed);
    struct Case {
        std::string what;
        bool expert;
        uint32_t lifetime;  // before the update, which adds 1
        int64_t player_x;
        Fixed dx;
    };
    // The lifetime goes up first and is then divided by pace_frames: an even quotient walks right,
    // an odd one left. A lifetime of pace_frames - 1 becomes pace_frames, quotient 1, so -pace.
    // From chase_frames on, a target to the left replaces this with chase_speed, while one to the
    // right leaves the pacing as it was; an expert run uses hard_chase_frames instead.
    const Case cases[] = {
        {"early", false, 0, 50, pace},
        {"the second pace", false, lobbers.pace_frames - 1, 50, -pace},
        {"the third pace", false, 2 * lobbers.pace_frames - 1, 50, pace},
        {"late, target left", false, lobbers.chase_frames - 1, 50, fx(lobbers.chase_speed)},
        {"late, target right", false, lobbers.chase_frames - 1, 200, lobbers.chase_frames / lobbers.pace_frames % 2 ? -pace : pace},
        {"expert run, half as late", true, lobbers.hard_chase_frames - 1, 50, fx(lobbers.chase_speed)},
        {"normal run at that time", false, lobbers.hard_chase_frames - 1, 50,
         lobbers.hard_chase_frames / lobbers.pace_frames % 2 ? -pace : pace},
    };
    for (const Case& c : cases) {
        auto s = enemy_session(testing::enemy_pack(), 1, c.expert);
        Game& g = *s->game;
        g.players[0].x = from_pixels(c.player_x);
        // Waits of 50 keep the jump and the throw out of this single update, so dx shows the
        // pacing alone.
        Object& o = put(g, 100, enemy_y, lobber_with(c.lifetime, 50, 50));
        update(g, s->pack, o);
        EXPECT_EQ(o.dx, c.dx) << c.what;
        // The lobber faces its target whichever way it is pacing, so walking backwards is normal.
        EXPECT_EQ(payload_as<Lobber>(o)->facing_left, c.player_x < 100) << c.what;
    }
}

TEST(Lobber, ThrowsOnItsWaitAndDrawsWhetherOrNotItThrows) {
    for (bool throws : {true, false}) {
        auto s = enemy_session();
        Game& g = *s->game;
        const auto& lobbers = s->pack.params.lobbers;
        Object& o = put(g, 100, enemy_y, lobber_with(0, 50, 1));
        g.random.state = state_for_chance(lobbers.throw_chance, throws);
        const uint64_t seed = g.random.state;
        // The wait goes from 1 to 0 here without a draw; the try itself comes in the next update.
        update(g, s->pack, o);  // the wait runs out
        EXPECT_EQ(g.random.state, seed);
        EXPECT_EQ(payload_as<Lobber>(o)->throw_wait, 0u);
        update(g, s->pack, o);
        RandomState one{seed, std::nullopt};
        next_random(one);
        EXPECT_EQ(g.random.state, one.state);
        // The wait is refilled and counted down once in the same update, so it reads one less than
        // throw_frames, whether or not a lob came out.
        EXPECT_EQ(payload_as<Lobber>(o)->throw_wait, lobbers.throw_frames - 1);
        ASSERT_EQ(count_of(g, ObjectKind::lob), throws ? 1u : 0u);
        if (throws) {
            const Object& lob = *first_of(g, ObjectKind::lob);
            const Lob& l = *payload_as<Lob>(lob);
            EXPECT_TRUE(l.held);
            // The lob remembers its thrower by serial and not by address, so it can tell when that
            // object is gone.
            EXPECT_EQ(l.thrower, o.serial);
            EXPECT_EQ(l.hold_dx, lobbers.lob_hold.x);
            EXPECT_EQ(l.hold_dy, lobbers.lob_hold.y);
        }
    }
}

// Looks for the draw and not for a lob, because a try may still be refused by chance. With the
// camera at 0, x 0 and 257 make no try while 256 does, one column past the end of the visible
// view.
TEST(Lobber, ThrowsOnlyWithinTheThrowViewRightOfTheCamera) {
    for (const auto& [x, tries] : {std::pair{100, true}, std::pair{0, false}, std::pair{256, true}, std::pair{257, false}}) {
        auto s = enemy_session();
        Game& g = *s->game;
        g.players[0].x = from_pixels(x + 100);
        Object& o = put(g, x, enemy_y, lobber_with(0, 50, 0));
        const uint64_t before = g.random.state;
        update(g, s->pack, o);
        EXPECT_EQ(g.random.state != before, tries) << x;
    }
}

TEST(Lobber, JumpsUpThroughAPlatformAndStandsOnIt) {
    std::string empty(64, '.');
    std::string platform = empty;
    for (size_t c = 4; c < 10; ++c) platform[c] = 'B';
    const std::string ground(64, '#');
    pack::Pack pack = testing::one_area_pack(
        {empty, empty, empty, empty, empty, empty, empty, empty, platform, empty, empty, empty, ground, ground});
    auto s = enemy_session(std::move(pack));
    Game& g = *s->game;
    const auto& lobbers = s->pack.params.lobbers;
    // A jump wait of 0 makes it jump in the first update, and the throw wait of 50 keeps a throw's
    // draw out of the random state compared below.
    Object& o = put(g, 100, enemy_y, lobber_with(0, 0, 50));
    RandomState expected = g.random;
    const uint32_t wait = draw_in_range(expected, draw::lobber_jump_wait, 100, lobbers.lobber_jump.from, lobbers.lobber_jump.to);
    update(g, s->pack, o);
    const Lobber& l = *payload_as<Lobber>(o);
    // Low on the map: the high jump, one draw for its wait and none for a long pass.
    EXPECT_EQ(g.random.state, expected.state);
    EXPECT_EQ(l.jump_wait, wait);
    EXPECT_EQ(l.pass_through, lobbers.jump_through);
    EXPECT_FALSE(l.enemy.on_ground);
    EXPECT_LT(o.y, from_pixels(enemy_y));
    // l refers to the payload inside the object, so it shows the new state after each update. The
    // limit of 40 ends the loop if the lobber never lands.
    for (int i = 0; i < 40 && !l.enemy.on_ground; ++i) update(g, s->pack, o);
    EXPECT_TRUE(l.enemy.on_ground);
    // The platform is row 8, so its top is at 8 * 16 = 128, and the foot point lies 15 below y.
    // Landing there and not back on the ground shows that blocks stop it again once the pass has
    // run out.
    EXPECT_EQ(o.y, from_pixels(128 - 15));  // on the platform's top
    EXPECT_EQ(l.pass_through, 0u);
}

TEST(Lobber, TheJumpByHeightAndItsDraws) {
    const params::LobberParams& lobbers = testing::builtin_params().lobbers;
    // The heights in the cases are chosen around these two levels, so a change to either has to
    // fail here first and not as a wrong jump further down.
    ASSERT_EQ(lobbers.lobber_levels.high_below, 160);
    ASSERT_EQ(lobbers.lobber_levels.low_above, 128);
    struct Case {
        std::string what;
        bool expert;
        int64_t y;                 // where it stands on the solid column
        int draws;                 // the high chance as it comes, the jump wait, the long pass as it comes
        Fraction speed;
        std::optional<bool> high;  // the high chance's draw, when it draws
    };
    // Each y is a standing height, 15 above a cell top: 113 + 15 = 128, 161 + 15 = 176. Below 160
    // on the map the jump is high, above 128 it is low, and between them a chance decides, which
    // costs a draw. The wait costs one draw in each case, and the long pass one more only for the
    // high place in an expert run.
    const Case cases[] = {
        {"low on the map: high", false, 161, 1, lobbers.jump_high, std::nullopt},
        {"high on the map: low", false, 113, 1, lobbers.jump_low, std::nullopt},
        {"high on the map, expert run: the long pass drawn", true, 113, 2, lobbers.jump_low, std::nullopt},
        {"in between: high by chance", false, 129, 2, lobbers.jump_high, true},
        {"in between: low by chance", false, 145, 2, lobbers.jump_low, false},
        {"in between, expert run: no long pass", true, 145, 2, lobbers.jump_low, false},
    };
    for (const Case& c : cases) {
        // A solid column under x 100 holds it at any height: it ends a pass through blocks
        // there and is set on the top of the cell its foot is in.
        std::vector<std::string> rows(14, std::string(64, '.'));
        for (size_t r = 0; r < 12; ++r) rows[r][6] = '#';
        rows[12] = rows[13] = std::string(64, '#');
        pack::Pack pack = testing::empty_pack();
        testing::add_level(pack, {testing::add_area(pack, {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6],
                                                           rows[7], rows[8], rows[9], rows[10], rows[11], rows[12],
                                                           rows[13]})});
        auto s = enemy_session(std::move(pack), 1, c.expert);
        Game& g = *s->game;
        Lobber l = lobber_with(0, 0, 50);
        l.pass_through = 1;
        Object& o = put(g, 100, c.y, l);
        // Where no high chance is drawn the outcome of the draws does not matter here, only their
        // number, so an arbitrary fixed seed will do.
        const uint64_t seed = c.high ? state_for_chance(lobbers.lobber_high_chance, *c.high) : 7;
        g.random.state = seed;
        RandomState expected{seed, std::nullopt};
        for (int i = 0; i < c.draws; ++i) next_random(expected);
        update(g, s->pack, o);
        EXPECT_EQ(g.random.state, expected.state) << c.what;
        // The jump's speed moves it in the same update, so the distance from its standing height
        // tells the high jump from the low one.
        EXPECT_EQ(o.y, from_pixels(c.y) + fx(c.speed)) << c.what;
        EXPECT_FALSE(payload_as<Lobber>(o)->enemy.on_ground) << c.what;
    }
}

// The jump wait of 80 is far from run out, so the wall is what makes it jump. It starts one pixel
// into the ground and falling, lands, and takes off within one update; dy is the jump speed plus
// the one step of gravity that follows.
TEST(Lobber, LandingAgainstAWallJumpsAtOnceHigh) {
    auto s = enemy_session();
    Game& g = *s->game;
    const auto& lobbers = s->pack.params.lobbers;
    Lobber falling = lobber_with(0, 80, 50);
    falling.enemy.on_ground = false;
    Object& o = put(g, 307, enemy_y + 1, falling);  // it lands with its right point in the wall
    o.dy = from_pixels(1);
    update(g, s->pack, o);
    EXPECT_EQ(o.dy, fx(lobbers.jump_high) + fx(s->pack.params.enemies.enemy_gravity));
    EXPECT_EQ(payload_as<Lobber>(o)->pass_through, lobbers.jump_through);
}

TEST(Lob, HeldOverTheThrowerThenThrownItsWay) {
    auto s = enemy_session();
    Game& g = *s->game;
    const auto& lobbers = s->pack.params.lobbers;
    Lobber thrower = lobber_with(0, 50, 50);
    thrower.facing_left = true;
    Object& by = put(g, 100, enemy_y, thrower);
    // The lob starts far away at 0, 0 so that its place in the first update can only come from the
    // thrower and the hold offsets.
    Object& lob = put(g, 0, 0, Lob{.thrower = by.serial, .hold_dx = 4, .hold_dy = -8, .held = true, .touching = {}});
    lob.age = 0;
    by.x = from_pixels(101) + 0x8000;
    update(g, s->pack, lob);
    EXPECT_EQ(lob.x, by.x + from_pixels(4));
    EXPECT_EQ(lob.y, by.y - from_pixels(8));
    // One update has already run, so this brings the total to lob_hold_frames - 1 with the lob
    // still held, and the next one releases it. The release sets place and speed but does not move
    // it yet.
    update(g, s->pack, lob, static_cast<int>(lobbers.lob_hold_frames) - 2);
    EXPECT_TRUE(payload_as<Lob>(lob)->held);
    update(g, s->pack, lob);
    EXPECT_FALSE(payload_as<Lob>(lob)->held);
    // While held, the lob keeps the fraction in the thrower's x; at the throw 101 + 4 and a
    // fraction becomes 105. The thrower faces left, so dx is negative.
    EXPECT_EQ(lob.x, from_pixels(105));  // rounded down to a whole pixel
    EXPECT_EQ(lob.dx, -fx(lobbers.lob_speed));
    EXPECT_EQ(lob.dy, fx(lobbers.lob_rise));
    const Fixed x = lob.x;
    update(g, s->pack, lob);
    EXPECT_EQ(lob.x, x - fx(lobbers.lob_speed));
    EXPECT_EQ(lob.dy, fx(lobbers.lob_rise) + fx(lobbers.lob_gravity));
}

TEST(Lob, GoneWhenItsThrowerIsGoneOrItLeavesTheRange) {
    auto s = enemy_session();
    Game& g = *s->game;
    // No object has the serial 999, so the held lob finds no thrower and goes.
    Object& lob = put(g, 100, 100, Lob{.thrower = 999, .hold_dx = 4, .hold_dy = -8, .held = true, .touching = {}});
    update(g, s->pack, lob);
    EXPECT_TRUE(lob.gone);

    // The upper limit lies at -16 - 64 = -80: a lob at -80 goes and one at -79 stays. At the left
    // side x 0 is already out.
    Object& high = put(g, 100, -16 - 64, Lob{});
    update(g, s->pack, high);
    EXPECT_TRUE(high.gone);
    Object& low_enough = put(g, 100, -16 - 64 + 1, Lob{});
    update(g, s->pack, low_enough);
    EXPECT_FALSE(low_enough.gone);
    Object& at_left = put(g, 0, 100, Lob{});
    update(g, s->pack, at_left);
    EXPECT_TRUE(at_left.gone);
}

// Both players stand on the same spot and are hit in one update. Each hit turns the lob round, so
// dx goes from -1 to 1 and back to -1. Being big, they go to hurt and not to dying.
TEST(Lob, HitsEachPlayerOnceATouchAndTurnsBack) {
    auto s = enemy_session(testing::enemy_pack(), 2);
    Game& g = *s->game;
    Player& one = g.players[0];
    Player& two = g.players[1];
    one.power = Power::big;
    two.power = Power::big;
    two.x = one.x;
    Object& lob = put(g, 210, 170, Lob{}, from_pixels(-1));
    update(g, s->pack, lob);
    EXPECT_EQ(mode_of(one), PlayerMode::hurt);
    EXPECT_EQ(mode_of(two), PlayerMode::hurt);  // turned twice: back to its way
    EXPECT_EQ(lob.dx, from_pixels(-1));
    EXPECT_TRUE(payload_as<Lob>(lob)->touching[0]);
    // Still inside: no new hit, even when the players could be hurt again.
    one.hurt_left = 0;
    one.mode = PlayMode{};
    update(g, s->pack, lob);
    EXPECT_EQ(mode_of(one), PlayerMode::play);
}

// ---------------------------------------------------------------------------------------
// Drifters

// A session whose area has a drifter swarm, active, with its countdown given.
std::unique_ptr<testing::Session> drifter_session(uint32_t countdown) {
    // The swarm has to be in the area before the session takes the pack over. It is then switched
    // on by hand, and its active bit and its countdown use the same index, its place in the area's
    // list.
    pack::Pack pack = testing::enemy_pack();
    pack.areas[0].swarms.push_back(pack::Swarm{pack::SwarmKind::drifter, 5000, std::nullopt, false});
    auto s = enemy_session(std::move(pack));
    s->game->swarms.active.set(0);
    s->game->swarms.state[0].countdown = countdown;
    return s;
}

TEST(Drifter, WithoutAnActiveSwarmItLeavesForGood) {
    pack::Pack pack = testing::enemy_pack();
    pack.areas[0].placements = {testing::placement(pack::PlacementKind::drifter, 300, 40)};
    auto s = enemy_session(std::move(pack));
    Game& g = *s->game;
    Drifter d;
    d.enemy.placement = 0;
    // An object put in by hand does not set the fate of its placement, so it is marked live here,
    // as if it had come from placement 0.
    g.area_state.placement_fates[0] = PlacementFate::live;
    Object& o = put(g, 150, 40, d);
    update(g, s->pack, o);
    EXPECT_TRUE(payload_as<Drifter>(o)->leaving);
    EXPECT_EQ(o.dx, -fx(s->pack.params.drifters.drift_leave));
    EXPECT_EQ(g.area_state.placement_fates[0], PlacementFate::done);
    // When it is swept, its placement stays done.
    o.gone = true;
    // The sweep handles the placements of objects that go, and must not overwrite done; otherwise
    // the drifter could come back when its placement is seen again.
    remove_gone_objects(g);
    EXPECT_EQ(g.area_state.placement_fates[0], PlacementFate::done);
}

TEST(Drifter, ChasesThePlayerAndTurnsPastHim) {
    const params::DrifterParams& drifters = testing::builtin_params().drifters;
    struct Case {
        std::string what;
        int64_t x;  // the target stands at 200
        bool turned;
        Fixed player_vx;
        int64_t scrolled;
        Fixed dx;
        bool turned_after;
    };
    const Fixed base = fx(drifters.drift_base);
    const Fixed fast_speed = fx(drifters.drift_fast_speed);
    // The turn has a dead zone: it turns back at 200 + drift_turn and forward again only at 200 -
    // drift_turn, and in between it keeps its way. The higher speeds need the view to have
    // scrolled, not just a running player, and the fastest needs both drift_fast_scroll and the
    // player's speed in either direction.
    const Case cases[] = {
        {"behind him, he stands", 100, false, 0, 0, base, false},
        {"behind him, he runs but the view is still", 100, false, fast_speed, 0, base, false},
        {"behind him, the view scrolls", 100, false, from_pixels(1), 1, fx(drifters.drift_scroll), false},
        {"behind him, both fast", 100, false, -fast_speed, drifters.drift_fast_scroll, fx(drifters.drift_fast), false},
        {"behind him, fast but little scroll", 100, false, fast_speed, drifters.drift_fast_scroll - 1,
         fx(drifters.drift_scroll), false},
        {"past him by drift_turn", 200 + drifters.drift_turn, false, 0, 0, -base, true},
        {"turned, still right of the turn point", 200 - drifters.drift_turn + 1, true, 0, 0, -base, true},
        {"turned, back at the turn point", 200 - drifters.drift_turn, true, 0, 0, base, false},
    };
    for (const Case& c : cases) {
        auto s = drifter_session(50);
        Game& g = *s->game;
        g.players[0].vx = c.player_vx;
        // No camera update runs in this test, so the distance scrolled is given directly; the
        // swarm's countdown of 50 keeps an egg from dropping meanwhile.
        g.camera.scrolled = c.scrolled;
        Drifter d;
        d.turned = c.turned;
        Object& o = put(g, c.x, 40, d);
        update(g, s->pack, o);
        EXPECT_EQ(o.dx, c.dx) << c.what;
        EXPECT_EQ(o.x, from_pixels(c.x) + c.dx) << c.what;
        EXPECT_EQ(payload_as<Drifter>(o)->turned, c.turned_after) << c.what;
    }
}

// One drifter is taken through the three ways a run-out countdown can end: an egg drops and the
// countdown restarts, the cap holds the egg back with the countdown left at 0, or a player too
// high up cancels the egg and restarts it.
TEST(Drifter, DropsAnEggOnItsSwarmsCountdownUpToThePricklerCap) {
    auto s = drifter_session(0);
    Game& g = *s->game;
    const auto& drifters = s->pack.params.drifters;
    Object& o = put(g, 100, 40, Drifter{});
    // The added fraction of a pixel shows that the egg is set on a whole pixel, while the drifter
    // keeps its own fraction.
    o.x += 0x8000;
    update(g, s->pack, o);
    const Object* egg = first_of(g, ObjectKind::prickler);
    ASSERT_NE(egg, nullptr);
    EXPECT_TRUE(payload_as<Prickler>(*egg)->egg);
    EXPECT_EQ(egg->x, from_pixels(whole_pixels(o.x)));  // where it is after its move
    EXPECT_EQ(egg->y, from_pixels(40 - drifters.egg_dy));
    EXPECT_EQ(egg->dx, 0);
    EXPECT_EQ(egg->dy, fx(drifters.egg.speed));
    EXPECT_EQ(g.swarms.state[0].countdown, drifters.egg_frames);
    EXPECT_TRUE(payload_as<Drifter>(o)->aiming);  // it aimed in this step
    update(g, s->pack, o);
    EXPECT_FALSE(payload_as<Drifter>(o)->aiming);

    // With the cap of pricklers out it holds its egg, and tries again every step.
    g.swarms.state[0].countdown = 0;
    // Puts in prickler_cap - 1 more, which with the first egg makes the cap, so an egg counts as a
    // prickler too.
    for (uint32_t i = 1; i < drifters.prickler_cap; ++i) put(g, 20 * i, 100, Prickler{});
    const size_t objects = g.object_count;
    update(g, s->pack, o);
    EXPECT_EQ(g.object_count, objects);
    EXPECT_EQ(g.swarms.state[0].countdown, 0u);
    EXPECT_TRUE(payload_as<Drifter>(o)->aiming);
    // Marking one gone is enough to make room under the cap, although it still holds its slot;
    // that is why the object count then rises by one.
    first_of(g, ObjectKind::prickler)->gone = true;
    update(g, s->pack, o);
    EXPECT_EQ(g.object_count, objects + 1);

    // A player high above: no egg, and the countdown starts again.
    g.swarms.state[0].countdown = 0;
    // The new egg has filled the cap again, yet the countdown restarts instead of staying at 0, so
    // the player's height is looked at before the cap.
    g.players[0].y = from_pixels(drifters.egg_high - 1);
    update(g, s->pack, o);
    EXPECT_EQ(g.object_count, objects + 1);
    EXPECT_EQ(g.swarms.state[0].countdown, drifters.egg_frames);
}

// Runs whole steps from the level's start with nothing switched on by hand, so the swarm has to
// start, send a drifter, drop an egg and hatch it on its own. The search ends at the first hatched
// prickler on the ground, or fails after 1200 steps.
TEST(Drifter, ItsEggsHatchIntoPricklersInTheStep) {
    pack::Pack pack = testing::enemy_pack();
    pack.areas[0].swarms.push_back(pack::Swarm{pack::SwarmKind::drifter, 0, std::nullopt, false});
    auto s = testing::start_session(std::move(pack));
    Game& g = *s->game;
    bool walking = false;
    for (int i = 0; i < 1200 && !walking; ++i) {
        step(*s, 0);
        for (const Object& o : live_objects(g))
            if (const Prickler* p = payload_as<Prickler>(o); p != nullptr && !p->egg && p->enemy.on_ground) walking = true;
    }
    EXPECT_TRUE(walking);
    EXPECT_GE(count_of(g, ObjectKind::drifter), 1u);
}

}
}
