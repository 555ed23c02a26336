#pragma once
// Samples: WAV members decoded into one channel of 32-bit float values at 48,000 a second,
// the synthesiser's output format.
#include "base/error.hpp"
#include "pack/members.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::pack {

inline constexpr int sample_rate = 48000;

// A sample lasts at most 60 seconds, and the samples of a pack together at most 600: the
// conversion to 48,000 values a second can stretch a tiny file (one at 1 Hz becomes 48,000
// times longer), so a sample's length is held to these bounds before it is converted.
// A sample's length is its frames at 48,000 a second, rounded up.
inline constexpr uint64_t max_sample_seconds = 60;
inline constexpr uint64_t max_pack_sample_seconds = 600;
inline constexpr uint64_t max_sample_values = max_sample_seconds * sample_rate;
inline constexpr uint64_t max_pack_sample_values = max_pack_sample_seconds * sample_rate;

// The values are shared: entries of the same member, and copies of a Pack, point at one
// array (or at the program's own, for the built-in pack's samples).
struct Sample {
    std::span<const float> values;
    std::shared_ptr<const std::vector<float>> owned;   // holds `values` unless the program does
    bool operator==(const Sample& other) const { return std::ranges::equal(values, other.values); }
};

// Reads one member (its name already held to the plain-name rule) as a sample; a sample
// longer than max_sample_values is refused before it is converted.
Result<Sample> load_sample(const PackSource& source, std::string_view name);

// The samples of a sound bank, one per name in order: each name is held to the plain-name
// rule, then read and converted. A name given again, and a member whose bytes are those of
// a member converted before, is not converted again: its entry gets the same values. The
// entries together may last max_pack_sample_values. An SDL call that fails because one of
// its allocations failed gives OutOfMemory, without a problem: no member is broken for it.
Result<std::vector<Sample>> load_samples(const PackSource& source, const std::vector<std::string>& names);

}
