/*
 * Places enemies next to a player in a fresh session and calls the contact functions directly,
 * without stepping the game. The first part sorts touches into classes and checks that a touch
 * acts once, the second checks what a stomp, kick, hit or knock does, and the last runs the pass
 * in which enemies meet each other. Touches are remembered per player in the enemy's touching
 * flags, meetings in its contact point, so several tests call the same function repeatedly to see
 * that memory at work. Results are read from speeds, flags, events and the list of popups.
 */
#include "game/blocks.hpp"
#include "game/enemy_fixture.hpp"
#include "game/visit.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorlanth::game {
namespace {

using params::EnemyKind;
using testing::enemy_session;
using testing::enemy_y;
using testing::extra_life;
using testing::fx;
using testing::player_y;
using testing::points;
using testing::popups;
using testing::put;

// ---------------------------------------------------------------------------------------
// Touch test and classes

// A walker at x 200 on the ground; the player stands at x 200 (boxes overlap sideways).
struct TouchCase {
    std::string what;
    // Runs before the walker is put down, and may change the area or the player.
    std::function<void(pack::Pack&, Player&)> set;
    // Handed to the classifier on its own: the object placed is a plain walker in every case, so
    // the kind alone makes the difference.
    EnemyKind kind = EnemyKind::walker;
    TouchClass expected = TouchClass::none;
};

// Invincibility wins over falling, and water takes the stomp away, so falling onto a walker there
// hurts. A rising player can still stomp a flyer or hopper near its top, or any enemy once he has
// bounced.
TEST(Touch, ClassesByThePlayersStateAndTheEnemysKind) {
    const auto fall = [](Player& p) { p.vy = from_pixels(1); };
    const auto rise = [](Player& p) { p.vy = from_pixels(-1); };
    // A big player's last row is y + 31; the walker's box top is 177 + 3 = 180, and the
    // built-in stomp reach is 22 rows.
    const auto big_at = [](int64_t y) {
        // Takes y by value, since the returned function outlives this call. He rises, so that only
        // the reach of his feet can make it a stomp.
        return [y](Player& p) { p.power = Power::big; p.y = from_pixels(y); p.vy = from_pixels(-1); };
    };
    // At y 170 his last row is 201, which is 21 rows below the box top at 180 and still within
    // reach. At 171 it is 22 rows below, and the reach is exclusive, so he is hurt.
    const TouchCase cases[] = {
        {"falling onto it", [&](pack::Pack&, Player& p) { fall(p); }, EnemyKind::walker, TouchClass::stomp},
        {"standing in it", [](pack::Pack&, Player&) {}, EnemyKind::walker, TouchClass::hurt},
        {"rising into a walker", [&](pack::Pack&, Player& p) { rise(p); }, EnemyKind::walker, TouchClass::hurt},
        {"rising into a plain shell walker", [&](pack::Pack&, Player& p) { big_at(150)(p); },
         EnemyKind::shell_walker, TouchClass::hurt},
        {"rising, feet near a flyer's top", [&](pack::Pack&, Player& p) { big_at(150)(p); },
         EnemyKind::flying_shell_walker, TouchClass::stomp},
        {"rising, feet 21 rows into a hopper", [&](pack::Pack&, Player& p) { big_at(170)(p); },
         EnemyKind::hopping_shell_walker, TouchClass::stomp},
        {"rising, feet 22 rows into a flyer", [&](pack::Pack&, Player& p) { big_at(171)(p); },
         EnemyKind::flying_shell_walker, TouchClass::hurt},
        {"rising after a bounce off the other's head",
         [&](pack::Pack&, Player& p) { rise(p); p.bounced = true; }, EnemyKind::walker, TouchClass::stomp},
        {"falling while invincible", [&](pack::Pack&, Player& p) { fall(p); p.invincible_left = 5; },
         EnemyKind::walker, TouchClass::invincible},
        {"invincible in water", [&](pack::Pack& k, Player& p) { k.areas[0].water = true; p.invincible_left = 5; },
         EnemyKind::walker, TouchClass::invincible},
        {"falling in water", [&](pack::Pack& k, Player& p) { k.areas[0].water = true; fall(p); },
         EnemyKind::walker, TouchClass::hurt},
        {"falling, boxes apart", [&](pack::Pack&, Player& p) { fall(p); p.y = from_pixels(100); },
         EnemyKind::walker, TouchClass::none},
    };
    for (const TouchCase& c : cases) {
        // A new session for each case, since some cases change the area to water.
        auto s = enemy_session();
        Player& p = s->game->players[0];
        c.set(s->pack, p);
        Object& walker = put(*s->game, 200, enemy_y, Walker{});
        EXPECT_EQ(classify_touch(*s->game, s->pack, p, walker, c.kind), c.expected) << c.what;
    }
}

TEST(Touch, NoTouchWhileTheEnemyOrThePlayerSitsOut) {
    struct Case {
        std::string what;
        std::function<void(Game&, Player&, Object&)> set;
    };
    const Case cases[] = {
        {"the enemy's first step", [](Game&, Player&, Object& e) { e.age = 0; }},
        {"the enemy left of the view", [](Game& g, Player& p, Object& e) {
             // The player moves along with the enemy, so their boxes still overlap and the view is
             // what rules the touch out.
             g.camera.x = 100; e.x = from_pixels(99); p.x = e.x; }},
        {"the enemy past the view's last column", [](Game&, Player& p, Object& e) {
             // 241 + 16 = 257 lies beyond the view's last column, 255.
             e.x = from_pixels(241); p.x = e.x; }},
        {"the player out of play", [](Game&, Player& p, Object&) { p.presence = Presence::waiting; }},
        {"the player dying", [](Game&, Player& p, Object&) { p.mode = DyingMode{2}; }},
        {"the player fallen into a pit", [](Game&, Player& p, Object&) { p.fallen = true; }},
        {"the player without control", [](Game&, Player& p, Object&) { p.no_control = true; }},
        {"the player in a pipe", [](Game&, Player& p, Object&) { p.mode = PipeMode{}; }},
        {"the player led in", [](Game&, Player& p, Object&) { p.mode = LeadInMode{}; }},
    };
    for (const Case& c : cases) {
        auto s = enemy_session();
        Player& p = s->game->players[0];
        p.vy = from_pixels(1);
        Object& walker = put(*s->game, 200, enemy_y, Walker{});
        walker.payload = Walker{};
        // Set beforehand, so that the last check of the loop can see it being cleared.
        payload_as<Walker>(walker)->enemy.touching[0] = true;
        // Comes after the usual setup, so that a case can override the player's fall, the enemy's
        // age or either place.
        c.set(*s->game, p, walker);
        EXPECT_FALSE(test_player_touch(*s->game, s->pack, p, walker)) << c.what;
        // A skipped test forgets the touch, so the next overlap counts again.
        EXPECT_FALSE(payload_as<Walker>(walker)->enemy.touching[0]) << c.what;
    }
    // An enemy whose x + 16 is the view's last column can still be touched.
    auto s = enemy_session();
    Player& p = s->game->players[0];
    // 239 + 16 = 255, just inside.
    Object& walker = put(*s->game, 239, enemy_y, Walker{});
    p.x = walker.x;
    EXPECT_TRUE(test_player_touch(*s->game, s->pack, p, walker));
}

// The flag that stops a repeat is kept for each player: set by the touch, held while the boxes
// overlap, cleared by a test that finds them apart.
TEST(Touch, ActsOnTheFirstStepOfATouchOnlyPerPlayer) {
    auto s = enemy_session(testing::enemy_pack(), 2);
    Game& g = *s->game;
    Player& one = g.players[0];
    Player& two = g.players[1];
    Object& walker = put(g, 200, enemy_y, Walker{});
    // Both stand in the walker, so the second player's touch differs from the first's in nothing
    // but its flag.
    two.x = one.x;

    EXPECT_TRUE(test_player_touch(g, s->pack, one, walker));
    EXPECT_FALSE(test_player_touch(g, s->pack, one, walker));  // still inside
    EXPECT_TRUE(test_player_touch(g, s->pack, two, walker));   // his own flag
    one.y = from_pixels(100);
    // This call does the work of clearing the flag; without it the touch below would count as the
    // old one.
    EXPECT_FALSE(test_player_touch(g, s->pack, one, walker));  // apart for a step
    one.y = from_pixels(player_y);
    EXPECT_TRUE(test_player_touch(g, s->pack, one, walker));   // a new touch
}

TEST(Touch, TheBossIsTouchedByEitherHalf) {
    auto s = enemy_session();
    Game& g = *s->game;
    Player& p = g.players[0];
    // The offset of the rear half from the boss's own place, given for a boss facing left and
    // mirrored when he faces right.
    const Point rear = s->pack.params.castle.boss_rear;
    Boss boss;
    boss.facing_left = true;
    Object& b = put(g, 100, enemy_y - 16, boss);
    // The player stands exactly at the rear half, so a test of the front half alone would miss
    // him.
    p.x = from_pixels(100 + rear.x);
    p.y = from_pixels(enemy_y - 16 + rear.y);
    EXPECT_TRUE(test_player_touch(g, s->pack, p, b));
    // Facing right, the rear half is on the other side, and the front half is too far.
    ASSERT_GE(rear.x, 16);
    payload_as<Boss>(b)->facing_left = false;
    // Cleared by hand, so that the false below comes from the boxes and not from the touch before.
    payload_as<Boss>(b)->enemy.touching[0] = false;
    EXPECT_FALSE(test_player_touch(g, s->pack, p, b));
    // The miss above left the flag clear, so this counts as a new touch.
    p.x = from_pixels(100 - rear.x);
    EXPECT_TRUE(test_player_touch(g, s->pack, p, b));
}

TEST(PlayerBox, ByPowerCrouchingAndGrowing) {
    // Addresses are compared below, which tells the boxes apart even if two held the same numbers.
    // It needs player_box to return a reference into these parameters.
    const params::PlayerParams& params = testing::builtin_params().player;
    Player p;
    EXPECT_EQ(&player_box(params, p), &params.player_boxes.small);
    p.power = Power::big;
    EXPECT_EQ(&player_box(params, p), &params.player_boxes.big);
    p.crouching = true;
    EXPECT_EQ(&player_box(params, p), &params.player_boxes.crouching);
    p.crouching = false;
    // His power already says big, but the mode carries the old size, and that one decides.
    p.mode = GrowMode{3, Power::small};  // still the size he grew from
    EXPECT_EQ(&player_box(params, p), &params.player_boxes.small);
}

TEST(BoxesOverlap, EndsAreExclusive) {
    // With this box, places 9 apart share one column and row, while places 10 apart merely meet at
    // the edge.
    const Box box{0, 0, 10, 10};
    EXPECT_TRUE(boxes_overlap({0, 0}, box, {9, 9}, box));
    EXPECT_FALSE(boxes_overlap({0, 0}, box, {10, 0}, box));
    EXPECT_FALSE(boxes_overlap({0, 0}, box, {0, 10}, box));
    EXPECT_FALSE(boxes_overlap({10, 0}, box, {0, 0}, box));
    // Offsets may be negative: 5 - 5 = 0, so the first box starts where the second does.
    EXPECT_TRUE(boxes_overlap({5, 5}, Box{-5, -5, 1, 1}, {0, 0}, box));
}

// ---------------------------------------------------------------------------------------
// Reactions

TEST(HurtPlayer, ABigPlayerShrinksASmallOneDies) {
    auto s = enemy_session();
    Game& g = *s->game;
    const auto& power = s->pack.params.power;
    Player& p = g.players[0];
    p.power = Power::fire;
    // Set so that the stand-up is visible: a small player must not keep the crouch of a big one.
    p.crouching = true;
    hurt_player(g, s->pack, p);
    EXPECT_EQ(p.power, Power::small);
    EXPECT_FALSE(p.crouching);
    EXPECT_EQ(p.hurt_left, power.hurt_frames);
    EXPECT_EQ(p.mode, ModeState{HurtMode{1}});
    EXPECT_TRUE(has_event(g.events, Event::shrink));

    // While the hurt timer runs nothing happens.
    hurt_player(g, s->pack, p);
    // He is small by now, so without the timer this second call would have killed him.
    EXPECT_EQ(mode_of(p), PlayerMode::hurt);

    // Timer and mode are reset by hand to get past the guard; he stays small from the first hit.
    p.hurt_left = 0;
    p.mode = PlayMode{};
    // Gives him a speed, so that the stop at death can be seen.
    p.vx = from_pixels(2);
    // Remembered, since the rule is a rise by one from whatever the counter held.
    const uint32_t out = g.out_counter;
    hurt_player(g, s->pack, p);
    EXPECT_EQ(p.mode, ModeState{DyingMode{1}});
    EXPECT_EQ(p.vx, 0);
    EXPECT_EQ(p.vy, fx(power.death_speed));
    EXPECT_EQ(p.death, DeathState::died);
    EXPECT_EQ(g.out_counter, out + 1);
    // He keeps the raised counter as his own number. A player who goes out later gets a higher
    // one, which is how find_target_player tells who was last.
    EXPECT_EQ(p.out_order, out + 1);
}

TEST(HurtPlayer, NothingWhileInvincibleAndOnlyDeathWhileFallingThrough) {
    auto s = enemy_session();
    Game& g = *s->game;
    Player& p = g.players[0];
    p.invincible_left = 3;
    hurt_player(g, s->pack, p);
    EXPECT_EQ(mode_of(p), PlayerMode::play);
    EXPECT_EQ(p.death, DeathState::alive);

    // Lifted first, or the invincibility would hide the second rule.
    p.invincible_left = 0;
    p.presence = Presence::falling_through;
    hurt_player(g, s->pack, p);
    // Falling through ends and he is dead at once, but his mode stays play: this death does not go
    // through DyingMode.
    EXPECT_EQ(p.presence, Presence::in_play);
    EXPECT_EQ(p.death, DeathState::died);
    EXPECT_EQ(mode_of(p), PlayerMode::play);
}

TEST(StompCombo, PaysTheComboListThenLivesFromTheSeventhStompOn) {
    auto s = enemy_session();
    Game& g = *s->game;
    Player& p = g.players[0];
    const auto& enemies = s->pack.params.enemies;
    // Eight stomps make six payments and two lives only if the list has six entries, so another
    // length stops the test here.
    ASSERT_EQ(enemies.combo_points.size(), 6u);
    for (int i = 0; i < 8; ++i) {
        // A new walker for each stomp, 16 pixels apart; the combo is kept on the player, not on
        // the enemy.
        Object& walker = put(g, 100 + 16 * i, enemy_y, Walker{});
        stomp_combo(g, s->pack, p, walker);
    }
    // Stomp n pays entry n - 1 of the list, so the sixth takes the last entry and the seventh is
    // the first to give a life.
    std::vector<PopupContent> expected;
    for (uint32_t n : enemies.combo_points) expected.push_back(points(n));
    expected.push_back(extra_life());
    expected.push_back(extra_life());
    EXPECT_EQ(popups(g), expected);
    // The count goes on rising after the list has run out.
    EXPECT_EQ(p.combo, 8u);
    EXPECT_EQ(p.vy, fx(enemies.stomp_bounce));
    EXPECT_TRUE(has_event(g.events, Event::stomp));
}

TEST(StompObject, BouncesLowOffTheLowBounceKinds) {
    // The object is a lobber both times; the kind passed in picks the bounce.
    for (const auto& [kind, low] : {std::pair{EnemyKind::lobber, true}, std::pair{EnemyKind::walker, false}}) {
        auto s = enemy_session();
        Game& g = *s->game;
        Player& p = g.players[0];
        const auto& enemies = s->pack.params.enemies;
        // It gets a speed in both directions, so that the stop below proves something.
        Object& lobber = put(g, 100, enemy_y, Lobber{}, from_pixels(1));
        lobber.dy = from_pixels(2);
        stomp_object(g, s->pack, p, lobber, kind, 205);
        EXPECT_EQ(p.vy, fx(low ? enemies.stomp_bounce_low : enemies.stomp_bounce));
        // The defeated enemy is lifted by the hop's rise; up is the smaller y.
        EXPECT_EQ(lobber.y, from_pixels(enemy_y - enemies.defeat_hop.rise));
        EXPECT_EQ(lobber.dx, 0);
        EXPECT_EQ(lobber.dy, 0);
        EXPECT_EQ(popups(g), std::vector<PopupContent>{points(205)});
        EXPECT_EQ(p.combo, 0u);  // outside the combo
    }
}

TEST(KickShell, LateKicksPayTheirEntryOthersTheKickListByCombo) {
    const params::EnemyParams& enemies = testing::builtin_params().enemies;
    // The full rest of a shell. Cases are written as frames still left before its end.
    const uint32_t rest = enemies.shell_rest;
    struct Case {
        std::string what;
        uint32_t rest_so_far;
        uint32_t combo;
        // An expert run uses the shorter expert_shell_rest.
        bool expert;
        // Restores the full rest even in an expert run.
        bool long_rest;
        PopupContent paid;
    };
    // Up to 8 frames left pay 700, from 9 to 40 pay 220, and from 41 on the kick list pays by
    // combo: entry 0, entry 1, then a life. The same rest so far gives 700 in an expert run, but
    // the kick list once long_rest brings back the full length. A shell past its length counts as
    // having no time left; the values are unsigned, so a plain subtraction would wrap to a huge
    // number and pay from the kick list.
    const Case cases[] = {
        {"8 frames left", rest - 8, 0, false, false, points(700)},
        {"9 frames left", rest - 9, 0, false, false, points(220)},
        {"40 frames left", rest - 40, 0, false, false, points(220)},
        {"41 frames left", rest - 41, 0, false, false, points(enemies.kick_points[0])},
        {"early, second in a combo", 0, 1, false, false, points(enemies.kick_points[1])},
        {"early, past the kick list", 0, 2, false, false, extra_life()},
        {"expert run: its shorter rest", enemies.expert_shell_rest - 8, 0, true, false, points(700)},
        {"expert run, knocked over: the full rest", enemies.expert_shell_rest - 8, 0, true, true,
         points(enemies.kick_points[0])},
        {"rested past its length", rest + 5, 0, false, false, points(700)},
    };
    for (const Case& c : cases) {
        // The last argument makes it an expert run.
        auto s = enemy_session(testing::enemy_pack(), 1, c.expert);
        Game& g = *s->game;
        Player& p = g.players[0];
        p.combo = c.combo;
        ShellWalker shell;
        shell.shell = ShellState::resting;
        shell.rest = c.rest_so_far;
        shell.long_rest = c.long_rest;
        // Hits left over from an earlier slide, so that the reset to 0 is visible.
        shell.hits = 3;
        Object& o = put(g, 190, testing::enemy_y, shell);  // left of him
        kick_shell(g, s->pack, p, o);
        EXPECT_EQ(popups(g), std::vector<PopupContent>{c.paid}) << c.what;
        // A kick reads the combo but does not raise it, unlike a stomp.
        EXPECT_EQ(p.combo, c.combo) << c.what;
        EXPECT_EQ(payload_as<ShellWalker>(o)->shell, ShellState::moving) << c.what;
        EXPECT_EQ(payload_as<ShellWalker>(o)->hits, 0u) << c.what;
        // Kicked from the right, the shell leaves to the left, away from him.
        EXPECT_EQ(o.dx, -fx(enemies.shell_speed)) << c.what;
        EXPECT_TRUE(has_event(g.events, Event::kick)) << c.what;
    }
}

TEST(KnockObject, HopsAwayFromThePlayerAndSlowerInWater) {
    for (bool water : {false, true}) {
        auto s = enemy_session();
        s->pack.areas[0].water = water;
        Game& g = *s->game;
        const auto& hop = s->pack.params.enemies.defeat_hop;
        // Walks towards the player, so the outward speed checked below must have replaced its own.
        Object& right = put(g, 220, enemy_y, Walker{}, from_pixels(-1));
        Object& left = put(g, 180, enemy_y, Walker{});
        knock_object(g, s->pack, g.players[0], right, 7);
        knock_object(g, s->pack, g.players[0], left, 7);
        // The lift is the argument 7, not the rise from the parameters.
        EXPECT_EQ(right.y, from_pixels(enemy_y - 7));
        EXPECT_EQ(right.dy, fx(water ? hop.water_speed : hop.speed));
        // The direction comes from the side of the player at x 200 on which the enemy stands; the
        // parameter gives just the size, so its sign is dropped. Water changes the upward speed
        // and leaves this one alone.
        EXPECT_EQ(right.dx, std::abs(fx(hop.side_speed)));
        EXPECT_EQ(left.dx, -std::abs(fx(hop.side_speed)));
    }
}

TEST(BeatByInvincible, BeatsKnocksAndPays) {
    auto s = enemy_session();
    Game& g = *s->game;
    Object& w = put(g, 220, enemy_y, Walker{});
    beat_by_invincible(g, s->pack, g.players[0], w, 55);
    EXPECT_TRUE(payload_as<Walker>(w)->enemy.beaten);
    // Unlike the plain knock above, no rise is passed: it comes from the hop's parameters, and 55
    // is what the popup pays.
    EXPECT_EQ(w.y, from_pixels(enemy_y - s->pack.params.enemies.defeat_hop.rise));
    EXPECT_GT(w.dx, 0);
    EXPECT_TRUE(has_event(g.events, Event::invincible_defeat));
    EXPECT_EQ(popups(g), std::vector<PopupContent>{points(55)});
}

TEST(FindTargetPlayer, TheNearerUpPlayerElseTheLastOut) {
    struct Case {
        std::string what;
        int64_t one_x, two_x;
        bool one_up, two_up;
        // The values of out_counter at which each player went out; used when nobody is up.
        uint32_t one_out, two_out;
        size_t expected;
    };
    // Distances are taken from x 100: 90 and 150 are 10 and 50 away, so one is chosen, while 90
    // and 110 are both 10 away and the tie goes to one. A lone player who is up is chosen however
    // far he is.
    const Case cases[] = {
        {"one nearer", 90, 150, true, true, 0, 0, 0},
        {"two nearer", 150, 110, true, true, 0, 0, 1},
        {"a tie goes to one", 90, 110, true, true, 0, 0, 0},
        {"only two up", 100, 900, false, true, 0, 0, 1},
        {"only one up", 900, 100, true, false, 0, 0, 0},
        {"nobody up: the later out", 100, 100, false, false, 3, 4, 1},
        {"nobody up: a tie goes to one", 100, 100, false, false, 4, 4, 0},
    };
    for (const Case& c : cases) {
        auto s = enemy_session(testing::enemy_pack(), 2);
        Game& g = *s->game;
        Player* players[] = {&g.players[0], &g.players[1]};
        const int64_t xs[] = {c.one_x, c.two_x};
        const bool up[] = {c.one_up, c.two_up};
        const uint32_t outs[] = {c.one_out, c.two_out};
        for (size_t i = 0; i < 2; ++i) {
            players[i]->x = from_pixels(xs[i]);
            if (!up[i]) players[i]->presence = Presence::waiting;
            players[i]->out_order = outs[i];
        }
        // Compares addresses: the function returns a reference to one of the game's own players.
        EXPECT_EQ(&find_target_player(g, from_pixels(100)), players[c.expected]) << c.what;
    }
    // One player: always him.
    auto s = enemy_session();
    // Out of play, but with nobody else to pick he is still the target.
    s->game->players[0].presence = Presence::waiting;
    EXPECT_EQ(&find_target_player(*s->game, 0), &s->game->players[0]);
}

// ---------------------------------------------------------------------------------------
// The collision pass between enemies

TEST(CollideEnemies, TwoOverlappingWalkersTurnOnce) {
    auto s = enemy_session();
    Game& g = *s->game;
    // They stand 8 pixels apart and walk away from each other, so the turn can be read from the
    // sign alone.
    Object& a = put(g, 100, enemy_y, Walker{}, from_pixels(-1));
    Object& b = put(g, 108, enemy_y, Walker{}, from_pixels(1));
    collide_enemies(g, s->pack);
    EXPECT_EQ(a.dx, from_pixels(1));
    EXPECT_EQ(b.dx, from_pixels(-1));
    // Still overlapping where they stood: no second turn.
    collide_enemies(g, s->pack);
    EXPECT_EQ(a.dx, from_pixels(1));
    EXPECT_EQ(b.dx, from_pixels(-1));
    // Both moved, still overlapping, but they met before: no turn either.
    a.prev_x += from_pixels(1);
    // The pass works on prev_x, so moving that is enough; x stays as it was.
    b.prev_x -= from_pixels(1);
    collide_enemies(g, s->pack);
    EXPECT_EQ(a.dx, from_pixels(1));
    // Apart for a pass, then together again: a new meeting.
    b.prev_x = from_pixels(140);
    // This pass finds them apart, which is what ends the old meeting.
    collide_enemies(g, s->pack);
    b.prev_x = from_pixels(108);
    collide_enemies(g, s->pack);
    // The second turn gives both the directions they began with.
    EXPECT_EQ(a.dx, from_pixels(-1));
    EXPECT_EQ(b.dx, from_pixels(1));
}

TEST(CollideEnemies, WhoTurnsAndWhoTakesPart) {
    struct Case {
        std::string what;
        // Builds the partner in the case's own session and returns it by reference, so that its
        // speed can be read after the pass.
        std::function<Object&(Game&)> other;  // put at x 108, overlapping a walker at 100
        // The walker turns exactly when its partner takes part, so this one flag also tells
        // whether the partner's contact is kept.
        bool walker_turns;                    // also: the other takes part
        bool other_turns;
        int64_t walker_x = 100;
    };
    // These four are captured by reference in the cases, so they must outlive the list.
    ShellWalker resting;
    resting.shell = ShellState::resting;
    Prickler egg;
    egg.egg = true;
    Walker flat;
    flat.flat = 2;
    Walker beaten;
    beaten.enemy.beaten = true;
    // Three groups: partners that turn as the walker does, partners such as eggs, lobbers and
    // resting shells that make it turn but keep their own way, and those that the pass leaves out,
    // beaten and flat enemies among them.
    const Case cases[] = {
        {"a walking shell walker", [](Game& g) -> Object& { return put(g, 108, enemy_y, ShellWalker{}, from_pixels(1)); }, true, true},
        {"a resting shell", [&](Game& g) -> Object& { return put(g, 108, enemy_y, resting, from_pixels(1)); }, true, false},
        {"a prickler", [](Game& g) -> Object& { return put(g, 108, enemy_y, Prickler{}, from_pixels(1)); }, true, true},
        {"an egg", [&](Game& g) -> Object& { return put(g, 108, enemy_y, egg, from_pixels(1)); }, true, false},
        {"a lobber", [](Game& g) -> Object& { return put(g, 108, enemy_y, Lobber{}, from_pixels(1)); }, true, false},
        {"a flat walker", [&](Game& g) -> Object& { return put(g, 108, enemy_y, flat, from_pixels(1)); }, false, false},
        {"a beaten walker", [&](Game& g) -> Object& { return put(g, 108, enemy_y, beaten, from_pixels(1)); }, false, false},
        {"a pipe lurker", [](Game& g) -> Object& { return put(g, 108, enemy_y, PipeLurker{}, from_pixels(1)); }, false, false},
        {"a cannon's bullet", [](Game& g) -> Object& { return put(g, 108, enemy_y, Bullet{}, from_pixels(1)); }, false, false},
        {"a swarm's bullet", [](Game& g) -> Object& {
             Bullet b;
             // The flag separates the two bullets: a swarm's bullet takes part, a cannon's does
             // not.
             b.swarm = true;
             return put(g, 108, enemy_y, b, from_pixels(1)); }, true, false},
        {"a walker in its first step", [](Game& g) -> Object& {
             Object& o = put(g, 108, enemy_y, Walker{}, from_pixels(1));
             // At age 0 an enemy is still in its first step, which keeps it out of meetings as it
             // does out of touches.
             o.age = 0;
             return o; }, false, false},
        {"a walker with a view edge inside it", [](Game& g) -> Object& {
             // 241 + 16 = 257 is past the last column. The walker moves to 233, which keeps them 8
             // pixels apart and leaves the walker itself, ending at 249, in view.
             return put(g, 241, enemy_y, Walker{}, from_pixels(1)); }, false, false, 233},
    };
    for (const Case& c : cases) {
        auto s = enemy_session();
        Game& g = *s->game;
        Object& walker = put(g, c.walker_x, enemy_y, Walker{}, from_pixels(-1));
        Object& other = c.other(g);
        collide_enemies(g, s->pack);
        // The walker starts at -1 and its partner at 1, so a turn flips either sign.
        EXPECT_EQ(walker.dx, from_pixels(c.walker_turns ? 1 : -1)) << c.what;
        EXPECT_EQ(other.dx, from_pixels(c.other_turns ? -1 : 1)) << c.what;
        // Only those that took part keep where they stood.
        EXPECT_EQ(enemy_part(other)->contact.has_value(), c.walker_turns) << c.what;
    }
}

TEST(CollideEnemies, AMovingShellBeatsWhatItMeetsAndCountsItsHits) {
    auto s = enemy_session();
    Game& g = *s->game;
    const auto& enemies = s->pack.params.enemies;
    ShellWalker moving;
    moving.shell = ShellState::moving;
    Object& first = put(g, 100, enemy_y, Walker{}, from_pixels(-1));
    // The shell stands between the two, 8 pixels from one and 6 from the other, so a single pass
    // gives it both hits.
    Object& shell = put(g, 108, enemy_y, moving, from_pixels(-6));
    Object& second = put(g, 114, enemy_y, Prickler{}, from_pixels(-1));
    collide_enemies(g, s->pack);
    EXPECT_TRUE(payload_as<Walker>(first)->enemy.beaten);
    EXPECT_TRUE(payload_as<Prickler>(second)->enemy.beaten);
    EXPECT_FALSE(payload_as<ShellWalker>(shell)->enemy.beaten);
    EXPECT_EQ(shell.dx, from_pixels(-6));  // it keeps its way
    // The shell's own count picks the payment: the first hit pays entry 0 of the combo list, the
    // second entry 1.
    EXPECT_EQ(payload_as<ShellWalker>(shell)->hits, 2u);
    EXPECT_EQ(popups(g), (std::vector<PopupContent>{points(enemies.combo_points[0]), points(enemies.combo_points[1])}));
    EXPECT_TRUE(has_event(g.events, Event::shell_defeat));
    // Knocked away from the target player at x 200.
    EXPECT_LT(first.dx, 0);
    EXPECT_EQ(first.dy, fx(enemies.defeat_hop.speed));
}

// Being beaten in a meeting does not stop a shell from beating its partner in that same meeting,
// so neither comes out ahead and each counts one hit.
TEST(CollideEnemies, TwoMovingShellsBeatEachOther) {
    auto s = enemy_session();
    Game& g = *s->game;
    ShellWalker moving;
    moving.shell = ShellState::moving;
    Object& a = put(g, 100, enemy_y, moving, from_pixels(6));
    Object& b = put(g, 108, enemy_y, moving, from_pixels(-6));
    collide_enemies(g, s->pack);
    EXPECT_TRUE(payload_as<ShellWalker>(a)->enemy.beaten);
    EXPECT_TRUE(payload_as<ShellWalker>(b)->enemy.beaten);
    EXPECT_EQ(payload_as<ShellWalker>(a)->hits, 1u);
    EXPECT_EQ(payload_as<ShellWalker>(b)->hits, 1u);
}

// An enemy that a shell knocked off earlier in the pass flies on as knocked: a walker it
// still overlaps does not turn it back (nor turn itself), and a second shell does not beat
// it again and pay twice.
TEST(CollideEnemies, AnEnemyKnockedEarlierInThePassMeetsNothingMore) {
    ShellWalker moving;
    moving.shell = ShellState::moving;
    struct Case {
        std::string what;
        // Put down after the other two, so that the knock has already happened when this one's
        // turn comes.
        std::function<Object&(Game&)> behind;   // at x 92: overlaps the knocked walker only
    };
    const Case cases[] = {
        {"a walker", [](Game& g) -> Object& { return put(g, 92, enemy_y, Walker{}, from_pixels(1)); }},
        {"a second moving shell", [&](Game& g) -> Object& { return put(g, 92, enemy_y, moving, from_pixels(1)); }},
    };
    for (const Case& c : cases) {
        auto s = enemy_session();
        Game& g = *s->game;
        // 92, 100 and 108: the knocked walker overlaps both neighbours, while they are 16 pixels
        // apart and do not meet each other.
        Object& knocked = put(g, 100, enemy_y, Walker{}, from_pixels(1));
        put(g, 108, enemy_y, moving, from_pixels(-6));
        Object& behind = c.behind(g);
        collide_enemies(g, s->pack);
        ASSERT_TRUE(payload_as<Walker>(knocked)->enemy.beaten) << c.what;
        // Knocked away from the player at x 200, and still so.
        EXPECT_EQ(knocked.dx, -std::abs(fx(s->pack.params.enemies.defeat_hop.side_speed))) << c.what;
        // The walker behind has not turned and the second shell keeps its speed: a beaten enemy is
        // no partner.
        EXPECT_EQ(behind.dx, from_pixels(1)) << c.what;
        EXPECT_FALSE(enemy_part(behind)->beaten) << c.what;
        // One popup is the first shell's; a second would mean that the same enemy was paid for
        // twice.
        EXPECT_EQ(popups(g).size(), 1u) << c.what;
    }
}

// A 64-bit FNV-1a of everything a walk of the state visits, with the kinds of unions, the
// presence of optionals and the sizes of lists.
struct Fold : StateVisitor<Fold> {
    uint64_t hash = 14695981039346656037ull;
    // Feeds the value in byte by byte, lowest first, so the digest does not depend on the
    // machine's byte order.
    void mix(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash ^= (v >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    }
    template <class T>
    void leaf(std::string_view, T value) { mix(static_cast<uint64_t>(value)); }
    // Mixing in the size keeps neighbouring lists apart: 1 and 2, 3 would otherwise read the same
    // as 1, 2 and 3.
    void begin_list(std::string_view, size_t size) { mix(size); }
    void begin_optional(std::string_view, bool present) { mix(present); }
    void begin_union(std::string_view, size_t kind) { mix(kind); }
};

// A crowd of 200 enemies of every kind that meets others, drawn at random (with a fixed
// seed) across the view's columns and six close rows, many overlapping, some with the
// contact point of an earlier meeting; then passes between which each moves by its speed.
// The shells' popups fill the table by the third pass. The state after each pass is the one
// of meeting pair by pair, each slot against every earlier slot, in slot order: the digests
// are those of the pass that tested every pair.
TEST(CollideEnemies, ACrowdMeetsAsItDidPairByPair) {
    auto s = enemy_session();
    Game& g = *s->game;
    uint64_t seed = 56;
    // A linear congruential generator written out here, so the crowd is the same on every
    // platform. The shift drops the low bits, which repeat soonest. The result is signed, because
    // callers subtract from it.
    const auto draw = [&](uint64_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int64_t>((seed >> 33) % n);
    };
    for (int i = 0; i < 200; ++i) {
        // From -4 to 247. Each draw stands in its own statement, which fixes the order in which
        // the numbers are used; another order would give another crowd.
        const int64_t x = draw(252) - 4;  // a few across the view's edges
        // Rows 6 pixels apart, up to 30 above the usual height, so that neighbouring rows overlap.
        const int64_t y = enemy_y - 6 * draw(6);
        const Fixed dx = draw(2) == 0 ? from_pixels(1) : -from_pixels(1);
        // Made anew for each enemy, so a flag set in one branch does not reach the next enemy.
        ShellWalker shell;
        Prickler prickler;
        Walker walker;
        Bullet bullet;
        Object* o = nullptr;
        // Of sixteen draws, one gives a moving shell, two a walking one and six a plain walker;
        // moving shells stay rare, so the crowd is not beaten at once.
        switch (draw(16)) {
        case 0: shell.shell = ShellState::moving; o = &put(g, x, y, shell, 6 * dx); break;
        case 1: shell.shell = ShellState::resting; o = &put(g, x, y, shell, dx); break;
        case 2: case 3: o = &put(g, x, y, shell, dx); break;
        case 4: prickler.egg = true; o = &put(g, x, y, prickler, dx); break;
        case 5: case 6: o = &put(g, x, y, prickler, dx); break;
        case 7: o = &put(g, x, y, Lobber{}, dx); break;
        case 8: bullet.swarm = true; o = &put(g, x, y, bullet, dx); break;
        case 9: walker.flat = 2; o = &put(g, x, y, walker, dx); break;
        default: o = &put(g, x, y, walker, dx); break;
        }
        // About one in four gets a contact within two pixels of where it stands. When the draw is
        // 2 the contact is its exact place, as if it had not moved since.
        if (draw(4) == 0) enemy_part(*o)->contact = ContactPoint{x + draw(5) - 2, y};
    }
    std::vector<uint64_t> digests;
    for (int pass = 0; pass < 8; ++pass) {
        collide_enemies(g, s->pack);
        // A fresh fold for each pass, so each digest covers the state after that pass alone.
        Fold fold;
        fold.field("", g);
        digests.push_back(fold.hash);
        for (Object& o : live_objects(g)) {
            // The pass reads prev_x and prev_y, so moving these is what brings about new meetings;
            // no game step runs here.
            o.prev_x += o.dx;
            o.prev_y += o.dy;
        }
    }
    // A difference does not say which field changed, but the first digest that differs shows the
    // pass where it began. A newly visited field changes all eight, even when enemies meet just as
    // before.
    const std::vector<uint64_t> expected{
        0x46787b42e6a64dfcull, 0xf2f98cab8a99fee9ull, 0x1b762e445f1f9881ull, 0x4f1e7f961cf1a500ull,
        0xd747ec83cd540d7dull, 0xe435774fda0e3a8aull, 0x0a727ab9e865343aull, 0x34f52787dada406aull,
    };
    EXPECT_EQ(digests, expected);
}

TEST(CollideEnemies, AFrozenEnemyKeepsItsContact) {
    auto s = enemy_session();
    Game& g = *s->game;
    Object& a = put(g, 100, enemy_y, Walker{}, from_pixels(-1));
    // A point far from the walker's place, so that even rewriting it with the current place would
    // be noticed.
    payload_as<Walker>(a)->enemy.contact = ContactPoint{1, 2};
    // A growing player freezes the enemies. The pass must then leave the contact alone, or a
    // meeting from before the freeze would count as new after it.
    g.players[0].mode = GrowMode{2, Power::small};
    collide_enemies(g, s->pack);
    EXPECT_EQ(payload_as<Walker>(a)->enemy.contact, (ContactPoint{1, 2}));
    g.players[0].mode = PlayMode{};
    a.prev_x = from_pixels(300);  // out of the view: takes no part
    collide_enemies(g, s->pack);
    // Taking no part while the game runs is different from being frozen: here the old contact is
    // dropped.
    EXPECT_FALSE(payload_as<Walker>(a)->enemy.contact.has_value());
}

}
}
