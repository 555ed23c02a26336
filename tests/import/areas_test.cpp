// Area conversion: the enemy list, placements from enemies and objects, swarms, currents,
// checkpoints, camera holds, the warp zone, links with their change frames and the exit.
#include "areas_preset.hpp"
#include "import/areas.hpp"

#include <gtest/gtest.h>

#include <vector>

// Expected records are written with designated initializers that leave the optional
// fields out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorlanth::import::testing {
namespace {

using pack::Flight;
using pack::LiftType;
using pack::Placement;
using pack::PlacementKind;
using pack::Swarm;
using pack::SwarmKind;

// Number 1 of type 0. The preset starts type 0 at index 0 of both pointer tables, so this area has
// index 1, the one that tests which write their lists by hand pass to put_pointer. Despite the
// name, type 0 is the type that gets currents, as CurrentsInWaterAreasOnly shows.
constexpr AreaRef ground{0, 1};

// Converts one area from a new image, so calls share nothing. The lists have to be written out at
// the call, because put_test_area takes initializer lists; tests that loop over vectors place
// their bytes themselves. not_first_level defaults to true since pipes get no lurkers in the first
// level.
Result<ImportedArea> import_test_area(std::initializer_list<uint8_t> objects, std::initializer_list<uint8_t> enemies,
                                      AreaRef ref = ground, uint8_t world = 0, bool not_first_level = true) {
    TestRom rom = build_rom({"areas"});
    put_test_area(rom, ref, objects, enemies);
    return import_area(rom.bytes, ref, world, not_first_level);
}

TEST(ImportAreas, DecodesTheEnemyListWithPagesAndLinks) {
    TestRom rom = build_rom({"areas"});
    const size_t at = reserve(rom, 20);
    // Links in row 14 take three bytes and other entries two, so a wrong length would shift
    // everything after them. In 0x21 the type is above the low five bits, which hold the number:
    // type 1, number 1. In 0x45 the top three bits are world 2 and the low five page 5. 0x46 is
    // enemy 6 with the hard bit 0x40.
    put(rom, at, {
                     0x58, 0x06,        // walker, column 5
                     0x1F, 0x03,        // row 15: page 3
                     0x28, 0x86,        // the page flag right after a page is set counts nothing
                     0x38, 0x86,        // page 4
                     0x0F, 0x85,        // row 15 with the page flag: page 5, no page set
                     0x4E, 0x21, 0x45,  // row 14: a link to type 1 number 1, world 2, page 5
                     0x58, 0x46,        // a walker of the hard values
                     0xFF,
                 });
    Result<std::vector<EnemyEntry>> entries = decode_enemy_list(rom.bytes, at);
    ASSERT_TRUE(entries);
    // Columns include the page: 3 * 16 + 2 = 50, then 67 on page 4 and 84 on page 5. The entries
    // that set a page leave no record of their own.
    const std::vector<EnemyEntry> expected{
        {.column = 5, .row = 8, .enemy = 6},
        {.column = 50, .row = 8, .enemy = 6},
        {.column = 67, .row = 8, .enemy = 6},
        {.column = 84, .is_link = true, .target = {1, 1}, .world = 2, .page = 5},
        {.column = 85, .row = 8, .enemy = 6, .hard = true},
    };
    EXPECT_EQ(*entries, expected);
}

// One enemy at column 5, row 8: x 80, y 112 below enemy 21, else 96.
TEST(ImportAreas, PlacementsOfEachEnemyCode) {
    struct Case {
        uint8_t code;
        std::vector<Placement> placements;
        std::vector<Swarm> swarms;
    };
    using K = PlacementKind;
    // Codes 20, 21 and 23 open a swarm and place nothing, while 17 does both. The swarms have no
    // end because no later mark follows, and a lone 24 has nothing to end. Codes 43 and 44 give
    // two lifts 0x60 apart, at y 96 and 192. Code 36 carries the hard bit here, yet the expected
    // lift is not hard_only; it has a separate hard_x instead.
    const Case cases[] = {
        {0, {{.kind = K::shell_walker, .x = 80, .y = 112}}, {}},
        {0x40, {{.kind = K::shell_walker, .x = 80, .y = 112, .hard_only = true}}, {}},
        {2, {{.kind = K::shell_walker, .x = 80, .y = 112, .armored = true}}, {}},
        {3, {{.kind = K::shell_walker, .x = 80, .y = 112, .edge_turning = true}}, {}},
        {5, {{.kind = K::lobber, .x = 80, .y = 112}}, {}},
        {6, {{.kind = K::walker, .x = 80, .y = 112}}, {}},
        {7, {{.kind = K::pulsing_swimmer, .x = 80, .y = 112}}, {}},
        {10, {{.kind = K::fish, .x = 80, .y = 112}}, {}},
        {11, {{.kind = K::fish, .x = 80, .y = 112, .fast = true}}, {}},
        {12, {{.kind = K::lava_jumper, .x = 80, .y = 112}}, {}},
        {14, {{.kind = K::shell_walker, .x = 80, .y = 112, .flight = Flight::hop}}, {}},
        {15, {{.kind = K::shell_walker, .x = 80, .y = 112, .flight = Flight::vertical, .centre_y = 96}}, {}},
        {16, {{.kind = K::shell_walker, .x = 80, .y = 112, .flight = Flight::horizontal}}, {}},
        {17, {{.kind = K::drifter, .x = 80, .y = 112}}, {{SwarmKind::drifter, 80, {}, false}}},
        {20, {}, {{SwarmKind::leaping_fish, 80, {}, false}}},
        {21, {}, {{SwarmKind::boss_flames, 80, {}, false}}},
        {23, {}, {{SwarmKind::fish, 80, {}, false}}},
        {24, {}, {}},
        {27, {{.kind = K::spin_bar, .x = 80, .y = 96}}, {}},
        {28, {{.kind = K::spin_bar, .x = 80, .y = 96, .fast = true}}, {}},
        {29, {{.kind = K::spin_bar, .x = 80, .y = 96, .counter_clockwise = true}}, {}},
        {30, {{.kind = K::spin_bar, .x = 80, .y = 96, .fast = true, .counter_clockwise = true}}, {}},
        {31, {{.kind = K::spin_bar, .x = 80, .y = 96, .long_bar = true}}, {}},
        {0x40 | 36,
         {{.kind = K::lift, .x = 104, .y = 94, .type = LiftType::pulley, .hard_narrow = true, .pair = 0, .hard_x = 88}},
         {}},
        {37, {{.kind = K::lift, .x = 80, .y = 96, .centre_y = 64, .type = LiftType::swinging, .hard_narrow = true}}, {}},
        {38, {{.kind = K::lift, .x = 84, .y = 96, .type = LiftType::endless, .hard_narrow = true}}, {}},
        {39, {{.kind = K::lift, .x = 84, .y = 96, .type = LiftType::endless, .hard_narrow = true, .down = true}}, {}},
        {40, {{.kind = K::lift, .x = 80, .y = 96, .type = LiftType::swaying, .hard_narrow = true}}, {}},
        {41, {{.kind = K::lift, .x = 80, .y = 96, .type = LiftType::falling, .hard_narrow = true}}, {}},
        {42, {{.kind = K::lift, .x = 80, .y = 96, .type = LiftType::cloud, .hard_narrow = true}}, {}},
        {43,
         {{.kind = K::lift, .x = 84, .y = 96, .type = LiftType::endless, .small = true},
          {.kind = K::lift, .x = 84, .y = 192, .type = LiftType::endless, .small = true}},
         {}},
        {44,
         {{.kind = K::lift, .x = 84, .y = 96, .type = LiftType::endless, .small = true, .down = true},
          {.kind = K::lift, .x = 84, .y = 192, .type = LiftType::endless, .small = true, .down = true}},
         {}},
        {45, {{.kind = K::boss, .x = 80, .y = 112, .chase = 80}}, {}},
        {53, {{.kind = K::end_figure, .x = 80, .y = 144}}, {}},
        {55, {{.kind = K::walker, .x = 80, .y = 112, .count = 2}}, {}},
        {56, {{.kind = K::walker, .x = 80, .y = 112, .count = 3}}, {}},
        {57, {{.kind = K::walker, .x = 80, .y = 80, .count = 2}}, {}},
        {58, {{.kind = K::walker, .x = 80, .y = 80, .count = 3}}, {}},
        {59, {{.kind = K::shell_walker, .x = 80, .y = 112, .count = 2}}, {}},
        {60, {{.kind = K::shell_walker, .x = 80, .y = 112, .count = 3}}, {}},
        {61, {{.kind = K::shell_walker, .x = 80, .y = 80, .count = 2}}, {}},
        {62, {{.kind = K::shell_walker, .x = 80, .y = 80, .count = 3}}, {}},
    };
    for (const Case& c : cases) {
        Result<ImportedArea> area = import_test_area({0, 0}, {0x58, c.code});
        ASSERT_TRUE(area) << int{c.code};
        EXPECT_EQ(area->placements, c.placements) << "enemy " << int{c.code};
        EXPECT_EQ(area->swarms, c.swarms) << "enemy " << int{c.code};
    }
    // With the table above, these make up all 64 values that the low six bits of an enemy byte can
    // have. They must convert without an error and leave no trace, so a code that gains a meaning
    // has to move into the table.
    const uint8_t ignored[] = {1, 4, 8, 9, 13, 18, 19, 22, 25, 26, 32, 33, 34, 35, 46, 47, 48, 49, 50, 51, 52, 54, 63};
    for (uint8_t code : ignored) {
        Result<ImportedArea> area = import_test_area({0, 0}, {0x58, code});
        ASSERT_TRUE(area) << int{code};
        EXPECT_TRUE(area->placements.empty()) << "enemy " << int{code};
        EXPECT_TRUE(area->swarms.empty()) << "enemy " << int{code};
    }
}

TEST(ImportAreas, EnemiesThatDependOnTheArea) {
    // A lift at the bottom row: its partner wraps to the top.
    Result<ImportedArea> low = import_test_area({0, 0}, {0x5C, 43});
    ASSERT_TRUE(low);
    ASSERT_EQ(low->placements.size(), 2u);
    // Row 12 gives y 12 * 16 - 32 = 160. The partner is 0x60 further down, which makes 256 and
    // wraps to 0 in a byte.
    EXPECT_EQ(low->placements[0].y, 160);
    EXPECT_EQ(low->placements[1].y, 0);
    // High up, the vertical flyer and the swinging lift centre below.
    Result<ImportedArea> high = import_test_area({0, 0}, {0x54, 15, 0x64, 37});
    ASSERT_TRUE(high);
    ASSERT_EQ(high->placements.size(), 2u);
    // From y 48 the flyer's centre is 0x20 below, whereas in the table above it is 16 higher than
    // y 112. The lift changes side in the same way: 0x30 below from y 32, but 32 above from y 96.
    EXPECT_EQ(high->placements[0].centre_y, 48 + 0x20);
    EXPECT_EQ(high->placements[1].centre_y, 32 + 0x30);
    // Flying bullets outside type 0; narrow lifts in castles; pulleys in pairs.
    Result<ImportedArea> castle = import_test_area({0, 0}, {0x58, 23, 0x68, 40, 0x78, 36, 0x88, 36}, {3, 2});
    ASSERT_TRUE(castle);
    // Code 23 stands for fish in type 0 and for flying bullets here in type 3. It adds no
    // placement, so the placements begin with the lift of code 40.
    EXPECT_EQ(castle->swarms, (std::vector<Swarm>{{SwarmKind::flying_bullets, 80, {}, false}}));
    ASSERT_EQ(castle->placements.size(), 3u);
    EXPECT_TRUE(castle->placements[0].narrow);
    EXPECT_FALSE(castle->placements[0].hard_narrow);
    // Two pulleys in a row share one pair number, and the second of them is the lead.
    EXPECT_EQ(castle->placements[1].pair, 0);
    EXPECT_FALSE(castle->placements[1].lead);
    EXPECT_EQ(castle->placements[2].pair, 0);
    EXPECT_TRUE(castle->placements[2].lead);
    // The two-lift enemies need the image's lift bytes to agree.
    TestRom rom = build_rom({"areas"});
    put_test_area(rom, ground, {0, 0}, {0x58, 43});
    // The preset holds 0x60 here, as it does at 23487. Changing one of them is enough for the
    // whole area to be refused.
    overwrite(rom, 23478, 0x50);
    EXPECT_EQ(import_area(rom.bytes, ground, 0, true).error(), Error::CannotImport);
}

TEST(ImportAreas, PlacementsAreOrderedByXWithEnemiesFirst) {
    // Enemies at columns 10 and 5, a spring object at column 5.
    Result<ImportedArea> area = import_test_area({0, 0, 0x58, 0x0B}, {0xA8, 6, 0x58, 0});
    ASSERT_TRUE(area);
    std::vector<PlacementKind> kinds;
    for (const Placement& p : area->placements) kinds.push_back(p.kind);
    EXPECT_EQ(kinds, (std::vector<PlacementKind>{PlacementKind::shell_walker, PlacementKind::spring,
                                                 PlacementKind::walker}));
}

TEST(ImportAreas, PlacementsAndSwarmMarksOfObjects) {
    using K = PlacementKind;
    // Style 2: a cannon; a spring; a pipe; a castle on page 1 with its flag; the goal flag;
    // swarm marks of the objects.
    Result<ImportedArea> area = import_test_area(
        {0, 0x80, 0x24, 0x12, 0x34, 0x0B, 0x58, 0x71, 0x6D, 0x48, 0x7D, 0x4A, 0x0F, 0xA0, 0x9D, 0x41}, {});
    ASSERT_TRUE(area);
    // Objects take y as row * 16, so row 4 is 64, without the 32 that enemies lose. The two flags
    // use heights of the preset instead, less 32: 0x70 gives 80 and 0x90 gives 112. The castle
    // starts at column 16 and its flag is 32 further right; the goal flag is 8 left of its object
    // at column 25.
    const std::vector<Placement> expected{
        {.kind = K::cannon, .x = 32, .y = 64},
        {.kind = K::spring, .x = 48, .y = 64},
        {.kind = K::pipe_lurker, .x = 80, .y = 128},
        {.kind = K::castle_flag, .x = 16 * 16 + 32, .y = 0x70 - 32},
        {.kind = K::flag, .x = 25 * 16 - 8, .y = 0x90 - 32},
    };
    EXPECT_EQ(area->placements, expected);
    // Object code 0x48 at column 6 opens the swarm and 0x4A at column 7 ends it, just as the enemy
    // marks 20 and 24 do.
    EXPECT_EQ(area->swarms, (std::vector<Swarm>{{SwarmKind::leaping_fish, 96, 112, false}}));
    // Bullets from objects outside type 0; no pipe lurkers in the first level.
    Result<ImportedArea> first = import_test_area({0, 0, 0x58, 0x71, 0x6D, 0x49}, {}, {1, 0}, 0, false);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->placements.empty());
    EXPECT_EQ(first->swarms, (std::vector<Swarm>{{SwarmKind::flying_bullets, 96, {}, false}}));
}

