/*
 * Checks how lifts move, carry players and meet them from above, below and the side. Some tests
 * run whole game steps, where player and lift are updated together; others call update_lift
 * directly on a prepared lift and player so that one exact contact can be judged. The direct calls
 * need the lift's age and previous position filled in by hand, since no step has done so. Limits
 * and speeds mostly come from the built-in parameters, while positions are worked out from the
 * boxes of the lift and a small player.
 */
#include "game/fixture.hpp"
#include "game/lifts.hpp"
#include "game/object_table.hpp"

#include <gtest/gtest.h>

namespace vorlanth::game {
namespace {

using testing::start_session;
using testing::step;

const params::Params& params() { return testing::builtin_params(); }

// Open sky over the ground of row 14.
pack::Pack sky_pack() {
    // Fourteen rows of sky put the ground at y 14 * 16 = 224, well below the lifts at y 100 to
    // 120.
    return testing::one_area_pack({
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
        "................................",
        "................................",
        "................................",
        "################################",
    });
}

Lift lift_of(LiftType type) {
    Lift lift;
    lift.lift_type = type;
    lift.width = LiftWidth::wide;
    // A cloud keeps its state in the rope field: waiting until someone first stands on it, then
    // held.
    if (type == LiftType::cloud) lift.rope = RopeState::waiting;
    return lift;
}

// A small player one standing still in the air at (x, y), free to play.
Player& place(Game& g, int64_t x, int64_t y) {
    Player& p = g.players[0];
    p.x = from_pixels(x);
    p.y = from_pixels(y);
    p.vx = 0;
    p.vy = 0;
    p.on_ground = false;
    p.still_frames = 0;
    p.no_control = false;
    return p;
}

TEST(Lifts, ARiderMovesWithEveryTypeOfLiftAndJumpsOff) {
    struct Case {
        LiftType type;
        bool down;
        bool moves_x;
        bool moves_y;
    };
    for (const Case c : {Case{LiftType::endless, false, false, true}, Case{LiftType::endless, true, false, true},
                         Case{LiftType::swinging, false, false, true}, Case{LiftType::swaying, false, true, false},
                         Case{LiftType::falling, false, false, true}, Case{LiftType::cloud, false, true, false}}) {
        // Twice the type plus the direction gives each case its own number, so the two endless
        // lifts can be told apart in a failure.
        SCOPED_TRACE(static_cast<int>(c.type) * 2 + c.down);
        auto s = start_session(sky_pack());
        Game& g = *s->game;
        Lift lift = lift_of(c.type);
        lift.down = c.down;
        lift.home_y = from_pixels(120);
        Object* o = spawn_object(g, make_object(64, 100, lift));
        // A small player's lowest row is y + 31, so y 100 - 31 puts his feet on the lift's top row
        // at 100. At x 80 he is 16 pixels in from its left edge.
        Player& p = place(g, 80, 100 - 31);
        const int64_t start_x = whole_pixels(o->x);
        const int64_t start_y = whole_pixels(o->y);
        for (int i = 0; i < 40; ++i) {
            // Checked after each step rather than at the end, so that a rider who slips off for
            // one frame and lands again is noticed. He must keep both his feet on the top and his
            // 16 pixels from the edge.
            step(*s, 0);
            EXPECT_TRUE(std::get<Lift>(o->payload).riders[0]);
            EXPECT_EQ(whole_pixels(p.y) + 31, whole_pixels(o->y));
            EXPECT_EQ(whole_pixels(p.x) - whole_pixels(o->x), 80 - 64);
        }
        // Each lift moves along one axis only; comparing with the flag also catches a drift along
        // the other.
        EXPECT_EQ(whole_pixels(o->x) != start_x, c.moves_x);
        EXPECT_EQ(whole_pixels(o->y) != start_y, c.moves_y);
        // The first step must register the jump. The button is then held for five more, enough for
        // his feet to be over 8 pixels above the top and for the lift to have let go of him.
        step(*s, button_jump);
        EXPECT_TRUE(p.jumped);
        step(*s, button_jump, 5);
        EXPECT_FALSE(std::get<Lift>(o->payload).riders[0]);
        EXPECT_LT(whole_pixels(p.y) + 31, whole_pixels(o->y) - 8);
    }
}

// The cases come in pairs around each limit. Feet may be lift_feet rows deep in the lift and still
// land, one row more and they do not; the head likewise may reach lift_head rows in from below.
// Past those limits contact with an edge pushes him out sideways, while in the middle of the lift
// nothing happens.
TEST(Lifts, APlayerMeetingALiftStandsBumpsHisHeadOrIsPushedOffItsSide) {
    const auto& objects = params().objects;
    enum class Outcome { stands, bumps, pushed_left, pushed_right, nothing };
    struct Case {
        int64_t x;
        int64_t y;
        Fixed vx;
        Fixed vy;
        // At x 63 his box spans 68 to 73, by the lift's left edge, and at x 110 it spans 115 to
        // 120, by the right. The same left contact with vx already to the left gives no push.
        Outcome outcome;
    };
    // The lift's box is x 64 to 127, y 100 to 107; a small player's box is x + 5 to x + 10,
    // y + 19 to y + 31.
    for (const Case c : {Case{80, 100 - 31 + objects.lift_feet - 1, 0, fixed_one, Outcome::stands},
                         Case{80, 100 - 31 + objects.lift_feet, 0, fixed_one, Outcome::nothing},
                         Case{80, 107 - 19 - objects.lift_head + 1, 0, -fixed_one, Outcome::bumps},
                         Case{80, 107 - 19 - objects.lift_head, 0, -fixed_one, Outcome::nothing},
                         Case{63, 107 - 19 - objects.lift_head, 0, -fixed_one, Outcome::pushed_left},
                         Case{63, 107 - 19 - objects.lift_head, -fixed_one, -fixed_one, Outcome::nothing},
                         Case{110, 107 - 19 - objects.lift_head, 0, -fixed_one, Outcome::pushed_right},
                         Case{80, 100 - 32, 0, fixed_one, Outcome::nothing}}) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        auto s = start_session(sky_pack());
        Game& g = *s->game;
        Object* o = spawn_object(g, make_object(64, 100, lift_of(LiftType::falling)));
        // Stands for a lift that is a frame old and did not move in its last one, so the outcome
        // depends on the player's position and speed alone.
        o->age = 1;
        o->prev_x = o->x;
        o->prev_y = o->y;
        Player& p = place(g, c.x, c.y);
        p.vx = c.vx;
        p.vy = c.vy;
        update_lift(g, s->pack, *o);
        const bool rides = std::get<Lift>(o->payload).riders[0];
        EXPECT_EQ(rides, c.outcome == Outcome::stands);
        if (c.outcome == Outcome::stands) {
            // He is lifted out of the overlap until his feet are on the top row, however deep they
            // were.
            EXPECT_EQ(whole_pixels(p.y), 100 - 31);
            EXPECT_TRUE(p.on_ground);
            EXPECT_EQ(p.vy, 0);
        }
        // Compared both ways: a bump must give exactly this speed, and no other outcome may give
        // it.
        EXPECT_EQ(p.vy == fraction_to_fixed(objects.lift_bonk_speed), c.outcome == Outcome::bumps);
        // A push is a fixed number of whole pixels, not the distance needed to clear the lift.
        const int64_t push = params().player.side_push;
        const int64_t expected_x = c.outcome == Outcome::pushed_left    ? c.x - push
                                   : c.outcome == Outcome::pushed_right ? c.x + push
                                                                        : c.x;
        EXPECT_EQ(whole_pixels(p.x), expected_x);
        EXPECT_EQ(p.pushed, c.outcome == Outcome::pushed_left || c.outcome == Outcome::pushed_right);
    }
}

// Two special cases: an endless lift that jumps from the end of its path to the beginning must not
// take its rider along, and a falling lift must stop once nobody stands on it.
TEST(Lifts, AnEndlessLiftWrapsWithoutItsRiderAndAFallingLiftStopsWithoutOne) {
    const auto& objects = params().objects;
    auto s = start_session(sky_pack());
    Game& g = *s->game;
    Lift endless = lift_of(LiftType::endless);
    endless.down = true;
    Object* o = spawn_object(g, make_object(64, objects.loop_bottom, endless));
    o->age = 1;
    o->prev_y = o->y;
    Player& p = place(g, 80, objects.loop_bottom - 31);
    update_lift(g, s->pack, *o);
    // He still counts as a rider in the frame of the wrap, yet his y stays at the bottom while the
    // lift is already at loop_top.
    EXPECT_TRUE(std::get<Lift>(o->payload).riders[0]);
    EXPECT_EQ(whole_pixels(o->y), objects.loop_top);
    EXPECT_EQ(whole_pixels(p.y), objects.loop_bottom - 31);

    // Spans x 200 to 263, far from the player at x 80, so it has no rider.
    Object* falling = spawn_object(g, make_object(200, 100, lift_of(LiftType::falling)));
    falling->age = 1;
    falling->prev_y = falling->y;
    // Already falling by a pixel a frame; the speed has to be cleared before it is applied, as the
    // unchanged y of 100 shows.
    falling->dy = fixed_one;
    update_lift(g, s->pack, *falling);
    EXPECT_EQ(falling->dy, 0);
    EXPECT_EQ(whole_pixels(falling->y), 100);
}

TEST(Lifts, APulleyPairMovesTogetherMarksItsRopesAndBreaksWithThePoints) {
    const auto& objects = params().objects;
    auto s = start_session(sky_pack());
    Game& g = *s->game;
    Lift lead = lift_of(LiftType::pulley);
    lead.pair = 1;
    lead.lead = true;
    // The copy shares the pair number, which ties the two lifts together; just one of them may be
    // the lead.
    Lift other = lead;
    other.lead = false;
    Object* l = spawn_object(g, make_object(64, 120, lead));
    Object* partner = spawn_object(g, make_object(192, 120, other));
    Player& p = place(g, 80, 120 - 31);
    const uint32_t score = g.score;

    // His weight pulls the lead down and the other up by the same whole pixels.
    step(*s, 0, 30);
    ASSERT_NE(std::get<Lift>(l->payload).rope, RopeState::broken);
    const int64_t lead_top = whole_pixels(l->y);
    const int64_t other_top = whole_pixels(partner->y);
    EXPECT_GT(lead_top, 120);
    // Both began at 120, so the tops always add up to 240: a lead at 130 means the other is at
    // 110.
    EXPECT_EQ(lead_top + other_top, 240);
    EXPECT_EQ(whole_pixels(p.y) + 31, lead_top);
    // The rope: half cells of 8 pixels in the lifts' middle columns (6 and 14), the upper
    // half in bits 0-1 and the lower half in bits 2-3.
    const auto half = [&](int64_t column, int64_t h) {
        // h counts halves from the top of the area, so h / 2 is the row and an even h is the upper
        // half. For h 15 this reads row 7, bits 2-3.
        return (g.cell_marks[cell_index(g, column, h / 2)] >> (h % 2 == 0 ? 0 : 2)) & 3;
    };
    for (int64_t h = 0; h < 28; ++h) {
        SCOPED_TRACE(h);
        // The side going down is marked 2 from the starting half, 120 / 8 = 15, to the lead's top;
        // the side going up is marked 1 from just below the other's top to 15. With tops at 130
        // and 110 that is halves 15 and 16 in column 6, and 14 and 15 in column 14.
        EXPECT_EQ(half(6, h), h >= 120 / 8 && h <= lead_top / 8 ? 2 : 0);
        EXPECT_EQ(half(14, h), h > other_top / 8 && h <= 120 / 8 ? 1 : 0);
    }

    // When the other reaches pulley_top while he stands on the lead, the rope breaks: both
    // fall, and the popup at his lift pays rope_break_points.
    for (int i = 0; i < 200 && std::get<Lift>(l->payload).rope != RopeState::broken; ++i) step(*s, 0);
    // The loop above gives up after 200 steps, so a rope that never breaks fails here instead of
    // hanging the test.
    ASSERT_EQ(std::get<Lift>(l->payload).rope, RopeState::broken);
    EXPECT_EQ(std::get<Lift>(partner->payload).rope, RopeState::broken);
    // The lift moves by more than a pixel at times, so it may be past pulley_top when the break is
    // noticed.
    EXPECT_LE(whole_pixels(partner->y), objects.pulley_top);
    bool popup = false;
    // Searched for right after the break, before further steps can remove the popup.
    for (const Object& o : live_objects(g))
        if (const Popup* pp = payload_as<Popup>(o); pp != nullptr && pp->content == PopupContent{PopupPoints{objects.rope_break_points}})
            popup = true;
    EXPECT_TRUE(popup);
    const int64_t broken_top = whole_pixels(l->y);
    step(*s, 0, 60);
    // At least, not exactly: the steps in between may bring in other points as well.
    EXPECT_GE(g.score, score + objects.rope_break_points);
    EXPECT_GT(whole_pixels(l->y), broken_top);
}

// The first rider releases the cloud but does not move it in that same step; the drift begins with
// the next one and no longer needs him.
TEST(Lifts, ACloudWaitsForItsFirstRiderThenDriftsOnForGood) {
    auto s = start_session(sky_pack());
    Game& g = *s->game;
    Object* o = spawn_object(g, make_object(64, 100, lift_of(LiftType::cloud)));
    step(*s, 0, 5);
    EXPECT_EQ(whole_pixels(o->x), 64);
    EXPECT_EQ(std::get<Lift>(o->payload).rope, RopeState::waiting);
    place(g, 80, 100 - 31);
    step(*s, 0);
    EXPECT_EQ(std::get<Lift>(o->payload).rope, RopeState::held);
    EXPECT_EQ(whole_pixels(o->x), 64);
    // Without him it drifts on.
    place(g, 400, 14 * 16 - 32);
    step(*s, 0, 60);
    EXPECT_FALSE(std::get<Lift>(o->payload).riders[0]);
    // Exact in fixed point: 60 steps at cloud_speed, so losing the rider may not cost the cloud a
    // single step.
    EXPECT_EQ(o->x, from_pixels(64) + 60 * fraction_to_fixed(params().objects.cloud_speed));
}

}
}
