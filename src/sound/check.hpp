#pragma once
// The rules a sound bank must keep beyond its types, held right after reading: every name a
// trigger or a note uses exists, effects fit the classic voices and the per-step budget,
// tracks have parts, lead voices and a loop part in range, and no voice can start an
// endless run of zero-length notes. The first broken rule ends the check with its problem,
// the sound file's name in front of it, in the load's problem record.
#include "base/error.hpp"
#include "base/problem.hpp"
#include "sound/bank.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlanth::sound {

// Holds the bank to every rule, tracks last (death to invincible, then the area tracks).
// BadPack with the first broken rule's problem "<file>: <message>" in `problem`. Without
// memory for the message std::bad_alloc goes up to the load (or the import), which keeps
// no problem.
Status check_sound_bank(const SoundBank& bank, std::string_view file, Problem& problem);

// The rules of one track, the same way.
Status check_sound_track(const SoundBank& bank, const Track& track, std::string_view file, Problem& problem);

// An area's track number against the bank's area tracks: BadPack with the problem
// "<area file>: track <n>, the sound has <m>" when it is not below their number. An area
// without a track passes.
Status check_area_track(Problem& problem, const SoundBank& bank, std::string_view area_file,
                        std::optional<uint16_t> track);

}
