/*
 * Holds the enemy settings as plain records, each paired with a zon_fields function that shows its
 * fields by name to a visitor. The range check is one such visitor: it takes the fields in the
 * order of those calls, goes down into nested records and lists, and chooses its test by the C++
 * type of each field. A field must therefore stand both in its struct and in zon_fields; with the
 * struct alone it would keep its default and the check would not see it. Changing a field's type
 * also changes the limits it is held to.
 */
#pragma once
// The enemies' sections of params.zon: enemies, lobbers, bullets, drifters, lava_jumpers,
// leaping_fish and water (params.hpp describes the record, its order and its units).
#include "params/shapes.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlanth::params {

// ---------------------------------------------------------------------------------------
// enemies

// How far beyond each edge of the view an object of one group may go before it is
// removed; none: never on that side. The only fields of params.zon that may be left out.
struct Despawn {
    // An empty side is not the same as 0, which is a real distance, so code that reads it must ask
    // whether a value is present first. The range check visits optional values without testing
    // them.
    std::optional<int64_t> left;
    std::optional<int64_t> right;
    // Two empty sides compare equal, while an empty side and one that holds 0 differ.
    bool operator==(const Despawn&) const = default;
};
// Stands in the record's own namespace so that the unqualified call in the range check's walk
// finds it by argument-dependent lookup. The record comes by non-const reference, which lets a
// visitor fill it; the walk holds a const record, casts the const away for this call and only
// reads.
template <class V>
constexpr void zon_fields(V& v, Despawn& r) {
    // Uses field where the other records here use required, and that is how a visitor can tell
    // that the value may be left out. The range check treats both calls alike.
    v.field("left", r.left);
    v.field("right", r.right);
}

