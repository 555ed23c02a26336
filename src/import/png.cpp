/*
 * Checks a picture of colour numbers against its stated size and passes it on to the pack's
 * palette PNG writer.
 */
#include "import/png.hpp"

#include "pack/png_write.hpp"

namespace vorlanth::import {

Result<std::vector<uint8_t>> encode_grey_png(std::span<const uint8_t> pixels, uint32_t width, uint32_t height) {
    static constexpr uint32_t grey_palette[4] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
    // Widened before multiplying, so a large picture does not wrap at 32 bits where size_t is
    // wider.
    const size_t count = size_t{width} * height;
    if (count == 0 || pixels.size() < count) return fail(Error::CannotImport);
    for (size_t i = 0; i < count; ++i)
        if (pixels[i] > 3) return fail(Error::CannotImport);
    return pack::encode_palette_png(pixels.first(count), width, height, grey_palette);
}

}
