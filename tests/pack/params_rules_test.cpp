// The structural rules of params.zon, each at the boundary that matters, and the loader's
// step that runs the range check and then the rules.
#include "pack/params_rules.hpp"
#include "base/failing_new.hpp"
#include "pack/heap_hook.hpp"
#include "params/check_fill.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorlanth::pack {
namespace {

using params::Params;

// A record that passes the range check and every rule: every value 1 (fractions 1/1),
// every list two items long, with what the rules tie together set to fit.
Params rule_abiding_params() {
    // Starts from lists of two items with every value 1. That alone would break several rules, so
    // the lines below adjust the fields that depend on each other.
    Params p = params::testing::filled_params(2);
    // Two band speeds split the range into three bands, and each band needs its jump.
    p.player.jump_bands.resize(3, p.player.jump_bands[0]);
    // spin_positions holds two lists after the fill, and there has to be one for each angle step.
    p.spin_bars.spin_steps = 2;
    // The walk looks must run from the fastest down: 2/1 before the filled 1/1 is in order, while
    // 1/1 twice would be refused.
    p.looks.walk_look[0].speed = {2, 1};
    // scroll_x is 1 from the fill, and lag_x has to be greater.
    p.camera.lag_x = 2;
    return p;
}

// What the rules said about one record. The message is empty exactly when the record passed, so
// comparing it with the expected text also covers the pass.
struct Outcome {
    bool passed;
    std::string message;
};

// Runs the structural rules alone, without the range check, so that a message here can come from a
// rule and nothing else. It also checks that a pass leaves the problem unset and that a refusal is
// BadParams; the loader's step turns that into BadPack.
Outcome rules_on(const Params& p) {
    Problem problem;
    const Status s = check_params_rules(p, problem);
    if (s) {
        EXPECT_FALSE(problem.set);
        return {true, ""};
    }
    EXPECT_EQ(s.error(), Error::BadParams);
    return {false, problem.text};
}

// The other tests change this record in one place and blame the outcome on that change. That holds
// as long as the untouched record passes both checks, so a failure here should be looked at before
// any failing row.
TEST(ParamsRules, RuleAbidingRecordPasses) {
    const Params p = rule_abiding_params();
    params::ParamsPath path;
    Problem problem;
    ASSERT_TRUE(params::check_params(p, path, problem)) << problem.text;
    EXPECT_TRUE(rules_on(p).passed) << rules_on(p).message;
}

// One change to a fresh rule-abiding record and the message it must lead to. set is a plain
// function pointer, so the lambdas in the table capture nothing and a row depends on no other row.
struct Row {
    void (*set)(Params&);
    const char* message;  // "" when the record still passes
};

// Each rule with the values on both sides of its boundary.
const Row rows[] = {
    {[](Params& p) { p.player.jump_bands.resize(2); }, "player.jump_bands: one jump per band"},
    {[](Params& p) { p.player.jump_bands.resize(4, p.player.jump_bands[0]); }, "player.jump_bands: one jump per band"},
    {[](Params& p) { p.player.band_speed.clear(); p.player.jump_bands.resize(1); }, ""},

    {[](Params& p) { p.items.item_rise.clear(); }, "an empty step cycle"},
    {[](Params& p) { p.enemies.lurker_rise.clear(); }, "an empty step cycle"},
    {[](Params& p) { p.objects.vine_grow.clear(); }, "an empty step cycle"},
    {[](Params& p) { p.water.swimmer_sink.clear(); }, "an empty step cycle"},
    {[](Params& p) { p.water.current_side.clear(); }, "an empty step cycle"},
    {[](Params& p) { p.blocks.coin_popup_rise.clear(); }, "an empty step cycle"},
    {[](Params& p) { p.blocks.coin_popup_rise = std::string(1, '\0'); }, ""},

    {[](Params& p) { p.water.pulse_step = 0; }, "water.pulse_step: not a step to water.pulse_max"},
    {[](Params& p) { p.water.pulse_step = -1; }, "water.pulse_step: not a step to water.pulse_max"},
    {[](Params& p) { p.water.pulse_max = 0; p.water.pulse_step = 1; }, ""},
    {[](Params& p) { p.water.pulse_max = 6; p.water.pulse_step = 3; }, ""},
    {[](Params& p) { p.water.pulse_max = -6; p.water.pulse_step = 3; }, ""},
    {[](Params& p) { p.water.pulse_max = 7; p.water.pulse_step = 3; }, "water.pulse_step: not a step to water.pulse_max"},

    {[](Params& p) { p.spin_bars.spin_steps = 3; }, "spin_bars.spin_positions: one list per angle step"},
    {[](Params& p) { p.spin_bars.spin_steps = 1; }, "spin_bars.spin_positions: one list per angle step"},

    {[](Params& p) { p.spin_bars.spin.balls = 3; }, "spin_bars.spin_positions: an offset per ball"},
    {[](Params& p) { p.spin_bars.spin.long_balls = 3; }, "spin_bars.spin_positions: an offset per ball"},
    {[](Params& p) { p.spin_bars.spin.balls = 2; p.spin_bars.spin_positions[1].resize(1); }, "spin_bars.spin_positions: an offset per ball"},
    {[](Params& p) { p.spin_bars.spin.balls = 2; p.spin_bars.spin.long_balls = 2; }, ""},

    {[](Params& p) { p.goal.pole_points.clear(); }, "goal.pole_points: an empty list"},
    {[](Params& p) { p.goal.firework.spots.clear(); }, "goal.firework.spots: an empty list"},
    {[](Params& p) { p.objects.spring_ride.clear(); }, "objects.spring_ride: an empty list"},
    {[](Params& p) { p.castle.boss_ranges.clear(); }, "castle.boss_ranges: an empty list"},
    {[](Params& p) { p.castle.boss_waits.clear(); }, "castle.boss_waits: an empty list"},
    {[](Params& p) { p.castle.flame_pattern.clear(); }, "castle.flame_pattern: an empty list"},
    {[](Params& p) { p.lava_jumpers.lava_waits.clear(); }, "lava_jumpers.lava_waits: an empty list"},
    {[](Params& p) { p.leaping_fish.leap_waits.clear(); }, "leaping_fish.leap_waits: an empty list"},
    {[](Params& p) { p.leaping_fish.leap_offsets.clear(); }, "leaping_fish.leap_offsets: an empty list"},
    {[](Params& p) { p.leaping_fish.leap_speeds.standing.clear(); }, "leaping_fish.leap_speeds.standing: an empty list"},
    {[](Params& p) { p.leaping_fish.leap_speeds.slower.clear(); }, "leaping_fish.leap_speeds.slower: an empty list"},
    {[](Params& p) { p.leaping_fish.leap_speeds.faster.clear(); }, "leaping_fish.leap_speeds.faster: an empty list"},
    {[](Params& p) { p.castle.flame_heights.clear(); }, "castle.flame_heights: an empty list"},
    {[](Params& p) { p.looks.bubble_waits.clear(); }, "looks.bubble_waits: an empty list"},
    {[](Params& p) { p.looks.bubble_rise.clear(); }, "looks.bubble_rise: an empty list"},
    {[](Params& p) { p.water.swarm_heights.clear(); }, "water.swarm_heights: an empty list"},
    {[](Params& p) { p.bullets.bullet_heights.clear(); }, "bullets.bullet_heights: an empty list"},
    // The first empty list in the rule's order is named, not the first in the record.
    {[](Params& p) { p.bullets.bullet_heights.clear(); p.castle.flame_heights.clear(); }, "castle.flame_heights: an empty list"},
    // Lists that may be empty.
    {[](Params& p) { p.enemies.combo_points.clear(); p.goal.fireworks_by_clock.clear(); p.spin_bars.spin_heights.big.clear(); }, ""},

    {[](Params& p) { p.looks.climb_look_up = 0; }, "looks: a step of 0 frames"},
    {[](Params& p) { p.looks.climb_look_down = 0; }, "looks: a step of 0 frames"},
    {[](Params& p) { p.looks.kick_look = 0; }, "looks: a step of 0 frames"},
    {[](Params& p) { p.looks.grow_look_step = 0; }, "looks: a step of 0 frames"},
    {[](Params& p) { p.looks.enemy_step = 0; }, "looks: a step of 0 frames"},
    {[](Params& p) { p.looks.glow_step = 0; }, "looks: a step of 0 frames"},
    {[](Params& p) { p.looks.invincible_slow_flash = 0; }, "looks: a step of 0 frames"},
    {[](Params& p) { p.looks.fire_glow_step = 0; }, "looks: a step of 0 frames"},
    {[](Params& p) { p.looks.walk_look[1].frames = 0; }, "looks: a step of 0 frames"},
    {[](Params& p) { p.looks.walk_look.clear(); }, "looks: a step of 0 frames"},
    {[](Params& p) {
         // In contrast to the steps above, these counts may be 0. They are set together in one
         // row, since a pass shows that none of the four is refused.
         p.looks.grow_start = 0;
         p.looks.shrink_start = 0;
         p.looks.invincible_end_frames = 0;
         p.looks.bubble_first = 0;
     }, ""},

    {[](Params& p) { p.looks.walk_look = {{{3, 1}, 1}, {{3, 2}, 1}, {{0, 1}, 1}}; }, ""},
    {[](Params& p) { p.looks.walk_look = {{{3, 1}, 1}, {{3, 1}, 1}, {{0, 1}, 1}}; }, "looks.walk_look: not from the fastest"},
    {[](Params& p) { p.looks.walk_look = {{{3, 1}, 1}, {{6, 2}, 1}}; }, "looks.walk_look: not from the fastest"},
    {[](Params& p) { p.looks.walk_look = {{{0, 1}, 1}, {{-1, 65536}, 1}}; }, ""},
    {[](Params& p) { p.looks.walk_look = {{{-1, 1}, 1}}; }, ""},

    {[](Params& p) { p.looks.throw_look_rows = 65534; }, ""},
    {[](Params& p) { p.looks.throw_look_rows = 65535; }, "looks.throw_look_rows: too many"},

    {[](Params& p) { p.looks.bubble_count = 0; }, "looks.bubble_count: not 1 to 8"},
    {[](Params& p) { p.looks.bubble_count = 8; }, ""},
    {[](Params& p) { p.looks.bubble_count = 9; }, "looks.bubble_count: not 1 to 8"},

    {[](Params& p) { p.water.sink_frames = 5; p.looks.swimmer_open_look = 5; }, ""},
    {[](Params& p) { p.water.sink_frames = 5; p.looks.swimmer_open_look = 6; }, "looks.swimmer_open_look: more than water.sink_frames"},

    {[](Params& p) { p.drifters.egg_frames = 5; p.looks.drifter_aim_look = 5; }, ""},
    {[](Params& p) { p.drifters.egg_frames = 5; p.looks.drifter_aim_look = 6; }, "looks.drifter_aim_look: more than drifters.egg_frames"},

    {[](Params& p) { p.looks.grow_steps = std::string("\0\1\2", 3); }, ""},
    {[](Params& p) { p.looks.grow_steps = std::string("\0\3\1", 3); }, "looks.grow_steps: past 2"},
    {[](Params& p) { p.looks.grow_steps = "\xff"; }, "looks.grow_steps: past 2"},

    {[](Params& p) { p.looks.shrink_steps = std::string("\0\1", 2); }, ""},
    {[](Params& p) { p.looks.shrink_steps = std::string("\1\2", 2); }, "looks.shrink_steps: past 1"},

    // The frame counts that must not be 0 have a table of their own below.

    {[](Params& p) { p.castle.boss_waits = {3, 0}; }, "castle.boss_waits: 0 frames"},
    {[](Params& p) { p.lava_jumpers.lava_waits = {0}; }, "lava_jumpers.lava_waits: 0 frames"},
    {[](Params& p) { p.leaping_fish.leap_waits = {1, 0, 1}; }, "leaping_fish.leap_waits: 0 frames"},
    {[](Params& p) { p.flow.repeat_group = 0; }, "flow.repeat_group: 0 checks"},
    {[](Params& p) { p.player.skid_factor = 0; }, "player.skid_factor: 0"},

    {[](Params& p) { p.bullets.cannon_waits = {5, 5}; }, ""},
    {[](Params& p) { p.bullets.cannon_waits = {6, 5}; }, "bullets.cannon_waits: from after to"},
    {[](Params& p) { p.bullets.hard_cannon_waits = {6, 5}; }, "bullets.hard_cannon_waits: from after to"},
    {[](Params& p) { p.lobbers.lobber_jump = {6, 5}; }, "lobbers.lobber_jump: from after to"},

    {[](Params& p) { p.player.head_inset = {31, 31, 15}; }, ""},
    {[](Params& p) { p.player.head_inset = {0, 0, 0}; }, ""},
    {[](Params& p) { p.player.head_inset.big = 32; }, "player.head_inset: not on his body"},
    {[](Params& p) { p.player.head_inset.big_swimming = 32; }, "player.head_inset: not on his body"},
    {[](Params& p) { p.player.head_inset.small = 16; }, "player.head_inset: not on his body"},
    {[](Params& p) { p.player.head_inset.small = -1; }, "player.head_inset: not on his body"},

    {[](Params& p) { p.player.foot_inset = 7; }, ""},
    {[](Params& p) { p.player.foot_inset = 0; }, ""},
    {[](Params& p) { p.player.foot_inset = 8; }, "player.foot_inset: not 0 to 7"},
    {[](Params& p) { p.player.foot_inset = -1; }, "player.foot_inset: not 0 to 7"},
    {[](Params& p) { p.player.side_inset = 8; }, "player.side_inset: not 0 to 7"},
    {[](Params& p) { p.player.side_inset = -1; }, "player.side_inset: not 0 to 7"},

    {[](Params& p) { p.player.side_spacing = 0; }, "player.side_spacing: not 1 to 8"},
    {[](Params& p) { p.player.side_spacing = 8; }, ""},
    {[](Params& p) { p.player.side_spacing = 9; }, "player.side_spacing: not 1 to 8"},

    {[](Params& p) { p.player.head_reach = 0; }, "player.head_reach: not 1 to 16"},
    {[](Params& p) { p.player.head_reach = 16; }, ""},
    {[](Params& p) { p.player.head_reach = 17; }, "player.head_reach: not 1 to 16"},

    {[](Params& p) { p.player.jump_bands[2].speed = {-27, 4}; p.player.head_reach = 6; }, "player.head_reach: less than his fastest rise"},
    {[](Params& p) { p.player.jump_bands[2].speed = {-27, 4}; p.player.head_reach = 7; }, ""},
    {[](Params& p) { p.enemies.stomp_bounce_low = {-7, 1}; p.player.head_reach = 7; }, ""},
    {[](Params& p) { p.enemies.stomp_bounce_low = {-7, 1}; p.player.head_reach = 6; }, "player.head_reach: less than his fastest rise"},
    {[](Params& p) { p.player.stroke.speed = {-9, 2}; p.player.head_reach = 4; }, "player.head_reach: less than his fastest rise"},
    {[](Params& p) { p.player.current_stroke.speed = {-9, 2}; p.player.head_reach = 4; }, "player.head_reach: less than his fastest rise"},
    {[](Params& p) { p.player.climb_up = {-9, 2}; p.player.head_reach = 4; }, "player.head_reach: less than his fastest rise"},
    {[](Params& p) { p.player.brick_break_speed = {-9, 2}; p.player.head_reach = 5; }, ""},
    {[](Params& p) { p.enemies.stomp_bounce = {-1, 65536}; p.player.head_reach = 1; }, ""},

    {[](Params& p) { p.camera.scroll_x = 2; p.camera.lag_x = 2; }, "camera.lag_x: not right of camera.scroll_x"},
    {[](Params& p) { p.camera.scroll_x = -5; p.camera.lag_x = -4; }, ""},

    {[](Params& p) { p.blocks.block_coin_end_speed = {3, 2}; }, "blocks.block_coin_end_speed: not whole"},
    {[](Params& p) { p.blocks.block_coin_end_speed = {-6, 3}; }, ""},

    {[](Params& p) { p.enemies.shell_fall_slow = {-1, 65536}; }, "enemies.shell_fall_slow: not 0 to enemies.shell_speed"},
    {[](Params& p) { p.enemies.shell_fall_slow = {0, 1}; }, ""},
    {[](Params& p) { p.enemies.shell_speed = {3, 2}; p.enemies.shell_fall_slow = {6, 4}; }, ""},
    {[](Params& p) { p.enemies.shell_speed = {3, 2}; p.enemies.shell_fall_slow = {98305, 65536}; }, "enemies.shell_fall_slow: not 0 to enemies.shell_speed"},

    {[](Params& p) { p.enemies.unwinged_speed = {-1, 65536}; }, "enemies.unwinged_speed: towards him"},
    {[](Params& p) { p.enemies.unwinged_speed = {0, 1}; }, ""},

    {[](Params& p) { p.castle.flame_pattern = {90, 150, 60}; p.swarms.flame_swarm_gap = 24; p.swarms.hard_swarm_less = 83; }, ""},
    {[](Params& p) { p.castle.flame_pattern = {90, 150, 60}; p.swarms.flame_swarm_gap = 24; p.swarms.hard_swarm_less = 84; }, "swarms.hard_swarm_less: no wait left between flames"},

    // The chances have a table of their own below.

    {[](Params& p) { p.enemies.sway_step = {0, 1}; p.enemies.fly_sway = {0, 1}; }, "enemies.fly_sway: less than a sway step"},
    {[](Params& p) { p.enemies.sway_step = {1, 4}; p.enemies.fly_sway = {1, 4}; }, ""},
    {[](Params& p) { p.enemies.sway_step = {1, 4}; p.enemies.fly_sway = {16383, 65536}; }, "enemies.fly_sway: less than a sway step"},

    {[](Params& p) { p.objects.lift_sway_step = {-1, 1}; p.objects.lift_sway = {1, 1}; }, "objects.lift_sway: less than a sway step"},
    {[](Params& p) { p.objects.lift_sway_step = {1, 2}; p.objects.lift_sway = {2, 4}; }, ""},
    {[](Params& p) { p.objects.lift_sway_step = {1, 2}; p.objects.lift_sway = {1, 4}; }, "objects.lift_sway: less than a sway step"},

    {[](Params& p) { p.objects.spring_ride[1].frames = 0; }, "objects.spring_ride: 0 frames"},

    // Only the first broken rule is reported.
    {[](Params& p) { p.camera.lag_x = 0; p.player.skid_factor = 0; }, "player.skid_factor: 0"},
    {[](Params& p) { p.objects.spring_ride[0].frames = 0; p.player.jump_bands.clear(); }, "player.jump_bands: one jump per band"},
};

// Rows compare fractions by value, not by their parts. In walk_look 6/2 after 3/1 is equal, so not
// slower, and is refused. For shell_fall_slow 6/4 equals the shell speed 3/2 and passes, but
// 98305/65536 is refused, because 3/2 is 98304/65536. A speed of -27/4 rises 6.75, so a head_reach
// of 6 is too short and 7 is enough.
TEST(ParamsRules, EachRuleAtItsBoundary) {
    // Failures do not end the loop, so one run shows each row that disagrees. The index in the
    // output is the way to find the row, as many rows share a message; a row added in the middle
    // shifts the later numbers.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        // A new record for each row, because set changes it and some rows clear whole lists.
        Params p = rule_abiding_params();
        // Where a rule joins several fields, the row sets them together. With a shortest flame
        // pattern of 60 and a gap of 24, taking off 83 leaves a wait of 1 and passes; taking off
        // 84 leaves 0 and is refused.
        row.set(p);
        const Outcome o = rules_on(p);
        // Checked apart from the message, so that a record refused with an empty text would still
        // be noticed.
        EXPECT_EQ(o.passed, std::string(row.message).empty()) << "row " << i << ": " << o.message;
        // The whole text is compared, which also fixes the order of the rules: in the row that
        // sets both lag_x and skid_factor to 0, skid_factor must be the one named.
        EXPECT_EQ(o.message, row.message) << "row " << i;
    }
}

