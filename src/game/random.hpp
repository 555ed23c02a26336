#pragma once
// The engine's random draws: a xorshift64* generator kept in the Game, so that a scripted
// run gives the same states every time. The Game holds two: the play generator, which
// every object, swarm and boss choice uses, and the bubble generator of the players' air
// bubbles. Every draw advances its generator exactly once.
#include "params/shapes.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vorlanth::game {

// The seed of both generators; an area load starts the play generator from it.
inline constexpr uint64_t random_seed = 0x9E3779B97F4A7C15;

// The draw sites. Each passes its number with the x of the drawing object; neither changes
// the result.
namespace draw {
inline constexpr uint8_t boss_range = 0;
inline constexpr uint8_t boss_wait = 1;
inline constexpr uint8_t flame_height = 2;
inline constexpr uint8_t boss_lob = 3;
inline constexpr uint8_t fish_slow = 4;
inline constexpr uint8_t swarm_height = 5;
inline constexpr uint8_t swimmer_turn = 6;
inline constexpr uint8_t lobber_jump_wait = 7;
inline constexpr uint8_t lobber_high_jump = 8;
inline constexpr uint8_t lobber_long_pass = 9;
inline constexpr uint8_t lobber_throw = 10;
inline constexpr uint8_t cannon_wait = 11;
inline constexpr uint8_t lava_wait = 12;
inline constexpr uint8_t lava_speed = 13;
inline constexpr uint8_t leap_wait = 14;
inline constexpr uint8_t leap_offset = 15;
inline constexpr uint8_t leap_side = 16;
inline constexpr uint8_t leap_speed = 17;
inline constexpr uint8_t bubble_wait = 18;
inline constexpr uint8_t bubble_rise = 19;
}

// A fixed answer for one draw. Nothing in the game sets any; the record exists so that the
// state keeps its place for them.
struct SetDraw {
    uint8_t kind = 0;  // a draw number, 0 to 31
    int64_t value = 0;
    int64_t x = 0;
};
struct SetDrawList {
    std::array<SetDraw, 16> entries{};
    uint16_t count = 0;
};

struct RandomState {
    uint64_t state = random_seed;
    std::optional<SetDrawList> set_draws;  // always absent
    bool operator==(const RandomState&) const = default;
};

// Advances the generator and gives its output.
uint64_t next_random(RandomState& random);

// A value of the list (index: output mod count). An empty list gives 0.
uint32_t draw_from_list(RandomState& random, uint8_t draw, int64_t x, std::span<const uint32_t> values);

// A whole number from low to high, both included (low not above high).
uint32_t draw_in_range(RandomState& random, uint8_t draw, int64_t x, uint32_t low, uint32_t high);

// An index below n (output mod n); 0 when n is 0.
size_t draw_index(RandomState& random, uint8_t draw, int64_t x, size_t n);

// An entry of a list of heights, by an index pick with draw number 2 and x 0. An empty
// list gives 0.
int64_t draw_from_table(RandomState& random, std::span<const int64_t> values);

// True with the chance n in d: (output mod d) < n. A chance with d 0 is never true.
bool draw_chance(RandomState& random, uint8_t draw, int64_t x, const params::Chance& chance);

inline bool operator==(const SetDraw& a, const SetDraw& b) {
    return a.kind == b.kind && a.value == b.value && a.x == b.x;
}
inline bool operator==(const SetDrawList& a, const SetDrawList& b) {
    if (a.count != b.count) return false;
    for (size_t i = 0; i < a.count && i < a.entries.size(); ++i)
        if (!(a.entries[i] == b.entries[i])) return false;
    return true;
}

template <class V>
constexpr void state_fields(V& v, const SetDraw& r) {
    v.field("kind", r.kind);
    v.field("value", r.value);
    v.field("x", r.x);
}
template <class V>
constexpr void state_fields(V& v, const SetDrawList& r) {
    v.field("entries", std::span<const SetDraw>(r.entries.data(), std::min<size_t>(r.count, r.entries.size())));
    v.left_out(r.count, "the number of entries walked");
}
template <class V>
constexpr void state_fields(V& v, const RandomState& r) {
    v.field("state", r.state);
    v.field("set_draws", r.set_draws);
}

}
