#include "app/save_png.hpp"

#include "base/output_file.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace vorlanth {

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
Status write_chunk(fs::OutputFile& out, const char (&type)[5], std::span<const unsigned char> data) {
    std::array<unsigned char, 8> head{};
    put_u32(head.data(), static_cast<uint32_t>(data.size()));
    std::memcpy(head.data() + 4, type, 4);
    uLong crc = crc32(0, head.data() + 4, 4);
    if (!data.empty()) crc = crc32_z(crc, data.data(), data.size());  // a null buffer restarts the CRC
    std::array<unsigned char, 4> tail{};
    put_u32(tail.data(), static_cast<uint32_t>(crc));
    if (Status s = fs::write_output(out, head); !s) return s;
    if (Status s = fs::write_output(out, data); !s) return s;
    return fs::write_output(out, tail);
}

constexpr size_t block_size = 64 * 1024;

// The picture as a PNG stream: the signature and header, the rows (each a filter byte of
// 0, none, and the R, G, B bytes of its pixels) compressed into IDAT chunks, the end.
struct PngStream {
    fs::OutputFile& out;
    Deflate deflate;
    std::vector<unsigned char> raw;         // row bytes waiting for the compressor
    Block compressed;

    ~PngStream() { end_deflate(deflate); }

    Status idat(std::span<const unsigned char> bytes) { return write_chunk(out, "IDAT", bytes); }

    Status compress(Flush flush) {
        Status s =
            deflate_bytes(deflate, raw, flush, compressed, [&](std::span<const unsigned char> b) { return idat(b); });
        raw.clear();
        return s;
    }

    Status begin(uint32_t width, uint32_t height) {
        static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (Status s = fs::write_output(out, signature); !s) return s;
        std::array<unsigned char, 13> header{};
        put_u32(header.data(), width);
        put_u32(header.data() + 4, height);
        header[8] = 8;   // bits a sample
        header[9] = 2;   // RGB
        // compression, filter method and interlacing: all 0
        return write_chunk(out, "IHDR", header);
    }

    // Adds one row of `width` pixels.
    Status row(const uint32_t* pixels, uint32_t width) {
        raw.push_back(0);  // no filter: it packs these pictures as small and costs little
        for (uint32_t x = 0; x < width;) {
            if (raw.size() + 4 > raw.capacity()) {
                if (Status s = compress(Flush::more_follows); !s) return s;
            }
            // As many pixels as fit, each stored as one 4-byte word of R, G, B and a byte
            // that the next pixel overwrites (the block keeps one byte to spare).
            const size_t room = (raw.capacity() - raw.size() - 1) / 3;
            const uint32_t count = static_cast<uint32_t>(std::min<size_t>(room, width - x));
            const size_t at = raw.size();
            raw.resize(at + size_t{count} * 3 + 1);
            unsigned char* dst = raw.data() + at;
            for (uint32_t k = 0; k < count; ++k, dst += 3) {
                const uint32_t rgb = __builtin_bswap32(pixels[x + k] << 8);
                std::memcpy(dst, &rgb, 4);
            }
            raw.pop_back();
            x += count;
        }
        return {};
    }

    Status end() {
        if (Status s = compress(Flush::finish); !s) return s;
        return write_chunk(out, "IEND", {});
    }
};

Status write_png(fs::OutputFile& out, const RowSource& source, uint32_t width, uint32_t height, uint32_t band) {
    PngStream png{.out = out, .deflate = {}, .raw = {}, .compressed = {}};
    png.raw.reserve(block_size);
    png.compressed.bytes.resize(block_size);
    if (!start_deflate(png.deflate)) return fail(Error::OutOfMemory);
    if (Status s = png.begin(width, height); !s) return s;
    for (uint32_t first = 0; first < height; first += std::min(band, height - first)) {
        const uint32_t count = std::min(band, height - first);
        const uint32_t* rows = source.rows(source.context, first, count);
        if (rows == nullptr) return fail(Error::OutOfMemory);
        for (uint32_t y = 0; y < count; ++y) {
            if (Status s = png.row(rows + static_cast<size_t>(y) * width, width); !s) return s;
        }
    }
    return png.end();
}

// A picture held whole, given as one band.
struct WholePicture {
    const uint32_t* pixels = nullptr;
    uint32_t width = 0;
};

const uint32_t* rows_of_whole(void* context, uint32_t first, uint32_t) {
    const auto* picture = static_cast<const WholePicture*>(context);
    return picture->pixels + static_cast<size_t>(first) * picture->width;
}

}

Status save_png(std::span<const uint32_t> pixels, uint32_t width, uint32_t height, std::string_view path) {
    if (width == 0 || height == 0 || pixels.size() / width < height) return fail(Error::Sdl);
    WholePicture picture{.pixels = pixels.data(), .width = width};
    return save_png(RowSource{.rows = rows_of_whole, .context = &picture}, width, height, height, path);
}

Status save_png(const RowSource& source, uint32_t width, uint32_t height, uint32_t band, std::string_view path) {
    if (width == 0 || height == 0 || band == 0 || width > max_png_side || height > max_png_side) return fail(Error::Sdl);
    Result<fs::OutputFile> out = fs::create_output(path);
    if (!out) return fail(out.error());
    if (Status s = write_png(*out, source, width, height, band); !s) return s;
    return fs::finish_output(*out);
}

}
