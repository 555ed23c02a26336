#pragma once
// The player's sections of params.zon: player, camera and two_players (params.hpp
// describes the record, its order and its units).
#include "params/shapes.hpp"

#include <cstdint>
#include <vector>

namespace vorlanth::params {

// ---------------------------------------------------------------------------------------
// player

// One jump (or swim stroke).
struct JumpBand {
    Fraction speed;         // vertical speed at the start (negative: up)
    Fraction held_gravity;  // while the jump button is held and he still rises
    Fraction fall_gravity;  // once it is let go or he no longer rises
    bool operator==(const JumpBand&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, JumpBand& r) {
    v.required("speed", r.speed);
    v.required("held_gravity", r.held_gravity);
    v.required("fall_gravity", r.fall_gravity);
}

// How far his head point lies below the top of his body, per form.
struct HeadInset {
    int64_t big = 0;
    int64_t big_swimming = 0;
    int64_t small = 0;
    bool operator==(const HeadInset&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, HeadInset& r) {
    v.required("big", r.big);
    v.required("big_swimming", r.big_swimming);
    v.required("small", r.small);
}

// Where items and enemies touch him, per form, relative to his position.
struct PlayerBoxes {
    Box big;
    Box small;
    Box crouching;
    bool operator==(const PlayerBoxes&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PlayerBoxes& r) {
    v.required("big", r.big);
    v.required("small", r.small);
    v.required("crouching", r.crouching);
}

struct PlayerParams {
    Fraction run_limit;           // top speed while he runs
    Fraction walk_limit;          // top speed while he walks
    Fraction water_walk_limit;    // top walking speed on the ground of a water area
    Fraction auto_walk_limit;     // top speed of a walk the game makes for him
    Fraction run_accel;           // speed gained per frame while he runs
    Fraction walk_accel;          // ... while he walks slower than fast_walk_speed
    Fraction fast_walk_accel;     // ... at fast_walk_speed or faster, or after a remembered run
    uint32_t skid_factor = 0;     // times the acceleration counts while braking
    Fraction air_run_speed;       // in the air he counts as running from this speed on
    Fraction fast_walk_speed;
    Fraction remember_run_speed;  // reaching this on the ground marks a remembered run
    Fraction turn_speed;          // slower than this a press the other way turns him at once
    uint32_t run_linger = 0;      // frames he still runs after the run button was let go
    std::vector<Fraction> band_speed;   // speeds that divide jumps into bands
    std::vector<JumpBand> jump_bands;   // one jump per band, the slowest band first
    JumpBand stroke;                    // a swim stroke outside a current
    JumpBand current_stroke;            // a swim stroke inside a current
    Fraction max_fall;
    uint32_t stroke_frames = 0;
    int64_t surface_y = 0;        // y of the water surface of a water area
    Fraction surface_gravity;     // his gravity in a water area above the surface
    int64_t swim_floor = 0;
    int64_t air_control_y = 0;
    HeadInset head_inset;
    int64_t foot_inset = 0;
    int64_t side_inset = 0;
    int64_t side_spacing = 0;
    int64_t head_reach = 0;
    int64_t land_depth = 0;
    Fraction bonk_speed;
    Fraction brick_break_speed;
    uint32_t bump_cooldown = 0;
    int64_t side_push = 0;
    uint32_t push_rest = 0;
    int64_t grip_from = 0;
    int64_t grip_to = 0;
    int64_t hang_dx = 0;
    int64_t side_step_round = 0;
    int64_t side_step_out = 0;
    Fraction climb_up;
    Fraction climb_down;
    uint32_t side_step_frames = 0;
    uint32_t grip_step_wait = 0;
    int64_t grip_edge = 0;
    int64_t vine_exit_y = 0;
    int64_t vine_out_y = 0;
    PlayerBoxes player_boxes;
    bool operator==(const PlayerParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PlayerParams& r) {
    v.required("run_limit", r.run_limit);
    v.required("walk_limit", r.walk_limit);
    v.required("water_walk_limit", r.water_walk_limit);
    v.required("auto_walk_limit", r.auto_walk_limit);
    v.required("run_accel", r.run_accel);
    v.required("walk_accel", r.walk_accel);
    v.required("fast_walk_accel", r.fast_walk_accel);
    v.required("skid_factor", r.skid_factor);
    v.required("air_run_speed", r.air_run_speed);
    v.required("fast_walk_speed", r.fast_walk_speed);
    v.required("remember_run_speed", r.remember_run_speed);
    v.required("turn_speed", r.turn_speed);
    v.required("run_linger", r.run_linger);
    v.required("band_speed", r.band_speed);
    v.required("jump_bands", r.jump_bands);
    v.required("stroke", r.stroke);
    v.required("current_stroke", r.current_stroke);
    v.required("max_fall", r.max_fall);
    v.required("stroke_frames", r.stroke_frames);
    v.required("surface_y", r.surface_y);
    v.required("surface_gravity", r.surface_gravity);
    v.required("swim_floor", r.swim_floor);
    v.required("air_control_y", r.air_control_y);
    v.required("head_inset", r.head_inset);
    v.required("foot_inset", r.foot_inset);
    v.required("side_inset", r.side_inset);
    v.required("side_spacing", r.side_spacing);
    v.required("head_reach", r.head_reach);
    v.required("land_depth", r.land_depth);
    v.required("bonk_speed", r.bonk_speed);
    v.required("brick_break_speed", r.brick_break_speed);
    v.required("bump_cooldown", r.bump_cooldown);
    v.required("side_push", r.side_push);
    v.required("push_rest", r.push_rest);
    v.required("grip_from", r.grip_from);
    v.required("grip_to", r.grip_to);
    v.required("hang_dx", r.hang_dx);
    v.required("side_step_round", r.side_step_round);
    v.required("side_step_out", r.side_step_out);
    v.required("climb_up", r.climb_up);
    v.required("climb_down", r.climb_down);
    v.required("side_step_frames", r.side_step_frames);
    v.required("grip_step_wait", r.grip_step_wait);
    v.required("grip_edge", r.grip_edge);
    v.required("vine_exit_y", r.vine_exit_y);
    v.required("vine_out_y", r.vine_out_y);
    v.required("player_boxes", r.player_boxes);
}

// ---------------------------------------------------------------------------------------
// camera

struct CameraParams {
    int64_t status_height = 0;  // height of the status strip; the level is drawn below it
    int64_t scroll_x = 0;       // the view follows once he is this far right of its left edge
    int64_t lag_x = 0;          // up to here the view follows one pixel a frame slower
    int64_t hold_right = 0;     // he is stopped this far right of the view's left edge
    bool scroll_back = false;   // whether the view also follows him to the left
    bool operator==(const CameraParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, CameraParams& r) {
    v.required("status_height", r.status_height);
    v.required("scroll_x", r.scroll_x);
    v.required("lag_x", r.lag_x);
    v.required("hold_right", r.hold_right);
    v.required("scroll_back", r.scroll_back);
}

// ---------------------------------------------------------------------------------------
// two_players

struct TwoPlayerParams {
    uint32_t back_frames = 0;  // how long a dropped-out player waits before he comes back
    bool operator==(const TwoPlayerParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, TwoPlayerParams& r) {
    v.required("back_frames", r.back_frames);
}

}
