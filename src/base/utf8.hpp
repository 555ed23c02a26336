#pragma once
// Strict UTF-8 (RFC 3629): overlong forms, surrogates and codes above U+10FFFF are not
// valid sequences.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlanth {

// Decodes the sequence at s[i] (i < s.size()): its length in bytes and its code point,
// or 0 when the bytes there are not a valid sequence.
size_t decode_utf8_at(std::string_view s, size_t i, uint32_t& code);

// Appends the UTF-8 bytes of a code point (at most U+10FFFF).
void append_utf8(std::string& out, uint32_t code);

}