TEST(ImportAreas, Swarms) {
    struct Case {
        const char* what;
        std::vector<uint8_t> enemies;
        std::vector<Swarm> swarms;
    };
    // The third field of a swarm is the x of the mark that ends it. A normal swarm passes over a
    // stop with the hard bit, so it runs from 80 beyond 128 to 192, while a hard swarm already
    // ends at 128. An end has to lie further right than the start: 0x59 is another row of column
    // 5, so its stop does not count.
    const Case cases[] = {
        {"runs past a stop for the hard values",
         {0x58, 20, 0x88, 0x40 | 24, 0xC8, 24},
         {{SwarmKind::leaping_fish, 80, 192, false}}},
        {"a hard swarm stops at the first mark", {0x58, 0x40 | 20, 0x88, 0x40 | 24, 0xC8, 24},
         {{SwarmKind::leaping_fish, 80, 128, true}}},
        {"the next start ends it", {0x58, 21, 0x88, 23}, {{SwarmKind::boss_flames, 80, 128, false},
                                                             {SwarmKind::fish, 128, {}, false}}},
        {"a mark at the same x does not end it", {0x58, 21, 0x59, 24, 0x88, 24},
         {{SwarmKind::boss_flames, 80, 128, false}}},
        {"marks are sorted by x first", {0x88, 24, 0x58, 20}, {{SwarmKind::leaping_fish, 80, 128, false}}},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"areas"});
        const size_t at = reserve(rom, c.enemies.size() + 1);
        put(rom, at, c.enemies);
        put(rom, at + c.enemies.size(), 0xFF);
        // Index 1 is the place of `ground` in both tables, since type 0 begins at 0.
        put_pointer(rom, 7412, 7446, 1, at);
        const size_t objects = reserve(rom, 3);
        // The object list is just an empty header and its end marker, so the swarms can come only
        // from the enemies.
        put(rom, objects, {0, 0, 0xFD});
        put_pointer(rom, 7484, 7518, 1, objects);
        Result<ImportedArea> area = import_area(rom.bytes, ground, 0, true);
        ASSERT_TRUE(area) << c.what;
        EXPECT_EQ(area->swarms, c.swarms) << c.what;
    }
}

