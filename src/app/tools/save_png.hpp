#pragma once
// Saving 0x00RRGGBB pixels as an 8-bit RGB PNG file: the --shot, --map, --gallery and
// --color-swatch pictures. Any size the format allows is written, a band of rows at a time
// (pack/png_write.hpp), so that a picture need not be held whole. The file is written whole
// or not at all (see base/output_file.hpp).
#include "base/error.hpp"
#include "base/output_file.hpp"
#include "pack/png_write.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace vorlanth {

// Writes `width` x `height` pixels, rows `width` apart, to the output at `target` (created
// or replaced). A file that cannot be written gives the system's error (AccessDenied,
// NoSpaceLeft, FileTooBig, ...); the caller prints it with the path. A size no picture may
// have writes nothing: a side past pack::max_png_side gives FileTooBig, as a file past the
// largest the system takes; an empty picture, or a block that does not hold width x height
// pixels, is the caller's mistake and gives Unexpected.
Status save_png(std::span<const uint32_t> pixels, uint32_t width, uint32_t height, fs::OutputTarget& target);

// The same into an output the caller started and finishes (fs::finish_outputs, with the
// run's other outputs): the picture is written whole but not put in place.
Status write_png(fs::OutputFile& out, std::span<const uint32_t> pixels, uint32_t width, uint32_t height);

// The same for a picture asked from `source` `band` rows at a time (fewer for the last
// band): a width, height or band of 0 gives Unexpected, a side past pack::max_png_side
// FileTooBig.
Status save_png(const pack::RowSource& source, uint32_t width, uint32_t height, uint32_t band,
                fs::OutputTarget& target);

}
