// The program's PNG writer: RGB pictures a band at a time and palette pictures in memory,
// decoded again by libpng; a sink's error ends the writing.
#include "pack/image.hpp"
#include "pack/png_write.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <tuple>
#include <vector>

namespace vorlanth::pack {
namespace {

// A PNG file in memory, decoded by libpng to 0x00RRGGBB pixels row by row; empty when
// libpng refuses it.
std::vector<uint32_t> decode_rgb(const std::vector<uint8_t>& file, uint32_t& width, uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = image.width;
    height = image.height;
    std::vector<uint32_t> pixels(rgb.size() / 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    return pixels;
}

// The types of the file's chunks in order, with the number of IDAT chunks in a row as one.
std::string chunk_types(const std::vector<uint8_t>& file) {
    std::string types;
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t length = uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 | uint32_t{file[at + 2]} << 8 |
                                file[at + 3];
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        if (type != "IDAT" || !types.ends_with("IDAT ")) types += type + " ";
        at += 12 + size_t{length};
    }
    return types;
}

// Pixels that pack poorly: a little generator of values, the same on every run.
uint32_t scrambled(size_t i) {
    uint32_t x = static_cast<uint32_t>(i) * 2654435761u + 12345;
    x ^= x >> 15;
    return x * 2246822519u;
}

Status append(void* context, std::span<const unsigned char> bytes) {
    auto* file = static_cast<std::vector<uint8_t>*>(context);
    file->insert(file->end(), bytes.begin(), bytes.end());
    return {};
}

// The rows of a picture held whole, `width` apart, given a band at a time.
struct Whole {
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
};

const uint32_t* rows_of(void* context, uint32_t first, uint32_t) {
    const auto* whole = static_cast<const Whole*>(context);
    return whole->pixels.data() + size_t{first} * whole->width;
}

// RGB pictures of rows longer than a compressor block, of many bands, of one band, and
// of one pixel: libpng reads back every pixel.
TEST(PngWrite, RgbPicturesDecodeToTheirPixels) {
    for (const auto& [width, height, band] :
         {std::tuple{70000u, 2u, 1u}, {300u, 300u, 7u}, {3u, 5u, 5u}, {1u, 1u, 1u}}) {
        Whole whole{std::vector<uint32_t>(size_t{width} * height), width};
        for (size_t i = 0; i < whole.pixels.size(); ++i) whole.pixels[i] = scrambled(i) & 0xFFFFFF;
        std::vector<uint8_t> file;
        ASSERT_TRUE(write_rgb_png(ByteSink{.write = append, .context = &file},
                                  RowSource{.rows = rows_of, .context = &whole}, width, height, band));
        uint32_t w = 0, h = 0;
        EXPECT_EQ(decode_rgb(file, w, h), whole.pixels) << width << " x " << height;
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(chunk_types(file), "IHDR IDAT IEND ");
    }
}

// Palette pictures: the header names a palette of the given colours, the sheet reader
// gets the indices back, and libpng the colours.
TEST(PngWrite, PalettePicturesDecodeToTheirIndicesAndColours) {
    const std::vector<uint32_t> palette{0x000000, 0x123456, 0xFEDCBA, 0xFFFFFF};
    for (const auto& [width, height] : {std::tuple{16384u, 6u}, {256u, 16u}, {1u, 1u}}) {
        std::vector<uint8_t> indices(size_t{width} * height);
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(scrambled(i) % 4);
        Result<std::vector<uint8_t>> file = encode_palette_png(indices, width, height, palette);
        ASSERT_TRUE(file);
        EXPECT_EQ(chunk_types(*file), "IHDR PLTE IDAT IEND ");
        EXPECT_EQ((*file)[8 + 8 + 8], 8);  // bits a sample
        EXPECT_EQ((*file)[8 + 8 + 9], 3);  // palette

        Sheet sheet;
        std::string error;
        ASSERT_EQ(decode_png_sheet(*file, sheet, error), PngFailure::none) << error;
        EXPECT_EQ(sheet.width, width);
        EXPECT_EQ(sheet.height, height);
        EXPECT_EQ(sheet.pixels, indices);

        uint32_t w = 0, h = 0;
        const std::vector<uint32_t> colours = decode_rgb(*file, w, h);
        ASSERT_EQ(colours.size(), indices.size());
        for (size_t i = 0; i < indices.size(); ++i) ASSERT_EQ(colours[i], palette[indices[i]]) << i;
    }
}

// A sink that takes `room` bytes and then fails with NoSpaceLeft, counting its calls after
// the failure.
struct FullDisk {
    size_t room = 0;
    size_t taken = 0;
    int calls_after = 0;
    bool failed = false;
};

Status fill(void* context, std::span<const unsigned char> bytes) {
    auto* disk = static_cast<FullDisk*>(context);
    if (disk->failed) ++disk->calls_after;
    if (bytes.size() > disk->room - disk->taken) {
        disk->failed = true;
        return fail(Error::NoSpaceLeft);
    }
    disk->taken += bytes.size();
    return {};
}

// A picture of three IDAT chunks (a picture that packs poorly) whose writing runs out of
// room in the signature, the header, each chunk of data and the end: the sink's error
// comes back, and nothing more is written.
TEST(PngWrite, TheSinksErrorEndsTheWriting) {
    Whole whole{std::vector<uint32_t>(size_t{240} * 240), 240};
    for (size_t i = 0; i < whole.pixels.size(); ++i) whole.pixels[i] = scrambled(i) & 0xFFFFFF;
    const RowSource source{.rows = rows_of, .context = &whole};
    std::vector<uint8_t> file;
    ASSERT_TRUE(write_rgb_png(ByteSink{.write = append, .context = &file}, source, 240, 240, 16));
    ASSERT_EQ(chunk_types(file), "IHDR IDAT IEND ");
    ASSERT_GT(file.size(), 140000u) << "three IDAT chunks";
    for (size_t room : {size_t{0}, size_t{7}, size_t{20}, size_t{40}, size_t{70000}, size_t{140000}, file.size() - 1}) {
        FullDisk disk;
        disk.room = room;
        EXPECT_EQ(write_rgb_png(ByteSink{.write = fill, .context = &disk}, source, 240, 240, 16), fail(Error::NoSpaceLeft))
            << room;
        EXPECT_EQ(disk.calls_after, 0) << room;
    }
    FullDisk enough;
    enough.room = file.size();
    EXPECT_TRUE(write_rgb_png(ByteSink{.write = fill, .context = &enough}, source, 240, 240, 16));
}

const uint32_t* no_rows(void*, uint32_t, uint32_t) { return nullptr; }

TEST(PngWrite, ASourceWithoutRowsGivesOutOfMemory) {
    std::vector<uint8_t> file;
    EXPECT_EQ(write_rgb_png(ByteSink{.write = append, .context = &file}, RowSource{.rows = no_rows, .context = nullptr}, 4, 4, 2),
              fail(Error::OutOfMemory));
}

}
}
