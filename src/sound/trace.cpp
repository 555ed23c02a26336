/*
 * Unpacks one frame's sound words, byte by byte, into a single readable line, and changes nothing
 * but the string it appends to.
 */
#include "sound/trace.hpp"

#include "sound/synth.hpp"

#include <charconv>

namespace vorlanth::sound {

void append_trace_line(std::string& out, uint32_t frame, std::span<const SoundCommand> words) {
    // A uint32_t has at most 10 decimal digits, so to_chars cannot run out of room and its error
    // code is not looked at.
    char number[16];
    auto append_number = [&](uint32_t value) {
        auto end = std::to_chars(number, number + sizeof number, value).ptr;
        out.append(number, end);
    };
    append_number(frame);
    out += ':';
    for (SoundCommand word : words) {
        if (is_level_command(word)) {
            out += " level=";
            append_number(command_byte(word, 1) & 0x7F);
            continue;
        }
        out += ' ';
        out += voice_name(static_cast<Voice>(command_byte(word, 1) & 7));
        const uint8_t reg = command_byte(word, 2);
        // Tested before the cast to Register, so the name and value lookups below only see numbers
        // up to silence_all.
        if (reg > static_cast<uint8_t>(Register::silence_all)) {
            out += " register=";   // never written by the sequencer
            append_number(reg);
            continue;
        }
        if (!register_has_value(static_cast<Register>(reg))) {
            out += ' ';
            out += register_name(static_cast<Register>(reg));
            continue;
        }
        out += '.';
        out += register_name(static_cast<Register>(reg));
        out += '=';
        // Each nibble gets its own digit, so the width is fixed: 15 is written as 0f.
        const uint8_t value = command_byte(word, 3);
        static constexpr char digits[] = "0123456789abcdef";
        out += digits[value >> 4];
        out += digits[value & 15];
    }
    out += '\n';
}

}