// Thirty counts that must not be 0, in their order.
TEST(ParamsRules, FrameCountsMustNotBeZero) {
// Makes a function that returns a reference to one field, so the test can write the field through
// the table. The lambda captures nothing and so converts to the function pointer in the pair. The
// path text is written by hand beside it and has to match the field, because the expected message
// is built from it.
#define AT(section, ...) [](Params& p) -> uint32_t& { return p.section.__VA_ARGS__; }
    const std::pair<const char*, uint32_t& (*)(Params&)> counts[] = {
        {"flow.clock_frames", AT(flow, clock_frames)},
        {"player.side_step_frames", AT(player, side_step_frames)},
        {"blocks.coin_popup_frames", AT(blocks, coin_popup_frames)},
        {"flow.area_change_frames", AT(flow, area_change_frames)},
        {"flow.death_change_frames", AT(flow, death_change_frames)},
        {"goal.tick_every", AT(goal, tick_every)},
        {"goal.castle_wait", AT(goal, castle_wait)},
        {"spin_bars.spin_steps", AT(spin_bars, spin_steps)},
        {"objects.lift_sway_frames", AT(objects, lift_sway_frames)},
        {"objects.lift_sway_first", AT(objects, lift_sway_first)},
        {"enemies.sway_frames", AT(enemies, sway_frames)},
        {"enemies.fly_bob_frames", AT(enemies, fly_bob_frames)},
        {"enemies.fly_bob_half", AT(enemies, fly_bob_half)},
        {"castle.boss_step", AT(castle, boss_step)},
        {"castle.boss_first_wait", AT(castle, boss_first_wait)},
        {"castle.boss_face_frames", AT(castle, boss_face_frames)},
        {"castle.boss_turn_wait", AT(castle, boss_turn_wait)},
        {"castle.mouth_frames", AT(castle, mouth_frames)},
        {"castle.boss_feet.first", AT(castle, boss_feet.first)},
        {"castle.boss_feet.then", AT(castle, boss_feet.then)},
        {"castle.collapse", AT(castle, collapse)},
        {"castle.boss_lob_frames", AT(castle, boss_lob_frames)},
        {"water.bob_frames", AT(water, bob_frames)},
        {"water.fish_swarm_frames", AT(water, fish_swarm_frames)},
        {"water.pulse_frames", AT(water, pulse_frames)},
        {"lobbers.pace_frames", AT(lobbers, pace_frames)},
        {"lobbers.throw_frames", AT(lobbers, throw_frames)},
        {"lobbers.hard_throw_frames", AT(lobbers, hard_throw_frames)},
        {"drifters.egg_frames", AT(drifters, egg_frames)},
        {"two_players.back_frames", AT(two_players, back_frames)},
    };
#undef AT
    // Zeroes one count at a time on a fresh record, so the message can name no other count.
    for (const auto& [path, at] : counts) {
        Params p = rule_abiding_params();
        // For spin_steps the resize that follows then shrinks spin_positions to no lists, which
        // matches 0 steps; for the other counts it stays at two lists and nothing changes.
        at(p) = 0;
        // What else ties to these two counts is kept out of the way.
        p.spin_bars.spin_positions.resize(p.spin_bars.spin_steps, p.spin_bars.spin_positions[0]);
        // The filled value is 1, which would be more than an egg_frames of 0 and break the rule
        // that ties the two. At 0 it fits any egg_frames.
        p.looks.drifter_aim_look = 0;
        EXPECT_EQ(rules_on(p).message, std::string(path) + ": 0 frames");
    }
    // With all of them 0, the first in the rule's order is named.
    Params p = rule_abiding_params();
    // The table's order does not matter to this loop, as all counts are 0 before the rules run;
    // the name in the message comes from the order inside check_params_rules.
    for (const auto& c : counts) c.second(p) = 0;
    // Keeps the lists in step with spin_steps, now 0, as in the loop above.
    p.spin_bars.spin_positions.clear();
    p.looks.drifter_aim_look = 0;
    EXPECT_EQ(rules_on(p).message, "flow.clock_frames: 0 frames");
}

