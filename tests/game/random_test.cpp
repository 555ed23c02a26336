/*
 * Pins the random generator to known numbers and checks that the draw helpers turn its outputs
 * into results by remainder. The state is passed by reference and a draw moves it one step, so the
 * order of the calls decides which output each one gets. The tests therefore compare the state as
 * well as the result.
 */
#include "game/random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace vorlanth::game {
namespace {

// Known answers of xorshift64* (shifts 12, 25, 27; multiplier 0x2545F4914F6CDD1D) from the
// seed 0x9E3779B97F4A7C15, computed apart from this code with a short Python script.
constexpr std::array<uint64_t, 6> known_states{0x03f721dffe39b342, 0x5830920757d41153, 0x44da53dec8eb16d8,
                                               0xb334115d4185b10d, 0x8b97815f8aa18089, 0xc4a18a6a296864c6};
// Each output is the state after the step times the multiplier, modulo 2^64. In the first pair the
// low bytes give 0x42 * 0x1D = 0x77A, so the output ends in 7A.
constexpr std::array<uint64_t, 6> known_outputs{0x0d83b3e29a21487a, 0x54c44c79f1fe9d67, 0xa845f342007a0e78,
                                                0x7d6e0b878a794779, 0x90d8d6e5a10dd485, 0x9de6cf0f6d5a586e};

TEST(Random, GeneratorMatchesKnownAnswers) {
    RandomState r;
    EXPECT_EQ(r.state, 0x9E3779B97F4A7C15u);
    EXPECT_FALSE(r.set_draws.has_value());
    for (size_t i = 0; i < known_outputs.size(); ++i) {
        EXPECT_EQ(next_random(r), known_outputs[i]) << i;
        EXPECT_EQ(r.state, known_states[i]) << i;
    }
}

TEST(Random, EachDrawFormReducesOneOutput) {
    // Outputs mod 7: 3, 2, 0, 4, 0, 4; mod 100: 10, 87, 12, 17, 77, 26.
    RandomState r;
    const std::array<uint32_t, 7> list{10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(draw_from_list(r, draw::lava_wait, 0, list), 13u);
    EXPECT_EQ(draw_index(r, draw::boss_range, 0, 7), 2u);
    // Both ends count: 199 - 100 + 1 = 100 values, and the third output leaves 12, so 100 + 12 =
    // 112.
    EXPECT_EQ(draw_in_range(r, draw::cannon_wait, 0, 100, 199), 112u);
    const std::array<int64_t, 7> heights{-1, -2, -3, -4, -5, -6, -7};
    EXPECT_EQ(draw_from_table(r, heights), -5);
    // (output mod 100) < n: 77 < 78 and not 26 < 26.
    EXPECT_TRUE(draw_chance(r, draw::lobber_throw, 0, params::Chance{78, 100}));
    EXPECT_FALSE(draw_chance(r, draw::lobber_throw, 0, params::Chance{26, 100}));
    // Six draws end on the sixth state, so none took a second step or skipped one.
    EXPECT_EQ(r.state, known_states[5]);
}

TEST(Random, EdgesStillAdvanceTheGenerator) {
    struct Case {
        const char* what;
        uint64_t (*draw)(RandomState&);
        uint64_t expected;
    };
    // The whole range holds 2^32 values, a size that does not fit in 32 bits; the result is the
    // first output's low half, 0x9A21487A = 2585872506.
    const Case cases[] = {
        {"low equal to high", [](RandomState& r) -> uint64_t { return draw_in_range(r, 7, 0, 9, 9); }, 9},
        {"the whole 32-bit range",
         [](RandomState& r) -> uint64_t { return draw_in_range(r, 7, 0, 0, 0xFFFFFFFF); }, 2585872506},
        {"a list of one", [](RandomState& r) -> uint64_t {
             const uint32_t one[] = {42};
             return draw_from_list(r, 12, 0, one);
         }, 42},
        {"an empty list", [](RandomState& r) -> uint64_t { return draw_from_list(r, 12, 0, {}); }, 0},
        {"no index to pick", [](RandomState& r) -> uint64_t { return draw_index(r, 0, 0, 0); }, 0},
        {"a chance of 0 in 0", [](RandomState& r) -> uint64_t { return draw_chance(r, 3, 0, {0, 0}); }, 0},
    };
    for (const Case& c : cases) {
        RandomState r;
        EXPECT_EQ(c.draw(r), c.expected) << c.what;
        // Even a draw with nothing to choose from takes its step, so later draws do not shift.
        EXPECT_EQ(r.state, known_states[0]) << c.what;
    }
}

TEST(Random, DrawSiteAndXDoNotChangeTheResult) {
    RandomState a;
    RandomState b;
    EXPECT_EQ(draw_in_range(a, draw::lobber_jump_wait, -300, 1, 50), draw_in_range(b, draw::leap_speed, 9000, 1, 50));
    EXPECT_EQ(a, b);
}

}
}
