#pragma once
// The sections objects, spin_bars and boxes of params.zon (params.hpp describes the
// record, its order and its units).
#include "params/shapes.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vorlanth::params {

// ---------------------------------------------------------------------------------------
// objects

// How far a player may reach into a lift's side and still be pushed back out.
struct LiftSide {
    int64_t right = 0;
    int64_t left = 0;
    bool operator==(const LiftSide&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LiftSide& r) {
    v.required("right", r.right);
    v.required("left", r.left);
}

// Vertical speeds of endless lifts placed going up and going down.
struct EndlessSpeed {
    Fraction up;
    Fraction down;
    bool operator==(const EndlessSpeed&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, EndlessSpeed& r) {
    v.required("up", r.up);
    v.required("down", r.down);
}

// One step of a ride on a spring.
struct SpringRideStep {
    uint32_t frames = 0;
    int64_t dy = 0;        // how far the rider moves down each frame (negative: up)
    int64_t depth = 0;     // how far the spring is pressed below its resting place
    uint8_t picture = 0;   // picture of the spring's pose shown during the step
    bool boost = false;    // a jump press begun in this step earns spring_boost_speed
    bool operator==(const SpringRideStep&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, SpringRideStep& r) {
    v.required("frames", r.frames);
    v.required("dy", r.dy);
    v.required("depth", r.depth);
    v.required("picture", r.picture);
    v.required("boost", r.boost);
}

struct ObjectParams {
    int64_t lift_meet_bottom = 0;
    int64_t lift_head = 0;
    int64_t lift_feet = 0;
    LiftSide lift_side;
    Fraction lift_bonk_speed;
    EndlessSpeed endless_speed;
    int64_t loop_top = 0;
    int64_t loop_bottom = 0;
    Fraction swing_pull;
    Fraction swing_max;
    Fraction lift_sway;
    Fraction lift_sway_step;
    uint32_t lift_sway_frames = 0;
    uint32_t lift_sway_first = 0;
    Fall fall_lift;
    Fraction pulley_pull;
    Fraction pulley_max;
    Fraction pulley_stop;
    int64_t pulley_top = 0;
    int64_t pulley_rest = 0;
    Fall rope_break;
    uint32_t rope_break_points = 0;
    int64_t pulley_gone = 0;
    Fraction cloud_speed;
    int64_t spring_catch_dy = 0;
    std::vector<SpringRideStep> spring_ride;
    Fraction spring_speed;
    Fraction spring_boost_speed;
    Fraction spring_gravity;
    std::string vine_grow;          // step cycle of a growing vine
    int64_t vine_height = 0;
    int64_t vine_show_height = 0;
    int64_t vine_grip_height = 0;
    bool operator==(const ObjectParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, ObjectParams& r) {
    v.required("lift_meet_bottom", r.lift_meet_bottom);
    v.required("lift_head", r.lift_head);
    v.required("lift_feet", r.lift_feet);
    v.required("lift_side", r.lift_side);
    v.required("lift_bonk_speed", r.lift_bonk_speed);
    v.required("endless_speed", r.endless_speed);
    v.required("loop_top", r.loop_top);
    v.required("loop_bottom", r.loop_bottom);
    v.required("swing_pull", r.swing_pull);
    v.required("swing_max", r.swing_max);
    v.required("lift_sway", r.lift_sway);
    v.required("lift_sway_step", r.lift_sway_step);
    v.required("lift_sway_frames", r.lift_sway_frames);
    v.required("lift_sway_first", r.lift_sway_first);
    v.required("fall_lift", r.fall_lift);
    v.required("pulley_pull", r.pulley_pull);
    v.required("pulley_max", r.pulley_max);
    v.required("pulley_stop", r.pulley_stop);
    v.required("pulley_top", r.pulley_top);
    v.required("pulley_rest", r.pulley_rest);
    v.required("rope_break", r.rope_break);
    v.required("rope_break_points", r.rope_break_points);
    v.required("pulley_gone", r.pulley_gone);
    v.required("cloud_speed", r.cloud_speed);
    v.required("spring_catch_dy", r.spring_catch_dy);
    v.required("spring_ride", r.spring_ride);
    v.required("spring_speed", r.spring_speed);
    v.required("spring_boost_speed", r.spring_boost_speed);
    v.required("spring_gravity", r.spring_gravity);
    v.required("vine_grow", r.vine_grow);
    v.required("vine_height", r.vine_height);
    v.required("vine_show_height", r.vine_show_height);
    v.required("vine_grip_height", r.vine_grip_height);
}

// ---------------------------------------------------------------------------------------
// spin_bars

// Turning speeds in angle steps per frame, and ball counts.
struct Spin {
    Fraction slow;
    Fraction fast;
    Fraction long_;  // field "long"
    uint32_t balls = 0;
    uint32_t long_balls = 0;
    bool operator==(const Spin&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Spin& r) {
    v.required("slow", r.slow);
    v.required("fast", r.fast);
    v.required("long", r.long_);
    v.required("balls", r.balls);
    v.required("long_balls", r.long_balls);
}

// Heights below the player's y against which balls are tested.
struct SpinHeights {
    std::vector<int64_t> big;
    std::vector<int64_t> small;
    bool operator==(const SpinHeights&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, SpinHeights& r) {
    v.required("big", r.big);
    v.required("small", r.small);
}

struct SpinBarParams {
    Spin spin;
    uint32_t spin_steps = 0;                          // angle steps in a full turn
    std::vector<std::vector<Point>> spin_positions;  // per angle step, each ball's offset
    Point spin_first;  // the first ball's position from the block it is placed on
    int64_t ball_reach = 0;
    int64_t spin_aim = 0;
    SpinHeights spin_heights;
    bool operator==(const SpinBarParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, SpinBarParams& r) {
    v.required("spin", r.spin);
    v.required("spin_steps", r.spin_steps);
    v.required("spin_positions", r.spin_positions);
    v.required("spin_first", r.spin_first);
    v.required("ball_reach", r.ball_reach);
    v.required("spin_aim", r.spin_aim);
    v.required("spin_heights", r.spin_heights);
}

// ---------------------------------------------------------------------------------------
// boxes

// The touch box of each kind of object; a kind without its own uses `item`.
struct BoxParams {
    Box item;
    Box fireball;
    Box walker;
    Box shell_walker;
    Box pipe_lurker;
    Box lift_small;
    Box lift_narrow;
    Box lift_wide;
    Box boss_half;
    Box flame;
    Box lob;
    Box lobber;
    Box bullet;
    Box drifter;
    Box prickler;
    Box lava_jumper;
    Box leaping_fish;
    Box fish;
    bool operator==(const BoxParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, BoxParams& r) {
    v.required("item", r.item);
    v.required("fireball", r.fireball);
    v.required("walker", r.walker);
    v.required("shell_walker", r.shell_walker);
    v.required("pipe_lurker", r.pipe_lurker);
    v.required("lift_small", r.lift_small);
    v.required("lift_narrow", r.lift_narrow);
    v.required("lift_wide", r.lift_wide);
    v.required("boss_half", r.boss_half);
    v.required("flame", r.flame);
    v.required("lob", r.lob);
    v.required("lobber", r.lobber);
    v.required("bullet", r.bullet);
    v.required("drifter", r.drifter);
    v.required("prickler", r.prickler);
    v.required("lava_jumper", r.lava_jumper);
    v.required("leaping_fish", r.leaping_fish);
    v.required("fish", r.fish);
}

}