struct DespawnTable {
    Despawn walker;
    Despawn shell_walker;
    Despawn item;
    Despawn pipe_lurker;
    Despawn lift;
    Despawn boss;
    Despawn flame;
    Despawn fish;
    Despawn lobber;
    Despawn bullet;
    Despawn drifter;
    Despawn prickler;
    Despawn egg;
    Despawn lava_jumper;
    bool operator==(const DespawnTable&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, DespawnTable& r) {
    // The entry is required although both of its sides may be left out, so a group without limits
    // still needs its entry, with nothing in it.
    v.required("walker", r.walker);
    v.required("shell_walker", r.shell_walker);
    v.required("item", r.item);
    v.required("pipe_lurker", r.pipe_lurker);
    v.required("lift", r.lift);
    v.required("boss", r.boss);
    v.required("flame", r.flame);
    v.required("fish", r.fish);
    v.required("lobber", r.lobber);
    v.required("bullet", r.bullet);
    v.required("drifter", r.drifter);
    v.required("prickler", r.prickler);
    v.required("egg", r.egg);
    v.required("lava_jumper", r.lava_jumper);
}

// How a beaten enemy jumps out of the level.
struct DefeatHop {
    // A whole number of pixels, tested as a distance, while the speeds beside it are fractions
    // that must be exact in 16.16. A speed of 3/16 becomes 12288 and passes; 1/5 fails because
    // 65536 is not a multiple of 5.
    int64_t rise = 0;
    Fraction speed;
    Fraction water_speed;
    Fraction side_speed;  // away from the player
    bool operator==(const DefeatHop&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, DefeatHop& r) {
    // The string, not the C++ member name, is what the walk adds to the path, so a bad value here
    // is reported as ending in defeat_hop.rise. Renaming one without the other leaves messages
    // that no longer match the member.
    v.required("rise", r.rise);
    v.required("speed", r.speed);
    v.required("water_speed", r.water_speed);
    v.required("side_speed", r.side_speed);
}

// Points for beating an enemy of each kind other than by a stomp.
struct DefeatPoints {
    // The kinds differ from those of DespawnTable: leaping_fish has points here but no entry
    // there, while boss and egg have an entry there but no points here. A new kind has to be
    // considered for each table on its own. As counts, the awards may be at most 65,536.
    uint32_t walker = 0;
    uint32_t shell_walker = 0;
    uint32_t pipe_lurker = 0;
    uint32_t fish = 0;
    uint32_t lobber = 0;
    uint32_t bullet = 0;
    uint32_t drifter = 0;
    uint32_t prickler = 0;
    uint32_t lava_jumper = 0;
    uint32_t leaping_fish = 0;
    bool operator==(const DefeatPoints&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, DefeatPoints& r) {
    v.required("walker", r.walker);
    v.required("shell_walker", r.shell_walker);
    v.required("pipe_lurker", r.pipe_lurker);
    v.required("fish", r.fish);
    v.required("lobber", r.lobber);
    v.required("bullet", r.bullet);
    v.required("drifter", r.drifter);
    v.required("prickler", r.prickler);
    v.required("lava_jumper", r.lava_jumper);
    v.required("leaping_fish", r.leaping_fish);
}

// Points for a stomp on the kinds that pay outside the combo.
struct StompPoints {
    // These four names also appear in DefeatPoints. The two awards are separate values, so
    // changing one leaves the other as it was.
    uint32_t lobber = 0;
    uint32_t bullet = 0;
    uint32_t drifter = 0;
    uint32_t leaping_fish = 0;
    bool operator==(const StompPoints&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, StompPoints& r) {
    v.required("lobber", r.lobber);
    v.required("bullet", r.bullet);
    v.required("drifter", r.drifter);
    v.required("leaping_fish", r.leaping_fish);
}

// The award for kicking a shell that has at most `frames` left to rest.
struct LateKick {
    // The limit is inclusive: with frames at 10, a shell with 10 frames left earns the points and
    // one with 11 does not.
    uint32_t frames = 0;
    uint32_t points = 0;
    bool operator==(const LateKick&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LateKick& r) {
    v.required("frames", r.frames);
    v.required("points", r.points);
}

struct EnemyParams {
    Fraction enemy_gravity;
    Fraction enemy_max_fall;
    // Signed, like the other distances: the range check looks at the magnitude only, so -16 passes
    // just as 16 does. The uint32_t counts cannot hold a negative number at all.
    int64_t spawn_margin = 0;   // how far beyond the view's right edge placements come to life
    int64_t group_gap = 0;      // spacing of the members of a group placement
    DespawnTable despawn;
    int64_t gone_below = 0;     // removed this far below the bottom of the level
    int64_t enemy_sink_y = 0;   // at this y or lower an enemy meets no cells
    Fraction walk_speed;
    Fraction expert_walk_speed;
    Fraction hopper_walk_speed;
    DefeatHop defeat_hop;
    int64_t bump_walker_rise = 0;
    Fraction bump_lobber_hop;
    DefeatPoints defeat_points;
    uint32_t bump_points = 0;
    // The walk visits the items of this list without testing them, since enumerations have no
    // range to check. An empty list passes too.
    std::vector<EnemyKind> stomp_rising;  // kinds a rising player may stomp
    int64_t stomp_reach = 0;
    Fraction stomp_bounce;
    Fraction stomp_bounce_low;
    std::vector<EnemyKind> low_bounce;    // kinds that give stomp_bounce_low
    StompPoints stomp_points;
    // Each item is tested as a count of its own, and a bad fourth item is named combo_points[3].
    // An empty list passes the range check, so that check does not promise a first item to code
    // that reads one.
    std::vector<uint32_t> combo_points;
    std::vector<uint32_t> kick_points;
    // A list of records: the walk adds the index and then the field, so a bad award in the second
    // item is named late_kick[1].points.
    std::vector<LateKick> late_kick;
    uint32_t flat_frames = 0;
    uint32_t shell_rest = 0;
    uint32_t shell_legs = 0;
    Fraction wake_speed;
    uint32_t expert_shell_rest = 0;
    Fraction expert_wake_speed;
    Fraction shell_speed;
    Fraction shell_fall_slow;
    Fraction unwinged_speed;
    Fraction hop_gravity;
    Fraction hop_speed;
    Fraction hop_land_speed;
    uint32_t sway_frames = 0;
    Fraction sway_step;
    Fraction fly_sway;
    uint32_t fly_bob_frames = 0;
    uint32_t fly_bob_half = 0;
    int64_t fly_bob_px = 0;
    // The range check passes over strings, so it says nothing about the length or the bytes of
    // this cycle. Do not confuse it with lurker_rise_px, a distance that is tested.
    std::string lurker_rise;      // step cycle of a pipe lurker rising and sinking
    int64_t lurker_rise_px = 0;
    uint32_t lurker_rest = 0;
    int64_t lurker_near = 0;
    int64_t lurker_body_dy = 0;
    Fraction fly_pull;
    Fraction fly_max;
    // Lists compare by length and then item by item in order, so two records whose stomp_rising
    // holds the same kinds in a different order are unequal.
    bool operator==(const EnemyParams&) const = default;
};
// The order of these calls decides which of several bad values is reported. If enemy_gravity and
// spawn_margin are both out of limits, only enemy_gravity is named, because the walk skips every
// later field once its status has failed.
template <class V>
constexpr void zon_fields(V& v, EnemyParams& r) {
    v.required("enemy_gravity", r.enemy_gravity);
    v.required("enemy_max_fall", r.enemy_max_fall);
    v.required("spawn_margin", r.spawn_margin);
    v.required("group_gap", r.group_gap);
    // A nested record: the walk calls the zon_fields of DespawnTable from here, and after it
    // succeeds the path is cut back before gone_below is visited.
    v.required("despawn", r.despawn);
    v.required("gone_below", r.gone_below);
    v.required("enemy_sink_y", r.enemy_sink_y);
    v.required("walk_speed", r.walk_speed);
    v.required("expert_walk_speed", r.expert_walk_speed);
    v.required("hopper_walk_speed", r.hopper_walk_speed);
    v.required("defeat_hop", r.defeat_hop);
    v.required("bump_walker_rise", r.bump_walker_rise);
    v.required("bump_lobber_hop", r.bump_lobber_hop);
    v.required("defeat_points", r.defeat_points);
    v.required("bump_points", r.bump_points);
    v.required("stomp_rising", r.stomp_rising);
    v.required("stomp_reach", r.stomp_reach);
    v.required("stomp_bounce", r.stomp_bounce);
    v.required("stomp_bounce_low", r.stomp_bounce_low);
    v.required("low_bounce", r.low_bounce);
    v.required("stomp_points", r.stomp_points);
    v.required("combo_points", r.combo_points);
    v.required("kick_points", r.kick_points);
    v.required("late_kick", r.late_kick);
    v.required("flat_frames", r.flat_frames);
    v.required("shell_rest", r.shell_rest);
    v.required("shell_legs", r.shell_legs);
    v.required("wake_speed", r.wake_speed);
    v.required("expert_shell_rest", r.expert_shell_rest);
    v.required("expert_wake_speed", r.expert_wake_speed);
    v.required("shell_speed", r.shell_speed);
    v.required("shell_fall_slow", r.shell_fall_slow);
    v.required("unwinged_speed", r.unwinged_speed);
    v.required("hop_gravity", r.hop_gravity);
    v.required("hop_speed", r.hop_speed);
    v.required("hop_land_speed", r.hop_land_speed);
    v.required("sway_frames", r.sway_frames);
    v.required("sway_step", r.sway_step);
    v.required("fly_sway", r.fly_sway);
    v.required("fly_bob_frames", r.fly_bob_frames);
    v.required("fly_bob_half", r.fly_bob_half);
    v.required("fly_bob_px", r.fly_bob_px);
    v.required("lurker_rise", r.lurker_rise);
    v.required("lurker_rise_px", r.lurker_rise_px);
    v.required("lurker_rest", r.lurker_rest);
    v.required("lurker_near", r.lurker_near);
    v.required("lurker_body_dy", r.lurker_body_dy);
    v.required("fly_pull", r.fly_pull);
    v.required("fly_max", r.fly_max);
}

// ---------------------------------------------------------------------------------------
// lobbers, bullets, drifters, lava_jumpers, leaping_fish

// The heights (y) that choose between a lobber's high and low jump.
struct LobberLevels {
    // Each height is tested alone as a distance. The range check does not compare the two, so it
    // accepts them in either order.
    int64_t high_below = 0;
    int64_t low_above = 0;
    bool operator==(const LobberLevels&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LobberLevels& r) {
    v.required("high_below", r.high_below);
    v.required("low_above", r.low_above);
}

struct LobberParams {
    uint32_t lob_hold_frames = 0;
    Fraction lob_rise;
    Fraction lob_speed;
    Fraction lob_gravity;
    Fraction lob_max;
    int64_t throw_view = 0;
    int64_t lob_out_below = 0;
    int64_t lob_out_above = 0;
    Fraction pace_speed;
    uint32_t pace_frames = 0;
    uint32_t chase_frames = 0;
    // Required like chase_frames, so the hard value must be written out even where it equals the
    // normal one; nothing in this record copies one to the other.
    uint32_t hard_chase_frames = 0;
    Fraction chase_speed;
    // Range, Chance and Point need a zon_fields of their own or another kind the walk knows. A
    // type it does not know stops the build at its static_assert, so a new kind of field cannot go
    // unchecked unnoticed.
    Range lobber_jump;
    Fraction jump_high;
    Fraction jump_low;
    LobberLevels lobber_levels;
    Chance lobber_high_chance;
    uint32_t jump_through = 0;
    uint32_t hard_jump_through = 0;
    Chance long_pass_chance;
    uint32_t throw_frames = 0;
    uint32_t hard_throw_frames = 0;
    Chance throw_chance;
    Point lob_hold;
    bool operator==(const LobberParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LobberParams& r) {
    v.required("lob_hold_frames", r.lob_hold_frames);
    v.required("lob_rise", r.lob_rise);
    v.required("lob_speed", r.lob_speed);
    v.required("lob_gravity", r.lob_gravity);
    v.required("lob_max", r.lob_max);
    v.required("throw_view", r.throw_view);
    v.required("lob_out_below", r.lob_out_below);
    v.required("lob_out_above", r.lob_out_above);
    v.required("pace_speed", r.pace_speed);
    v.required("pace_frames", r.pace_frames);
    v.required("chase_frames", r.chase_frames);
    v.required("hard_chase_frames", r.hard_chase_frames);
    v.required("chase_speed", r.chase_speed);
    v.required("lobber_jump", r.lobber_jump);
    v.required("jump_high", r.jump_high);
    v.required("jump_low", r.jump_low);
    v.required("lobber_levels", r.lobber_levels);
    v.required("lobber_high_chance", r.lobber_high_chance);
    v.required("jump_through", r.jump_through);
    v.required("hard_jump_through", r.hard_jump_through);
    v.required("long_pass_chance", r.long_pass_chance);
    v.required("throw_frames", r.throw_frames);
    v.required("hard_throw_frames", r.hard_throw_frames);
    v.required("throw_chance", r.throw_chance);
    v.required("lob_hold", r.lob_hold);
}

struct BulletParams {
    Range cannon_waits;
    Range hard_cannon_waits;
    uint32_t bullet_cap = 0;
    int64_t shot_left = 0;
    int64_t cannon_near = 0;
    Fraction bullet_speed;
    uint32_t bullet_hidden = 0;
    Fall bullet_drop;
    Fall fly_bullet_drop;
    uint32_t fly_bullet_frames = 0;
    Fraction fly_bullet_speed;
    // The int64_t items make this a list of distances: each may be negative and may reach
    // 1,048,576 either way. With uint32_t items, as in combo_points, the same list would be held
    // to 65,536 and could not go below zero.
    std::vector<int64_t> bullet_heights;
    bool operator==(const BulletParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, BulletParams& r) {
    v.required("cannon_waits", r.cannon_waits);
    v.required("hard_cannon_waits", r.hard_cannon_waits);
    v.required("bullet_cap", r.bullet_cap);
    v.required("shot_left", r.shot_left);
    v.required("cannon_near", r.cannon_near);
    v.required("bullet_speed", r.bullet_speed);
    v.required("bullet_hidden", r.bullet_hidden);
    v.required("bullet_drop", r.bullet_drop);
    v.required("fly_bullet_drop", r.fly_bullet_drop);
    v.required("fly_bullet_frames", r.fly_bullet_frames);
    v.required("fly_bullet_speed", r.fly_bullet_speed);
    v.required("bullet_heights", r.bullet_heights);
}

struct DrifterParams {
    Fraction drift_base;
    Fraction drift_scroll;
    Fraction drift_fast;
    // Whole pixels, although its neighbours are fractions. Turning it into a Fraction would swap
    // the distance test for the exactness test and change how the value is reported, as n/d
    // instead of a single number.
    int64_t drift_fast_scroll = 0;
    Fraction drift_fast_speed;
    int64_t drift_turn = 0;
    Fraction drift_leave;
    uint32_t egg_frames = 0;
    int64_t egg_dy = 0;
    int64_t egg_high = 0;
    uint32_t prickler_cap = 0;
    uint32_t drifter_return = 0;
    int64_t drifter_y = 0;
    Arc egg;
    bool operator==(const DrifterParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, DrifterParams& r) {
    v.required("drift_base", r.drift_base);
    v.required("drift_scroll", r.drift_scroll);
    v.required("drift_fast", r.drift_fast);
    v.required("drift_fast_scroll", r.drift_fast_scroll);
    v.required("drift_fast_speed", r.drift_fast_speed);
    v.required("drift_turn", r.drift_turn);
    v.required("drift_leave", r.drift_leave);
    v.required("egg_frames", r.egg_frames);
    v.required("egg_dy", r.egg_dy);
    v.required("egg_high", r.egg_high);
    v.required("prickler_cap", r.prickler_cap);
    v.required("drifter_return", r.drifter_return);
    v.required("drifter_y", r.drifter_y);
    v.required("egg", r.egg);
}

struct LavaJumperParams {
    int64_t lava_start = 0;
    Fall lava_fall;
    uint32_t lava_first = 0;
    // The waits are tested one by one as counts, and zero passes, as does a list without items.
    std::vector<uint32_t> lava_waits;
    Fraction lava_speed;
    // Tested apart from lava_speed, each up to 1,048,576 units. Their sum may thus reach 2,097,152
    // units, which is 2^37 in 16.16 and needs an integer wider than 32 bits.
    Fraction lava_speed_rand;  // the most that a random part adds to lava_speed
    bool operator==(const LavaJumperParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LavaJumperParams& r) {
    v.required("lava_start", r.lava_start);
    v.required("lava_fall", r.lava_fall);
    v.required("lava_first", r.lava_first);
    v.required("lava_waits", r.lava_waits);
    v.required("lava_speed", r.lava_speed);
    v.required("lava_speed_rand", r.lava_speed_rand);
}

// The horizontal speeds of a leap, by how the player moves.
struct LeapSpeeds {
    // The three lists are independent vectors. The range check tests their items but does not
    // compare their lengths, so an index that is valid in one list need not be valid in another.
    std::vector<Fraction> standing;
    std::vector<Fraction> slower;
    std::vector<Fraction> faster;
    bool operator==(const LeapSpeeds&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LeapSpeeds& r) {
    v.required("standing", r.standing);
    v.required("slower", r.slower);
    v.required("faster", r.faster);
}

struct LeapingFishParams {
    std::vector<uint32_t> leap_waits;
    uint32_t leap_cap = 0;
    uint32_t hard_leap_cap = 0;
    int64_t leap_start = 0;
    Arc leap;
    std::vector<int64_t> leap_offsets;
    Chance leap_right_chance;
    LeapSpeeds leap_speeds;
    Fraction leap_fast_from;
    Fall leap_drop;
    bool operator==(const LeapingFishParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LeapingFishParams& r) {
    v.required("leap_waits", r.leap_waits);
    v.required("leap_cap", r.leap_cap);
    v.required("hard_leap_cap", r.hard_leap_cap);
    v.required("leap_start", r.leap_start);
    v.required("leap", r.leap);
    v.required("leap_offsets", r.leap_offsets);
    v.required("leap_right_chance", r.leap_right_chance);
    // Two levels of nesting meet here: the path grows by .leap_speeds, then .slower, then [2] for
    // the third item. A failure leaves it at that point for the message, while a pass removes the
    // segments again in reverse order.
    v.required("leap_speeds", r.leap_speeds);
    v.required("leap_fast_from", r.leap_fast_from);
    v.required("leap_drop", r.leap_drop);
}

// ---------------------------------------------------------------------------------------
// water

struct FishSpeed {
    // Nothing here ties the two speeds together; the range check accepts a slow that is greater
    // than fast.
    Fraction slow;
    Fraction fast;
    bool operator==(const FishSpeed&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, FishSpeed& r) {
    v.required("slow", r.slow);
    v.required("fast", r.fast);
}

struct WaterParams {
    FishSpeed fish_speed;
    uint32_t bob_frames = 0;
    int64_t bob_span = 0;
    uint32_t fish_swarm_frames = 0;
    uint32_t fish_swarm_cap = 0;
    // Holds distances, so heights may be negative, unlike fish_swarm_cap above, which is a count.
    std::vector<int64_t> swarm_heights;
    uint32_t pulse_frames = 0;
    int64_t pulse_max = 0;
    int64_t pulse_step = 0;
    // Like current_side below, a string that the range check visits without looking inside. The
    // numbers that go with it, such as sink_frames and sink_above, are tested on their own.
    std::string swimmer_sink;   // step cycle of a sinking swimmer
    uint32_t sink_frames = 0;
    int64_t sink_above = 0;
    int64_t swimmer_top = 0;
    Chance turn_chance;
    Chance hard_turn_chance;
    std::string current_side;   // step cycle of a current's sideways pull
    Fraction current_pull;
    Fraction current_max;
    bool operator==(const WaterParams&) const = default;
};
// A new field for this section needs a line here as well as a member in WaterParams. Place both at
// the same point, since the check is described as going in declaration order but in fact follows
// these calls.
template <class V>
constexpr void zon_fields(V& v, WaterParams& r) {
    v.required("fish_speed", r.fish_speed);
    v.required("bob_frames", r.bob_frames);
    v.required("bob_span", r.bob_span);
    v.required("fish_swarm_frames", r.fish_swarm_frames);
    v.required("fish_swarm_cap", r.fish_swarm_cap);
    v.required("swarm_heights", r.swarm_heights);
    v.required("pulse_frames", r.pulse_frames);
    v.required("pulse_max", r.pulse_max);
    v.required("pulse_step", r.pulse_step);
    v.required("swimmer_sink", r.swimmer_sink);
    v.required("sink_frames", r.sink_frames);
    v.required("sink_above", r.sink_above);
    v.required("swimmer_top", r.swimmer_top);
    v.required("turn_chance", r.turn_chance);
    v.required("hard_turn_chance", r.hard_turn_chance);
    v.required("current_side", r.current_side);
    v.required("current_pull", r.current_pull);
    v.required("current_max", r.current_max);
}

}