TEST(ImportAreas, CurrentsInWaterAreasOnly) {
    Result<ImportedArea> water = import_test_area({0, 0, 0x5C, 0x02}, {});
    ASSERT_TRUE(water);
    // A pit of size 2 from column 5 covers x 80 to 128, and the current reaches 8 further on both
    // sides.
    EXPECT_EQ(water->currents, (std::vector<pack::Current>{{72, 136}}));
    Result<ImportedArea> dry = import_test_area({0, 0, 0x5C, 0x02}, {}, {1, 0});
    ASSERT_TRUE(dry);
    EXPECT_TRUE(dry->currents.empty());
}

// The preset lists pages 4 and 2 for world 0 and page 6 for world 1, with a height for each. A
// checkpoint's `to` is the start of its page, its trigger lies 112 before that, and `from` is two
// pages back, the count that the preset stores in five places.
TEST(ImportAreas, Checkpoints) {
    // Checkpoint objects at columns 20 and 40: pages 2 and 4 of world 0's entries.
    Result<ImportedArea> area = import_test_area({0, 0, 0x4D, 0xCB, 0x8D, 0xCB}, {});
    ASSERT_TRUE(area);
    // The entries are stored as page 4, then page 2, but are expected in the order of the level:
    // page 2 triggers at 400 with height 0x90, page 4 at 912 with height 0xB0.
    const std::vector<pack::Checkpoint> expected{
        {.trigger_x = 512 - 96 - 16, .y = 0x90 - 32, .from = 0, .to = 512},
        {.trigger_x = 1024 - 96 - 16, .y = 0xB0 - 32, .from = 512, .to = 1024},
    };
    // The first object is on page 1 (column 20), the second on page 2 (column 40).
    EXPECT_EQ(area->checkpoints, expected);
    EXPECT_FALSE(area->grouped_checks);
    // World 1 has its own entry, and its checks are grouped.
    Result<ImportedArea> other = import_test_area({0, 0, 0x4D, 0xCB}, {}, ground, 1);
    ASSERT_TRUE(other);
    // Page 6 starts at 1536. The range begins at 1024 and not at 0, so it is bounded by the page
    // count even when no other checkpoint comes before it.
    EXPECT_EQ(other->checkpoints, (std::vector<pack::Checkpoint>{{1536 - 112, 0x70 - 32, 1024, 1536}}));
    EXPECT_TRUE(other->grouped_checks);
    // No entry for world 2, or page counts that disagree: refused.
    EXPECT_EQ(import_test_area({0, 0, 0x4D, 0xCB}, {}, ground, 2).error(), Error::CannotImport);
    TestRom rom = build_rom({"areas"});
    put_test_area(rom, ground, {0, 0}, {});
    // The preset writes 2 to five offsets, of which this is the last. A single one that differs
    // leaves no clear page count, so the import fails although this area has no checkpoint object.
    overwrite(rom, 16579, 3);
    EXPECT_EQ(import_area(rom.bytes, ground, 0, true).error(), Error::CannotImport);
}

