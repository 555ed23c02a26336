/*
 * Defines the plain records behind four sections of the file, with the smaller records nested in
 * them. Beside each record stands a zon_fields template that offers its members, one after
 * another, to whatever visitor it is given, so a single listing drives both the filling of a
 * record and a walk over it. The zeros only give a fresh record definite contents; as fields go
 * through required, they are not fallbacks for a file that leaves one out. Nothing here computes,
 * limits or cross-checks a value. A new member has to be entered in both the struct and its
 * zon_fields, at the same place in the order.
 */
#pragma once
// The sections of a level's course in params.zon: goal, castle, swarms and flow
// (params.hpp describes the record, its order and its units).
#include "params/shapes.hpp"

#include <cstdint>
#include <vector>

namespace vorlanth::params {

// ---------------------------------------------------------------------------------------
// goal

// A height on the pole and what a grab at it or lower pays.
struct PolePoint {
    // As y grows downwards, "at it or lower" means an equal or greater y: an entry with y 80
    // covers a grab at 100 but not one at 60.
    int64_t y = 0;
    uint32_t points = 0;
    // The defaulted comparison takes in a newly added member by itself, unlike zon_fields, which
    // has to be extended by hand.
    bool operator==(const PolePoint&) const = default;
};
// V is left open, so any type with a fitting required(name, member) works and this header needs no
// include of the reader. The record comes by non-const reference because a reading visitor writes
// straight into its members.
template <class V>
constexpr void zon_fields(V& v, PolePoint& r) {
    v.required("y", r.y);
    v.required("points", r.points);
}

// Where the popup with the pole points is first shown.
struct PolePointsAt {
    int64_t dx = 0;
    int64_t y = 0;
    bool operator==(const PolePointsAt&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PolePointsAt& r) {
    v.required("dx", r.dx);
    v.required("y", r.y);
}

// How many fireworks burst when the remaining time ends in `digit`.
struct ClockFireworks {
    // Matched against the last digit only: a remaining time of 123 and one of 3 both go with the
    // entry whose digit is 3.
    uint8_t digit = 0;
    uint32_t count = 0;
    bool operator==(const ClockFireworks&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, ClockFireworks& r) {
    v.required("digit", r.digit);
    v.required("count", r.count);
}

// The rise of the castle flag.
struct CastleFlag {
    int64_t top = 0;
    Fraction speed;
    bool operator==(const CastleFlag&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, CastleFlag& r) {
    v.required("top", r.top);
    v.required("speed", r.speed);
}

struct Firework {
    uint32_t gap = 0;
    uint32_t frames = 0;
    uint32_t points = 0;
    // The two coordinates have different origins. An x of -16 lies 16 pixels left of the flag
    // wherever the flag stands, while y does not depend on the flag at all.
    std::vector<Point> spots;  // x from the castle flag's x, y a height in the view
    bool operator==(const Firework&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Firework& r) {
    v.required("gap", r.gap);
    v.required("frames", r.frames);
    v.required("points", r.points);
    v.required("spots", r.spots);
}

// The member types tell the units apart: signed integers are pixel distances or positions,
// unsigned ones are frames, points or counts, and a Fraction is a speed. So pole_wait is a length
// of time, but pole_land_y is a place.
struct GoalParams {
    std::vector<PolePoint> pole_points;
    Fraction pole_slide;
    int64_t pole_foot = 0;
    Fraction flag_drop;
    int64_t flag_bottom = 0;
    int64_t pole_count_y = 0;
    PolePointsAt pole_points_at;
    uint32_t pole_wait = 0;
    int64_t pole_land_y = 0;
    uint32_t time_points = 0;
    uint32_t tick_every = 0;
    std::vector<ClockFireworks> fireworks_by_clock;
    CastleFlag castle_flag;
    Firework firework;
    uint32_t castle_wait = 0;
    bool operator==(const GoalParams&) const = default;
};
// The calls keep the order of the members, and that order shows in messages: if a file lacks both
// pole_foot and flag_drop, the reader names pole_foot.
template <class V>
constexpr void zon_fields(V& v, GoalParams& r) {
    v.required("pole_points", r.pole_points);
    v.required("pole_slide", r.pole_slide);
    v.required("pole_foot", r.pole_foot);
    v.required("flag_drop", r.flag_drop);
    v.required("flag_bottom", r.flag_bottom);
    v.required("pole_count_y", r.pole_count_y);
    // A nested record counts as one field here, and its own zon_fields supplies the names inside
    // it. A file therefore writes something like .pole_points_at = .{ .dx = 8, .y = 40 }.
    v.required("pole_points_at", r.pole_points_at);
    v.required("pole_wait", r.pole_wait);
    v.required("pole_land_y", r.pole_land_y);
    v.required("time_points", r.time_points);
    v.required("tick_every", r.tick_every);
    v.required("fireworks_by_clock", r.fireworks_by_clock);
    v.required("castle_flag", r.castle_flag);
    v.required("firework", r.firework);
    v.required("castle_wait", r.castle_wait);
}

// ---------------------------------------------------------------------------------------
// castle and swarms

// The boss's hop.
struct BossHop {
    int64_t rise = 0;  // lifted at once when a hop starts
    // Upward speeds are negative, so a positive gravity first slows the hop and then turns it into
    // a fall: from -2 with a gravity of 1/4, the speed reaches 0 after 8 frames.
    Fraction speed;
    Fraction gravity;
    Fraction max;
    bool operator==(const BossHop&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, BossHop& r) {
    v.required("rise", r.rise);
    v.required("speed", r.speed);
    v.required("gravity", r.gravity);
    v.required("max", r.max);
}

// When the boss's feet change pose.
struct BossFeet {
    uint32_t first = 0;
    uint32_t then = 0;
    bool operator==(const BossFeet&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, BossFeet& r) {
    v.required("first", r.first);
    v.required("then", r.then);
}

struct CastleParams {
    // Being a Point, it gives an offset but no size. With the boss at x 100 and an offset x of 16,
    // the second box is placed from x 116.
    Point boss_rear;                   // the boss's second touch box, from its position
    uint32_t boss_step = 0;
    int64_t boss_fast_step = 0;
    int64_t boss_slow_step = 0;
    // The lists in this record take their length from the file. One meant to be empty must still
    // be written as .{}, because leaving the field out is an error.
    std::vector<int64_t> boss_ranges;
    uint32_t boss_first_wait = 0;
    std::vector<uint32_t> boss_waits;
    BossHop boss_hop;
    uint32_t boss_face_frames = 0;
    uint32_t boss_turn_wait = 0;
    uint32_t boss_turn_flame = 0;
    uint32_t flame_first = 0;
    uint32_t mouth_frames = 0;
    std::vector<uint32_t> flame_pattern;
    uint32_t hard_flame_less = 0;
    Point flame_offset;
    Fraction flame_speed;
    Fraction hard_flame_speed;
    Fraction flame_climb;
    std::vector<int64_t> flame_heights;
    uint32_t boss_hits = 0;
    uint32_t boss_points = 0;
    Fraction boss_defeat_speed;
    Fall boss_fall;
    int64_t boss_gone = 0;
    BossFeet boss_feet;
    uint32_t boss_lob_frames = 0;
    Chance boss_lob_chance;
    Point boss_lob_hold;
    uint32_t collapse = 0;
    Fraction axe_walk_speed;
    int64_t end_stand = 0;
    Fraction end_scroll;
    uint32_t end_frames = 0;
    bool operator==(const CastleParams&) const = default;
};
// A member forgotten in this list would still compile. It would then keep its default whatever the
// file says, and a file that names it would be refused for an unexpected field.
template <class V>
constexpr void zon_fields(V& v, CastleParams& r) {
    v.required("boss_rear", r.boss_rear);
    v.required("boss_step", r.boss_step);
    v.required("boss_fast_step", r.boss_fast_step);
    v.required("boss_slow_step", r.boss_slow_step);
    v.required("boss_ranges", r.boss_ranges);
    v.required("boss_first_wait", r.boss_first_wait);
    v.required("boss_waits", r.boss_waits);
    v.required("boss_hop", r.boss_hop);
    v.required("boss_face_frames", r.boss_face_frames);
    v.required("boss_turn_wait", r.boss_turn_wait);
    v.required("boss_turn_flame", r.boss_turn_flame);
    v.required("flame_first", r.flame_first);
    v.required("mouth_frames", r.mouth_frames);
    v.required("flame_pattern", r.flame_pattern);
    v.required("hard_flame_less", r.hard_flame_less);
    v.required("flame_offset", r.flame_offset);
    v.required("flame_speed", r.flame_speed);
    v.required("hard_flame_speed", r.hard_flame_speed);
    v.required("flame_climb", r.flame_climb);
    v.required("flame_heights", r.flame_heights);
    v.required("boss_hits", r.boss_hits);
    v.required("boss_points", r.boss_points);
    v.required("boss_defeat_speed", r.boss_defeat_speed);
    v.required("boss_fall", r.boss_fall);
    v.required("boss_gone", r.boss_gone);
    v.required("boss_feet", r.boss_feet);
    v.required("boss_lob_frames", r.boss_lob_frames);
    v.required("boss_lob_chance", r.boss_lob_chance);
    v.required("boss_lob_hold", r.boss_lob_hold);
    v.required("collapse", r.collapse);
    v.required("axe_walk_speed", r.axe_walk_speed);
    v.required("end_stand", r.end_stand);
    v.required("end_scroll", r.end_scroll);
    v.required("end_frames", r.end_frames);
}

struct SwarmParams {
    // Counted in pixels to the right, so with the view's right edge at x 500 an entry of 20 puts
    // new members at x 520.
    int64_t swarm_entry = 0;       // how far right of the view's right edge members appear
    uint32_t flame_swarm_gap = 0;
    uint32_t hard_swarm_less = 0;
    bool operator==(const SwarmParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, SwarmParams& r) {
    v.required("swarm_entry", r.swarm_entry);
    v.required("flame_swarm_gap", r.flame_swarm_gap);
    v.required("hard_swarm_less", r.hard_swarm_less);
}

// ---------------------------------------------------------------------------------------
// flow

// The rise out of a pipe.
struct PipeRise {
    Fraction speed;
    // Above means a smaller y: with a value of 100 the rise still goes on at y 100 and is over at
    // y 99.
    int64_t to = 0;  // the rise ends once his y is above this
    bool operator==(const PipeRise&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PipeRise& r) {
    v.required("speed", r.speed);
    v.required("to", r.to);
}

// Not every unsigned member is a span of frames: start_lives and repeat_group are plain counts,
// and hurry_at is a reading of the level clock.
struct FlowParams {
    uint32_t start_still = 0;
    uint32_t area_change_frames = 0;
    uint32_t death_change_frames = 0;
    uint32_t screen_frames = 0;
    uint32_t start_lives = 0;
    uint32_t game_over_frames = 0;
    uint32_t clock_frames = 0;  // frames per unit of the level clock
    // Measured in clock units, not frames. With clock_frames at 24, a reading of 100 stands for
    // 2400 frames of play, so changing clock_frames also changes how long the warning leaves.
    uint32_t hurry_at = 0;      // clock reading of the hurry warning
    Fraction pipe_down;
    uint32_t pipe_down_frames = 0;
    Fraction pipe_walk;
    int64_t pipe_entry_x = 0;
    int64_t pipe_exit_x = 0;
    int64_t pipe_exit_y = 0;
    int64_t fall_exit_x = 0;
    int64_t fall_exit_y = 0;
    PipeRise pipe_rise;
    Point vine_entry;
    int64_t vine_arrive_y = 0;
    int64_t vine_leave_x = 0;
    int64_t vine_ground_y = 0;
    // With a value of 3, six checkpoints make up two groups.
    uint32_t repeat_group = 0;  // checkpoints in one group
    bool operator==(const FlowParams&) const = default;
};
// The strings are what a file is matched against, while the member names matter only to the
// program. Changing a string makes existing files unreadable; renaming a member alone does not.
template <class V>
constexpr void zon_fields(V& v, FlowParams& r) {
    v.required("start_still", r.start_still);
    v.required("area_change_frames", r.area_change_frames);
    v.required("death_change_frames", r.death_change_frames);
    v.required("screen_frames", r.screen_frames);
    v.required("start_lives", r.start_lives);
    v.required("game_over_frames", r.game_over_frames);
    v.required("clock_frames", r.clock_frames);
    v.required("hurry_at", r.hurry_at);
    v.required("pipe_down", r.pipe_down);
    v.required("pipe_down_frames", r.pipe_down_frames);
    v.required("pipe_walk", r.pipe_walk);
    v.required("pipe_entry_x", r.pipe_entry_x);
    v.required("pipe_exit_x", r.pipe_exit_x);
    v.required("pipe_exit_y", r.pipe_exit_y);
    v.required("fall_exit_x", r.fall_exit_x);
    v.required("fall_exit_y", r.fall_exit_y);
    // Present fields are read before missing ones are looked for, so a pipe_rise without its "to"
    // is reported ahead of a start_still that is left out altogether.
    v.required("pipe_rise", r.pipe_rise);
    v.required("vine_entry", r.vine_entry);
    v.required("vine_arrive_y", r.vine_arrive_y);
    v.required("vine_leave_x", r.vine_leave_x);
    v.required("vine_ground_y", r.vine_ground_y);
    v.required("repeat_group", r.repeat_group);
}

}
