#pragma once
// The font checks: the font's characters are UTF-8 and no more than its glyphs, and every
// character the game can be asked to draw from the texts (every text, the digits, the
// lives screen's ten mark) is among them.
#include "base/error.hpp"
#include "base/problem.hpp"
#include "pack/sheet.hpp"
#include "pack/texts.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::pack {

inline constexpr uint32_t replacement_character = 0xFFFD;

// The code points of a UTF-8 text (RFC 3629: complete sequences in their shortest form, no
// surrogates, nothing above U+10FFFF); none when the text is not valid UTF-8.
std::optional<std::vector<uint32_t>> decode_utf8(std::string_view text);

// The UTF-8 form of a character; U+FFFD for a code that has none (a surrogate or a code
// above U+10FFFF).
std::string encode_utf8(uint32_t code);

// (sheet width / 8) x (sheet height / 8): the 8 x 8 cells of a font sheet.
uint64_t glyph_count(const Sheet& sheet);

// The first character the texts need and their font lacks: the texts of the status line,
// the lives screen, time up, game over, the warp zone and every message, in that order;
// then the digits 0 to 9; then the lives screen's ten mark. None when all are there.
// `chars` must be valid UTF-8 (checked first by check_font).
std::optional<uint32_t> find_missing_font_char(const Texts& texts);

// The font checks in their order; the first problem is stored with the texts file's name
// in front and gives BadPack.
Status check_font(std::string_view file, const Texts& texts, const Sheet& font_sheet, Problem& problem);

}
