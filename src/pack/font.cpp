/*
 * Turns text into code points and back, and holds a font's character list to its sheet and to the
 * texts drawn with it. check_font decodes the list, compares its length with the sheet's cells,
 * and then has find_missing_font_char look for a gap. The UTF-8 test has to come first, because
 * the search takes a list that does not decode as an empty one.
 */
#include "pack/font.hpp"

#include "pack/area_text.hpp"
#include "base/utf8.hpp"

#include <algorithm>

namespace vorlanth::pack {

std::optional<std::vector<uint32_t>> decode_utf8(std::string_view text) {
    std::vector<uint32_t> codes;
    // A code point takes at least one byte, so this one reservation is enough for any text.
    codes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t code = 0;
        const size_t length = decode_utf8_at(text, i, code);
        // A length of 0 marks bytes that do not decode; going on with it would also leave i where
        // it is for ever.
        if (length == 0) return std::nullopt;
        codes.push_back(code);
        i += length;
    }
    return codes;
}

std::string encode_utf8(uint32_t code) {
    // Swapped before encoding, so that the returned text is itself valid UTF-8 and can go into a
    // problem text.
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = replacement_character;
    std::string out;
    append_utf8(out, code);
    return out;
}

uint64_t glyph_count(const Sheet& sheet) {
    // Each side is rounded down on its own, so a strip of less than 8 pixels holds no glyph: 130 x
    // 20 gives 16 * 2 = 32.
    return uint64_t{sheet.width / 8} * uint64_t{sheet.height / 8};
}

namespace {

bool has_char(std::span<const uint32_t> chars, uint32_t c) {
    return std::find(chars.begin(), chars.end(), c) != chars.end();
}

// The first character of `lines` that `chars` lacks, U+FFFD for a text that is not UTF-8
// (whatever `chars` holds), or none.
std::optional<uint32_t> find_missing_char_in_lines(std::span<const uint32_t> chars,
                                                   std::span<const TextLine> lines) {
    for (const TextLine& line : lines) {
        const auto codes = decode_utf8(line.text);
        if (!codes) return replacement_character;
        for (uint32_t c : *codes) {
            if (!has_char(chars, c)) return c;
        }
    }
    return std::nullopt;
}

}

std::optional<uint32_t> find_missing_font_char(const Texts& texts) {
    const std::vector<uint32_t> chars = decode_utf8(texts.font.chars).value_or(std::vector<uint32_t>{});
    const std::span<const TextLine> lists[] = {
        texts.status.lines,    texts.screens.lives.lines, texts.screens.time_up,
        texts.screens.game_over, texts.warp_zone.lines,
    };
    for (auto lines : lists) {
        if (auto c = find_missing_char_in_lines(chars, lines)) return c;
    }
    for (const TextMessage& message : texts.messages) {
        if (auto c = find_missing_char_in_lines(chars, message)) return c;
    }
    for (uint32_t digit = '0'; digit <= '9'; ++digit) {
        if (!has_char(chars, digit)) return digit;
    }
    if (const auto& ten = texts.screens.lives.ten) {
        if (!has_char(chars, ten->mark)) return ten->mark;
    }
    return std::nullopt;
}

Status check_font(std::string_view file, const Texts& texts, const Sheet& font_sheet, Problem& problem) {
    const auto chars = decode_utf8(texts.font.chars);
    if (!chars) return report(problem, join_text(file, ": the font's characters are not UTF-8"));
    const uint64_t characters = chars->size();
    const uint64_t glyphs = glyph_count(font_sheet);
    // Spare glyphs are allowed; only a character without a cell is refused.
    if (characters > glyphs)
        return report(problem, join_text(file, ": ", characters, " characters, ", glyphs, " glyphs"));
    if (auto missing = find_missing_font_char(texts))
        return report(problem, join_text(file, ": the font has no '", encode_utf8(*missing), "'"));
    return {};
}

}
