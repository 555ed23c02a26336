#pragma once
// The texts of the image: its lists of name-table writes become the lines of texts.zon
// (status line, the screens between levels, the warp zone and the six end messages), and
// its background patterns become the 43 glyphs of font.png.
#include "base/error.hpp"
#include "import/output.hpp"
#include "import/rom.hpp"
#include "pack/texts.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorlanth::import {

// One record of a list of name-table writes: `count` cells from `address` on (a cell of a
// 32-column name table; 960 and above is its attribute area) get the bytes of `data`, or
// all get data[0] when `repeat` is set.
struct NameTableWrite {
    std::span<const uint8_t> data;  // view into the image
    uint8_t count = 0;              // 0 to 63
    uint16_t address = 0;           // 0 to 1023
    bool repeat = false;
};

// The first address of the attribute area.
inline constexpr uint16_t attribute_area = 960;

// A record read from a list, and where the next one starts. No write: the list ended at a
// record whose first byte is the terminator (then `next` is that byte's position).
struct NameTableStep {
    std::optional<NameTableWrite> write;
    size_t next = 0;
};

// The two codes that the image chooses itself: the dash (byte 1672) and the plus (byte 2137).
struct CharCodes {
    uint8_t dash = 0;
    uint8_t plus = 0;
};

// The text of a tile code: digits, capitals, the blank (36) and the few signs; "?" for a
// code the table does not know.
std::string_view text_of_code(const CharCodes& codes, uint8_t code);

// The end messages of the texts, one for each list of the image; end-message lines of
// the levels number them.
inline constexpr size_t end_message_count = 6;

// The 43 characters of the imported font, in glyph order (44 bytes: "×" takes two).
inline constexpr std::string_view font_chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -\u00D7!$+.";
inline constexpr size_t font_glyphs = 43;

// The tile code whose pattern is glyph i of the font.
std::array<uint8_t, font_glyphs> font_codes(const CharCodes& codes);

// The lines of the list at `offset`, one per record below the attribute area, in order.
// CannotImport for a bad record or a list that runs out of the image.
Result<std::vector<pack::TextLine>> decode_rom_text(RomBytes rom, size_t offset, uint8_t terminator);

// The font sheet: 128 x 24 pixels of the colours 0 to 3, glyph i in cell (i mod 16,
// i div 16), the five cells after the last glyph empty.
inline constexpr uint32_t font_sheet_width = 128;
inline constexpr uint32_t font_sheet_height = 24;

// The texts record of the image. CannotImport for an image whose texts or palettes fail
// their tests, or whose texts need a character the font lacks.
Result<pack::Texts> texts_from_rom(RomBytes rom);

// The texts step: appends "texts.zon" and then "font.png". CannotImport, or the failure of
// the picture's encoding.
Status append_texts(RomBytes rom, MemberFiles& files);

}
