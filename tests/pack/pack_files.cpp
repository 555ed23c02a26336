/*
 * Builds PNG and WAV bytes in memory and keeps named members for a PackSource to read. write_png
 * spreads one value a pixel over the samples of each row and hands row pointers to write_rows,
 * where libpng pushes its output through append into the caller's vector. write_wav emits a
 * 44-byte header and then the samples, low byte first. MemberTable owns names and bytes in
 * storage, and table() rebuilds the views over them, so it has to be called again after a change.
 */
#include "pack/pack_files.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>

namespace vorlanth::pack::testing {

namespace {

void append(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    for (size_t i = 0; i < length; ++i) out->push_back(data[i]);
}

void flush(png_structp) {}

// Holds no object with a destructor: libpng may longjmp back into it.
bool write_rows(png_structp png, png_infop info, const PngSpec* spec, png_bytepp rows, std::vector<uint8_t>* out) {
    // A libpng error in the calls below jumps back here and turns into false; png and info are
    // left for write_png to destroy.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, append, flush);
    png_set_IHDR(png, info, spec->width, spec->height, spec->bit_depth, spec->color_type,
                 spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette has one entry for each index the depth can hold: 2 bits give 4 entries, and
    // index 1 becomes the colour (1, 254, 7).
    if (spec->color_type == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[256];
        int entries = 1 << spec->bit_depth;
        for (int i = 0; i < entries; ++i) palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), 7};
        png_set_PLTE(png, info, palette, entries);
    }
    png_write_info(png, info);
    // The rows carry at least one byte a sample whatever the depth, so libpng has to pack them: at
    // 2 bits, four row bytes become one.
    if (spec->bit_depth < 8) png_set_packing(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}

std::vector<uint8_t> write_png(const PngSpec& spec) {
    int channels = 1;
    if (spec.color_type == PNG_COLOR_TYPE_RGB) channels = 3;
    if (spec.color_type == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
    if (spec.color_type == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
    size_t bytes_per_sample = spec.bit_depth == 16 ? 2 : 1;
    size_t row_bytes = static_cast<size_t>(spec.width) * channels * bytes_per_sample;
    std::vector<uint8_t> image(row_bytes * spec.height);
    // A 16-bit sample gets the pixel value in both bytes, 0x12 becoming 0x1212, so byte order does
    // not matter. pixels must hold width * height values.
    for (size_t y = 0; y < spec.height; ++y)
        for (size_t x = 0; x < spec.width; ++x)
            for (int c = 0; c < channels; ++c)
                for (size_t b = 0; b < bytes_per_sample; ++b)
                    image[y * row_bytes + (x * channels + c) * bytes_per_sample + b] = spec.pixels[y * spec.width + x];
    std::vector<png_bytep> rows(spec.height);
    for (size_t y = 0; y < spec.height; ++y) rows[y] = image.data() + y * row_bytes;

    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = write_rows(png, info, &spec, rows.data(), &out);
    png_destroy_write_struct(&png, &info);
    // Thrown after the libpng structs are destroyed, so a failed write does not leak them.
    if (!ok) throw std::runtime_error("test PNG could not be written");
    return out;
}

std::vector<uint8_t> write_wav(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    auto put = [&](const char* s) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(s[i]));
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
    put("RIFF");
    // The RIFF size leaves out its own 8-byte start: 4 for WAVE, 24 for the format chunk and 8 for
    // the data chunk's header make 36.
    u32(36 + data_size);
    put("WAVE");
    put("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    put("data");
    u32(data_size);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return out;
}

void MemberTable::add(std::string name, std::vector<uint8_t> bytes) {
    storage.emplace_back(std::move(name), std::move(bytes));
}

void MemberTable::add_text(std::string name, std::string_view text) { add(std::move(name), bytes_of(text)); }

// Replaces in place, so the member keeps its position in the table; spans from an earlier table()
// call are stale until the next one.
void MemberTable::set(std::string_view name, std::vector<uint8_t> bytes) {
    for (auto& [n, b] : storage) {
        if (n == name) {
            b = std::move(bytes);
            return;
        }
    }
    add(std::string(name), std::move(bytes));
}

void MemberTable::set_text(std::string_view name, std::string_view text) { set(name, bytes_of(text)); }

const std::vector<PackFile>& MemberTable::table() {
    files.clear();
    for (const auto& [n, b] : storage) files.push_back(PackFile{n, std::span<const uint8_t>(b)});
    return files;
}

}
