#include "pack/png_write.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace vorlanth::pack {

namespace {

// The compressor of the picture data, in one place so that another deflate can stand in
// for it. zlib at its fastest level: the pictures are flat colours, whose long runs pack
// well at a small part of the time the default level spends looking for longer matches;
// a smaller match table (memory level 4) packs them as small and is cleared faster as the
// window slides along a large picture.
struct Deflate {
    z_stream z{};
    bool started = false;
};

bool start_deflate(Deflate& d) {
    d.started = deflateInit2(&d.z, 1, Z_DEFLATED, 15, 4, Z_DEFAULT_STRATEGY) == Z_OK;
    return d.started;
}

void end_deflate(Deflate& d) {
    if (d.started) deflateEnd(&d.z);
    d.started = false;
}

// Whether more data follows the bytes given to the compressor, or they end the data.
enum class Flush : uint8_t { more_follows, finish };

// Compressed bytes waiting for their chunk. The buffer keeps its full size; `filled` says how
// much of it holds data, so the compressor writes straight into it.
struct Block {
    std::vector<unsigned char> bytes;
    size_t filled = 0;
};

// Compresses `in` (the end of the data with Flush::finish), handing each full block, and at
// the end the rest, to `flush_out`.
template <class FlushOut>
Status deflate_bytes(Deflate& d, std::span<const unsigned char> in, Flush flush, Block& out, FlushOut&& flush_out) {
    const bool last = flush == Flush::finish;
    d.z.next_in = const_cast<unsigned char*>(in.data());
    d.z.avail_in = static_cast<uInt>(in.size());
    for (;;) {
        d.z.next_out = out.bytes.data() + out.filled;
        d.z.avail_out = static_cast<uInt>(out.bytes.size() - out.filled);
        const int result = deflate(&d.z, last ? Z_FINISH : Z_NO_FLUSH);
        out.filled = out.bytes.size() - d.z.avail_out;
        if (result == Z_STREAM_ERROR) return fail(Error::OutOfMemory);
        if (out.filled == out.bytes.size() || (last && result == Z_STREAM_END && out.filled != 0)) {
            if (Status s = flush_out(std::span<const unsigned char>(out.bytes.data(), out.filled)); !s) return s;
            out.filled = 0;
        }
        if (last ? result == Z_STREAM_END : d.z.avail_in == 0 && d.z.avail_out != 0) return {};
    }
}

void put_u32(unsigned char* at, uint32_t v) {
    at[0] = static_cast<unsigned char>(v >> 24);
    at[1] = static_cast<unsigned char>(v >> 16);
    at[2] = static_cast<unsigned char>(v >> 8);
    at[3] = static_cast<unsigned char>(v);
}

// One chunk: its length, type, data and the CRC of type and data.
Status write_chunk(const ByteSink& out, const char (&type)[5], std::span<const unsigned char> data) {
    std::array<unsigned char, 8> head{};
    put_u32(head.data(), static_cast<uint32_t>(data.size()));
    std::memcpy(head.data() + 4, type, 4);
    uLong crc = crc32(0, head.data() + 4, 4);
    if (!data.empty()) crc = crc32_z(crc, data.data(), data.size());  // a null buffer restarts the CRC
    std::array<unsigned char, 4> tail{};
    put_u32(tail.data(), static_cast<uint32_t>(crc));
    if (Status s = out.write(out.context, head); !s) return s;
    if (Status s = out.write(out.context, data); !s) return s;
    return out.write(out.context, tail);
}

constexpr size_t block_size = 64 * 1024;

// The colour types of the header.
constexpr unsigned char rgb_colours = 2;
constexpr unsigned char palette_colours = 3;

// The picture as a PNG stream: the signature and header (and palette), the rows (each a
// filter byte of 0, none, and the bytes of its pixels) compressed into IDAT chunks, the
// end.
struct PngStream {
    const ByteSink& out;
    Deflate deflate;
    std::vector<unsigned char> raw;  // row bytes waiting for the compressor
    Block compressed;

    ~PngStream() { end_deflate(deflate); }

    Status idat(std::span<const unsigned char> bytes) { return write_chunk(out, "IDAT", bytes); }

    Status compress(Flush flush) {
        Status s =
            deflate_bytes(deflate, raw, flush, compressed, [&](std::span<const unsigned char> b) { return idat(b); });
        raw.clear();
        return s;
    }

