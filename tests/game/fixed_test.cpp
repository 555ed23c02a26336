/*
 * Checks the 64-bit fixed-point helpers, which keep 16 fraction bits, and the integer floor and
 * saturating functions at their edges: negative values, exact multiples and the ends of the
 * ranges.
 */
#include "game/fixed.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vorlanth::game {
namespace {

TEST(Fixed, FractionsAreExact) {
    EXPECT_EQ(fraction_to_fixed({5, 4}), 81920);
    EXPECT_EQ(fraction_to_fixed({-3, 16}), -12288);
    EXPECT_EQ(fraction_to_fixed({1, 65536}), 1);
    // The largest numerator the parameter checker lets through does not overflow.
    EXPECT_EQ(fraction_to_fixed({(int64_t{1} << 47) - 1, 65536}), (int64_t{1} << 47) - 1);
    // -2^47 times 65536 is exactly -2^63, the lowest int64_t, so this numerator just fits.
    EXPECT_EQ(fraction_to_fixed({-(int64_t{1} << 47), 1}), std::numeric_limits<int64_t>::min());
}

TEST(Fixed, WholePixelsRoundTowardMinusInfinity) {
    EXPECT_EQ(whole_pixels(fixed_one + 1), 1);
    EXPECT_EQ(whole_pixels(-1), -1);
    EXPECT_EQ(whole_pixels(-fixed_one), -1);
    EXPECT_EQ(whole_pixels(-fixed_one - 1), -2);
    EXPECT_EQ(floor_fixed(-fixed_one / 2), -fixed_one);
}

TEST(Fixed, FloorDivisionAndModulo) {
    struct Case {
        int64_t a, b, div, mod;
    };
    // Plain C++ division truncates: -17 / 16 gives -1 and remainder -1, where the floor pair is -2
    // and 15. The remainder takes the sign of the divisor, so 17 and -16 leave -15.
    for (const Case c : {Case{7, 16, 0, 7}, Case{-1, 16, -1, 15}, Case{-16, 16, -1, 0}, Case{-17, 16, -2, 15},
                         Case{17, -16, -2, -15}, Case{0, 5, 0, 0}}) {
        EXPECT_EQ(floor_div(c.a, c.b), c.div) << c.a << "/" << c.b;
        EXPECT_EQ(floor_mod(c.a, c.b), c.mod) << c.a << "%" << c.b;
    }
    EXPECT_EQ(floor_to_multiple(-1, 16), -16);
    EXPECT_EQ(floor_to_multiple(31, 16), 16);
}

TEST(Fixed, SaturatingArithmetic) {
    constexpr uint32_t top = std::numeric_limits<uint32_t>::max();
    EXPECT_EQ(saturating_increment(top), top);
    EXPECT_EQ(saturating_add(top - 1, 5u), top);
    EXPECT_EQ(saturating_decrement(0u), 0u);
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    // The exact result is 2^63, one more than an int64_t holds, so subtracting by negating min
    // first would overflow.
    EXPECT_EQ(saturating_sub(0, min), max);
    EXPECT_EQ(saturating_sub(-10, max), min);
    EXPECT_EQ(saturating_add(int64_t{100}, max), max);
    EXPECT_EQ(saturating_add(int64_t{-100}, min), min);
    EXPECT_EQ(saturating_add(int64_t{-100}, int64_t{30}), -70);
}

}
}
