#pragma once
// The words the sequencer writes for the synthesiser. One word, from its least significant
// byte: the opcode (0 a register write, bit 0 set a DAC level), the voice (or the level),
// the register tag and the value.
#include "sound/bank.hpp"

#include <cstdint>

namespace vorlanth::sound {

using SoundCommand = uint32_t;

// A step writes at most this many words.
inline constexpr size_t sound_queue_capacity = 226;

constexpr SoundCommand register_command(Voice voice, Register reg, uint8_t value) {
    return static_cast<uint32_t>(voice) << 8 | static_cast<uint32_t>(reg) << 16 | static_cast<uint32_t>(value) << 24;
}
constexpr SoundCommand register_command(Voice voice, RegisterWrite write) {
    return register_command(voice, write.reg, write.value);
}
constexpr SoundCommand level_command(uint8_t level) { return 1u | static_cast<uint32_t>(level & 0x7F) << 8; }

constexpr bool is_level_command(SoundCommand c) { return (c & 1) != 0; }
constexpr uint8_t command_byte(SoundCommand c, int byte) { return static_cast<uint8_t>(c >> (8 * byte)); }

}
