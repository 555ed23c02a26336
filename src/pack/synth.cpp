/*
 * Gives the new synthesiser views of the pack's sample values in pack order, without copying them,
 * leaving out samples past sound::max_samples.
 */
#include "pack/synth.hpp"

#include "pack/pack.hpp"

#include <algorithm>
#include <array>
#include <span>

namespace vorlanth::pack {

sound::Synth synth_for_pack(const Pack& pack) {
    std::array<std::span<const float>, sound::max_samples> samples{};
    const size_t count = std::min(pack.samples.size(), sound::max_samples);
    for (size_t i = 0; i < count; ++i) samples[i] = pack.samples[i].values;
    return sound::new_synth(pack.sound ? &*pack.sound : nullptr, std::span(samples).first(count));
}

}
