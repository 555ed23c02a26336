#pragma once
// Writing with the pack's 8 x 8 font: one glyph, a line of text, a fixed-width number and
// the shadowed numbers of the modern status bar. Without texts nothing is drawn.
#include "draw/target.hpp"
#include "pack/pack.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorlanth::draw {

// The glyph number of a character: its position among the font's `chars`; none when the
// font lacks it.
std::optional<uint32_t> find_glyph(const pack::Font& font, uint32_t character);

// Draws glyph `glyph` of the font sheet at (x, y). Value 0 and values the palette does
// not hold are not drawn.
void draw_glyph(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
                uint32_t glyph, int64_t x, int64_t y);

// Draws a line from cell (line.x, line.y) plus the pixel offset, one cell per character;
// the sign character in `sign_palette`, every other in `palette`. Nothing for a text that
// is not valid UTF-8; a character the font lacks leaves its cell empty.
void draw_text(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
               std::span<const uint32_t> sign_palette, const pack::TextLine& line, int64_t offset_x,
               int64_t offset_y);

// Draws `text` from pixel (x, y) as draw_text draws a line.
void draw_characters(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
                     std::span<const uint32_t> sign_palette, std::string_view text, int64_t x, int64_t y);

// Draws the lowest `number.digits` decimal digits of `value`, with leading zeros, at the
// number's cell shifted right by `offset_x`. A digit the font lacks ends the number: it
// and the digits left of it are not drawn.
void draw_number(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
                 const pack::TextNumber& number, uint32_t value, int64_t offset_x);

// Draws a character on the status row (y 8) at x, first in black one pixel right and down.
// Nothing when the font lacks it.
void draw_shadowed_character(const DrawTarget& target, const pack::Pack& pack,
                             std::span<const uint32_t> palette, uint32_t character, int64_t x);

// Draws `digits` digits of `value` on the status row from x, each shadowed; a digit the
// font lacks is skipped. Gives the x just right of the last digit.
int64_t draw_shadowed_number(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
                             uint32_t value, uint32_t digits, int64_t x);

// The first bytes of `text`, at most `limit`, ending on a character boundary, so that a
// cut never leaves a broken character (which would make the whole text invalid).
std::string_view cut_to_characters(std::string_view text, size_t limit);

// The number of decimal digits of `value` (1 for 0).
uint32_t count_digits(uint32_t value);

}
