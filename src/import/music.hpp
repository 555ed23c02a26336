#pragma once
// The image's music as tracks of the sound bank: each piece is read the way the console's
// own sound engine plays it (headers, four voices of note bytes, the length and frequency
// tables) and becomes parts of notes with their registers, envelopes, loop and DAC level.
#include "base/error.hpp"
#include "import/rom.hpp"
#include "sound/bank.hpp"

#include <cstdint>
#include <vector>

namespace vorlanth::import {

// One piece of music: area music or event music, and the bit 0 to 7 that selects it.
struct MusicSelector {
    bool area = false;
    uint8_t bit = 0;
};

// The frequency of note value n (0 to 100): the low timer byte, and the high one when the
// low byte is not 0; a low byte of 0 is a rest. CannotImport above 100.
struct NoteTimer {
    uint8_t low = 0;
    uint8_t high = 0;
    bool rest() const { return low == 0; }
};
Result<NoteTimer> read_note_timer(RomBytes rom, uint32_t n);

// The track of a piece. CannotImport when the data leaves the image or breaks a rule of the
// image's format (a note value above 100, an address below 0x8000, the two copies of an
// envelope-kind mask disagreeing, a DAC level above 127).
Result<sound::Track> decode_music_track(RomBytes rom, MusicSelector selector);

// The six envelopes that the notes name, in bank order: "castle_clear",
// "castle_clear_rest", "event", "event_rest", "area", "area_rest".
Result<std::vector<sound::Envelope>> read_music_envelopes(RomBytes rom);

}
