#pragma once
// One picture of the figure sheet drawn at a figure's position, in the area's figure
// palettes, mirrored, glowing or cut short as the options say.
#include "draw/target.hpp"
#include "pack/pack.hpp"

#include <cstdint>
#include <span>

namespace vorlanth::draw {

struct PictureOptions {
    std::span<const uint32_t> override{};  // colours for player pictures (player two); empty: none
    bool crop = false;                   // draw only the top crop_rows rows
    uint16_t crop_rows = 0;
    bool mirror = false;
    bool glow = false;                   // the glowing rows take one of the area's glow palettes
    uint8_t glow_phase = 0;              // which one, modulo their number
    bool fire = false;                   // player pictures take the looks' fire colours
};

// Draws `picture` for a figure at (x, y): column j and row i land at (x + dx + j,
// y + dy + i), or mirrored at x + dx + w - 1 - j (x + 2 * mirror_x - dx - 1 - j with a
// mirror axis). Sheet value 0 is transparent; a value the palette does not hold is
// skipped. Clipped to the target; nothing without looks.
void draw_picture(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area,
                  const pack::Picture& picture, const PictureOptions& options, int64_t x, int64_t y);

// The same for a position that may lie outside the 64-bit range: a figure's position plus
// an offset of any 64-bit value.
using WidePixels = __int128;
void draw_picture_wide(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area,
                       const pack::Picture& picture, const PictureOptions& options, WidePixels x, WidePixels y);

}