// Seven chances, each with d at least 1 and n at most d.
TEST(ParamsRules, ChancesMustBeChances) {
// The same idea as in the test above, but it returns the whole Chance, so numerator and
// denominator are set in one assignment.
#define AT(section, field) [](Params& p) -> params::Chance& { return p.section.field; }
    const std::pair<const char*, params::Chance& (*)(Params&)> chances[] = {
        {"castle.boss_lob_chance", AT(castle, boss_lob_chance)},
        {"water.turn_chance", AT(water, turn_chance)},
        {"water.hard_turn_chance", AT(water, hard_turn_chance)},
        {"lobbers.lobber_high_chance", AT(lobbers, lobber_high_chance)},
        {"lobbers.long_pass_chance", AT(lobbers, long_pass_chance)},
        {"lobbers.throw_chance", AT(lobbers, throw_chance)},
        {"leaping_fish.leap_right_chance", AT(leaping_fish, leap_right_chance)},
    };
#undef AT
    // One value for each way to fail: 3/2 is more than certain, and 0/0 and 1/0 have a denominator
    // below 1. In 0/0 the numerator is not above the denominator, so it is there to show that d is
    // checked for itself.
    const params::Chance bad[] = {{3, 2}, {0, 0}, {1, 0}};
    // Both ends count as chances: 2/2 happens every time and 0/1 not at all. 1/65536 covers a
    // large denominator.
    const params::Chance good[] = {{2, 2}, {0, 1}, {1, 65536}};
    for (const auto& [path, at] : chances) {
        for (const params::Chance& c : bad) {
            // A copy for each value, so that a chance broken in one pass cannot be the one
            // reported in the next.
            Params p = rule_abiding_params();
            at(p) = c;
            EXPECT_EQ(rules_on(p).message, std::string(path) + ": not a chance") << c.n << "/" << c.d;
        }
        for (const params::Chance& c : good) {
            Params p = rule_abiding_params();
            at(p) = c;
            EXPECT_TRUE(rules_on(p).passed) << path << " " << c.n << "/" << c.d;
        }
    }
    // Two broken chances, set in the opposite order to the table. The water chance must be named,
    // which shows that the rule's order decides and not the order of the assignments here.
    Params p = rule_abiding_params();
    p.leaping_fish.leap_right_chance = {0, 0};
    p.water.hard_turn_chance = {2, 1};
    EXPECT_EQ(rules_on(p).message, "water.hard_turn_chance: not a chance");
}

