#pragma once
// A small pack built in memory for the drawing tests, and readers that turn frame pixels
// back into what the tests compare: glyphs as characters, colours at points.
#include "draw/target.hpp"
#include "game/game.hpp"
#include "pack/pack.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorlanth::testing {

// Colours of the fixture's palettes; each names its palette and entry so that a wrong
// palette shows in a failure message.
inline constexpr uint32_t backdrop = 0x102030;
inline constexpr uint32_t colour(uint32_t palette, uint32_t entry) { return 0xA00000 + palette * 0x100 + entry; }
inline constexpr uint32_t figure_colour(uint32_t palette, uint32_t entry) { return 0xB00000 + palette * 0x100 + entry; }
inline constexpr uint32_t glow_colour(uint32_t palette, uint32_t entry) { return 0xC00000 + palette * 0x100 + entry; }
inline constexpr uint32_t text_colour = 0xD0D0D0;
inline constexpr uint32_t sign_colour = 0xE0E000;

// The font's characters: glyph n shows chars[n]; '$' is the sign. Glyph n lights one
// pixel, at (n mod 8, n / 8) within its cell, so a reader can tell which glyph it is.
inline const std::string font_chars = "0123456789-$ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Tiles: graphic 0 all value 1, graphic 1 all value 2, graphic 2 row r value r mod 4,
// graphic 3 value 1 in its first column only. Tile n of the pack shows graphic n in
// palette n mod 2 (tile 0 too, to show that tile 0 is never drawn).
// Figures: picture 0 is 16 x 4 with value 1 in column 0 and 2 in column 15; picture 1 is
// 16 x 16 of value 1; picture 2 is 8 x 8 of value 3.
// One area: 4 tile palettes of 4 colours, 3 figure palettes, 2 glow palettes. One level,
// world 1 level 1, of that area.
pack::Pack make_pack();

// A Game on the fixture's area 0 with a map of `columns` x `rows` empty cells (tile 0),
// `players` players in play and the given view width; nothing else moves.
std::unique_ptr<game::Game> make_game(uint16_t columns, uint16_t rows, uint8_t players = 1, uint16_t view_width = 256);

// A look showing `pose` picture `frame`, visible.
game::LookRecord look_of(pack::PoseId pose, uint16_t frame = 0);

// Adds an object of a kind at whole pixels (x, y) with the next serial number.
game::Object& add_object(game::Game& game, int64_t x, int64_t y, game::ObjectPayload payload);

// An all-zero block of width x 240 pixels with a full target over it.
struct Canvas {
    std::vector<uint32_t> pixels;
    uint64_t width;
    explicit Canvas(uint64_t w, uint32_t fill = 0) : pixels(w * draw::frame_rows, fill), width(w) {}
    draw::DrawTarget target() { return draw::full_target(pixels, width); }
    uint32_t at(int64_t x, int64_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // How many pixels have this colour.
    size_t count(uint32_t c) const;
};

// The character whose glyph is drawn in the 8 x 8 cell at (x, y), '.' for an empty cell
// and '?' for anything else.
char read_glyph(const Canvas& canvas, int64_t x, int64_t y, uint32_t lit = text_colour);
// The characters of `cells` cells from (x, y) to the right.
std::string read_glyphs(const Canvas& canvas, int64_t x, int64_t y, int cells, uint32_t lit = text_colour);

}
