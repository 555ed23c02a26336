#pragma once
// PNG files in the tests: decoding a written picture to 0x00RRGGBB pixels, and writing
// an 8-bit grayscale sheet for a pack folder.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vorlanth::testing {

struct DecodedPng {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline std::optional<DecodedPng> read_png(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
    DecodedPng out{image.width, image.height, {}};
    out.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    return out;
}

inline bool write_gray_png(const std::filesystem::path& path, uint32_t width, uint32_t height,
                           const std::vector<uint8_t>& values) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_GRAY;
    return png_image_write_to_file(&image, path.c_str(), 0, values.data(), 0, nullptr) != 0;
}

}
