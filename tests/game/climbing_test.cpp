/*
 * Runs the vine, spring and spin bar rules on small areas drawn as text rows. The vine tests
 * mostly play through a session: buttons are held for a number of steps, and the player's optional
 * climb state tells whether he hangs on a vine. The spring and spin bar tests spawn one object,
 * write the player's state by hand and call the object's update directly, so no other rule moves
 * either of them in between. Expected speeds, waits and offsets come from the built-in parameters,
 * while places are written as cells of 16 pixels.
 */
#include "game/fixture.hpp"
#include "game/lifts.hpp"
#include "game/object_table.hpp"

#include <gtest/gtest.h>

namespace vorlanth::game {
namespace {

using testing::add_area;
using testing::add_level;
using testing::add_link;
using testing::empty_pack;
using testing::start_session;
using testing::step;

// Returned by reference, so the tests can bind parts of the parameters to local references.
const params::Params& params() { return testing::builtin_params(); }

using testing::find_object;

// A climbable column (column 8, rows 3 to 12) over the ground of row 13.
pack::Pack vine_pack() {
    pack::Pack pack = empty_pack();
    // Column 8 begins at x 8 * 16 = 128 and the ground's top is y 13 * 16 = 208; the tests below
    // count from these two.
    const uint16_t area = add_area(pack, {
        "................................",
        "................................",
        "................................",
        "........|.......................",
        "........|.......................",
        "........|.......................",
        "........|.......................",
        "........|.......................",
        "........|.......................",
        "........|.......................",
        "........|.......................",
        "........|.......................",
        "........|.......................",
        "################################",
        "################################",
    });
    add_level(pack, {area});
    return pack;
}

// Player one walks right from x until he grips the vine.
std::unique_ptr<testing::Session> grip_from(int64_t x, int64_t camera_x = 0) {
    // The session lives behind a pointer, so references into its game stay good when the pointer
    // is returned.
    auto s = start_session(vine_pack());
    Player& p = s->game->players[0];
    p.x = from_pixels(x);
    p.still_frames = 0;
    // Set before the first step, because the side he hangs on depends on where the vine lies in
    // the view.
    s->game->camera.x = camera_x;
    // Stops on the very step of the grip, so callers see the wait counter fresh. The limit of 100
    // turns a missing grip into a failure instead of an endless loop.
    for (int i = 0; i < 100 && !p.climb; ++i) step(*s, button_right);
    // EXPECT, since gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(p.climb.has_value());
    return s;
}

TEST(Climbing, AGripHangsHimBesideTheVineAndHeClimbsUpAndDownAtTheirSpeeds) {
    auto s = grip_from(80);
    Player& p = s->game->players[0];
    const auto& player = params().player;
    // Gripped from the left, he hangs hang_dx short of the vine's cell edge at 128 and faces it.
    EXPECT_EQ(whole_pixels(p.x), 8 * 16 - player.hang_dx);
    EXPECT_EQ(p.facing, Side::right);
    EXPECT_EQ(p.vx, 0);
    EXPECT_FALSE(p.on_ground);
    EXPECT_EQ(p.climb->step_wait, player.grip_step_wait);

    // Up a pixel a step; the camera does not follow him.
    const Fixed y = p.y;
    step(*s, button_up, 16);
    // Compared in fixed point, not in whole pixels, so a fraction lost over the sixteen steps
    // would show. The speed is added with its own sign: y grows downwards.
    EXPECT_EQ(p.y, y + 16 * fraction_to_fixed(player.climb_up));
    // Where the vine ends above him he stays.
    step(*s, button_up, 200);
    // The top is read, not computed: the rule checked is that one more step up leaves him there,
    // still gripping.
    const Fixed top = p.y;
    step(*s, button_up);
    EXPECT_EQ(p.y, top);
    EXPECT_TRUE(p.climb.has_value());
    // Down one and a half a step until his feet reach the ground; then he stands.
    step(*s, button_down);
    EXPECT_EQ(p.y, top + fraction_to_fixed(player.climb_down));
    // The ten rows of vine are 160 pixels, about 107 steps at one and a half, so 300 is ample.
    step(*s, button_down, 300);
    EXPECT_FALSE(p.climb.has_value());
    EXPECT_TRUE(p.on_ground);
    // y is the top of his 32-pixel figure: 208 - 32 = 176 puts his feet on the ground row.
    EXPECT_EQ(whole_pixels(p.y), 13 * 16 - 32);
}

// Holding the button towards the vine swings him round to its other side; holding the one away
// from it lets go. From the far side, the same button that brought him round takes him off.
TEST(Climbing, SideStepsGoRoundTheVineOrOffIt) {
    const auto& player = params().player;
    struct Case {
        uint16_t held;
        int64_t x;          // after the step, from the vine's cell edge
        Side facing;
        bool climbing;
    };
    // From -hang_dx, right leads to +hang_dx, now facing left. Left leads side_step_out further
    // out, to -hang_dx - side_step_out, and ends the climb.
    for (const Case c : {Case{button_right, player.hang_dx, Side::left, true},
                         Case{button_left, -player.hang_dx - player.side_step_out, Side::right, false}}) {
        SCOPED_TRACE(c.held);
        auto s = grip_from(80);
        Player& p = s->game->players[0];
        // The first step waits grip_step_wait after the grip.
        step(*s, c.held, static_cast<int>(player.grip_step_wait) - 1);
        // One step short of the wait he has not moved; the next step must be the one that moves
        // him.
        EXPECT_EQ(whole_pixels(p.x), 8 * 16 - player.hang_dx);
        step(*s, c.held);
        EXPECT_EQ(whole_pixels(p.x), 8 * 16 + c.x);
        EXPECT_EQ(p.facing, c.facing);
        EXPECT_EQ(p.climb.has_value(), c.climbing);
        // He has let go in this case, so there is no second side step to time.
        if (!c.climbing) continue;
        // Held on, the next step comes side_step_frames later.
        step(*s, c.held, static_cast<int>(player.side_step_frames) - 1);
        EXPECT_EQ(whole_pixels(p.x), 8 * 16 + c.x);
        step(*s, c.held);
        // The second step starts from +hang_dx, so it goes outwards by side_step_out and ends the
        // climb.
        EXPECT_EQ(whole_pixels(p.x), 8 * 16 + c.x + player.side_step_out);
        EXPECT_FALSE(p.climb.has_value());
    }
}

TEST(Climbing, AGripNearTheViewsLeftEdgeHangsHimOnTheVinesRightSide) {
    // The camera stands at 128 - 30 = 98, which leaves 30 pixels of view to the left of the vine.
    auto s = grip_from(80, 8 * 16 - 30);
    Player& p = s->game->players[0];
    EXPECT_EQ(p.facing, Side::left);
    // The mirror image of the usual grip: the same distance, added instead of subtracted.
    EXPECT_EQ(whole_pixels(p.x), 8 * 16 + params().player.hang_dx);
}

TEST(Climbing, AVineGrowsToItsHeightAndCanBeGrippedOnceTallEnough) {
    pack::Pack pack = empty_pack();
    add_level(pack, {add_area(pack, {
                         "................................",
                         "................................",
                         "................................",
                         "................................",
                         "................................",
                         "................................",
                         "................................",
                         "................................",
                         "................................",
                         "................................",
                         "................................",
                         "........U.......................",
                         "................................",
                         "################################",
                     })});
    auto s = start_session(std::move(pack));
    Game& g = *s->game;
    ClimbingVine vine;
    // The base is the top of the block in row 11, at y 176. The vine grows up from it, so its y
    // falls as its height rises.
    vine.base_y = 11 * 16;
    spawn_object(g, make_object(8 * 16, 11 * 16, vine));
    const auto& objects = params().objects;
    uint32_t grows = 0;
    // Looked up once and used through all 300 steps, so the object has to keep its slot while it
    // grows.
    Object* o = find_object<ClimbingVine>(g);
    for (int i = 0; i < 300; ++i) {
        step(*s, 0);
        // Adds 0 or 1 after each step, so the final count of 1 also shows that the event does not
        // linger in the list.
        grows += has_event(g.events, Event::vine_grows);
        const ClimbingVine& v = std::get<ClimbingVine>(o->payload);
        EXPECT_EQ(whole_pixels(o->y), v.base_y - v.height);
        EXPECT_EQ(v.full, v.height == objects.vine_height);
        // Gripped only from vine_grip_height on, in the rows it covers.
        const bool grippable = v.height >= objects.vine_grip_height;
        Player& p = g.players[0];
        // He is put back on every pass, since the step before has moved him. The point tested,
        // (130, 168), lies in row 10, the first row above the base.
        p.x = from_pixels(8 * 16 - 12);
        p.y = from_pixels(10 * 16 - 32 + 8);
        EXPECT_EQ(grip_vine(g, s->pack, p, 8 * 16 + 2, 10 * 16 + 8), grippable) << v.height;
        // Without this a successful grip would carry into the next step and he would climb.
        p.climb.reset();
    }
    EXPECT_EQ(grows, 1u);
    EXPECT_EQ(std::get<ClimbingVine>(o->payload).height, objects.vine_height);
}

// Area 0: a vine up to the top of the area; its link leads into area 1, where the player
// comes in on a vine of his own.
TEST(Climbing, AVineLinkLeadsIntoTheLinkedAreaWhereHeClimbsUpAndStepsOff) {
    pack::Pack pack = vine_pack();
    // Cells are stored row by row, 32 to a row: row 2, column 8 is index 72. This closes the
    // three-row gap above the vine.
    for (size_t row = 0; row < 3; ++row) pack.areas[0].grid.cells[row * 32 + 8] = testing::tile_of('|');
    const uint16_t sky = add_area(pack, {
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "...#############################",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
    });
    add_link(pack, 0, 0, 0, sky, 0);
    auto s = start_session(std::move(pack));
    Game& g = *s->game;
    Player& p = g.players[0];
    p.x = from_pixels(80);
    p.still_frames = 0;
    for (int i = 0; i < 100 && !p.climb; ++i) step(*s, button_right);
    // ASSERT, because the next loop reads through p.climb.
    ASSERT_TRUE(p.climb.has_value());

    // Up past the top: from there he climbs on by himself.
    for (int i = 0; i < 400 && !p.climb->out_of_link; ++i) step(*s, button_up);
    ASSERT_TRUE(p.climb->out_of_link);
    EXPECT_LT(whole_pixels(p.y), params().player.vine_exit_y);
    // No button is held: past the exit height the climb goes on without input until the transition
    // starts.
    for (int i = 0; i < 200 && g.transition_frames == 0; ++i) step(*s, 0);
    EXPECT_LT(whole_pixels(p.y), params().player.vine_out_y);
    EXPECT_EQ(g.transition.kind, TransitionKind::vine_link);
    EXPECT_EQ(g.transition.link, 0);
    for (int i = 0; i < 100 && !g.area_loaded; ++i) step(*s, 0);
    // Also catches a wait that ended at once because the old area was still loaded.
    ASSERT_EQ(g.area, sky);
    ASSERT_TRUE(p.climb && p.climb->arrival);

    // He waits for the vine to grow, climbs to vine_arrive_y, steps round and off to the
    // right onto the ground the vine leaves, and plays on.
    const auto& flow = params().flow;
    const Object* vine = find_object<ClimbingVine>(g);
    ASSERT_NE(vine, nullptr);
    const Fixed arrived_y = p.y;
    // Left is held to show that input does nothing while the vine grows.
    step(*s, button_left, 10);
    EXPECT_EQ(p.y, arrived_y);
    // Left stays held, yet he ends up to the right: the arrival runs by itself until it clears the
    // climb.
    for (int i = 0; i < 1000 && p.climb; ++i) step(*s, button_left);
    EXPECT_TRUE(std::get<ClimbingVine>(vine->payload).full);
    EXPECT_FALSE(p.climb.has_value());
    // The ground row is empty at the vine's column. Adding 8 picks the column from a point 8
    // pixels into the vine.
    EXPECT_EQ(g.cells[cell_index(g, (flow.vine_entry.x + 8) / 16, flow.vine_ground_y / 16)], no_tile);
    for (int i = 0; i < 100 && !p.on_ground; ++i) step(*s, 0);
    EXPECT_TRUE(p.on_ground);
    EXPECT_EQ(whole_pixels(p.y), flow.vine_ground_y - 32);
    EXPECT_GE(whole_pixels(p.x), flow.vine_leave_x);
}

TEST(Springs, TheSpringShowsTheRideStepOfItsRider) {
    const auto& ride = params().objects.spring_ride;
    auto s = start_session(vine_pack());
    Game& g = *s->game;
    Spring spring;
    spring.home_y = from_pixels(12 * 16);
    // The spring stands in column 20, the column a rider must name to press it.
    Object* o = spawn_object(g, make_object(20 * 16, 12 * 16, spring));
    Player& p = g.players[0];
    struct Case {
        int64_t column;
        uint32_t frames;
        // Counted from 1; 0 means that no rider is on this spring.
        uint32_t segment;
    };
    uint32_t total = 0;
    for (const auto& r : ride) total += r.frames;
    // The last frame of a ride step still belongs to it: if the first lasted 4 frames, frames 1 to
    // 4 would give segment 1 and frame 5 segment 2. Beyond the total the last segment stays. A
    // rider in column 21 leaves this spring at rest.
    for (const Case c : {Case{20, 1, 1}, Case{20, ride[0].frames, 1}, Case{20, ride[0].frames + 1, 2},
                         Case{20, total, static_cast<uint32_t>(ride.size())},
                         Case{20, total + 10, static_cast<uint32_t>(ride.size())}, Case{21, 3, 0}}) {
        SCOPED_TRACE(c.frames);
        p.mode = SpringMode{c.column, c.frames, false};
        // The same spring serves every case, so the last one also shows it going back to rest.
        update_spring(g, s->pack, *o);
        const Spring& sp = std::get<Spring>(o->payload);
        EXPECT_EQ(sp.segment, c.segment);
        const int64_t depth = c.segment == 0 ? 0 : ride[c.segment - 1].depth;
        EXPECT_EQ(sp.picture, c.segment == 0 ? 0 : ride[c.segment - 1].picture);
        // Measured from home_y each time, so depths do not add up from one update to the next.
        EXPECT_EQ(o->y, spring.home_y + from_pixels(depth));
    }
}

TEST(SpinBars, TheBarTurnsInViewAndItsFirstBallsHurt) {
    const auto& bars = params().spin_bars;
    auto s = start_session(vine_pack());
    Game& g = *s->game;
    SpinBar bar;
    // A quarter of an angle step per update, so one update shows as a fraction.
    bar.turn_speed = fixed_one / 4;
    bar.balls = bars.spin.balls;
    Object* o = spawn_object(g, make_object(100, 100, bar));

    // In view it turns; out of view it does not.
    update_spin_bar(g, s->pack, *o);
    EXPECT_EQ(std::get<SpinBar>(o->payload).angle, fixed_one / 4);
    o->x = from_pixels(g.camera.x + 256);
    update_spin_bar(g, s->pack, *o);
    EXPECT_EQ(std::get<SpinBar>(o->payload).angle, fixed_one / 4);
    // The view's first column counts as out of view too, just like the one at camera x + 256.
    o->x = from_pixels(g.camera.x);
    update_spin_bar(g, s->pack, *o);
    EXPECT_EQ(std::get<SpinBar>(o->payload).angle, fixed_one / 4);
    o->x = from_pixels(100);

    // At angle step 0 the balls lie in a row to the right. A big player whose aim meets a ball at
    // one of his heights is hurt; the sixth and seventh balls of a five-ball bar are not
    // there.
    struct Case {
        size_t ball;
        int64_t height;  // of his heights
        bool crouching;
        bool hurt;
    };
    // Balls 0 and 4 are the ends of the five-ball bar. Crouching, a big player is tested at the
    // small heights, so big[0] misses him and small[0] hits.
    for (const Case c : {Case{0, bars.spin_heights.big[0], false, true}, Case{4, bars.spin_heights.big[1], false, true},
                         Case{6, bars.spin_heights.big[0], false, false},
                         Case{2, bars.spin_heights.big[0], true, false},
                         Case{2, bars.spin_heights.small[0], true, true}}) {
        SCOPED_TRACE(c.ball);
        // With no speed the update leaves the bar at angle step 0, where the ball positions below
        // are read.
        std::get<SpinBar>(o->payload).angle = 0;
        std::get<SpinBar>(o->payload).turn_speed = 0;
        Player& p = g.players[0];
        // A fresh player, so that the hurt of one case does not shield him in the next.
        p = Player{};
        p.power = Power::big;
        p.crouching = c.crouching;
        const Point ball = bars.spin_positions[0][c.ball];
        // Solved backwards from the hit: x plus spin_aim lands 4 pixels into the ball, and y plus
        // the chosen height lands on the ball's row.
        p.x = from_pixels(100 + ball.x + 4 - bars.spin_aim);
        p.y = from_pixels(100 + ball.y - c.height);
        update_spin_bar(g, s->pack, *o);
        EXPECT_EQ(mode_of(p) == PlayerMode::hurt, c.hurt);
    }
}

}
}
