/*
 * Writes characters and numbers as 8 x 8 glyphs. A character's place in the font's list gives its
 * glyph number, which gives its cell on the font sheet, and the cell's pixels go through a palette
 * into the target. All drawing here ends in draw_glyph, which clips, so callers may pass positions
 * partly or wholly outside the frame. Numbers are written from the last digit leftwards, as
 * division by 10 yields them.
 */
#include "draw/text.hpp"

#include "base/utf8.hpp"

#include <array>

namespace vorlanth::draw {

namespace {

// With 256 entries no 8-bit sheet value falls outside it, so a shadow has no holes from the
// palette check in draw_glyph.
const std::array<uint32_t, 256> shadow_palette{};  // black for every glyph value

// Callers check first because their decoding loops step by the decoded length, and a length of 0
// would never end.
bool is_valid_utf8(std::string_view text) {
    uint32_t code = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = decode_utf8_at(text, i, code);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}

// Counts characters, not bytes: in "AéB" the B is glyph 2 although it starts at byte 3. For a
// repeated character the first place wins, and a broken list is still searched up to the break.
std::optional<uint32_t> find_glyph(const pack::Font& font, uint32_t character) {
    uint32_t code = 0;
    uint32_t glyph = 0;
    for (size_t i = 0; i < font.chars.size(); ++glyph) {
        const size_t n = decode_utf8_at(font.chars, i, code);
        if (n == 0) return std::nullopt;
        if (code == character) return glyph;
        i += n;
    }
    return std::nullopt;
}

void draw_glyph(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
                uint32_t glyph, int64_t x, int64_t y) {
    const pack::Sheet& sheet = pack.font_sheet;
    // A sheet narrower than one glyph would make per_row 0 and the divisions below invalid.
    if (sheet.width < 8) return;
    const uint32_t per_row = sheet.width / 8;
    // On a sheet 128 wide, 16 glyphs fit in a row, so glyph 35 lies at x 24, y 16.
    const uint64_t sheet_x = static_cast<uint64_t>(glyph % per_row) * 8;
    const uint64_t sheet_y = static_cast<uint64_t>(glyph / per_row) * 8;
    if (sheet_y >= sheet.height) return;
    // A glyph cut off by the sheet's lower edge keeps the rows it has: height 20 with sheet_y 16
    // leaves 4.
    const int64_t sheet_rows = static_cast<int64_t>(std::min<uint64_t>(sheet.height - sheet_y, 8));

    const ClipBox box = clip_box(target);
    const IndexRange cols = visible_range(x, 8, box.left, box.right);
    const IndexRange rows = visible_range(y, sheet_rows, 0, box.rows);
    if (cols.first == cols.end) return;
    for (int64_t i = rows.first; i < rows.end; ++i) {
        const uint8_t* src = sheet.pixels.data() + (sheet_y + static_cast<uint64_t>(i)) * sheet.width + sheet_x;
        // This is the start of the row without x, which may be negative; x + j is inside the row
        // for each visible column.
        uint32_t* dst = target.pixels.data() + static_cast<uint64_t>(y + i) * target.width;
        for (int64_t j = cols.first; j < cols.end; ++j) {
            const uint8_t v = src[j];
            if (v != 0 && v < palette.size()) dst[x + j] = palette[v];
        }
    }
}

void draw_text(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
               std::span<const uint32_t> sign_palette, const pack::TextLine& line, int64_t offset_x,
               int64_t offset_y) {
    draw_characters(target, pack, palette, sign_palette, line.text, offset_x + 8 * int64_t{line.x},
                    offset_y + 8 * int64_t{line.y});
}

void draw_characters(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
                     std::span<const uint32_t> sign_palette, std::string_view text, int64_t x, int64_t y) {
    if (!pack.texts || !is_valid_utf8(text)) return;
    const pack::Font& font = pack.texts->font;
    uint32_t code = 0;
    for (size_t i = 0; i < text.size(); x += 8) {
        i += decode_utf8_at(text, i, code);
        if (const auto glyph = find_glyph(font, code))
            draw_glyph(target, pack, code == font.sign ? sign_palette : palette, *glyph, x, y);
    }
}

void draw_number(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
                 const pack::TextNumber& number, uint32_t value, int64_t offset_x) {
    if (!pack.texts || number.digits == 0) return;
    const pack::Font& font = pack.texts->font;
    const int64_t y = 8 * int64_t{number.y};
    // Starts at the rightmost cell. With x 3, 3 digits and no offset, 47 puts 7 at pixel 40, 4 at
    // 32 and 0 at 24.
    int64_t x = (int64_t{number.x} + number.digits - 1) * 8 + offset_x;
    for (uint32_t k = 0; k < number.digits; ++k, x -= 8) {
        const auto glyph = find_glyph(font, '0' + value % 10);
        if (!glyph) return;
        draw_glyph(target, pack, palette, *glyph, x, y);
        value /= 10;
    }
}

void draw_shadowed_character(const DrawTarget& target, const pack::Pack& pack,
                             std::span<const uint32_t> palette, uint32_t character, int64_t x) {
    if (!pack.texts) return;
    const auto glyph = find_glyph(pack.texts->font, character);
    if (!glyph) return;
    // The shadow goes first so that the character covers it where they overlap.
    draw_glyph(target, pack, shadow_palette, *glyph, x + 1, 9);
    draw_glyph(target, pack, palette, *glyph, x, 8);
}

int64_t draw_shadowed_number(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
                             uint32_t value, uint32_t digits, int64_t x) {
    // k runs from the right: 3 digits from x 16 are drawn at 32, 24 and 16, and 40 is returned.
    // With 0 digits nothing is drawn and x comes back unchanged.
    for (uint32_t k = digits; k > 0; --k) {
        draw_shadowed_character(target, pack, palette, '0' + value % 10, x + 8 * (int64_t{k} - 1));
        value /= 10;
    }
    return x + 8 * int64_t{digits};
}

std::string_view cut_to_characters(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] is the first byte left out, and it exists because the text is longer than the
    // limit. If it continues a character, the cut fell inside one: "aé" with limit 2 gives "a".
    size_t end = limit;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

uint32_t count_digits(uint32_t value) {
    // Starts at 1 so that 0 counts as one digit; 100 is divided twice and gives 3.
    uint32_t n = 1;
    while (value >= 10) {
        value /= 10;
        ++n;
    }
    return n;
}

}
