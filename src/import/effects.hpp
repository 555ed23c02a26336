#pragma once
// The image's sound effects as effects of the sound bank: for each of the 19 effects, the
// register writes its code makes frame by frame, rebuilt from the bytes that hold its
// length, registers and tables.
#include "base/error.hpp"
#include "import/rom.hpp"
#include "sound/bank.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace vorlanth::import {

// The most writes of one frame that the sound bank takes.
inline constexpr size_t max_effect_frame_writes = 8;

// The 19 effects in bank order. CannotImport for a length of 0 or beyond what the effect's
// tables hold, a note value above 100, a frame of more than eight writes, or a read
// outside the image.
Result<std::vector<sound::Effect>> decode_sound_effects(RomBytes rom);

}
