#pragma once
// The importer's PNG pictures, made in memory by the program's PNG writer.
#include "base/error.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace vorlanth::import {

// The importer's pictures (tiles.png, figures.png, font.png): pixels of the colour
// numbers 0 to 3, `width` a row, row after row, as an 8-bit palette PNG whose palette is
// 0x000000, 0x555555, 0xAAAAAA and 0xFFFFFF. Only the first width x height pixels are
// used. Fails with CannotImport when the picture is empty, the list is shorter than the
// picture or a pixel is above 3; OutOfMemory when zlib finds no memory.
Result<std::vector<uint8_t>> encode_grey_png(std::span<const uint8_t> pixels, uint32_t width, uint32_t height);

}