// Building the message needs memory, and running out of it must not be mistaken for a verdict on
// the record. skid_factor is a convenient rule to break, because it takes a single field and ties
// to no other.
TEST(ParamsRules, NoMemoryForTheMessageGivesOutOfMemory) {
    Params p = rule_abiding_params();
    p.player.skid_factor = 0;
    // Each allocation in turn fails, until one run makes the message whole.
    Problem problem;
    const Status s = vorlanth::testing::status_with_each_allocation_failing(testing::heap_hook, [&] {
        // The lambda runs again for each failed allocation, so the problem is cleared first;
        // otherwise text from an earlier run could pass for that of the last one.
        problem = {};
        return check_params_rules(p, problem);
    });
    // The run that gets all its memory must still refuse the record, with the usual error and the
    // complete message.
    EXPECT_EQ(s, fail(Error::BadParams));
    EXPECT_EQ(problem.text, "player.skid_factor: 0");
}

// Status and problem text of one run, kept together because the text is written through the source
// while the status is returned.
struct MemberCheck {
    Status status;
    Problem problem;
};

// Runs the loader's step on a record that is already parsed. The table is empty, since no member
// has to be read, and `file` is the name the message must start with.
MemberCheck member_check(const Params& p, std::string_view file) {
    MemberCheck r;
    // The source reports into r.problem, so r has to exist before it; the source is gone by the
    // time the caller reads the text.
    const PackSource source = source_of_table({}, r.problem);
    r.status = check_params_member(source, p, file);
    return r;
}

