#pragma once
// The program's PNG writer: a picture written row by row through zlib, a band of rows at
// a time, into any sink, so that a picture need not be held whole. The tools' pictures
// are 8-bit RGB (any size the format allows: 1 to 2,147,483,647 pixels each way); the
// importer's sheets are 8-bit palette pictures, made in memory.
#include "base/error.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace vorlanth::pack {

// The largest width and height of a PNG picture.
inline constexpr uint32_t max_png_side = 0x7FFFFFFF;

// Where a picture's rows come from when it is made a band at a time: rows(context, first,
// count) gives rows [first, first + count), `width` pixels each, one after another, valid
// until the next call; null when it has no memory for them.
struct RowSource {
    const uint32_t* (*rows)(void* context, uint32_t first, uint32_t count) = nullptr;
    void* context = nullptr;
};

// Where the file's bytes go, in order: write(context, bytes) takes the next ones, or gives
// the error that stops the writing.
struct ByteSink {
    Status (*write)(void* context, std::span<const unsigned char> bytes) = nullptr;
    void* context = nullptr;
};

// Writes `width` x `height` pixels of 0x00RRGGBB, asked from `source` `band` rows at a time
// (fewer for the last band), as an 8-bit RGB PNG. The sizes are the caller's to check
// (each 1 to max_png_side, a band of at least 1). Fails with OutOfMemory when zlib or the
// source has no memory, or with the sink's error.
Status write_rgb_png(const ByteSink& out, const RowSource& source, uint32_t width, uint32_t height, uint32_t band);

// An 8-bit palette PNG in memory: `width` x `height` indices into `palette` (0x00RRGGBB,
// 1 to 256 colours), row after row. The caller checks the sizes and that every index names
// a colour. Fails with OutOfMemory when zlib has no memory.
Result<std::vector<uint8_t>> encode_palette_png(std::span<const uint8_t> indices, uint32_t width, uint32_t height,
                                                std::span<const uint32_t> palette);

}
