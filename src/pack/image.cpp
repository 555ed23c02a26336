#include "pack/image.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorlanth::pack {

namespace {

// Everything libpng's callbacks touch. Plain data only: libpng leaves a failing call with
// longjmp, which must not skip a destructor.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    bool out_of_memory = false;
    char message[256] = {};
};

void on_png_error(png_structp png, png_const_charp text) {
    auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
    std::strncpy(r->message, text ? text : "", sizeof r->message - 1);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_read(png_structp png, png_bytep out, size_t length) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (length > r->size - r->at) png_error(png, "unexpected end of file");
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
}

png_voidp on_png_malloc(png_structp png, png_alloc_size_t size) {
    void* p = std::malloc(size);
    if (!p) static_cast<PngReader*>(png_get_mem_ptr(png))->out_of_memory = true;
    return p;
}

void on_png_free(png_structp, png_voidp p) { std::free(p); }

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    bool indexed = false;  // palette or grayscale of at most 8 bits
};

// Reads the header and sets the reading up for one byte a pixel. Holds no C++ object with
// a destructor: libpng may longjmp back into it.
bool read_png_header(PngReader* r, PngHeader* h) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_set_read_fn(r->png, r, on_png_read);
    png_read_info(r->png, r->info);
    int color_type = 0;
    png_get_IHDR(r->png, r->info, &h->width, &h->height, &h->bit_depth, &color_type, nullptr, nullptr, nullptr);
    h->indexed = (color_type == PNG_COLOR_TYPE_PALETTE || color_type == PNG_COLOR_TYPE_GRAY) && h->bit_depth <= 8;
    if (!h->indexed) return true;
    if (h->bit_depth < 8) png_set_packing(r->png);  // one byte a pixel, values unchanged
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    if (png_get_rowbytes(r->png, r->info) != h->width) png_error(r->png, "unexpected row size");
    return true;
}

// Decodes the rows into `rows`, prepared by the caller. Same rule as above.
bool read_png_rows(PngReader* r, png_bytepp rows) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_read_image(r->png, rows);
    png_read_end(r->png, nullptr);
    return true;
}

struct PngGuard {
    PngReader* r;
    ~PngGuard() { png_destroy_read_struct(&r->png, &r->info, nullptr); }
};

uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The bytes of image data (the IDAT chunks) of a PNG file, from its list of chunks; a list
// that breaks off ends the count (libpng reports the broken file).
uint64_t image_data_size(std::span<const uint8_t> png) {
    uint64_t total = 0;
    size_t at = 8;  // past the signature
    while (at + 12 <= png.size()) {
        const uint64_t length = be32(png.data() + at);
        const uint8_t* type = png.data() + at + 4;
        if (length > png.size() - at - 12) break;
        if (std::memcmp(type, "IDAT", 4) == 0) total += length;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += 12 + static_cast<size_t>(length);
    }
    return total;
}

}

PngFailure decode_png_sheet(std::span<const uint8_t> bytes, Sheet& out, std::string& error_text) {
    PngReader r;
    r.data = bytes.data();
    r.size = bytes.size();
    r.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &r, on_png_error, on_png_warning, &r, on_png_malloc,
                                     on_png_free);
    if (!r.png) return PngFailure::out_of_memory;
    PngGuard guard{&r};
    r.info = png_create_info_struct(r.png);
    if (!r.info) return PngFailure::out_of_memory;
    PngHeader h;
    auto failed = [&] {
        if (r.out_of_memory) return PngFailure::out_of_memory;
        error_text = r.message;
        return PngFailure::broken;
    };
    if (!read_png_header(&r, &h)) return failed();
    if (!h.indexed) return PngFailure::not_indexed;

    if (h.width > max_sheet_side) {
        error_text = decimal(uint64_t{h.width}) + " pixels wide, more than " + decimal(max_sheet_side);
        return PngFailure::too_large;
    }
    if (h.height > max_sheet_side) {
        error_text = decimal(uint64_t{h.height}) + " pixels high, more than " + decimal(max_sheet_side);
        return PngFailure::too_large;
    }
    size_t width = h.width, height = h.height;
    // Deflate packs at most 1032 bytes into one: a header that claims more pixels than the
    // file's image data can hold is refused before they are allocated. Only the image data
    // counts, not the other chunks of the file.
    const uint64_t least_packed_bits = uint64_t{h.width} * h.height * static_cast<uint64_t>(h.bit_depth);
    if (least_packed_bits / 8 > image_data_size(bytes) * 1032) {
        error_text = "Not enough image data";
        return PngFailure::broken;
    }
    std::vector<uint8_t> pixels(width * height);
    std::vector<png_bytep> rows(height);
    for (size_t y = 0; y < height; ++y) rows[y] = pixels.data() + y * width;
    if (!read_png_rows(&r, rows.data())) return failed();

    out.pixels = std::move(pixels);
    out.width = h.width;
    out.height = h.height;
    return PngFailure::none;
}

Result<Sheet> load_sheet(const PackSource& source, std::string_view name) {
    Result<MemberBytes> member = read_pack_member(source, name);
    if (!member) return fail(member.error());
    Sheet sheet;
    std::string error_text;
    switch (decode_png_sheet(member->bytes(), sheet, error_text)) {
    case PngFailure::none: return sheet;
    case PngFailure::not_indexed: return report_file_problem(source, name, "not a grayscale or palette PNG");
    case PngFailure::broken:
    case PngFailure::too_large: return report_file_problem(source, name, error_text);
    case PngFailure::out_of_memory: return fail(Error::OutOfMemory);
    }
    return fail(Error::OutOfMemory);
}

}
