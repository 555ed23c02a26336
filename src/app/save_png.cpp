#include "app/save_png.hpp"

#include "base/message.hpp"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace vorlanth {

namespace {

// Everything libpng's callbacks touch. Plain data only: libpng leaves a failing call with
// longjmp, which must not skip a destructor.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    char message[256] = {};
};

void on_png_error(png_structp png, png_const_charp text) {
    auto* w = static_cast<PngWriter*>(png_get_error_ptr(png));
    std::strncpy(w->message, text ? text : "", sizeof w->message - 1);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Writes the header and the rows, asking `source` for `band` rows at a time. Each pixel is
// a 32-bit 0x00RRGGBB word; each row is turned into R, G, B bytes in `row` (width * 3 + 1
// bytes) first, which is quicker than libpng's own byte swapping and filler stripping.
// Holds no C++ object with a destructor: libpng may longjmp back into it.
bool write_png_rows(PngWriter* w, const RowSource& source, uint32_t width, uint32_t height, uint32_t band,
                    uint8_t* row) {
    if (setjmp(png_jmpbuf(w->png))) return false;
    png_init_io(w->png, w->file);
    png_set_IHDR(w->png, w->info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Pictures of flat colours: leaving the rows unfiltered packs them as small and costs
    // a fraction of the time that choosing a filter per row takes.
    png_set_filter(w->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // The fastest level: long runs of one colour still pack well, at a small part of the
    // time the default level spends looking for longer matches. A smaller match table
    // (memory level 4) packs these pictures as small and is cleared faster as the window
    // slides along a large picture.
    png_set_compression_level(w->png, 1);
    png_set_compression_mem_level(w->png, 4);
    png_write_info(w->png, w->info);
    for (uint32_t first = 0; first < height; first += band) {
        const uint32_t count = std::min(band, height - first);
        const uint32_t* rows = source.rows(source.context, first, count);
        for (uint32_t y = 0; y < count; ++y) {
            const uint32_t* src = rows + static_cast<size_t>(y) * width;
            uint8_t* dst = row;
            // Each pixel as one 4-byte store of R, G, B and a byte the next pixel
            // overwrites (the row has one byte to spare for the last).
            for (uint32_t x = 0; x < width; ++x, dst += 3) {
                const uint32_t rgb = __builtin_bswap32(src[x] << 8);
                std::memcpy(dst, &rgb, 4);
            }
            png_write_row(w->png, row);
        }
    }
    png_write_end(w->png, nullptr);
    return true;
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
    if (width == 0 || height == 0 || band == 0) return fail(Error::Sdl);

    const std::string name(path);
    std::vector<uint8_t> row;
    try {
        row.resize(size_t{width} * 3 + 1);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
    PngWriter w;
    w.file = std::fopen(name.c_str(), "wb");
    if (w.file == nullptr) {
        log_sdl_error("Couldn't open " + name + ": " + std::strerror(errno));
        return fail(Error::Sdl);
    }
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, on_png_error, on_png_warning);
    if (w.png) w.info = png_create_info_struct(w.png);
    bool written = w.png && w.info && write_png_rows(&w, source, width, height, band, row.data());
    if (!w.png || !w.info) std::strncpy(w.message, "Out of memory", sizeof w.message - 1);
    png_destroy_write_struct(&w.png, &w.info);
    if (std::fclose(w.file) != 0 && written) {
        written = false;
        std::strncpy(w.message, std::strerror(errno), sizeof w.message - 1);
    }
    if (!written) {
        log_sdl_error("Error writing " + name + ": " + w.message);
        return fail(Error::Sdl);
    }
    return {};
}

}
