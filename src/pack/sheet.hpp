#pragma once
// An 8-bit indexed picture read from a grayscale or palette PNG: one byte a pixel, row by
// row, no row padding. Index 0 is transparent.
#include <cstdint>
#include <vector>

namespace vorlanth::pack {

struct Sheet {
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;

    uint8_t at(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Sheet&) const = default;
};

}
