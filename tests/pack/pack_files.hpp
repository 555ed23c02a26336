#pragma once
// Small pack members made inside the tests: PNG sheets written with libpng, WAV files
// written byte by byte, and a table of members over which a PackSource reads.
#include "pack/members.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::pack::testing {

// The pixels of a PNG to write: one value a pixel, row by row. For colour types with
// more than one channel the value is repeated in every channel.
struct PngSpec {
    uint32_t width = 1;
    uint32_t height = 1;
    int bit_depth = 8;
    int color_type = 0;     // PNG_COLOR_TYPE_*
    bool interlaced = false;
    std::vector<uint8_t> pixels;
};

std::vector<uint8_t> write_png(const PngSpec& spec);

// A grayscale PNG of 8 bits whose pixel at (x, y) is value(x, y).
template <class F>
std::vector<uint8_t> gray_png(uint32_t width, uint32_t height, F value) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) spec.pixels[static_cast<size_t>(y) * width + x] = value(x, y);
    return write_png(spec);
}

// A PCM WAV of 16-bit samples, interleaved by channel.
std::vector<uint8_t> write_wav(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples);

// Member files owned by the test, and a source over them.
struct MemberTable {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> storage;
    std::vector<PackFile> files;

    void add(std::string name, std::vector<uint8_t> bytes);
    void add_text(std::string name, std::string_view text);
    void set(std::string_view name, std::vector<uint8_t> bytes);  // replaces or adds
    void set_text(std::string_view name, std::string_view text);
    const std::vector<PackFile>& table();  // the PackFile views, refreshed
};

inline std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}
