/*
 * Runs check_area_rules over small variations of one valid area and compares the problem text with
 * the expected one. A case holds a function that changes a freshly built area, so cases cannot
 * affect one another; check builds the area, applies the change and returns the text, which is
 * empty when the area passes. Cases with two faults pin the order of the rules. A second table
 * tests check_placement_fields by itself, which returns a phrase for the first field that does not
 * suit the kind, and the last test shows that phrase inside a full problem text.
 */
#include "pack/area_rules.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>
#include <string>

namespace vorlanth::pack {
namespace {

// The area of every case: 20 columns and 13 rows, W = 320 and H = 208 pixels.
constexpr uint16_t columns = 20;
constexpr uint16_t rows = 13;
// A cell is 16 pixels on a side. Both sizes are signed 64-bit, as the positions in the cases are,
// so a bound such as -H - 1 comes out as -209.
constexpr int64_t W = columns * 16;
constexpr int64_t H = rows * 16;

// Passes the rules as it stands, so a reported problem comes from the case's change. The palettes
// have 4, 16 and 17 entries for the glow cases: colour 4 is past the end of the first, 15 is the
// last of the second, and the third is refused for its size even at colour 0. The start (32, 160)
// lies within its limits, x 0 to 304 and y -32 to 176.
Area base_area() {
    Area a;
    a.palettes = {Palette(4, 0), Palette(16, 0), Palette(17, 0)};
    a.start = {32, 160};
    return a;
}

// The default place (100, 100) lies inside the 320 by 208 pixels, so cases that leave it out test
// the kind and the fields alone.
Placement at(PlacementKind kind, int64_t x = 100, int64_t y = 100) {
    Placement p;
    p.kind = kind;
    p.x = x;
    p.y = y;
    return p;
}

Placement lift(LiftType type, int64_t x = 100) {
    Placement p = at(PlacementKind::lift, x);
    p.type = type;
    return p;
}

// Two calls with the same pair number, one of them with lead set, make a valid pair; that both
// lifts share the default place does not matter to the rule.
Placement pulley(uint16_t pair, bool lead) {
    Placement p = lift(LiftType::pulley);
    p.pair = pair;
    p.lead = lead;
    return p;
}

// Leaving out to gives a swarm without an end, which is not the same as an end at 0: a written end
// must lie beyond from.
Swarm swarm(SwarmKind kind, int64_t from, std::optional<int64_t> to = {}) {
    Swarm s;
    s.kind = kind;
    s.from = from;
    s.to = to;
    return s;
}

WarpZone zone(int64_t from, std::vector<WarpPipe> pipes = {}) {
    WarpZone z;
    z.from = from;
    z.pipes = std::move(pipes);
    return z;
}

// repeat_group stands last with a default, so a case names it just when the group size matters, as
// the one with groups of 0 does. problem is compared whole, so it must begin with the file name
// that check passes, area-2.zon.
struct RuleCase {
    const char* what;
    std::function<void(Area&)> change;
    const char* problem;  // empty: the area passes
    uint32_t repeat_group = 2;
};

// Builds a new area for the case and returns the problem text. The checks inside are EXPECTs, so a
// mismatch is recorded and the text still comes back for the caller to compare. status may be
// null, and is then left alone.
std::string check(const RuleCase& c, Status* status = nullptr) {
    Area a = base_area();
    c.change(a);
    Problem problem;
    // Rows come before columns; swapped, width and height would change places. The sizes are
    // passed as numbers, so the area's own grid can stay empty here.
    Status s = check_area_rules("area-2.zon", a, rows, columns, c.repeat_group, problem);
    if (status) *status = s;
    EXPECT_EQ(s.has_value(), !problem.set);
    if (!s) {
        EXPECT_EQ(s.error(), Error::BadPack);
    }
    return problem.text;
}

// Many cases come in pairs, the last value that passes and the first that fails. Where a case
// holds a second fault, the numbered order decides which one is reported: 513 placements at X -5
// give the count, not the position.
TEST(AreaRules, EachRuleWithItsMessageAndBoundaries) {
    // The ends of the 64-bit range catch bounds that overflow. For a start at x = big, a test
    // written as x + 16 > W would overflow, while x > W - 16 compares big with 304 and gives the
    // right answer. In the same way, -y cannot be formed when y is small.
    constexpr int64_t big = std::numeric_limits<int64_t>::max();
    constexpr int64_t small = std::numeric_limits<int64_t>::min();
    // Limits that are easy to mix up: a start may reach x 304 and y 176, the area less 16 and 32
    // pixels, while a placement may have X 0 to 319 and Y -208 to 415. A swarm's end may lie past
    // W but must be beyond its start, so 40 to 40 fails; a current may be a single point, so 50 to
    // 50 passes, but it must end by 319. A checkpoint's stretch may end at 320 and needs some
    // length, and its trigger may stand on that end but not past it.
    const RuleCase cases[] = {
        {"the plain area", [](Area&) {}, ""},
        // 1. Start.
        {"start at W - 16", [](Area& a) { a.start = {W - 16, 0}; }, ""},
        {"start at W - 15", [](Area& a) { a.start = {W - 15, 0}; }, "area-2.zon: the start (305, 0) is outside the area"},
        {"start left of the area", [](Area& a) { a.start = {-1, 0}; }, "area-2.zon: the start (-1, 0) is outside the area"},
        {"start 32 above", [](Area& a) { a.start = {0, -32}; }, ""},
        {"start 33 above", [](Area& a) { a.start = {0, -33}; }, "area-2.zon: the start (0, -33) is outside the area"},
        {"start at H - 32", [](Area& a) { a.start = {0, H - 32}; }, ""},
        {"start at H - 31", [](Area& a) { a.start = {0, H - 31}; }, "area-2.zon: the start (0, 177) is outside the area"},
        {"start near the 64-bit limits", [](Area& a) { a.start = {big, big}; },
         "area-2.zon: the start (9223372036854775807, 9223372036854775807) is outside the area"},
        {"start at the lowest 64-bit value", [](Area& a) { a.start = {0, small}; },
         "area-2.zon: the start (0, -9223372036854775808) is outside the area"},
        // 2. Number of placements, before any placement is examined.
        {"512 placements", [](Area& a) { a.placements.assign(512, at(PlacementKind::walker)); }, ""},
        {"513 placements", [](Area& a) { a.placements.assign(513, at(PlacementKind::walker, -5)); },
         "area-2.zon: 513 placements, more than 512"},
        // 3. Goal pole, before the placements one by one.
        {"flag without castle flag", [](Area& a) { a.placements = {at(PlacementKind::flag), at(PlacementKind::boss, -1)}; },
         "area-2.zon: a goal pole without a castle flag"},
        {"flag with castle flag", [](Area& a) { a.placements = {at(PlacementKind::castle_flag), at(PlacementKind::flag)}; }, ""},
        // 4. Each placement.
        {"fields first", [](Area& a) { a.placements = {at(PlacementKind::boss, -1)}; }, "area-2.zon: a boss with no chase"},
        {"end_figure left of the area", [](Area& a) { a.placements = {at(PlacementKind::end_figure, -1)}; },
         "area-2.zon: a end_figure at X -1, outside"},
        {"placement at X W", [](Area& a) { a.placements = {at(PlacementKind::spring, W)}; },
         "area-2.zon: a spring at X 320, outside"},
        {"placement at X W - 1", [](Area& a) { a.placements = {at(PlacementKind::spring, W - 1)}; }, ""},
        {"placement at Y -H", [](Area& a) { a.placements = {at(PlacementKind::cannon, 0, -H)}; }, ""},
        {"placement at Y -H - 1", [](Area& a) { a.placements = {at(PlacementKind::cannon, 0, -H - 1)}; },
         "area-2.zon: a cannon at Y -209, far outside"},
        {"placement at Y 2H - 1", [](Area& a) { a.placements = {at(PlacementKind::cannon, 0, 2 * H - 1)}; }, ""},
        {"placement at Y 2H", [](Area& a) { a.placements = {at(PlacementKind::cannon, 0, 2 * H)}; },
         "area-2.zon: a cannon at Y 416, far outside"},
        {"placement at the largest Y", [](Area& a) { a.placements = {at(PlacementKind::cannon, 0, big)}; },
         "area-2.zon: a cannon at Y 9223372036854775807, far outside"},
        {"pulley pair of two, one lead", [](Area& a) { a.placements = {pulley(1, true), pulley(1, false)}; }, ""},
        {"pulley pair of three",
         [](Area& a) { a.placements = {pulley(1, true), pulley(1, false), pulley(1, false)}; },
         "area-2.zon: pulley pair 1 is not two lifts and one lead"},
        {"pulley pair of two leads", [](Area& a) { a.placements = {pulley(7, true), pulley(7, true)}; },
         "area-2.zon: pulley pair 7 is not two lifts and one lead"},
        {"pulley pair without a lead", [](Area& a) { a.placements = {pulley(7, false), pulley(7, false)}; },
         "area-2.zon: pulley pair 7 is not two lifts and one lead"},
        {"pulley pair of one", [](Area& a) { a.placements = {pulley(3, true)}; },
         "area-2.zon: pulley pair 3 is not two lifts and one lead"},
        {"two pairs", [](Area& a) { a.placements = {pulley(1, true), pulley(2, false), pulley(1, false), pulley(2, true)}; }, ""},
        // 5 and 6. Swarms.
        {"64 swarms", [](Area& a) { a.swarms.assign(64, Swarm{}); }, ""},
        {"65 swarms", [](Area& a) { a.swarms.assign(65, swarm(SwarmKind::fish, -1)); },
         "area-2.zon: 65 swarms, more than 64"},
        {"swarm from 0 without to", [](Area& a) { a.swarms = {swarm(SwarmKind::drifter, 0)}; }, ""},
        {"swarm to beyond W", [](Area& a) { a.swarms = {swarm(SwarmKind::fish, 10, 5000)}; }, ""},
        {"swarm ending at its start",
         [](Area& a) { a.swarms = {swarm(SwarmKind::leaping_fish, 40, 40)}; },
         "area-2.zon: a leaping_fish swarm from 40"},
        {"swarm from W without to", [](Area& a) { a.swarms = {swarm(SwarmKind::boss_flames, W)}; },
         "area-2.zon: a boss_flames swarm from 320"},
        {"swarm from -1", [](Area& a) { a.swarms = {swarm(SwarmKind::flying_bullets, -1)}; },
         "area-2.zon: a flying_bullets swarm from -1"},
        // 7. Currents.
        {"current to W - 1", [](Area& a) { a.currents = {{0, W - 1}}; }, ""},
        {"current of one point", [](Area& a) { a.currents = {{50, 50}}; }, ""},
        {"current to W", [](Area& a) { a.currents = {{0, W}}; }, "area-2.zon: a current from 0 to 320"},
        {"current backwards", [](Area& a) { a.currents = {{60, 50}}; }, "area-2.zon: a current from 60 to 50"},
        {"current from -1", [](Area& a) { a.currents = {{-1, 50}}; }, "area-2.zon: a current from -1 to 50"},
        // 8. Glow.
        {"glow on 16 colours", [](Area& a) { a.glow = Glow{1, 15, {0xFFFFFF}, 1}; }, ""},
        {"glow on 17 colours", [](Area& a) { a.glow = Glow{2, 0, {0xFFFFFF}, 1}; }, "area-2.zon: the glow's palette 2 colour 0"},
        {"glow beyond the palettes", [](Area& a) { a.glow = Glow{3, 0, {0xFFFFFF}, 1}; }, "area-2.zon: the glow's palette 3 colour 0"},
        {"glow beyond the colours", [](Area& a) { a.glow = Glow{0, 4, {0xFFFFFF}, 1}; }, "area-2.zon: the glow's palette 0 colour 4"},
        {"glow step 0", [](Area& a) { a.glow = Glow{0, 3, {0xFFFFFF}, 0}; }, "area-2.zon: the glow's palette 0 colour 3"},
        {"glow without colours", [](Area& a) { a.glow = Glow{0, 3, {}, 1}; }, "area-2.zon: the glow's palette 0 colour 3"},
        // 9. Warp zone.
        {"warp zone with pipes", [](Area& a) { a.warp_zone = zone(100, {{100, 2}, {W - 1, {}}}); }, ""},
        {"warp zone from W", [](Area& a) { a.warp_zone = zone(W); }, "area-2.zon: a warp zone from X 320, outside"},
        {"warp zone from -1", [](Area& a) { a.warp_zone = zone(-1); }, "area-2.zon: a warp zone from X -1, outside"},
        {"warp pipe before the zone", [](Area& a) { a.warp_zone = zone(100, {{99, 2}}); },
         "area-2.zon: a warp pipe at X 99, outside the warp zone"},
        {"warp pipe at W", [](Area& a) { a.warp_zone = zone(100, {{W, 2}}); },
         "area-2.zon: a warp pipe at X 320, outside the warp zone"},
        // 10. Checkpoints.
        {"checkpoint to W", [](Area& a) { a.checkpoints = {{W, 0, 0, W}}; }, ""},
        {"checkpoint to W + 1", [](Area& a) { a.checkpoints = {{0, 0, 0, W + 1}}; },
         "area-2.zon: a checkpoint's stretch from 0 to 321"},
        {"checkpoint of no length", [](Area& a) { a.checkpoints = {{0, 0, 50, 50}}; },
         "area-2.zon: a checkpoint's stretch from 50 to 50"},
        {"checkpoint from -1", [](Area& a) { a.checkpoints = {{0, 0, -1, 50}}; },
         "area-2.zon: a checkpoint's stretch from -1 to 50"},
        {"trigger right of the stretch", [](Area& a) { a.checkpoints = {{51, 0, 0, 50}}; },
         "area-2.zon: a checkpoint at X 51, right of its stretch's end"},
        {"triggers 100, 100, 50", [](Area& a) { a.checkpoints = {{100, 0, 0, 200}, {100, 0, 0, 200}, {50, 0, 0, 200}}; },
         "area-2.zon: checkpoints out of order"},
        // 11. Grouped checks.
        {"three checkpoints in groups of 2",
         [](Area& a) {
             a.grouped_checks = true;
             // Equal triggers count as in order, so three copies break just the group rule: 3 % 2
             // leaves 1.
             a.checkpoints.assign(3, Checkpoint{10, 0, 0, 20});
         },
         "area-2.zon: checkpoints not in whole groups (3)"},
        {"four checkpoints in groups of 2",
         [](Area& a) {
             a.grouped_checks = true;
             a.checkpoints.assign(4, Checkpoint{10, 0, 0, 20});
         },
         ""},
        {"three checkpoints, not grouped", [](Area& a) { a.checkpoints.assign(3, Checkpoint{10, 0, 0, 20}); }, ""},
        {"grouped without checkpoints", [](Area& a) { a.grouped_checks = true; }, ""},
        {"groups of 0 with checkpoints",
         [](Area& a) {
             // A group size of 0 must be caught before a remainder is taken, since % by 0 is
             // undefined in C++. The expected answer is a refusal that still shows the number of
             // checkpoints, 2.
             a.grouped_checks = true;
             a.checkpoints.assign(2, Checkpoint{10, 0, 0, 20});
         },
         "area-2.zon: checkpoints not in whole groups (2)", 0},
        // 12. Camera holds.
        {"camera hold -1", [](Area& a) { a.camera_holds = {0, -1}; }, "area-2.zon: camera hold -1 is left of the area"},
        {"camera hold far right", [](Area& a) { a.camera_holds = {big}; }, ""},
        // The order of the rules.
        {"start before placements",
         [](Area& a) {
             a.start = {-1, 0};
             a.placements.assign(513, Placement{});
         },
         "area-2.zon: the start (-1, 0) is outside the area"},
        {"placements before swarms",
         [](Area& a) {
             a.placements = {at(PlacementKind::fish, W)};
             a.swarms = {swarm(SwarmKind::fish, -1)};
         },
         "area-2.zon: a fish at X 320, outside"},
        {"currents before the glow",
         [](Area& a) {
             a.currents = {{5, 1}};
             // This glow fails in several ways, with palette 9 of 3, no colours and step 0, yet
             // the current is the one reported.
             a.glow = Glow{9, 9, {}, 0};
         },
         "area-2.zon: a current from 5 to 1"},
        {"checkpoints before camera holds",
         [](Area& a) {
             // The stretch from 5 to 1 runs backwards and the hold at -5 is left of the area; the
             // checkpoint is reported because holds come after it.
             a.checkpoints = {{0, 0, 5, 1}};
             a.camera_holds = {-5};
         },
         "area-2.zon: a checkpoint's stretch from 5 to 1"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(check(c), c.problem);
    }
}

// With 0 columns the width is 0 and the largest start x is 0 - 16 = -16, so no x from 0 up fits.
// The subtraction must be signed: an unsigned result would wrap to a huge limit and let the start
// pass. The 4 rows make 64 pixels, so y 0 is not the reason for the refusal.
TEST(AreaRules, AnAreaWithoutColumnsHasNoRoomForTheStart) {
    Area a = base_area();
    a.start = {0, 0};
    Problem problem;
    EXPECT_FALSE(check_area_rules("a.zon", a, 4, 0, 1, problem));
    EXPECT_EQ(problem.text, "a.zon: the start (0, 0) is outside the area");
}

struct FieldCase {
    const char* what;
    Placement placement;
    std::string_view word;  // empty: the fields suit the kind
};

// Takes its own copy and returns it changed, so a case can be written as one expression and the
// placement handed in stays as it was.
Placement with(Placement p, const std::function<void(Placement&)>& change) {
    change(p);
    return p;
}

TEST(PlacementFields, FirstMisfitInTableOrder) {
    using K = PlacementKind;
    // Cases with two misfits show the order: a lift with count 0 and no type gives the count, and
    // a walker with a swinging type gives the missing centre, as centres are checked before types.
    // A centre is needed for a vertical flight and for a swinging lift, and is refused in the
    // cases that have neither. narrow cannot go with small, and hard_narrow can go with neither
    // small nor narrow.
    const FieldCase cases[] = {
        {"plain walker", at(K::walker), ""},
        {"castle flag", at(K::castle_flag), ""},
        // 1, 2. Count.
        {"walker count 3", with(at(K::walker), [](Placement& p) { p.count = 3; }), ""},
        {"shell walker count 2", with(at(K::shell_walker), [](Placement& p) { p.count = 2; }), ""},
        {"count 0", with(at(K::walker), [](Placement& p) { p.count = 0; }), "a count of 0"},
        {"count 0 on a lift without type", with(at(K::lift), [](Placement& p) { p.count = 0; }), "a count of 0"},
        {"fish count 3", with(at(K::fish), [](Placement& p) { p.count = 3; }), "a count"},
        // 3. Shell walker fields.
        {"walker that flies", with(at(K::walker), [](Placement& p) { p.flight = Flight::hop; }), "shell walker fields"},
        {"edge turning lobber", with(at(K::lobber), [](Placement& p) { p.edge_turning = true; }), "shell walker fields"},
        {"armored walker", with(at(K::walker), [](Placement& p) { p.armored = true; }), "shell walker fields"},
        {"armored hopping edge-turning shell walker",
         with(at(K::shell_walker), [](Placement& p) { p.armored = p.edge_turning = true; p.flight = Flight::hop; }), ""},
        // 4, 5, 6. Centre.
        {"vertical flight without centre", with(at(K::shell_walker), [](Placement& p) { p.flight = Flight::vertical; }),
         "no centre"},
        {"vertical flight with centre",
         with(at(K::shell_walker), [](Placement& p) { p.flight = Flight::vertical; p.centre_y = 80; }), ""},
        {"swinging lift without centre", lift(LiftType::swinging), "no centre"},
        {"swinging lift with centre", with(lift(LiftType::swinging), [](Placement& p) { p.centre_y = 40; }), ""},
        {"walker with centre", with(at(K::walker), [](Placement& p) { p.centre_y = 40; }), "a centre"},
        {"horizontal flight with centre",
         with(at(K::shell_walker), [](Placement& p) { p.flight = Flight::horizontal; p.centre_y = 40; }), "a centre"},
        {"swaying lift with centre", with(lift(LiftType::swaying), [](Placement& p) { p.centre_y = 40; }), "a centre"},
        // 7, 8. Type.
        {"lift without type", at(K::lift), "no type"},
        {"spring with a type", with(at(K::spring), [](Placement& p) { p.type = LiftType::cloud; }), "a type"},
        {"swinging walker without centre", with(at(K::walker), [](Placement& p) { p.type = LiftType::swinging; }),
         "no centre"},
        // 9. Endless lift fields.
        {"small endless lift going down", with(lift(LiftType::endless), [](Placement& p) { p.small = p.down = true; }), ""},
        {"small falling lift", with(lift(LiftType::falling), [](Placement& p) { p.small = true; }), "endless lift fields"},
        {"walker going down", with(at(K::walker), [](Placement& p) { p.down = true; }), "endless lift fields"},
        // 10, 11. Pulley fields.
        {"pulley with pair and lead", pulley(1, true), ""},
        {"cloud lift with a pair", with(lift(LiftType::cloud), [](Placement& p) { p.pair = 1; }), "pulley fields"},
        {"leading walker", with(at(K::walker), [](Placement& p) { p.lead = true; }), "pulley fields"},
        {"pulley without pair", lift(LiftType::pulley), "a pulley without a pair"},
        // 12. Hard X.
        {"lift with hard X", with(lift(LiftType::swaying), [](Placement& p) { p.hard_x = 10; }), ""},
        {"walker with hard X", with(at(K::walker), [](Placement& p) { p.hard_x = 10; }), "a hard X"},
        // 13, 14. Narrow.
        {"narrow lift", with(lift(LiftType::falling), [](Placement& p) { p.narrow = true; }), ""},
        {"narrow small lift", with(lift(LiftType::endless), [](Placement& p) { p.narrow = p.small = true; }), "narrow"},
        {"narrow walker", with(at(K::walker), [](Placement& p) { p.narrow = true; }), "narrow"},
        {"hard narrow lift", with(lift(LiftType::falling), [](Placement& p) { p.hard_narrow = true; }), ""},
        {"hard narrow narrow lift", with(lift(LiftType::falling), [](Placement& p) { p.hard_narrow = p.narrow = true; }),
         "hard narrow"},
        {"hard narrow small lift", with(lift(LiftType::endless), [](Placement& p) { p.hard_narrow = p.small = true; }),
         "hard narrow"},
        {"hard narrow spring", with(at(K::spring), [](Placement& p) { p.hard_narrow = true; }), "hard narrow"},
        // 15, 16. Fast and spin bar fields.
        {"fast fish", with(at(K::fish), [](Placement& p) { p.fast = true; }), ""},
        {"fast long counter-clockwise spin bar",
         with(at(K::spin_bar), [](Placement& p) { p.fast = p.long_bar = p.counter_clockwise = true; }), ""},
        {"fast walker", with(at(K::walker), [](Placement& p) { p.fast = true; }), "fast"},
        {"long fish", with(at(K::fish), [](Placement& p) { p.long_bar = true; }), "spin bar fields"},
        {"counter-clockwise boss", with(at(K::boss), [](Placement& p) { p.counter_clockwise = true; }), "spin bar fields"},
        // 17, 18. Chase.
        {"boss without chase", at(K::boss), "no chase"},
        {"boss with chase", with(at(K::boss), [](Placement& p) { p.chase = 40; }), ""},
        {"walker with chase", with(at(K::walker), [](Placement& p) { p.chase = 40; }), "a chase"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty word means the fields suit the kind. check_area_rules sets the phrase after the
        // kind's name, so "a count" becomes "a fish with a count".
        EXPECT_EQ(check_placement_fields(c.placement), c.word);
    }
}

TEST(AreaRules, FieldProblemNamesTheKind) {
    const RuleCase c{"fish with count 3",
                     [](Area& a) {
                         // The walker ahead of it is valid, so the text must name the kind of the
                         // placement that failed, not of the first in the list. A count of 3 suits
                         // a walker but not a fish.
                         Placement p = at(PlacementKind::fish);
                         p.count = 3;
                         a.placements = {at(PlacementKind::walker), p};
                     },
                     "area-2.zon: a fish with a count"};
    EXPECT_EQ(check(c), c.problem);
}

}
}
