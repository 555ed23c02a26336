#pragma once
// Saving a block of 0x00RRGGBB pixels as an 8-bit RGB PNG file: the --shot, --map,
// --gallery and --color-swatch pictures.
#include "base/error.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace vorlanth {

// Writes `width` x `height` pixels, rows `width` apart, to the file at `path` (created or
// replaced). A block that does not hold width x height pixels, or an empty one, gives Sdl
// without a message; a file that cannot be written prints "vorlanth: SDL: <text>" and
// gives Sdl; no memory for a row of bytes gives OutOfMemory.
Status save_png(std::span<const uint32_t> pixels, uint32_t width, uint32_t height, std::string_view path);

}
