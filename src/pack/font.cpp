#include "pack/font.hpp"

#include "pack/area_text.hpp"

#include <algorithm>
#include <new>

namespace vorlanth::pack {

std::optional<std::vector<uint32_t>> decode_utf8(std::string_view text) {
    std::vector<uint32_t> codes;
    codes.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    while (i < n) {
        const uint8_t b = byte(i);
        if (b < 0x80) {
            codes.push_back(b);
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must lie in; the
        // narrowed ranges refuse overlong forms, surrogates and codes above U+10FFFF.
        size_t length = 0;
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        uint32_t code = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            code = b & 0x0F;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            code = b & 0x07;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return std::nullopt;
        }
        if (n - i < length) return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const uint8_t c = byte(i + k);
            const uint8_t lo = k == 1 ? low : 0x80;
            const uint8_t hi = k == 1 ? high : 0xBF;
            if (c < lo || c > hi) return std::nullopt;
            code = (code << 6) | (c & 0x3F);
        }
        codes.push_back(code);
        i += length;
    }
    return codes;
}

std::string encode_utf8(uint32_t code) {
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = replacement_character;
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

uint64_t glyph_count(const Sheet& sheet) {
    return uint64_t{sheet.width / 8} * uint64_t{sheet.height / 8};
}

namespace {

bool has_char(std::span<const uint32_t> chars, uint32_t c) {
    return std::find(chars.begin(), chars.end(), c) != chars.end();
}

}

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

namespace {

Status check_font_chars(std::string_view file, const Texts& texts, const Sheet& font_sheet, Problem& problem) {
    const auto chars = decode_utf8(texts.font.chars);
    if (!chars) return report(problem, join_text(file, ": the font's characters are not UTF-8"));
    const uint64_t characters = chars->size();
    const uint64_t glyphs = glyph_count(font_sheet);
    if (characters > glyphs)
        return report(problem, join_text(file, ": ", characters, " characters, ", glyphs, " glyphs"));
    if (auto missing = find_missing_font_char(texts))
        return report(problem, join_text(file, ": the font has no '", encode_utf8(*missing), "'"));
    return {};
}

}

Status check_font(std::string_view file, const Texts& texts, const Sheet& font_sheet, Problem& problem) {
    try {
        return check_font_chars(file, texts, font_sheet, problem);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

}
