#pragma once
// Saving 0x00RRGGBB pixels as an 8-bit RGB PNG file: the --shot, --map, --gallery and
// --color-swatch pictures. Any size the format allows (1 to 2,147,483,647 pixels each
// way) is written, a band of rows at a time, so that a picture need not be held whole.
// The file is written whole or not at all (see base/output_file.hpp).
#include "base/error.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace vorlanth {

// The largest width and height of a PNG picture.
inline constexpr uint32_t max_png_side = 0x7FFFFFFF;

// Writes `width` x `height` pixels, rows `width` apart, to the file at `path` (created or
// replaced). A block that does not hold width x height pixels, or an empty one, gives Sdl;
// a file that cannot be written gives the system's error (AccessDenied, NoSpaceLeft,
// FileTooBig, ...); the caller prints it with the path.
Status save_png(std::span<const uint32_t> pixels, uint32_t width, uint32_t height, std::string_view path);

// Where a picture's rows come from when it is made a band at a time: rows(context, first,
// count) gives rows [first, first + count), `width` pixels each, one after another, valid
// until the next call.
struct RowSource {
    const uint32_t* (*rows)(void* context, uint32_t first, uint32_t count) = nullptr;
    void* context = nullptr;
};

// The same for a picture asked from `source` `band` rows at a time (fewer for the last
// band): a width, height or band of 0, or a side past max_png_side, gives Sdl.
Status save_png(const RowSource& source, uint32_t width, uint32_t height, uint32_t band, std::string_view path);

}
