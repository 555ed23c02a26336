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

// Where a picture's rows come from when it is made a band at a time: rows(context, first,
// count) gives rows [first, first + count), `width` pixels each, one after another, valid
// until the next call.
struct RowSource {
    const uint32_t* (*rows)(void* context, uint32_t first, uint32_t count) = nullptr;
    void* context = nullptr;
};

// The same for a picture asked from `source` `band` rows at a time (fewer for the last
// band), so that it need not be held whole: a width, height or band of 0 gives Sdl.
Status save_png(const RowSource& source, uint32_t width, uint32_t height, uint32_t band, std::string_view path);

}
