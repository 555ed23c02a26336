/*
 * Checks how objects read the map and move on it: landing, bumping, turning at walls, falling, and
 * leaving the view. The fixture loads one small area and the tests place objects at chosen pixels,
 * then call a single motion function, so no step of the game runs in between. Expected values
 * follow from the 16-pixel cells and from the points at which an object touches the map. Many
 * cases come in pairs one pixel apart, to pin down on which side of a limit the limit itself lies.
 */
#include "game/fixture.hpp"
#include "game/motion.hpp"
#include "game/object_table.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vorlanth::game {
namespace {

using pack::TileKind;
using testing::one_area_pack;

// gtest builds a new fixture for each test, so a test may change the pack's parameters or the
// object table without affecting the next.
struct MotionTest : ::testing::Test {
    // 20 columns; ground from x 0 to 319 in row 3 (y 48), a wall cell at column 5 row 2.
    pack::Pack pack = one_area_pack({
        "....................",
        "....................",
        ".....#.........X....",
        "####################",
    });
    std::unique_ptr<Game> game = std::make_unique<Game>();

    void SetUp() override {
        game->player_count = 1;
        load_area(*game, pack, 0, 0, EntryKind::start, CameraHold::free);
    }
    // spawn_object returns null when the table is full, so this may only be used while there is
    // room; the tests add a handful of objects.
    Object& add(Object o) { return *spawn_object(*game, o); }
};

// Positions outside the map read as empty on all four sides, which lets objects leave the area
// instead of hitting an edge. The map is 20 * 16 = 320 by 4 * 16 = 64 pixels, so 319 and 63 are
// the last ones inside.
TEST_F(MotionTest, CellKindsAsObjectsRead) {
    const Object item = make_object(0, 0, Item{});
    struct Case {
        int64_t x, y;
        TileKind kind;
    };
    for (const Case c : {Case{0, 48, TileKind::solid}, Case{319, 63, TileKind::solid}, Case{80, 32, TileKind::solid},
                         Case{240, 32, TileKind::solid},  // no tile: a wall and a floor
                         Case{-1, 48, TileKind::empty}, Case{0, -1, TileKind::empty},
                         Case{320, 48, TileKind::empty}, Case{0, 64, TileKind::empty}, Case{16, 40, TileKind::empty}}) {
        EXPECT_EQ(read_cell_kind(*game, pack, item, c.x, c.y), c.kind) << c.x << "," << c.y;
    }
}

// The same floor cell is read each time and only the reader's own height differs. The limit is
// inclusive: at enemy_sink_y the cell is already empty, one pixel higher it is still solid.
TEST_F(MotionTest, AnEnemyLowEnoughFallsThroughAnyFloor) {
    const int64_t sink = pack.params.enemies.enemy_sink_y;
    const Object above = make_object(0, sink - 1, Walker{});
    const Object below = make_object(0, sink, Walker{});
    EXPECT_EQ(read_cell_kind(*game, pack, above, 0, 48), TileKind::solid);
    EXPECT_EQ(read_cell_kind(*game, pack, below, 0, 48), TileKind::empty);
    // Only enemies sink.
    EXPECT_EQ(read_cell_kind(*game, pack, make_object(0, sink, Item{}), 0, 48), TileKind::solid);
}

TEST_F(MotionTest, LandingDepthAndDirection) {
    // Foot point (8, 15), land depth 7: the foot must be at most 7 pixels into the cell.
    struct Case {
        int64_t y;
        Fixed dy;
        bool lands;
    };
    for (const Case c : {Case{33, 0, true},            // foot 48: on the floor's top row
                         Case{40, fixed_one, true},    // foot 55: 7 deep
                         Case{41, fixed_one, false},   // foot 56: 8 deep, passes through this step
                         Case{40, -fixed_one, false},  // rising
                         Case{32, 0, false}}) {        // foot 47: above the floor
        // At x 100 the foot is at 108, in column 6, away from the wall cell, so only the ground
        // row decides.
        Object& o = add(make_object(100, c.y, Walker{}));
        o.dy = c.dy;
        const bool landed = land_object(*game, pack, o);
        EXPECT_EQ(landed, c.lands) << "y " << c.y;
        if (landed) {
            // Landing pulls the object up to the floor whatever its depth: feet at 48 mean y 33,
            // also for the case that came in 7 pixels deep at y 40.
            EXPECT_EQ(o.y, from_pixels(48 - 15));
            EXPECT_EQ(o.dy, 0);
        }
    }
}

// The walkers' feet are at y 55, in row 3 and 7 pixels deep, which would normally be a landing.
// The first one is denied it because the block bumps him, and the flag set on the bounce keeps
// that from happening again.
TEST_F(MotionTest, ABounceBumpsOnlyTheFirstObjectOnIt) {
    // A block bumped at column 6, row 3 under two walkers standing on it.
    add(make_object(96, 32, Bounce{6, 3, false, 0}));
    Object& first = add(make_object(96, 40, Walker{}));
    Object& second = add(make_object(97, 40, Walker{}));
    EXPECT_FALSE(land_object(*game, pack, first));
    EXPECT_TRUE(payload_as<Bounce>(game->objects[0])->bumped);
    // With bounce_opens false, the bumped block still carries the second one.
    EXPECT_TRUE(land_object(*game, pack, second));

    // With bounce_opens, the bumped cell lets bumpable objects through.
    pack.params.blocks.bounce_opens = true;
    Object& third = add(make_object(98, 40, Walker{}));
    // The bounce is already bumped by now, and x 100, y 50 lies in its cell, column 6 of row 3.
    EXPECT_EQ(read_cell_kind(*game, pack, third, 100, 50), TileKind::empty);
    EXPECT_FALSE(land_object(*game, pack, third));
    Object& lift = add(make_object(98, 40, Lift{}));  // not bumpable
    EXPECT_EQ(read_cell_kind(*game, pack, lift, 100, 50), TileKind::solid);
}

// The side point on the side of movement decides. At x 67 the right point is on 80, the wall's
// first column; at 93 the left point is on 95, its last; at 94 it is on 96, just past the wall,
// and the walker goes on.
TEST_F(MotionTest, TurningAtWalls) {
    // Side points (2, 8) and (13, 8); the wall cell covers x 80..95 in row 2 (y 32..47).
    Object& right = add(make_object(80 - 13, 28, Walker{}));
    right.dx = fixed_one;
    EXPECT_TRUE(turn_at_wall(*game, pack, right));
    EXPECT_EQ(right.dx, -fixed_one);
    Object& left = add(make_object(96 - 3, 28, Walker{}));
    left.dx = -fixed_one;
    EXPECT_TRUE(turn_at_wall(*game, pack, left));
    EXPECT_EQ(left.dx, fixed_one);
    Object& open = add(make_object(96 - 2, 28, Walker{}));
    open.dx = -fixed_one;
    EXPECT_FALSE(turn_at_wall(*game, pack, open));
    EXPECT_EQ(open.dx, -fixed_one);
}

// The move uses the speed from before gravity is added: y ends at most - 1 while the speed goes up
// to the limit and no further. Swapping the two would shift the fall by a step's worth of gravity.
TEST_F(MotionTest, FallingUpToTheFallSpeed) {
    const Fixed gravity = fraction_to_fixed(pack.params.enemies.enemy_gravity);
    const Fixed most = fraction_to_fixed(pack.params.enemies.enemy_max_fall);
    Object& o = add(make_object(0, 0, Walker{}));
    o.dx = 3;
    o.dy = most - 1;
    fall_object(pack, o);
    EXPECT_EQ(o.x, from_pixels(0) + 3);
    EXPECT_EQ(o.y, most - 1);
    EXPECT_EQ(o.dy, most);
    o.dy = 0;
    fall_enemy(pack, o);
    EXPECT_EQ(o.dy, gravity);
    EXPECT_EQ(o.x, from_pixels(0) + 3);  // no sideways move
    // An enemy on the ground gains no speed, so dy keeps the value of the call before.
    payload_as<Walker>(o)->enemy.on_ground = true;
    fall_enemy(pack, o);
    EXPECT_EQ(o.dy, gravity);
}

// An object goes when x is below the view's left edge minus the left distance, or at least the
// right edge plus the right one: 256 + 64 = 320 is gone, 319 is not. An empty side never removes
// anything. The extreme values must work without overflowing: the largest distance keeps the
// object, the smallest removes it at once.
TEST_F(MotionTest, DespawnSidesWithoutBounds) {
    // The classic view at x 0: columns 0 .. 255.
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t x;
        std::optional<int64_t> left, right;
        bool gone;
    };
    for (const Case c : {Case{-33, 32, {}, true}, Case{-32, 32, {}, false}, Case{-1000, {}, 64, false},
                         Case{320, {}, 64, true}, Case{319, {}, 64, false}, Case{-1000000, max, max, false},
                         Case{1000000, max, max, false}, Case{0, min, {}, true}, Case{0, {}, min, true}}) {
        Object& o = add(make_object(c.x, 0, Walker{}));
        despawn_by_view(*game, pack, o, params::Despawn{c.left, c.right});
        EXPECT_EQ(o.gone, c.gone) << c.x;
    }
}

