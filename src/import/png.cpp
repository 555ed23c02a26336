#include "import/png.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace vorlanth::import {

namespace {

// Everything libpng's callbacks touch. Plain data only: libpng leaves a failing call with
// longjmp, which must not skip a destructor.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    unsigned char* data = nullptr;  // the file so far, from malloc
    size_t size = 0;
    size_t capacity = 0;
    bool out_of_memory = false;
};

void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}
void on_png_flush(png_structp) {}

void on_png_write(png_structp png, png_bytep bytes, size_t length) {
    auto* w = static_cast<PngWriter*>(png_get_io_ptr(png));
    if (length > w->capacity - w->size) {
        size_t capacity = w->capacity ? w->capacity : 4096;
        while (capacity - w->size < length) capacity *= 2;
        void* grown = std::realloc(w->data, capacity);
        if (!grown) {
            w->out_of_memory = true;
            png_error(png, "out of memory");
        }
        w->data = static_cast<unsigned char*>(grown);
        w->capacity = capacity;
    }
    std::memcpy(w->data + w->size, bytes, length);
    w->size += length;
}

png_voidp on_png_malloc(png_structp png, png_alloc_size_t size) {
    void* p = std::malloc(size);
    if (!p) static_cast<PngWriter*>(png_get_mem_ptr(png))->out_of_memory = true;
    return p;
}

void on_png_free(png_structp, png_voidp p) { std::free(p); }

struct PngWriterGuard {
    PngWriter* w;
    ~PngWriterGuard() {
        png_destroy_write_struct(&w->png, &w->info);
        std::free(w->data);
    }
};

constexpr png_color grey_palette[4] = {{0x00, 0x00, 0x00}, {0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF}};

// One picture: its size and its rows of colour numbers.
struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    png_bytepp rows = nullptr;
};

// Writes the whole file. Holds no C++ object with a destructor: libpng may longjmp back
// into it.
bool write_png(PngWriter* w, const PngPicture* p) {
    if (setjmp(png_jmpbuf(w->png))) return false;
    png_set_write_fn(w->png, w, on_png_write, on_png_flush);
    png_set_IHDR(w->png, w->info, p->width, p->height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(w->png, w->info, grey_palette, 4);
    png_write_info(w->png, w->info);
    png_write_image(w->png, p->rows);
    png_write_end(w->png, nullptr);
    return true;
}

// Encodes a picture whose row pointers the caller made.
Result<std::vector<uint8_t>> encode(const PngPicture& picture) {
    PngWriter w;
    w.png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &w, on_png_error, on_png_warning, &w, on_png_malloc,
                                      on_png_free);
    if (!w.png) return fail(Error::OutOfMemory);
    PngWriterGuard guard{&w};
    w.info = png_create_info_struct(w.png);
    if (!w.info) return fail(Error::OutOfMemory);
    if (!write_png(&w, &picture)) return fail(w.out_of_memory ? Error::OutOfMemory : Error::CannotImport);
    return std::vector<uint8_t>(w.data, w.data + w.size);
}

// Row pointers into a picture stored row after row.
Result<std::vector<png_bytep>> rows_of(const uint8_t* pixels, uint32_t width, uint32_t height) {
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(pixels) + size_t{y} * width;
    return rows;
}

}

Result<std::vector<uint8_t>> encode_grey_png(std::span<const uint8_t> pixels, uint32_t width, uint32_t height) {
    const size_t count = size_t{width} * height;
    if (count == 0 || pixels.size() < count) return fail(Error::CannotImport);
    for (size_t i = 0; i < count; ++i)
        if (pixels[i] > 3) return fail(Error::CannotImport);
    Result<std::vector<png_bytep>> rows = rows_of(pixels.data(), width, height);
    if (!rows) return fail(rows.error());
    return encode(PngPicture{width, height, rows->data()});
}

}
