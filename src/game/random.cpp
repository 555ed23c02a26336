/*
 * Turns one 64-bit state into bounded values; the generator steps before the limits are looked at,
 * so an empty list or zero count still uses up one output.
 */
#include "game/random.hpp"

namespace vorlanth::game {

uint64_t next_random(RandomState& random) {
    // A state of 0 would stay 0 forever, so the seed must be nonzero.
    uint64_t s = random.state;
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    random.state = s;
    return s * 0x2545F4914F6CDD1DULL;
}

uint32_t draw_from_list(RandomState& random, uint8_t draw, int64_t x, std::span<const uint32_t> values) {
    const size_t i = draw_index(random, draw, x, values.size());
    // Index 0 also comes back for an empty list, hence the test.
    return values.empty() ? 0 : values[i];
}

uint32_t draw_in_range(RandomState& random, uint8_t, int64_t, uint32_t low, uint32_t high) {
    const uint64_t out = next_random(random);
    if (high < low) return low;
    const uint64_t span = uint64_t{high} - low + 1;  // up to 2^32: no wrap in 64 bits
    // Low 3, high 5: span 3, so output 7 gives 3 + 1 = 4.
    return static_cast<uint32_t>(low + out % span);
}

size_t draw_index(RandomState& random, uint8_t, int64_t, size_t n) {
    const uint64_t out = next_random(random);
    return n == 0 ? 0 : static_cast<size_t>(out % n);
}

int64_t draw_from_table(RandomState& random, std::span<const int64_t> values) {
    const size_t i = draw_index(random, draw::flame_height, 0, values.size());
    return values.empty() ? 0 : values[i];
}

bool draw_chance(RandomState& random, uint8_t, int64_t, const params::Chance& chance) {
    const uint64_t out = next_random(random);
    // An n of d or more is true at every draw.
    return chance.d != 0 && out % chance.d < chance.n;
}

}
