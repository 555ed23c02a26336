#pragma once
// The sections blocks, items and power of params.zon (params.hpp describes the record,
// its order and its units).
#include "params/shapes.hpp"

#include <cstdint>
#include <string>

namespace vorlanth::params {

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

}
