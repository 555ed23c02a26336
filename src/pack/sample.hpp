#pragma once
// Samples: WAV members decoded into one channel of 32-bit float values at 48,000 a second,
// the synthesiser's output format.
#include "base/error.hpp"
#include "pack/members.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::pack {

inline constexpr int sample_rate = 48000;

struct Sample {
    std::vector<float> values;
    bool operator==(const Sample&) const = default;
};

// Reads one member (its name already held to the plain-name rule) as a sample.
Result<Sample> load_sample(const PackSource& source, std::string_view name);

// The samples of a sound bank, one per name in order: each name is held to the plain-name
// rule, then read and converted. A name given twice is read twice.
Result<std::vector<Sample>> load_samples(const PackSource& source, const std::vector<std::string>& names);

}
