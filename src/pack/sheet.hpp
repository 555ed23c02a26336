#pragma once
// An 8-bit indexed picture read from a grayscale or palette PNG: one byte a pixel, row by
// row, no row padding. Index 0 is transparent.
#include <cstdint>
#include <optional>
#include <vector>

namespace vorlanth::pack {

struct Sheet {
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;

    uint8_t at(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Sheet&) const = default;
};

// Where a 16 x 16 tile graphic lies on a sheet of them, numbered left to right and top to
// bottom: its first pixel and its rows (at most 16; fewer where the sheet ends). None when
// the sheet is narrower than a graphic or the graphic lies below its end.
struct GraphicPlace {
    const uint8_t* first = nullptr;
    uint64_t rows = 0;
};

inline std::optional<GraphicPlace> place_graphic(const Sheet& sheet, uint32_t graphic) {
    if (sheet.width < 16) return std::nullopt;
    const uint32_t per_row = sheet.width / 16;
    const uint64_t sheet_x = static_cast<uint64_t>(graphic % per_row) * 16;
    const uint64_t sheet_y = static_cast<uint64_t>(graphic / per_row) * 16;
    if (sheet_y >= sheet.height) return std::nullopt;
    const uint64_t left = sheet.height - sheet_y;
    return GraphicPlace{sheet.pixels.data() + sheet_y * sheet.width + sheet_x, left < 16 ? left : 16};
}

}
