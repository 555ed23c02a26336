#pragma once
// The shapes that several sections of params.zon share, and the enemy kinds their lists
// name (params.hpp describes the record, its order and its units). Point, Box and Fraction
// are in base/shapes.hpp.
#include "base/shapes.hpp"
#include "zon/schema.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vorlanth::params {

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

}
