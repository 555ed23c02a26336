/*
 * Paints console colours 0 to 63 into one picture in memory, then hands it to the PNG writer.
 * Running out of memory while painting is caught here and becomes an error status.
 */
#include "app/color_swatch.hpp"

#include "app/save_png.hpp"

#include <new>

namespace vorlanth {

namespace {

constexpr uint32_t swatch_width = 256;
constexpr uint32_t swatch_height = 240;

}

std::vector<uint32_t> draw_color_swatch(const import::ColourSettings& settings) {
    std::vector<uint32_t> pixels(size_t{swatch_width} * swatch_height, 0);
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t colour = import::compute_console_colour(static_cast<uint8_t>(i), settings);
        // Colour 37 gets left 80 and top 120; 16 columns by 4 rows cover the picture exactly.
        const uint32_t left = (i % 16) * 16, top = (i / 16) * 60;
        for (uint32_t y = top; y < top + 60; ++y)
            for (uint32_t x = left; x < left + 16; ++x) pixels[size_t{y} * swatch_width + x] = colour;
    }
    return pixels;
}

Status run_color_swatch(std::string_view path, const import::ColourSettings& settings) {
    std::vector<uint32_t> pixels;
    try {
        pixels = draw_color_swatch(settings);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
    return save_png(pixels, swatch_width, swatch_height, path);
}

}
