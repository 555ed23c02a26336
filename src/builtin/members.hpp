#pragma once
// The member files of the built-in pack, compiled into the program in pack order.
// Members with identical contents point at one copy of the bytes.
#include <cstdint>
#include <span>
#include <string_view>

namespace vorlanth::builtin {

struct Member {
    std::string_view name;
    std::span<const unsigned char> bytes;
};

std::span<const Member> members();

// The built-in pack's samples as the pack loader converts them (one channel of float
// values at 48,000 a second), made when the program is built, so that a start of the
// built-in pack converts nothing. By member name.
struct ConvertedSample {
    std::string_view name;
    std::span<const float> values;
};
std::span<const ConvertedSample> converted_samples();

}