TEST(ImportAreas, CameraHolds) {
    struct Case {
        const char* what;
        std::vector<uint8_t> objects;
        std::vector<uint8_t> enemies;
        std::vector<int64_t> holds;
    };
    // A hold is the column's x less 112, the view offset in the preset, and never below 0: column
    // 21 gives 336 - 112 = 224, column 2 would be negative and gives 0. Camera objects of one
    // column cancel in pairs, so two leave nothing and three leave one hold. Enemy 52, which
    // places nothing itself, removes the hold at 224 left of the 0x45 object; that object's own
    // 288 and the later 368 remain.
    const Case cases[] = {
        {"one camera object", {0, 0, 0x5D, 0xC6}, {}, {224}},
        {"two at one column", {0, 0, 0x5D, 0xC6, 0x5D, 0x46}, {}, {}},
        {"three at one column", {0, 0, 0x5D, 0xC6, 0x5D, 0x47, 0x5D, 0x46}, {}, {224}},
        {"near the start", {0, 0, 0x2D, 0x46}, {}, {0}},
        {"without the stop enemy", {0, 0, 0x5D, 0xC6, 0x9D, 0x45, 0xED, 0x47}, {}, {224, 288, 368}},
        {"the stop column before the warp zone", {0, 0, 0x5D, 0xC6, 0x9D, 0x45, 0xED, 0x47}, {0x18, 52},
         {288, 368}},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"areas"});
        const size_t objects = reserve(rom, c.objects.size() + 1);
        put(rom, objects, c.objects);
        put(rom, objects + c.objects.size(), 0xFD);
        put_pointer(rom, 7484, 7518, 1, objects);
        const size_t enemies = reserve(rom, c.enemies.size() + 1);
        put(rom, enemies, c.enemies);
        put(rom, enemies + c.enemies.size(), 0xFF);
        put_pointer(rom, 7412, 7446, 1, enemies);
        Result<ImportedArea> area = import_area(rom.bytes, ground, 0, true);
        ASSERT_TRUE(area) << c.what;
        EXPECT_EQ(area->camera_holds, c.holds) << c.what;
    }
}

