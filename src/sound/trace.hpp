#pragma once
// The text of a sound trace: what one frame of the sequencer sends to the synthesiser.
#include "sound/sequencer.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace vorlanth::sound {

// Appends "<frame>:" and, per word in order, " level=<n>" (decimal), " <voice>.<register>=<xx>"
// (two lower-case hexadecimal digits) or " <voice> silence" / " <voice> silence_all", then
// a line feed. The caller writes no line for a frame without words.
void append_trace_line(std::string& out, uint32_t frame, std::span<const SoundCommand> words);

}