// With size 8 the sideways test needs x + 8 inside the view, so 247 passes and 248 does not.
// Downwards y + 8 may equal the area height, 56 + 8 = 64, and upwards the status height gives 16
// pixels of room.
TEST_F(MotionTest, KeepingInView) {
    // View 0 .. 255, area height 64, status height 16.
    struct Case {
        int64_t x, y;
        bool kept;
    };
    for (const Case c : {Case{0, 0, true}, Case{-1, 0, false}, Case{247, 0, true}, Case{248, 0, false},
                         Case{0, -16, true}, Case{0, -17, false}, Case{0, 56, true}, Case{0, 57, false}}) {
        EXPECT_EQ(keep_in_view(*game, pack, make_object(c.x, c.y, Fireball{}), 8), c.kept) << c.x << "," << c.y;
    }
}

// counter and phase carry the swing from one call to the next, so they have to live outside the
// loop. After the single opening 0 each speed lasts three calls, and 14 calls reach just far
// enough to see the direction change to +1.
TEST(SwaySpeed, RampsOutAndBackFirstOneWayThenTheOther) {
    uint32_t counter = 0;
    uint32_t phase = 0;
    std::vector<int64_t> px;
    for (int i = 0; i < 14; ++i) px.push_back(sway_speed(counter, phase, 2, 3, fixed_one, 2 * fixed_one) / fixed_one);
    EXPECT_EQ(px, (std::vector<int64_t>{0, -1, -1, -1, -2, -2, -2, -1, -1, -1, 0, 0, 0, 1}));
}

}
}
