#pragma once
// Fixed point and the small arithmetic the engine shares. Positions and speeds are signed
// 64-bit 16.16 values; a whole pixel is the value shifted right by 16, which rounds toward
// minus infinity. Every "rounded down" or "mod" on a value that can be negative goes
// through floor_div / floor_mod, never through C++'s truncating / and %.
#include "base/shapes.hpp"

#include <cstdint>
#include <limits>

namespace vorlanth::game {

// A signed 16.16 fixed-point value.
using Fixed = int64_t;

inline constexpr int fixed_shift = 16;
inline constexpr Fixed fixed_one = Fixed{1} << fixed_shift;

// n / d as 16.16: (n * 65536) / d. Exact and in range for every fraction of a loaded pack:
// the parameter checker holds d >= 1, |n| < 2^47 and n * 65536 divisible by d, and the
// loader holds a level's slow share to the same.
constexpr Fixed fraction_to_fixed(const Fraction& f) { return f.n * fixed_one / f.d; }

// The whole pixel of a 16.16 value, rounded toward minus infinity.
constexpr int64_t whole_pixels(Fixed v) { return v >> fixed_shift; }

// A whole number of pixels as 16.16.
constexpr Fixed from_pixels(int64_t px) { return px * fixed_one; }

// A 16.16 value with its fraction cleared (rounded toward minus infinity).
constexpr Fixed floor_fixed(Fixed v) { return from_pixels(whole_pixels(v)); }

// a / b rounded toward minus infinity; b must not be 0.
constexpr int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// a mod b with the sign of b (0 <= result < b for b > 0); b must not be 0.
constexpr int64_t floor_mod(int64_t a, int64_t b) {
    const int64_t r = a % b;
    return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

// a rounded down to a multiple of m (m > 0).
constexpr int64_t floor_to_multiple(int64_t a, int64_t m) { return a - floor_mod(a, m); }

// Counters that stop at their largest value instead of wrapping.
constexpr uint32_t saturating_add(uint32_t a, uint32_t b) {
    const uint32_t s = a + b;
    return s < a ? std::numeric_limits<uint32_t>::max() : s;
}
constexpr uint32_t saturating_increment(uint32_t a) { return saturating_add(a, 1); }
constexpr uint32_t saturating_decrement(uint32_t a) { return a == 0 ? 0 : a - 1; }

// Signed sums and differences clamped to the 64-bit range, for distances that a pack may
// give without a bound (the despawn sides).
constexpr int64_t saturating_add(int64_t a, int64_t b) {
    int64_t s = 0;
    if (__builtin_add_overflow(a, b, &s)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return s;
}
constexpr int64_t saturating_sub(int64_t a, int64_t b) {
    int64_t s = 0;
    if (__builtin_sub_overflow(a, b, &s)) return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return s;
}

}
