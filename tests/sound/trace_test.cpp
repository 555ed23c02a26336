// Trace lines: how each kind of word is written.
#include "sound/trace.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vorlanth::sound {
namespace {

std::string line(uint32_t frame, const std::vector<SoundCommand>& words) {
    std::string out;
    append_trace_line(out, frame, words);
    return out;
}

TEST(TraceLine, EachKindOfWord) {
    EXPECT_EQ(line(12, {register_command(Voice::pulse1, Register::control, 0x9F),
                        register_command(Voice::pulse2, Register::sweep, 8),
                        register_command(Voice::noise, Register::silence, 0)}),
              "12: pulse1.control=9f pulse2.sweep=08 noise silence\n");
    // A level word prints its low seven bits in plain decimal; a value 0 prints two digits.
    EXPECT_EQ(line(0, {0x8501, level_command(0), register_command(Voice::sample, Register::high, 0),
                       register_command(Voice::saw, Register::silence_all, 0)}),
              "0: level=5 level=0 sample.high=00 saw silence_all\n");
    EXPECT_EQ(line(4294967295u, {register_command(Voice::triangle, Register::low, 0xFF)}),
              "4294967295: triangle.low=ff\n");
}

}
}
