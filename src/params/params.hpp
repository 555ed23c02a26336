#pragma once
// The record of params.zon: every physics, scoring and timing value of the rules, in 22
// sections. Every field is required (no defaults in the file) except the `left` and
// `right` of a Despawn, which are none when left out.
//
// Each record lists its fields once, in declaration order, with zon_fields. That order is
// part of the format: it is the order of the reader's "supported: " note, the order in
// which a missing field is looked for and the order in which the parameter checker walks
// the record. A file may write the fields in any order.
//
// Units: positions and distances (i64) are whole pixels, x to the right and y downwards,
// so a negative vertical speed rises; counts (u32) are frames, points or plain numbers;
// speeds are Fractions in pixels per frame, gravities Fractions in pixels per frame per
// frame. A step cycle is a list of u8 pixel steps, one per frame, started over after its
// last; it is held as a std::string of its bytes, so a file may write it as a string.
//
// Member names are the field names of the file, except `Spin::long_` (field "long").
#include "base/shapes.hpp"
#include "zon/schema.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::params {

// ---------------------------------------------------------------------------------------
// Shapes shared by several sections (Point, Box and Fraction are in base/shapes.hpp).

// A chance of n in d, written as a record .{ .n = 1, .d = 3 } (never as a tuple).
struct Chance {
    uint32_t n = 0;
    uint32_t d = 0;
    bool operator==(const Chance&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Chance& r) {
    v.required("n", r.n);
    v.required("d", r.d);
}

// Two frame counts, both ends included: .{ .from = 37, .to = 113 }.
struct Range {
    uint32_t from = 0;
    uint32_t to = 0;
    bool operator==(const Range&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Range& r) {
    v.required("from", r.from);
    v.required("to", r.to);
}

// A fall under gravity up to a top speed.
struct Fall {
    Fraction gravity;  // added to the downward speed every frame
    Fraction max;      // the fastest downward speed
    bool operator==(const Fall&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Fall& r) {
    v.required("gravity", r.gravity);
    v.required("max", r.max);
}

// A throw or a leap.
struct Arc {
    Fraction speed;    // vertical speed at the start (negative: up)
    Fraction gravity;  // added to the vertical speed every frame
    Fraction max;      // the fastest downward speed
    bool operator==(const Arc&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Arc& r) {
    v.required("speed", r.speed);
    v.required("gravity", r.gravity);
    v.required("max", r.max);
}

// The enemy kinds that the lists of the enemies section name, numbered from 0 in this order.
enum class EnemyKind : uint8_t {
    walker,
    shell_walker,
    hopping_shell_walker,
    flying_shell_walker,
    pipe_lurker,
    fish,
    pulsing_swimmer,
    lobber,
    bullet,
    drifter,
    prickler,
    lava_jumper,
    leaping_fish,
};
inline std::span<const std::string_view> zon_literals(EnemyKind) {
    static constexpr std::array<std::string_view, 13> names{
        "walker", "shell_walker", "hopping_shell_walker", "flying_shell_walker", "pipe_lurker",
        "fish",   "pulsing_swimmer", "lobber", "bullet", "drifter", "prickler", "lava_jumper",
        "leaping_fish"};
    return names;
}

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
// blocks

// The bounce of a block bumped from below.
struct BlockBounce {
    Fraction speed;
    Fraction gravity;       // brick fragments fall with it too
    Fraction max;
    int64_t end_depth = 0;  // the bounce ends once the block is back within this of its cell's top
    bool operator==(const BlockBounce&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, BlockBounce& r) {
    v.required("speed", r.speed);
    v.required("gravity", r.gravity);
    v.required("max", r.max);
    v.required("end_depth", r.end_depth);
}

// The four pieces of a broken brick.
struct Fragments {
    Fraction top_speed;   // vertical starting speed of the upper pieces
    Fraction low_speed;   // ... of the lower pieces
    int64_t low_dy = 0;   // how far below the cell's top the lower pieces start
    int64_t dx = 0;       // how far right of the cell's left edge the right pieces start
    int64_t size = 0;     // width of a piece
    Fraction side_speed;  // sideways speed; its sign is not used
    bool operator==(const Fragments&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Fragments& r) {
    v.required("top_speed", r.top_speed);
    v.required("low_speed", r.low_speed);
    v.required("low_dy", r.low_dy);
    v.required("dx", r.dx);
    v.required("size", r.size);
    v.required("side_speed", r.side_speed);
}

// The flight of the coin that a coin block gives.
struct BlockCoin {
    int64_t dx = 0;  // how far right of the block's left edge it flies
    Fraction speed;
    Fraction gravity;
    Fraction max;
    bool operator==(const BlockCoin&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, BlockCoin& r) {
    v.required("dx", r.dx);
    v.required("speed", r.speed);
    v.required("gravity", r.gravity);
    v.required("max", r.max);
}

struct BlockParams {
    BlockBounce bounce;
    bool bounce_opens = false;        // a bouncing block's cell counts as empty for what stands on it
    uint32_t multi_coin_frames = 0;   // how long a multi-coin block keeps paying
    Fragments fragments;
    uint32_t coins_for_life = 0;
    uint32_t coin_points = 0;
    uint32_t brick_points = 0;
    BlockCoin block_coin;
    Fraction block_coin_end_speed;    // the coin's flight ends when it falls this fast
    uint32_t coin_popup_frames = 0;
    std::string coin_popup_rise;      // step cycle of the coin's points
    bool operator==(const BlockParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, BlockParams& r) {
    v.required("bounce", r.bounce);
    v.required("bounce_opens", r.bounce_opens);
    v.required("multi_coin_frames", r.multi_coin_frames);
    v.required("fragments", r.fragments);
    v.required("coins_for_life", r.coins_for_life);
    v.required("coin_points", r.coin_points);
    v.required("brick_points", r.brick_points);
    v.required("block_coin", r.block_coin);
    v.required("block_coin_end_speed", r.block_coin_end_speed);
    v.required("coin_popup_frames", r.coin_popup_frames);
    v.required("coin_popup_rise", r.coin_popup_rise);
}

// ---------------------------------------------------------------------------------------
// items

// What an item does when the block under it is bumped.
struct ItemHop {
    int64_t rise = 0;  // lifted at once
    Fraction speed;
    Fraction water_speed;
    bool operator==(const ItemHop&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, ItemHop& r) {
    v.required("rise", r.rise);
    v.required("speed", r.speed);
    v.required("water_speed", r.water_speed);
}

// The bouncing of the invincibility item.
struct InvincibleHop {
    Fraction speed;
    Fraction gravity;
    Fraction max;
    Fraction land;  // it lands only while it falls at least this fast
    bool operator==(const InvincibleHop&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, InvincibleHop& r) {
    v.required("speed", r.speed);
    v.required("gravity", r.gravity);
    v.required("max", r.max);
    v.required("land", r.land);
}

// Where items and enemies meet the cells of the level, from the object's position.
struct ObjectPoints {
    Point foot;
    Point left;
    Point right;
    bool operator==(const ObjectPoints&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, ObjectPoints& r) {
    v.required("foot", r.foot);
    v.required("left", r.left);
    v.required("right", r.right);
}

// A points popup.
struct Popup {
    uint32_t frames = 0;
    Fraction rise;
    bool operator==(const Popup&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Popup& r) {
    v.required("frames", r.frames);
    v.required("rise", r.rise);
}

struct ItemParams {
    std::string item_rise;          // step cycle of an item rising out of its block
    int64_t item_rise_px = 0;       // risen this far, it has left its block
    int64_t item_touch_rise = 0;    // it can be taken once it has risen this far
    Fraction item_speed;
    ItemHop item_hop;
    InvincibleHop invincible_hop;
    ObjectPoints object_points;
    int64_t object_land_depth = 0;
    uint32_t item_points = 0;
    Popup popup;
    uint32_t popup_count_delay = 0;  // the frame of a popup's life on which its points count
    bool operator==(const ItemParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, ItemParams& r) {
    v.required("item_rise", r.item_rise);
    v.required("item_rise_px", r.item_rise_px);
    v.required("item_touch_rise", r.item_touch_rise);
    v.required("item_speed", r.item_speed);
    v.required("item_hop", r.item_hop);
    v.required("invincible_hop", r.invincible_hop);
    v.required("object_points", r.object_points);
    v.required("object_land_depth", r.object_land_depth);
    v.required("item_points", r.item_points);
    v.required("popup", r.popup);
    v.required("popup_count_delay", r.popup_count_delay);
}

// ---------------------------------------------------------------------------------------
// power

// The start and flight of a fireball.
struct FireballMotion {
    int64_t dx = 0;  // how far right of the player's position it starts
    Fraction speed;
    Fraction down_speed;
    Fraction gravity;
    Fraction max;
    Fraction bounce;  // vertical speed it takes when it meets the ground
    bool operator==(const FireballMotion&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, FireballMotion& r) {
    v.required("dx", r.dx);
    v.required("speed", r.speed);
    v.required("down_speed", r.down_speed);
    v.required("gravity", r.gravity);
    v.required("max", r.max);
    v.required("bounce", r.bounce);
}

struct PowerParams {
    uint32_t grow_frames = 0;
    uint32_t fire_frames = 0;
    uint32_t hurt_freeze = 0;
    uint32_t hurt_frames = 0;
    uint32_t invincible_frames = 0;
    Fraction death_speed;
    uint32_t death_pause = 0;
    Fraction death_gravity;
    int64_t pit_y = 0;
    int64_t death_depth = 0;
    int64_t fall_depth = 0;
    uint32_t max_fireballs = 0;
    FireballMotion fireball;
    Point fireball_point;
    uint32_t explosion_frames = 0;
    bool operator==(const PowerParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PowerParams& r) {
    v.required("grow_frames", r.grow_frames);
    v.required("fire_frames", r.fire_frames);
    v.required("hurt_freeze", r.hurt_freeze);
    v.required("hurt_frames", r.hurt_frames);
    v.required("invincible_frames", r.invincible_frames);
    v.required("death_speed", r.death_speed);
    v.required("death_pause", r.death_pause);
    v.required("death_gravity", r.death_gravity);
    v.required("pit_y", r.pit_y);
    v.required("death_depth", r.death_depth);
    v.required("fall_depth", r.fall_depth);
    v.required("max_fireballs", r.max_fireballs);
    v.required("fireball", r.fireball);
    v.required("fireball_point", r.fireball_point);
    v.required("explosion_frames", r.explosion_frames);
}

// ---------------------------------------------------------------------------------------
// enemies

// How far beyond each edge of the view an object of one group may go before it is
// removed; none: never on that side. The only fields of params.zon that may be left out.
struct Despawn {
    std::optional<int64_t> left;
    std::optional<int64_t> right;
    bool operator==(const Despawn&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Despawn& r) {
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
    int64_t rise = 0;
    Fraction speed;
    Fraction water_speed;
    Fraction side_speed;  // away from the player
    bool operator==(const DefeatHop&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, DefeatHop& r) {
    v.required("rise", r.rise);
    v.required("speed", r.speed);
    v.required("water_speed", r.water_speed);
    v.required("side_speed", r.side_speed);
}

// Points for beating an enemy of each kind other than by a stomp.
struct DefeatPoints {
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
    std::vector<EnemyKind> stomp_rising;  // kinds a rising player may stomp
    int64_t stomp_reach = 0;
    Fraction stomp_bounce;
    Fraction stomp_bounce_low;
    std::vector<EnemyKind> low_bounce;    // kinds that give stomp_bounce_low
    StompPoints stomp_points;
    std::vector<uint32_t> combo_points;
    std::vector<uint32_t> kick_points;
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
    std::string lurker_rise;      // step cycle of a pipe lurker rising and sinking
    int64_t lurker_rise_px = 0;
    uint32_t lurker_rest = 0;
    int64_t lurker_near = 0;
    int64_t lurker_body_dy = 0;
    Fraction fly_pull;
    Fraction fly_max;
    bool operator==(const EnemyParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, EnemyParams& r) {
    v.required("enemy_gravity", r.enemy_gravity);
    v.required("enemy_max_fall", r.enemy_max_fall);
    v.required("spawn_margin", r.spawn_margin);
    v.required("group_gap", r.group_gap);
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
// goal

// A height on the pole and what a grab at it or lower pays.
struct PolePoint {
    int64_t y = 0;
    uint32_t points = 0;
    bool operator==(const PolePoint&) const = default;
};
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
template <class V>
constexpr void zon_fields(V& v, GoalParams& r) {
    v.required("pole_points", r.pole_points);
    v.required("pole_slide", r.pole_slide);
    v.required("pole_foot", r.pole_foot);
    v.required("flag_drop", r.flag_drop);
    v.required("flag_bottom", r.flag_bottom);
    v.required("pole_count_y", r.pole_count_y);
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
    Point boss_rear;                   // the boss's second touch box, from its position
    uint32_t boss_step = 0;
    int64_t boss_fast_step = 0;
    int64_t boss_slow_step = 0;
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
// lobbers, bullets, drifters, lava_jumpers, leaping_fish

// The heights (y) that choose between a lobber's high and low jump.
struct LobberLevels {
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
    uint32_t hard_chase_frames = 0;
    Fraction chase_speed;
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
    std::vector<uint32_t> lava_waits;
    Fraction lava_speed;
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
    v.required("leap_speeds", r.leap_speeds);
    v.required("leap_fast_from", r.leap_fast_from);
    v.required("leap_drop", r.leap_drop);
}

// ---------------------------------------------------------------------------------------
// water

struct FishSpeed {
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
    std::vector<int64_t> swarm_heights;
    uint32_t pulse_frames = 0;
    int64_t pulse_max = 0;
    int64_t pulse_step = 0;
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

// ---------------------------------------------------------------------------------------
// flow

// The rise out of a pipe.
struct PipeRise {
    Fraction speed;
    int64_t to = 0;  // the rise ends once his y is above this
    bool operator==(const PipeRise&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PipeRise& r) {
    v.required("speed", r.speed);
    v.required("to", r.to);
}

struct FlowParams {
    uint32_t start_still = 0;
    uint32_t area_change_frames = 0;
    uint32_t death_change_frames = 0;
    uint32_t screen_frames = 0;
    uint32_t start_lives = 0;
    uint32_t game_over_frames = 0;
    uint32_t clock_frames = 0;  // frames per unit of the level clock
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
    uint32_t repeat_group = 0;  // checkpoints in one group
    bool operator==(const FlowParams&) const = default;
};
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
    v.required("pipe_rise", r.pipe_rise);
    v.required("vine_entry", r.vine_entry);
    v.required("vine_arrive_y", r.vine_arrive_y);
    v.required("vine_leave_x", r.vine_leave_x);
    v.required("vine_ground_y", r.vine_ground_y);
    v.required("repeat_group", r.repeat_group);
}

// ---------------------------------------------------------------------------------------
// two_players, looks, sound

struct TwoPlayerParams {
    uint32_t back_frames = 0;  // how long a dropped-out player waits before he comes back
    bool operator==(const TwoPlayerParams&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, TwoPlayerParams& r) {
    v.required("back_frames", r.back_frames);
}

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

// ---------------------------------------------------------------------------------------
// The whole file.

struct Params {
    PlayerParams player;
    CameraParams camera;
    BlockParams blocks;
    ItemParams items;
    PowerParams power;
    EnemyParams enemies;
    ObjectParams objects;
    SpinBarParams spin_bars;
    GoalParams goal;
    CastleParams castle;
    SwarmParams swarms;
    LobberParams lobbers;
    BulletParams bullets;
    DrifterParams drifters;
    LavaJumperParams lava_jumpers;
    LeapingFishParams leaping_fish;
    WaterParams water;
    BoxParams boxes;
    FlowParams flow;
    TwoPlayerParams two_players;
    LookParams looks;
    SoundParams sound;
    bool operator==(const Params&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Params& r) {
    v.required("player", r.player);
    v.required("camera", r.camera);
    v.required("blocks", r.blocks);
    v.required("items", r.items);
    v.required("power", r.power);
    v.required("enemies", r.enemies);
    v.required("objects", r.objects);
    v.required("spin_bars", r.spin_bars);
    v.required("goal", r.goal);
    v.required("castle", r.castle);
    v.required("swarms", r.swarms);
    v.required("lobbers", r.lobbers);
    v.required("bullets", r.bullets);
    v.required("drifters", r.drifters);
    v.required("lava_jumpers", r.lava_jumpers);
    v.required("leaping_fish", r.leaping_fish);
    v.required("water", r.water);
    v.required("boxes", r.boxes);
    v.required("flow", r.flow);
    v.required("two_players", r.two_players);
    v.required("looks", r.looks);
    v.required("sound", r.sound);
}

}