TEST(ImportAreas, WarpZone) {
    // Enterable pipes at columns 12 and 13; the warp zone object at column 20 (u = 208);
    // a pipe at column 19 on page 1.
    const std::initializer_list<uint8_t> objects{0, 0, 0xC8, 0x79, 0xD8, 0x79, 0x4D, 0xC5, 0x38, 0x79};
    Result<ImportedArea> area = import_test_area(objects, {});
    ASSERT_TRUE(area);
    ASSERT_TRUE(area->warp_zone);
    // The zone begins at 208, the x of column 20 less 112, so the pipe at column 13 just belongs
    // to it and the one at column 12, x 192, does not. The number follows from the place within
    // the page: 208 is beyond 0xA0 and takes the third number, 2, while 304 is 48 into its page,
    // below 0x50, and takes the first, 4.
    const pack::WarpZone expected{208, 256, {4, 3, 2}, {{208, 2}, {304, 4}}};
    EXPECT_EQ(*area->warp_zone, expected);
    // Only the pipe left of the warp zone has a lurker.
    ASSERT_EQ(area->placements.size(), 1u);
    EXPECT_EQ(area->placements[0].kind, PlacementKind::pipe_lurker);
    EXPECT_EQ(area->placements[0].x, 192);
    // Another world: its numbers, one of them none.
    Result<ImportedArea> later = import_test_area(objects, {}, ground, 2);
    ASSERT_TRUE(later);
    // World 2 reads the second set of the preset, 5, 36 and 6, where 36 stands for no number. With
    // type 1 the same world reads the third set.
    EXPECT_EQ(later->warp_zone->numbers, (std::array<std::optional<uint16_t>, 3>{5, std::nullopt, 6}));
    Result<ImportedArea> later_type1 = import_test_area(objects, {}, {1, 3}, 2);
    ASSERT_TRUE(later_type1);
    EXPECT_EQ(later_type1->warp_zone->numbers, (std::array<std::optional<uint16_t>, 3>{7, 8, 9}));
}

