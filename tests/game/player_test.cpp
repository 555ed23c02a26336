// Scenarios of a player's motion and of the two-player rules, on fixture areas with the
// built-in parameter values.
#include "game/fixture.hpp"
#include "game/movement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorlanth::game {
namespace {

using testing::add_link;
using testing::one_area_pack;
using testing::start_session;
using testing::step;

const params::Params& params() { return testing::builtin_params(); }
Fixed fixed(const Fraction& f) { return fraction_to_fixed(f); }

constexpr uint16_t two(Buttons b) { return static_cast<uint16_t>(b << 8); }

// A flat floor of `columns` cells under three empty rows.
pack::Pack flat_pack(size_t columns = 64) {
    const std::string sky(columns, '.');
    return one_area_pack({sky, sky, sky, std::string(columns, '#')});
}

// Steps through the stillness of the area start; the players stand on the floor.
void ready(testing::Session& s) { step(s, 0, static_cast<int>(s.pack.params.flow.start_still)); }

TEST(PlayerJump, TheBandIsTheNumberOfSpeedsReached) {
    const auto& bands = params().player.jump_bands;
    const Fixed five_quarters = fixed({5, 4});
    const struct {
        Fixed vx;
        size_t band;
    } cases[] = {
        {0, 0},
        {five_quarters - 1, 0},
        {five_quarters, 1},   // reached, not passed
        {-five_quarters, 1},  // either way
        {fixed({3, 1}), 2},
    };
    for (const auto& c : cases) {
        auto s = start_session(flat_pack());
        ready(*s);
        Player& p = s->game->players[0];
        ASSERT_TRUE(p.on_ground);
        p.vx = c.vx;
        p.heading = c.vx < 0 ? Side::left : Side::right;
        p.facing = p.heading;
        step(*s, button_jump);
        EXPECT_FALSE(p.on_ground);
        EXPECT_TRUE(p.jumped);
        EXPECT_EQ(p.held_gravity, fixed(bands[c.band].held_gravity)) << "vx " << c.vx;
        EXPECT_EQ(p.fall_gravity, fixed(bands[c.band].fall_gravity)) << "vx " << c.vx;
        EXPECT_TRUE(has_event(s->game->events, Event::jump_small));
    }
}

TEST(PlayerJump, ATapRisesAboutOneCellAndAHeldJumpAboutFour) {
    const struct {
        const char* name;
        std::vector<Buttons> presses;  // per step from the jump on; then nothing
        int64_t least;
        int64_t most;
    } cases[] = {
        {"tap", {button_jump}, 16, 24},
        {"held", std::vector<Buttons>(40, button_jump), 56, 64},
        // Let go while rising, the fall gravity holds for the rest of the jump.
        {"let go, then held again", {button_jump, 0, button_jump, button_jump, button_jump, button_jump}, 16, 24},
    };
    for (const auto& c : cases) {
        auto s = start_session(flat_pack());
        ready(*s);
        Player& p = s->game->players[0];
        const int64_t ground = whole_pixels(p.y);
        int64_t top = ground;
        for (int i = 0; i < 60; ++i) {
            step(*s, i < static_cast<int>(c.presses.size()) ? c.presses[i] : 0);
            top = std::min(top, whole_pixels(p.y));
        }
        EXPECT_TRUE(p.on_ground) << c.name;
        EXPECT_EQ(whole_pixels(p.y), ground) << c.name;
        EXPECT_GE(ground - top, c.least) << c.name;
        EXPECT_LE(ground - top, c.most) << c.name;
    }
}

TEST(PlayerWalk, ARunLingersTwentyStepsThenDropsToTheWalkLimit) {
    auto s = start_session(flat_pack());
    ready(*s);
    Player& p = s->game->players[0];
    const Fixed run_limit = fixed(params().player.run_limit);
    for (int i = 0; i < 40 && p.vx < run_limit; ++i) step(*s, button_right | button_run);
    ASSERT_EQ(p.vx, run_limit);
    EXPECT_TRUE(p.kept_run);

    for (uint32_t i = 1; i <= params().player.run_linger; ++i) {
        step(*s, button_right);
        EXPECT_EQ(p.vx, run_limit) << "step " << i << " without run";
        EXPECT_EQ(p.since_run, i);
    }
    step(*s, button_right);
    EXPECT_EQ(p.vx, fixed(params().player.walk_limit));
}

TEST(PlayerWalk, BrakingAgainstTheRunIsTwiceLettingGo) {
    const auto braking = [](Buttons buttons) {
        auto s = start_session(flat_pack());
        ready(*s);
        Player& p = s->game->players[0];
        for (int i = 0; i < 40; ++i) step(*s, button_right | button_run);
        const Fixed before = p.vx;
        step(*s, buttons);
        EXPECT_EQ(p.heading, Side::right);
        return before - p.vx;
    };
    const Fixed let_go = braking(0);
    EXPECT_EQ(let_go, fixed(params().player.fast_walk_accel));
    EXPECT_EQ(braking(button_left), params().player.skid_factor * let_go);
}

TEST(PlayerWalk, BelowTheTurnSpeedHeTurnsAtOnce) {
    auto s = start_session(flat_pack());
    ready(*s);
    Player& p = s->game->players[0];
    step(*s, button_right, 4);
    ASSERT_GT(p.vx, 0);
    ASSERT_LT(p.vx, fixed(params().player.turn_speed));
    step(*s, button_left);
    EXPECT_EQ(p.heading, Side::left);
    EXPECT_EQ(p.facing, Side::left);
    EXPECT_EQ(p.vx, -fixed(params().player.walk_accel));
}

// Feet that come down into a block's corner deeper than land_depth push him back; up to
// land_depth deep he lands on it.
TEST(PlayerFeet, ACornerDeeperThanTheLandingDepthPushesHimBack) {
    const int64_t land_depth = params().player.land_depth;
    for (const int64_t depth : {land_depth, land_depth + 1}) {
        auto s = start_session(one_area_pack({
            "................",
            "................",
            "................",
            "................",
            "......#.........",
            "################",
        }));
        ready(*s);
        Player& p = s->game->players[0];
        // His right foot over the block's left corner, his left foot beside it.
        p.x = from_pixels(90);
        p.y = from_pixels(64 - 32 + depth);
        p.vx = 0;
        p.vy = 0;
        p.on_ground = false;
        p.heading = Side::right;
        step(*s, 0);
        if (depth <= land_depth) {
            EXPECT_TRUE(p.on_ground);
            EXPECT_EQ(p.y, from_pixels(64 - 32));
            EXPECT_EQ(p.x, from_pixels(90));
            EXPECT_FALSE(p.pushed);
        } else {
            EXPECT_FALSE(p.on_ground);
            EXPECT_EQ(p.x, from_pixels(90 - params().player.side_push));
            EXPECT_EQ(p.wall, Side::right);
            EXPECT_TRUE(p.pushed);
            EXPECT_EQ(p.vx, 0);
        }
    }
}

TEST(PlayerSides, AWallPushesHimOutButNotWhileHeMovesAway) {
    auto s = start_session(one_area_pack({
        "................",
        "................",
        ".......#........",
        "################",
    }));
    ready(*s);
    Player& p = s->game->players[0];
    // His right side point inside the wall at column 7.
    p.x = from_pixels(112 - 15 + params().player.side_inset + 2);
    const Fixed inside = p.x;
    step(*s, 0);
    EXPECT_EQ(p.wall, Side::right);
    EXPECT_TRUE(p.pushed);
    EXPECT_EQ(p.x, inside - from_pixels(params().player.side_push));

    // Walking away from it he is not pushed.
    p.x = inside;
    p.vx = -fixed(params().player.walk_limit);
    p.heading = Side::left;
    step(*s, button_left);
    EXPECT_EQ(p.wall, Side::right);
    EXPECT_FALSE(p.pushed);
}

// A position left of the area rounds toward minus infinity: at x = -10.5 his right side
// point is at -1, outside the map, not in the wall of column 0.
TEST(PlayerSides, NegativePositionsRoundDown) {
    auto s = start_session(one_area_pack({
        "................",
        "................",
        "#...............",
        "################",
    }));
    ready(*s);
    Player& p = s->game->players[0];
    p.x = -from_pixels(21) / 2;
    const int64_t right_side = whole_pixels(p.x) + 15 - params().player.side_inset;
    ASSERT_EQ(right_side, -1);
    const pack::Tile cell = read_cell(*s->game, s->pack, p, right_side, 40);
    EXPECT_EQ(cell.kind, pack::TileKind::empty);
    step(*s, 0);
    EXPECT_EQ(p.wall, std::nullopt);
    EXPECT_FALSE(p.pushed);
    // The view's left edge holds him.
    EXPECT_EQ(p.x, 0);
}

TEST(PlayerView, PressingRightWhilePinnedAtTheLeftEdgeKeepsHisSpeed) {
    for (const Buttons buttons : {Buttons{0}, button_right}) {
        auto s = start_session(flat_pack());
        ready(*s);
        Player& p = s->game->players[0];
        p.x = -from_pixels(3);
        p.vx = fixed(params().player.walk_accel) * 4;
        step(*s, buttons);
        EXPECT_EQ(p.x, 0);
        if (buttons == button_right) EXPECT_GT(p.vx, 0);
        else EXPECT_EQ(p.vx, 0);
    }
}

// Down a pit: below the map he meets no cell; at power.pit_y he has fallen. Without a fall
// link his death ends the level; with one he falls through into the link's area.
TEST(PlayerPit, FallingOutOfTheBottomRow) {
    for (const bool with_link : {false, true}) {
        pack::Pack pack = one_area_pack({
            "................",
            "................",
            "................",
            "####......######",
        });
        if (with_link) add_link(pack, 0, 0, 0, 0, 0).fall = true;
        auto s = start_session(std::move(pack));
        ready(*s);
        Game& g = *s->game;
        Player& p = g.players[0];
        p.x = from_pixels(100);
        int steps = 0;
        while (!p.fallen && steps++ < 200) step(*s, 0);
        ASSERT_TRUE(p.fallen);
        EXPECT_FALSE(p.on_ground);
        EXPECT_GE(whole_pixels(p.y), params().power.pit_y);
        EXPECT_EQ(p.out_order, 1u);
        if (!with_link) {
            EXPECT_EQ(p.death, DeathState::ends_level);
            EXPECT_TRUE(has_event(g.events, Event::death));
            continue;
        }
        EXPECT_EQ(p.presence, Presence::falling_through);
        EXPECT_EQ(p.death, DeathState::alive);
        while (g.transition_frames == 0 && steps++ < 400) step(*s, 0);
        EXPECT_GE(whole_pixels(p.y), params().power.death_depth);
        EXPECT_EQ(g.transition_frames, params().flow.area_change_frames - 1);
        EXPECT_EQ(g.transition.kind, TransitionKind::link);
        EXPECT_EQ(g.transition.link, 0);
    }
}

TEST(PlayerFire, OneFireballPerPressUpToTheLimit) {
    auto s = start_session(flat_pack());
    ready(*s);
    Game& g = *s->game;
    Player& p = g.players[0];
    p.power = Power::fire;
    step(*s, button_run);
    ASSERT_EQ(g.object_count, 1);
    EXPECT_TRUE(p.threw);
    EXPECT_TRUE(has_event(g.events, Event::fireball));
    const Object& first = g.objects[0];
    ASSERT_NE(payload_as<Fireball>(first), nullptr);
    EXPECT_EQ(payload_as<Fireball>(first)->owner, 0);
    // It starts beside him (its start-of-step position) and makes its first move in the
    // fireball pass of the same step.
    EXPECT_EQ(first.prev_x, p.x + from_pixels(params().power.fireball.dx));
    EXPECT_EQ(first.prev_y, p.y);
    EXPECT_EQ(first.dx, fixed(params().power.fireball.speed));
    EXPECT_EQ(first.x, first.prev_x + first.dx);
    EXPECT_EQ(first.y, first.prev_y + fixed(params().power.fireball.down_speed));

    // Held, run throws no more.
    step(*s, button_run, 5);
    EXPECT_EQ(g.object_count, 1);
    EXPECT_FALSE(p.threw);

    // Facing left, a new press throws to the left.
    p.facing = Side::left;
    step(*s, 0);
    step(*s, button_run);
    ASSERT_EQ(g.object_count, 2);
    EXPECT_EQ(g.objects[1].dx, -fixed(params().power.fireball.speed));

    // Never more in flight than power.max_fireballs (thrown to the right, where they fly
    // long enough to reach it).
    p.facing = Side::right;
    size_t most = 0;
    for (int i = 0; i < 20; ++i) {
        step(*s, i % 2 == 0 ? 0 : button_run);
        most = std::max<size_t>(most, g.object_count);
    }
    EXPECT_EQ(most, params().power.max_fireballs);
}

TEST(PlayerCoins, HisBodyTakesACoinCell) {
    auto s = start_session(one_area_pack({
        "................",
        "................",
        "....o...........",
        "################",
    }));
    ready(*s);
    Game& g = *s->game;
    step(*s, button_right, 30);
    EXPECT_EQ(g.cells[cell_index(g, 4, 2)], 0);
    EXPECT_EQ(g.cell_marks[cell_index(g, 4, 2)] & 0x10, 0x10);
    EXPECT_EQ(g.coins, 1u);
    EXPECT_EQ(g.area_coins, 1u);
    EXPECT_EQ(g.score, params().blocks.coin_points);
}

TEST(PlayerHead, ASolidCeilingBonksHimDown) {
    auto s = start_session(one_area_pack({
        "................",
        "....####........",
        "................",
        "................",
        "################",
    }));
    ready(*s);
    Player& p = s->game->players[0];
    p.x = from_pixels(80);
    step(*s, button_jump);
    bool bumped = false;
    for (int i = 0; i < 10 && !bumped; ++i) {
        step(*s, button_jump);
        bumped = has_event(s->game->events, Event::bump);
    }
    ASSERT_TRUE(bumped);
    EXPECT_EQ(p.vy, fixed(params().player.bonk_speed));
}

TEST(PlayerSpring, ABoostPressGivesTheBoostSpeed) {
    const struct {
        const char* name;
        int press_at;  // the ride's frame of the jump press; 0: never
        Fixed speed;
    } cases[] = {
        {"no press", 0, fixed(params().objects.spring_speed)},
        {"press before the boost frames", 3, fixed(params().objects.spring_speed)},
        {"press in the boost frames", 12, fixed(params().objects.spring_boost_speed)},
    };
    for (const auto& c : cases) {
        auto s = start_session(one_area_pack({
            "................",
            "................",
            "................",
            "......S.........",
            "################",
        }));
        ready(*s);
        Player& p = s->game->players[0];
        p.x = from_pixels(96);
        p.y = from_pixels(48 - 32 - 8);
        start_player_jump(p, params(), std::nullopt, 0);
        for (int i = 0; i < 10 && mode_of(p) != PlayerMode::spring; ++i) step(*s, 0);
        ASSERT_EQ(mode_of(p), PlayerMode::spring) << c.name;
        while (mode_of(p) == PlayerMode::spring) {
            const uint32_t frame = std::get<SpringMode>(p.mode).frames + 1;
            step(*s, static_cast<int>(frame) == c.press_at ? button_jump : 0);
        }
        EXPECT_EQ(mode_of(p), PlayerMode::sprung) << c.name;
        EXPECT_EQ(p.vy, c.speed) << c.name;
        EXPECT_EQ(p.fall_gravity, fixed(params().objects.spring_gravity)) << c.name;
        step(*s, 0);
        EXPECT_EQ(mode_of(p), PlayerMode::play) << c.name;
    }
}

// A water area of open water over a floor.
pack::Pack water_pack(std::vector<pack::Current> currents = {}) {
    const std::string sky(32, '.');
    pack::Pack pack = one_area_pack({sky, sky, sky, sky, sky, sky, sky, std::string(32, '#')});
    pack.areas[0].water = true;
    pack.areas[0].currents = std::move(currents);
    return pack;
}

TEST(PlayerWater, AStrokeLiftsHimBelowTheSurfaceOnly) {
    const auto& player = params().player;
    const struct {
        int64_t y;
        Fixed vy;  // after the stroke's step
    } cases[] = {
        {64, fixed(player.stroke.speed) + fixed(player.stroke.held_gravity)},
        {player.surface_y - 1, fixed(player.surface_gravity)},  // at the surface: no lift
    };
    for (const auto& c : cases) {
        auto s = start_session(water_pack());
        ready(*s);
        Player& p = s->game->players[0];
        p.y = from_pixels(c.y) + fixed_one / 2;
        start_player_jump(p, params(), player.stroke, 0);
        step(*s, button_jump);
        EXPECT_TRUE(p.jumped);
        EXPECT_TRUE(has_event(s->game->events, Event::stroke));
        EXPECT_EQ(p.since_stroke, 0u);
        EXPECT_EQ(p.vy, c.vy) << "y " << c.y;
    }
}

TEST(PlayerWater, ACurrentPullsHimTowardsItsMiddleUnlessAWallIsInTheWay) {
    const auto& cycle = params().water.current_side;
    for (const bool walled : {false, true}) {
        auto s = start_session(water_pack({{0, 400}}));
        ready(*s);
        Game& g = *s->game;
        Player& p = g.players[0];
        p.x = from_pixels(69);  // left of the middle: pulled right; his right side point at 79
        if (walled) g.cells[cell_index(g, 5, 6)] = testing::tile_of('#');
        int64_t pulled = 0;
        for (size_t i = 0; i < cycle.size(); ++i) pulled += static_cast<uint8_t>(cycle[i]);
        step(*s, 0, static_cast<int>(cycle.size()));
        EXPECT_EQ(p.current_step, cycle.size());
        EXPECT_EQ(whole_pixels(p.x), walled ? 69 : 69 + pulled);
    }
}

// Two players.

TEST(TwoPlayers, LandingOnTheOthersHead) {
    for (const int64_t apart : {15, 16}) {
        auto s = start_session(flat_pack(), 2);
        ready(*s);
        Game& g = *s->game;
        Player& one = g.players[0];
        const Player& below = g.players[1];
        const int64_t head = whole_pixels(below.y) + 16;  // small: his body is the lower half
        one.x = below.x + from_pixels(apart);
        one.y = from_pixels(head - 32 - 2);
        one.vy = fixed({3, 1});
        one.on_ground = false;
        step(*s, 0);
        if (apart < 16) {
            EXPECT_TRUE(one.bounced);
            EXPECT_EQ(one.y, from_pixels(head - 32));
            EXPECT_EQ(one.vy, fixed(params().enemies.stomp_bounce));
            EXPECT_TRUE(has_event(g.events, Event::stomp));
        } else {
            EXPECT_FALSE(one.bounced);
            EXPECT_FALSE(has_event(g.events, Event::stomp));
        }
    }
}

// Player two stands still; the view's left edge moves past him into a wall: he is squeezed
// out, waits back_frames and comes back at player one's feet, not while player one is in
// the air.
TEST(TwoPlayers, SqueezedOutAndBackAfterTheWait) {
    auto s = start_session(one_area_pack({
        std::string(64, '.'),
        std::string(64, '.'),
        "...#" + std::string(60, '.'),
        std::string(64, '#'),
    }), 2);
    ready(*s);
    Game& g = *s->game;
    Player& one = g.players[0];
    Player& other = g.players[1];
    g.view_width = 256;
    one.x = from_pixels(200);
    g.camera.x = 40;
    step(*s, 0);
    EXPECT_EQ(other.presence, Presence::waiting);
    EXPECT_EQ(other.power, Power::small);
    EXPECT_EQ(other.back_wait, 1u);
    EXPECT_EQ(other.out_order, 1u);

    const uint32_t back_frames = params().two_players.back_frames;
    step(*s, 0, static_cast<int>(back_frames) - 3);
    EXPECT_EQ(other.back_wait, back_frames - 2);
    // Player one jumps: the wait goes on past back_frames while he is in the air.
    step(*s, button_jump);
    step(*s, 0, 3);
    EXPECT_EQ(other.presence, Presence::waiting);
    EXPECT_GT(other.back_wait, back_frames);
    for (int i = 0; i < 60 && other.presence == Presence::waiting; ++i) step(*s, 0);
    EXPECT_TRUE(one.start_on_ground) << "he comes back once player one stood at the step's start";
    EXPECT_EQ(other.presence, Presence::in_play);
    EXPECT_TRUE(other.came_back);
    EXPECT_TRUE(has_event(g.events, Event::power_up));
    EXPECT_EQ(other.x, from_pixels(one.start_x));
    EXPECT_EQ(other.y, one.y);
    EXPECT_TRUE(other.on_ground);
    EXPECT_EQ(other.hurt_left, params().power.hurt_frames);
    EXPECT_EQ(mode_of(other), PlayerMode::play);
}

// Player one dies while player two plays on: his life is counted at once, the world waits
// while he falls, then he waits out of the view and comes back.
TEST(TwoPlayers, ADeathWhileTheOtherPlaysOn) {
    auto s = start_session(flat_pack(), 2);
    ready(*s);
    Game& g = *s->game;
    Player& one = g.players[0];
    const Player& other = g.players[1];
    const uint32_t lives = g.lives;
    one.mode = DyingMode{1};
    one.vy = fixed(params().power.death_speed);
    one.death = DeathState::died;
    step(*s, two(button_right));
    EXPECT_EQ(one.presence, Presence::leaving);
    EXPECT_EQ(one.death, DeathState::alive);
    EXPECT_EQ(g.lives, lives - 1);
    EXPECT_FALSE(one.no_return);
    EXPECT_TRUE(has_event(g.events, Event::shrink));
    EXPECT_FALSE(has_event(g.events, Event::death));

    // The world stands still while he dies.
    const Fixed still = other.x;
    int steps = 0;
    while (one.presence == Presence::leaving && steps++ < 400) step(*s, two(button_right));
    EXPECT_EQ(other.x, still);
    EXPECT_GE(whole_pixels(one.y), params().power.death_depth);
    EXPECT_EQ(one.presence, Presence::waiting);
    EXPECT_EQ(one.back_wait, 1u);

    step(*s, 0, static_cast<int>(params().two_players.back_frames) - 1);
    EXPECT_EQ(one.presence, Presence::in_play);
    EXPECT_EQ(one.x, other.x);
}

// While player two grows player one does not move; in the step his growing ends, both
// move.
TEST(TwoPlayers, GrowingHoldsTheOtherAndHandsOverInItsLastStep) {
    auto s = start_session(flat_pack(), 2);
    ready(*s);
    Game& g = *s->game;
    Player& one = g.players[0];
    Player& grower = g.players[1];
    grower.power = Power::big;
    grower.mode = GrowMode{1, Power::small};
    const Fixed one_x = one.x;
    const Fixed grower_x = grower.x;
    const uint16_t both_right = button_right | two(button_right);
    step(*s, both_right, static_cast<int>(params().power.grow_frames) - 1);
    EXPECT_EQ(one.x, one_x);
    EXPECT_EQ(grower.x, grower_x);
    ASSERT_EQ(mode_of(grower), PlayerMode::grow);

    step(*s, both_right);
    EXPECT_EQ(mode_of(grower), PlayerMode::play);
    EXPECT_GT(grower.vx, 0);
    EXPECT_GT(one.vx, 0);
}

TEST(TwoPlayers, WhoDiesWhenTheOtherIsDownEndsTheLevel) {
    const struct {
        bool classic;
        uint32_t lives;
        bool other_up;
        Presence presence;
        DeathState death;
        bool no_return;
    } cases[] = {
        {false, 3, true, Presence::leaving, DeathState::alive, false},
        {true, 1, true, Presence::leaving, DeathState::alive, true},  // out for the level
        {false, 3, false, Presence::in_play, DeathState::ends_level, false},
    };
    for (const auto& c : cases) {
        auto s = start_session(flat_pack(), 2);
        ready(*s);
        Game& g = *s->game;
        g.classic_lives = c.classic;
        g.lives = c.lives;
        if (!c.other_up) g.players[1].fallen = true;
        g.players[0].mode = DyingMode{1};
        g.players[0].death = DeathState::died;
        settle_deaths(g, s->pack);
        EXPECT_EQ(g.players[0].presence, c.presence);
        EXPECT_EQ(g.players[0].death, c.death);
        EXPECT_EQ(g.players[0].no_return, c.no_return);
    }
}

}
}