TEST(ParamsMember, ProblemNamesTheParamsFile) {
    Params p = rule_abiding_params();
    EXPECT_TRUE(member_check(p, "params.zon").status);

    // 7/3 has no finite binary form, so the record is refused for a value that cannot be stored
    // exactly, before any structural rule is asked.
    p.player.run_limit = {7, 3};
    MemberCheck r = member_check(p, "params.zon");
    ASSERT_FALSE(r.status);
    // BadPack and not the BadParams that the rules give by themselves: to the loader, a bad params
    // file is a bad pack.
    EXPECT_EQ(r.status.error(), Error::BadPack);
    EXPECT_EQ(r.problem.text, "params.zon: player.run_limit: 7/3 cannot be held exactly");

    // A second record, this time broken for a rule (9 is one past the most bubbles allowed) and
    // checked under another file name. Together the two cases show that both kinds of message get
    // the prefix, and that the prefix is the name passed in rather than a fixed text.
    Params q = rule_abiding_params();
    q.looks.bubble_count = 9;
    r = member_check(q, "rules.zon");
    ASSERT_FALSE(r.status);
    EXPECT_EQ(r.status.error(), Error::BadPack);
    EXPECT_EQ(r.problem.text, "rules.zon: looks.bubble_count: not 1 to 8");
}