TEST(ImportAreas, LinksTakeTheirPipesFromLeftToRight) {
    // A pipe at column 10, a door object at column 14, hanging scenery (row 15, kind 4) at
    // column 20, and a change-frames object (code 0x09) at column 12.
    const std::initializer_list<uint8_t> objects{0, 0, 0xA8, 0x79, 0xC4, 0x09, 0xE4, 0x05, 0x4F, 0xC2};
    const std::initializer_list<uint8_t> enemies{
        0xCE, 0x21, 0x02,  // column 12 to type 1 number 1, page 2
        0xFE, 0x42, 0x00,  // column 15
        0x0F, 0x01,        // page 1
        0x6E, 0x03, 0x20,  // column 22, world 1: dropped
        0x6E, 0x03, 0x00,  // column 22
        0x7E, 0x04, 0x00,  // column 23
    };
    Result<ImportedArea> area = import_test_area(objects, enemies);
    ASSERT_TRUE(area);
    // Each link takes the next way in that is still free: the pipe at x 160, the door at 224, then
    // the scenery at 320 less 16. The link dropped for its world uses none up, or the next one
    // would miss the scenery. The last link finds nothing left and starts at its own column, 23 *
    // 16 = 368. The entry x is the page of the third byte, so page 2 is 512.
    const std::vector<AreaLink> expected{
        {.from = 160, .entry_x = 512, .change_frames = 30, .target = {1, 1}},
        {.from = 224, .entry_x = 0, .target = {2, 2}},
        {.from = 304, .entry_x = 0, .change_frames = 30, .target = {0, 3}},
        {.from = 368, .entry_x = 0, .target = {0, 4}},
    };
    EXPECT_EQ(area->links, expected);
    // In the alternative style every link is a fall from x 0.
    Result<ImportedArea> fall = import_test_area({0, 0xC0, 0xA8, 0x79}, {0xCE, 0x21, 0x02});
    ASSERT_TRUE(fall);
    // The pipe at column 10 is ignored here: `from` is 0 instead of 160, and no change frames are
    // set.
    EXPECT_EQ(fall->links, (std::vector<AreaLink>{{.from = 0, .entry_x = 512, .target = {1, 1}, .fall = true}}));
    // Without objects a link starts at its own column.
    Result<ImportedArea> bare = import_test_area({0, 0}, {0xCE, 0x21, 0x02});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->links, (std::vector<AreaLink>{{.from = 192, .entry_x = 512, .target = {1, 1}}}));
}

