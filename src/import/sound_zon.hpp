#pragma once
// The sound step: the image's area and event music, its effects and envelopes, the fixed
// triggers and stop writes, assembled into the sound bank and written as sound.zon.
#include "base/error.hpp"
#include "import/output.hpp"
#include "import/rom.hpp"
#include "sound/bank.hpp"

#include <cstdint>

namespace vorlanth::import {

// The area music bit that selection byte k (0 to 5) names: the number of its one set bit.
// CannotImport when the byte has no bit or several set.
Result<uint8_t> read_music_selection(RomBytes rom, size_t k);

// The whole bank. CannotImport for an image that the decoders refuse or whose bank the
// sound checks would refuse.
Result<sound::SoundBank> sound_bank_from_rom(RomBytes rom);

// Appends "sound.zon"; CannotImport, and then nothing is appended.
Status append_sound(RomBytes rom, MemberFiles& files);

}
