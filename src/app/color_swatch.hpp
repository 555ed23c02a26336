#pragma once
// --color-swatch: the 64 console colours the importer would produce with given settings.
#include "base/error.hpp"
#include "import/colour.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorlanth {

// The swatch picture, 256 x 240 pixels of 0x00RRGGBB: colour i fills the 16 x 60 block at
// ((i mod 16) x 16, (i div 16) x 60), so each row of blocks shows the 16 hues of a level.
std::vector<uint32_t> draw_color_swatch(const import::ColourSettings& settings);

// Draws the swatch and saves it as a PNG at `path` (save_png's errors).
Status run_color_swatch(std::string_view path, const import::ColourSettings& settings);

}