    // Starts the file of a picture whose pixels take `pixel_size` bytes each. The buffers
    // are a block each, or less for a small picture (a sheet of the importer): the bytes
    // are the same, since the rows and their compressed data fit whole either way, and the
    // fresh pages of two blocks would cost a small picture more than packing it.
    Status begin(uint32_t width, uint32_t height, unsigned char colours, size_t pixel_size,
                 std::span<const uint32_t> palette) {
        if (!start_deflate(deflate)) return fail(Error::OutOfMemory);
        const uint64_t raw_size = uint64_t{height} * (uint64_t{width} * pixel_size + 1);
        raw.reserve(static_cast<size_t>(std::min<uint64_t>(block_size, raw_size + 1)));
        const uLong packed_bound = deflateBound(&deflate.z, static_cast<uLong>(std::min<uint64_t>(raw_size, block_size)));
        compressed.bytes.resize(std::min<size_t>(block_size, packed_bound));
        static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (Status s = out.write(out.context, std::span<const unsigned char>(signature)); !s) return s;
        std::array<unsigned char, 13> header{};
        put_u32(header.data(), width);
        put_u32(header.data() + 4, height);
        header[8] = 8;  // bits a sample
        header[9] = colours;
        // compression, filter method and interlacing: all 0
        if (Status s = write_chunk(out, "IHDR", header); !s) return s;
        if (palette.empty()) return {};
        std::vector<unsigned char> entries;
        for (uint32_t colour : palette) {
            entries.push_back(static_cast<unsigned char>(colour >> 16));
            entries.push_back(static_cast<unsigned char>(colour >> 8));
            entries.push_back(static_cast<unsigned char>(colour));
        }
        return write_chunk(out, "PLTE", entries);
    }

    // Adds one row of `width` pixels of `size` bytes each, which put(destination, first,
    // count) stores a run at a time; it may write one byte past the run's end, which the
    // block keeps to spare.
    template <class Put>
    Status row(uint32_t width, size_t size, Put&& put) {
        raw.push_back(0);  // no filter: it packs these pictures as small and costs little
        for (uint32_t x = 0; x < width;) {
            if (raw.size() + size + 1 > raw.capacity()) {
                if (Status s = compress(Flush::more_follows); !s) return s;
            }
            const size_t room = (raw.capacity() - raw.size() - 1) / size;
            const uint32_t count = static_cast<uint32_t>(std::min<size_t>(room, width - x));
            const size_t at = raw.size();
            raw.resize(at + size_t{count} * size + 1);
            put(raw.data() + at, x, count);
            raw.pop_back();
            x += count;
        }
        return {};
    }

    // A row of 0x00RRGGBB pixels as R, G and B bytes, each pixel stored as one 4-byte word
    // whose last byte the next pixel overwrites.
    Status rgb_row(const uint32_t* pixels, uint32_t width) {
        return row(width, 3, [pixels](unsigned char* dst, uint32_t first, uint32_t count) {
            for (uint32_t k = 0; k < count; ++k, dst += 3) {
                const uint32_t rgb = __builtin_bswap32(pixels[first + k] << 8);
                std::memcpy(dst, &rgb, 4);
            }
        });
    }

    // A row of palette indices, a byte each.
    Status index_row(const uint8_t* indices, uint32_t width) {
        return row(width, 1, [indices](unsigned char* dst, uint32_t first, uint32_t count) {
            std::memcpy(dst, indices + first, count);
        });
    }

    Status end() {
        if (Status s = compress(Flush::finish); !s) return s;
        return write_chunk(out, "IEND", {});
    }
};

Status append_bytes(void* context, std::span<const unsigned char> bytes) {
    auto* file = static_cast<std::vector<uint8_t>*>(context);
    file->insert(file->end(), bytes.begin(), bytes.end());
    return {};
}

}

Status write_rgb_png(const ByteSink& out, const RowSource& source, uint32_t width, uint32_t height, uint32_t band) {
    PngStream png{.out = out, .deflate = {}, .raw = {}, .compressed = {}};
    if (Status s = png.begin(width, height, rgb_colours, 3, {}); !s) return s;
    for (uint32_t first = 0; first < height; first += std::min(band, height - first)) {
        const uint32_t count = std::min(band, height - first);
        const uint32_t* rows = source.rows(source.context, first, count);
        if (rows == nullptr) return fail(Error::OutOfMemory);
        for (uint32_t y = 0; y < count; ++y) {
            if (Status s = png.rgb_row(rows + static_cast<size_t>(y) * width, width); !s) return s;
        }
    }
    return png.end();
}

Result<std::vector<uint8_t>> encode_palette_png(std::span<const uint8_t> indices, uint32_t width, uint32_t height,
                                                std::span<const uint32_t> palette) {
    std::vector<uint8_t> file;
    const ByteSink out{.write = append_bytes, .context = &file};
    PngStream png{.out = out, .deflate = {}, .raw = {}, .compressed = {}};
    if (Status s = png.begin(width, height, palette_colours, 1, palette); !s) return fail(s.error());
    for (uint32_t y = 0; y < height; ++y) {
        if (Status s = png.index_row(indices.data() + size_t{y} * width, width); !s) return fail(s.error());
    }
    if (Status s = png.end(); !s) return fail(s.error());
    return file;
}

}
