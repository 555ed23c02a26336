#pragma once
// PNG files in the tests: decoding a written picture to 0x00RRGGBB pixels, reading one
// of any size row by row with every chunk checked, and writing an 8-bit grayscale sheet
// for a pack folder.
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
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

// Reads an 8-bit RGB picture as the program writes it, without libpng's limits on its
// size: the signature, IHDR first, IEND last, every chunk's CRC, the compressed rows, each
// with filter 0, handed to `row` (y, the R, G, B bytes) as they come. False on the first
// fault, or when `row` says so.
inline bool read_png_rows(const std::filesystem::path& path, uint32_t& width, uint32_t& height,
                          const std::function<bool(uint32_t, std::span<const uint8_t>)>& row) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    auto u32 = [&](size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    if (file.size() < 8 || std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    std::vector<uint8_t> line;
    size_t filled = 0;
    uint32_t y = 0;
    bool ok = true, ended = false, first = true;
    for (size_t at = 8; ok && !ended;) {
        if (at + 12 > file.size()) {
            ok = false;
            break;
        }
        const uint32_t length = u32(at);
        if (length > file.size() - at - 12) {
            ok = false;
            break;
        }
        const std::string type = file.substr(at + 4, 4);
        const uint8_t* data = bytes + at + 8;
        uLong crc = crc32(0, bytes + at + 4, 4);
        if (length > 0) crc = crc32(crc, data, length);
        ok = crc == u32(at + 8 + length) && (type == "IHDR") == first;
        if (ok && type == "IHDR") {
            width = u32(at + 8);
            height = u32(at + 12);
            ok = length == 13 && data[8] == 8 && data[9] == 2 && data[10] == 0 && data[11] == 0 && data[12] == 0;
            line.resize(size_t{width} * 3 + 1);
        } else if (ok && type == "IDAT") {
            z.next_in = const_cast<uint8_t*>(data);
            z.avail_in = length;
            // Until the chunk is used up and the last row handed out did not fill the
            // line (inflate may hold more output for a full line).
            for (bool more = true; ok && more;) {
                z.next_out = line.data() + filled;
                z.avail_out = static_cast<uInt>(line.size() - filled);
                const int r = inflate(&z, Z_NO_FLUSH);
                ok = r == Z_OK || r == Z_STREAM_END || (r == Z_BUF_ERROR && z.avail_in == 0);
                filled = line.size() - z.avail_out;
                more = z.avail_out == 0 && r != Z_STREAM_END;
                if (ok && filled == line.size()) {
                    ok = y < height && line[0] == 0 && row(y, std::span(line).subspan(1));
                    ++y;
                    filled = 0;
                    more = more || z.avail_in > 0;
                }
            }
        } else if (ok && type == "IEND") {
            ended = true;
        }
        first = false;
        at += 12 + length;
    }
    inflateEnd(&z);
    return ok && ended && y == height && filled == 0;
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
