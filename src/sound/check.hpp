#pragma once
// The rules a sound bank must keep beyond its types, held right after reading: every name a
// trigger or a note uses exists, effects fit the classic voices and the per-step budget,
// tracks have parts, lead voices and a loop part in range, and no voice can start an
// endless run of zero-length notes. The first broken rule writes its message and ends the
// check; the pack loader puts the sound file's name in front of it.
#include "base/error.hpp"
#include "base/problem.hpp"
#include "sound/bank.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlanth::sound {

enum class Check : uint8_t { passed, refused };

// Holds the bank to every rule, tracks last (death to invincible, then the area tracks).
// On `refused` the first broken rule's message has been appended to `message`;
// OutOfMemory when the message cannot grow.
Result<Check> check_sound_bank(const SoundBank& bank, std::string& message);

// The rules of one track, the same way.
Result<Check> check_sound_track(const SoundBank& bank, const Track& track, std::string& message);

// An area's track number against the bank's area tracks: BadPack with the problem
// "<area file>: track <n>, the sound has <m>" when it is not below their number. An area
// without a track passes.
Status check_area_track(Problem& problem, const SoundBank& bank, std::string_view area_file,
                        std::optional<uint16_t> track);

}