TEST(ImportAreas, ChangeFramesAndTheExit) {
    struct Case {
        const char* what;
        std::vector<uint8_t> objects;
        uint32_t frames;
    };
    // All three lists set page 1 first. The exit at column 18 puts the view at 288 - 112 = 176,
    // below 256, so the wait is 30. At column 30 it is 480 - 112 = 368, so 60. The hold at column
    // 21 stops the view at 224, which brings the same exit back to 30.
    const Case cases[] = {
        // The view's left edge at x - 112: short before 256, long from there.
        {"near the start", {0, 0, 0x0D, 0x01, 0x2D, 0x40}, 30},
        {"further on", {0, 0, 0x0D, 0x01, 0xED, 0x40}, 60},
        {"held back by a camera hold", {0, 0, 0x0D, 0x01, 0x5D, 0x46, 0xED, 0x40}, 30},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"areas"});
        const size_t objects = reserve(rom, c.objects.size() + 1);
        put(rom, objects, c.objects);
        put(rom, objects + c.objects.size(), 0xFD);
        put_pointer(rom, 7484, 7518, 1, objects);
        // An empty enemy list is one byte, its end marker, and the table entry must still point at
        // it.
        const size_t enemies = reserve(rom, 1);
        put(rom, enemies, 0xFF);
        put_pointer(rom, 7412, 7446, 1, enemies);
        Result<ImportedArea> area = import_area(rom.bytes, ground, 0, true);
        ASSERT_TRUE(area) << c.what;
        EXPECT_TRUE(area->has_exit) << c.what;
        EXPECT_EQ(area->exit_change_frames, c.frames) << c.what;
    }
    // The last exit object decides.
    Result<ImportedArea> two = import_test_area({0, 0, 0x2D, 0x40, 0x8D, 0x40}, {});
    ASSERT_TRUE(two);
    // The second exit, at column 8, wins with 128 - 16 = 112; the first would have given 16.
    EXPECT_EQ(two->exit_x, 8 * 16 - 16);
    Result<ImportedArea> none = import_test_area({0, 0}, {});
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_exit);
}

TEST(ImportAreas, CameraObjectParity) {
    // The fields are column, length, row and code. Two camera objects at column 5 give 1, then 0,
    // which is how pairs cancel in CameraHolds. The fourth returns to column 5 after one at column
    // 6 and gives 0, so the count does not simply restart when the column differs from the entry
    // before. Code 0x48 and an object outside row 13 give 0.
    const std::vector<AreaObject> objects{
        {5, 0, 13, 0x46}, {5, 0, 13, 0x47}, {6, 0, 13, 0x45}, {5, 0, 13, 0x45}, {7, 0, 13, 0x48}, {8, 0, 4, 0x46},
    };
    const int expected[] = {1, 0, 1, 0, 0, 0};
    for (size_t n = 0; n < objects.size(); ++n) EXPECT_EQ(test_object_run_parity(objects, n), expected[n]) << n;
}

}
}
