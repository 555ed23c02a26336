#pragma once
// The sound tool (--sound, --wav).
#include "app/guard/output_guard.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"
#include "pack/pack.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlanth {

// --wav holds at most this many frames: with more, the sizes of the WAV header pass 32 bits.
inline constexpr uint32_t max_wav_frames = 2684354;

// Plays one sound of the pack without a window: a named track ("death" ... "invincible"),
// an area's track ("area<n>") or an effect, for `frames` frames. Prints, frame by frame,
// the words the sequencer sends (one line per frame that sends any), or with a WAV output
// renders them through the synthesiser into a 16-bit mono 48 kHz WAV file, written frame
// by frame (whole or not at all, see base/output_file.hpp). A name that fits nothing stops
// the run with its message in `problem`, and so does a WAV file that cannot be written
// ("vorlanth: cannot write <path>: <ErrorName>"); a failed write of the trace returns its
// error.
Status run_sound_dump(const pack::Pack& pack, std::string_view name, uint32_t frames, CheckedOutput* wav_output,
                      Problem& problem);

}
