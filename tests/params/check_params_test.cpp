// The check of a whole Params record: which values it tests, in which order, and the
// paths its messages name.
#include "params/check.hpp"
#include "base/failing_new.hpp"
#include "params/check_fill.hpp"
#include "params/params_read.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vorlanth::params {
namespace {

using testing::filled_params;
using testing::Leaf;
using testing::LeafKind;
using testing::leaves_of;

// Runs check_params over whole Params records and compares the status and the message text it
// gives. Most records start from filled_params, whose values lie within the limits, so a message
// can come only from what a test has spoiled. The sweeps take their targets from leaves_of, which
// hands out raw pointers into the record together with the path expected in the message. Those
// pointers hold only while the record stays in place and its lists keep their size. Checked
// carries the status and a copy of the text out of the helper, whose Problem ends with the call.
struct Checked {
    Status status;
    std::string message;
};

// Starts from an empty path and a fresh Problem on each call, so repeated checks of one record
// cannot influence each other. The path length is compared only after a pass, since a failed check
// may leave the path at the bad value.
Checked check(const Params& p) {
    ParamsPath path;
    Problem problem;
    const Status s = check_params(p, path, problem);
    if (s) {
        EXPECT_EQ(path.length, 0u);
    }
    return {s, problem.text};
}

// The words returned here are the second column of the fixture lines, so changing one means
// changing the fixture as well. The switch has no default, which lets a compiler warn when a
// LeafKind is added without a name.
const char* kind_name(LeafKind k) {
    switch (k) {
        case LeafKind::count: return "count";
        case LeafKind::distance: return "distance";
        case LeafKind::fraction: return "fraction";
    }
    return "";
}

TEST(CheckParams, FilledRecordPasses) {
    const Params p = filled_params(3);
    ParamsPath path;
    // A path that already holds something shows that a pass restores what the caller had, and does
    // not merely clear it. The dot in front counts, so ".x" makes the length 2.
    append_path_field(path, "x");
    Problem problem;
    ASSERT_TRUE(check_params(p, path, problem)) << problem.text;
    EXPECT_EQ(path.length, 2u);
    EXPECT_FALSE(problem.set);
}

// The path with every list index left out: "a[12].b" gives "a[].b".
std::string without_indexes(const std::string& path) {
    std::string out;
    bool in_index = false;
    for (char c : path) {
        if (c == '[') in_index = true;
        // This test sits between setting and clearing the flag, so both brackets are kept and the
        // digits between them are dropped.
        if (!in_index || c == '[' || c == ']') out += c;
        if (c == ']') in_index = false;
    }
    return out;
}

// The tested values, their kinds and their order, against a list written out by hand
// (list items as "[]", each list once).
TEST(CheckParams, TestsEveryValueInWalkOrder) {
    std::ifstream in(VORLANTH_FIXTURES "/params_tested_values.txt");
    ASSERT_TRUE(in) << "missing fixture";
    std::vector<std::string> expected;
    // Empty lines in the fixture are skipped. Other lines must match in full, with one space
    // between path and kind.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) expected.push_back(line);

    Params p = filled_params(2);
    std::vector<std::string> seen;
    for (const Leaf& leaf : leaves_of(p)) {
        const std::string line = without_indexes(leaf.path) + " " + kind_name(leaf.kind);
        // With two items per list, the same line turns up once for each item. Only its first
        // appearance is kept, and a linear search over a vector is used because the order of first
        // appearance is what the test compares.
        if (std::find(seen.begin(), seen.end(), line) == seen.end()) seen.push_back(line);
    }
    EXPECT_EQ(seen, expected);
}

TEST(CheckParams, HoldsFiveHundredFiveValuesOutsideLists) {
    Params p = filled_params(2);
    std::map<LeafKind, int> kinds;
    // Values below a list item are left out, so the totals do not depend on the item count given
    // to filled_params: 146 + 213 + 146 = 505. Adding a count, distance or fraction outside the
    // lists changes these numbers.
    for (const Leaf& leaf : leaves_of(p))
        if (!leaf.in_list) ++kinds[leaf.kind];
    EXPECT_EQ(kinds[LeafKind::count], 146);
    EXPECT_EQ(kinds[LeafKind::distance], 213);
    EXPECT_EQ(kinds[LeafKind::fraction], 146);
}

// Each tested value in turn, out of its limits: exactly its own path is reported, and with
// each of the two ways a fraction fails. The record must pass as it is.
void poison_sweep(Params p) {
    // A record that already failed would report its own bad value in place of the poisoned ones,
    // so the sweep stops here in that case.
    ASSERT_TRUE(check(p).status) << check(p).message;
    // The leaves point into this function's own copy of the record. The loop writes values in
    // place and resizes nothing, so the pointers stay valid to the end.
    for (const Leaf& leaf : leaves_of(p)) {
        switch (leaf.kind) {
            case LeafKind::count: {
                auto& v = *static_cast<uint32_t*>(leaf.value);
                const uint32_t kept = v;
                v = 65537;
                EXPECT_EQ(check(p).message, leaf.path + ": 65537 is out of bounds");
                // The largest count that passes, right after the smallest that fails, pins the
                // limit from both sides.
                v = 65536;
                EXPECT_TRUE(check(p).status) << leaf.path;
                // The old value must come back before the next leaf. The check stops at the first
                // bad value in declaration order, so a leftover here would hide the later ones.
                v = kept;
                break;
            }
            case LeafKind::distance: {
                auto& v = *static_cast<int64_t*>(leaf.value);
                const int64_t kept = v;
                v = -1048577;
                EXPECT_EQ(check(p).message, leaf.path + ": -1048577 is out of bounds");
                v = 1048576;
                EXPECT_TRUE(check(p).status) << leaf.path;
                v = kept;
                break;
            }
            case LeafKind::fraction: {
                auto& v = *static_cast<Fraction*>(leaf.value);
                const Fraction kept = v;
                // In steps of 1/65536 this is half a step, so it is small enough but not exact.
                v = {1, 131072};
                EXPECT_EQ(check(p).message, leaf.path + ": 1/131072 cannot be held exactly");
                // This is 1048576.5, which is exact in steps of 1/65536 but half a unit over the
                // limit of 1048576.
                v = {2097153, 2};
                EXPECT_EQ(check(p).message, leaf.path + ": 2097153/2 is too large");
                v = kept;
                break;
            }
        }
    }
    EXPECT_TRUE(check(p).status);
}

TEST(CheckParams, PoisonSweep) {
    Params p = filled_params(2);
    // 505 values lie outside lists, so a larger total proves that the sweep also reaches values
    // below list items.
    ASSERT_GT(leaves_of(p).size(), 505u);
    poison_sweep(p);
}

TEST(CheckParams, PoisonSweepOverTheBuiltInFile) {
    std::ifstream in(VORLANTH_SOURCE_DIR "/src/builtin/params.zon", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    zon::Diagnostic diag;
    const Result<Params> p = read_params(text.str(), diag);
    ASSERT_TRUE(p) << diag.message;
    poison_sweep(*p);
}

TEST(CheckParams, UntestedValuesNeverYieldAMessage) {
    Params p = filled_params(2);
    Despawn* sides[] = {&p.enemies.despawn.walker, &p.enemies.despawn.egg, &p.enemies.despawn.lava_jumper};
    // As tested distances both numbers would fail, so a pass shows that the despawn sides are not
    // range checked.
    for (Despawn* d : sides) *d = {INT64_MIN, INT64_MAX};
    p.camera.scroll_back = true;
    p.blocks.bounce_opens = true;
    p.objects.spring_ride[1].picture = 255;
    p.objects.spring_ride[1].boost = true;
    p.goal.fireworks_by_clock[0].digit = 255;
    p.blocks.coin_popup_rise = std::string(4, '\xff');
    p.looks.grow_steps = std::string(3, '\xff');
    p.enemies.stomp_rising = {static_cast<EnemyKind>(250)};
    EXPECT_TRUE(check(p).status);
}

TEST(CheckParams, IndexedPaths) {
    Params p = filled_params(2);
    // The added third item is a copy of item 0 and therefore passes until the next line spoils one
    // of its fields.
    p.player.jump_bands.resize(3, p.player.jump_bands[0]);
    p.player.jump_bands[2].held_gravity = {7, 3};
    EXPECT_EQ(check(p).message, "player.jump_bands[2].held_gravity: 7/3 cannot be held exactly");

    Params q = filled_params(2);
    q.spin_bars.spin_positions.assign(5, std::vector<Point>(8, Point{1, 1}));
    q.spin_bars.spin_positions[3][6].x = 1048577;
    EXPECT_EQ(check(q).message, "spin_bars.spin_positions[3][6].x: 1048577 is out of bounds");

    Params r = filled_params(2);
    r.goal.firework.spots[1].y = 2000000;
    EXPECT_EQ(check(r).message, "goal.firework.spots[1].y: 2000000 is out of bounds");
    // Each spoiled value is set back before the next is spoiled, so that one bad value exists at a
    // time.
    r.goal.firework.spots[1].y = 1;
    r.castle.boss_waits[1] = 70000;
    EXPECT_EQ(check(r).message, "castle.boss_waits[1]: 70000 is out of bounds");
    r.castle.boss_waits[1] = 1;
    r.goal.fireworks_by_clock[1].count = 65537;
    // The digit beside the bad count is not a tested value, so the count alone is reported.
    r.goal.fireworks_by_clock[1].digit = 200;
    EXPECT_EQ(check(r).message, "goal.fireworks_by_clock[1].count: 65537 is out of bounds");
}

TEST(CheckParams, FirstBadValueInDeclarationOrderWins) {
    struct Case {
        void (*spoil)(Params&);
        const char* message;
    };
    // In the cases with two bad values, the one declared later is written first and the one
    // declared earlier must be reported. The path takes its names from zon_fields, which is why
    // the member long_ is reported as "long".
    const Case cases[] = {
        // player before camera
        {[](Params& p) {
             p.camera.lag_x = 1048577;
             p.player.vine_out_y = -1048577;
         },
         "player.vine_out_y: -1048577 is out of bounds"},
        // boss_lob_frames comes before collapse in the record, although files often list
        // collapse first
        {[](Params& p) {
             p.castle.collapse = 65537;
             p.castle.boss_lob_frames = 65538;
         },
         "castle.boss_lob_frames: 65538 is out of bounds"},
        // swarms before water
        {[](Params& p) {
             p.water.bob_frames = 65537;
             p.swarms.hard_swarm_less = 65538;
         },
         "swarms.hard_swarm_less: 65538 is out of bounds"},
        // the fish box is the last box
        {[](Params& p) {
             p.boxes.fish.h = 1048577;
             p.boxes.leaping_fish.x = 1048577;
         },
         "boxes.leaping_fish.x: 1048577 is out of bounds"},
        {[](Params& p) { p.boxes.fish.h = 1048577; }, "boxes.fish.h: 1048577 is out of bounds"},
        {[](Params& p) {
             p.sound.invincible_music_left = 65537;
             p.blocks.bounce.end_depth = 1048577;
         },
         "blocks.bounce.end_depth: 1048577 is out of bounds"},
        {[](Params& p) { p.bullets.bullet_drop.gravity = {1, 3}; },
         "bullets.bullet_drop.gravity: 1/3 cannot be held exactly"},
        {[](Params& p) { p.castle.boss_lob_chance.d = 65537; },
         "castle.boss_lob_chance.d: 65537 is out of bounds"},
        {[](Params& p) { p.spin_bars.spin.long_ = {1048577, 1}; },
         "spin_bars.spin.long: 1048577/1 is too large"},
        {[](Params& p) { p.player.run_limit = {7, 3}; }, "player.run_limit: 7/3 cannot be held exactly"},
        {[](Params& p) { p.player.skid_factor = 65537; }, "player.skid_factor: 65537 is out of bounds"},
    };
    for (const Case& c : cases) {
        Params p = filled_params(2);
        c.spoil(p);
        const Checked r = check(p);
        ASSERT_FALSE(r.status) << c.message;
        EXPECT_EQ(r.status.error(), Error::BadParams);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(CheckParams, ChanceWithZeroDenominatorPassesTheRangeCheck) {
    Params p = filled_params(2);
    // As a fraction 0/0 would be refused as inexact. The two parts of this chance are tested as
    // separate counts, and 0 is within the limits of a count.
    p.castle.boss_lob_chance = {0, 0};
    EXPECT_TRUE(check(p).status);
}

TEST(CheckParams, EmptyListsPass) {
    Params p = filled_params(0);
    EXPECT_TRUE(check(p).status);
}

TEST(CheckParams, NoMemoryForTheMessageGivesOutOfMemory) {
    Params p = filled_params(2);
    p.looks.bubble_top = 1048577;
    EXPECT_EQ(vorlanth::testing::status_with_each_allocation_failing([&] {
                  // The path and the Problem are made inside the lambda, so a run with a failed
                  // allocation leaves nothing behind for the next run.
                  ParamsPath path;
                  Problem problem;
                  return check_params(p, path, problem);
              }),
              fail(Error::BadParams));
}

}
}
