#pragma once
// The sections looks and sound of params.zon (params.hpp describes the record, its order
// and its units).
#include "params/shapes.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vorlanth::params {

// ---------------------------------------------------------------------------------------
// looks, sound

// A speed band of the walking pictures.
struct WalkLookBand {
    Fraction speed;       // the least speed of the band
    uint32_t frames = 0;  // frames per walking picture
    bool operator==(const WalkLookBand&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, WalkLookBand& r) {
    v.required("speed", r.speed);
    v.required("frames", r.frames);
}

// Where a new air bubble starts, from the player's position.
struct BubbleAt {
    int64_t right_x = 0;
    int64_t left_x = 0;
    int64_t y = 0;
    bool operator==(const BubbleAt&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, BubbleAt& r) {
    v.required("right_x", r.right_x);
    v.required("left_x", r.left_x);
    v.required("y", r.y);
}

struct LookParams {
    Fraction skid_look_speed;
    std::vector<WalkLookBand> walk_look;  // fastest band first
    uint32_t climb_look_up = 0;
    uint32_t climb_look_down = 0;
    uint32_t kick_look = 0;
    uint32_t throw_look_rows = 0;
    uint32_t grow_start = 0;
    uint32_t shrink_start = 0;
    std::string grow_steps;    // picture numbers of the grow pose, one per step
    std::string shrink_steps;  // picture numbers of the shrink pose, one per step
    uint32_t grow_look_step = 0;
    uint32_t enemy_step = 0;
    uint32_t swimmer_open_look = 0;
    uint32_t drifter_aim_look = 0;
    uint32_t glow_step = 0;
    uint32_t invincible_slow_flash = 0;
    uint32_t invincible_end_frames = 0;
    uint32_t fire_glow_step = 0;
    uint32_t bubble_count = 0;
    BubbleAt bubble_at;
    std::vector<uint32_t> bubble_waits;
    uint32_t bubble_first = 0;
    std::vector<Fraction> bubble_rise;
    int64_t bubble_top = 0;
    bool operator==(const LookParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LookParams& r) {
    v.required("skid_look_speed", r.skid_look_speed);
    v.required("walk_look", r.walk_look);
    v.required("climb_look_up", r.climb_look_up);
    v.required("climb_look_down", r.climb_look_down);
    v.required("kick_look", r.kick_look);
    v.required("throw_look_rows", r.throw_look_rows);
    v.required("grow_start", r.grow_start);
    v.required("shrink_start", r.shrink_start);
    v.required("grow_steps", r.grow_steps);
    v.required("shrink_steps", r.shrink_steps);
    v.required("grow_look_step", r.grow_look_step);
    v.required("enemy_step", r.enemy_step);
    v.required("swimmer_open_look", r.swimmer_open_look);
    v.required("drifter_aim_look", r.drifter_aim_look);
    v.required("glow_step", r.glow_step);
    v.required("invincible_slow_flash", r.invincible_slow_flash);
    v.required("invincible_end_frames", r.invincible_end_frames);
    v.required("fire_glow_step", r.fire_glow_step);
    v.required("bubble_count", r.bubble_count);
    v.required("bubble_at", r.bubble_at);
    v.required("bubble_waits", r.bubble_waits);
    v.required("bubble_first", r.bubble_first);
    v.required("bubble_rise", r.bubble_rise);
    v.required("bubble_top", r.bubble_top);
}

struct SoundParams {
    uint32_t invincible_music_left = 0;  // the area's music returns with this much invincibility left
    bool operator==(const SoundParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, SoundParams& r) {
    v.required("invincible_music_left", r.invincible_music_left);
}

}