// With one fault of each kind in the record, the message tells which check ran first. The rules
// may count on values within their limits only as long as this order is kept.
TEST(ParamsMember, RangeCheckRunsBeforeTheRules) {
    Params p = rule_abiding_params();
    p.player.skid_factor = 0;               // breaks a rule
    p.sound.invincible_music_left = 65537;  // breaks a limit, later in the record
    const MemberCheck r = member_check(p, "params.zon");
    // The range fault wins although skid_factor comes earlier in the record, so the range check
    // goes through the whole record before the first rule is tried.
    EXPECT_EQ(r.problem.text, "params.zon: sound.invincible_music_left: 65537 is out of bounds");
}

// A chance with d = 0 passes the range check and is caught by the rules; a fraction with
// d = 0 never reaches the rules.
TEST(ParamsMember, ZeroDenominators) {
    Params p = rule_abiding_params();
    // The rest of the record is in order, so the message can only come from this value. It is the
    // text of the chance rule, not the range check's "cannot be held exactly".
    p.castle.boss_lob_chance = {0, 0};
    EXPECT_EQ(member_check(p, "params.zon").problem.text, "params.zon: castle.boss_lob_chance: not a chance");

    // The same 0/0 in a field that is a fraction and not a chance. A separate record keeps the
    // first fault out of the result.
    Params q = rule_abiding_params();
    q.enemies.sway_step = {0, 0};
    // The text prints the fraction as it was given, 0/0, so the author of a params file can find
    // it.
    EXPECT_EQ(member_check(q, "params.zon").problem.text, "params.zon: enemies.sway_step: 0/0 cannot be held exactly");
}

}
}
