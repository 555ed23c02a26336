// The importer's grey pictures, decoded again.
#include "import/png.hpp"
#include "pack/image.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorlanth::import {
namespace {

// Each byte is widened before its shift, because a uint8_t promotes to int and a high byte shifted
// by 24 could overflow it. The caller must have four bytes from at on; 00 00 01 00 gives 256.
uint32_t big_endian(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The data of the first chunk of a type, from the file's bytes.
std::vector<uint8_t> chunk(const std::vector<uint8_t>& png, std::string_view type) {
    // Chunks begin after the 8-byte PNG signature. The condition keeps the length and type fields
    // inside the file before they are read.
    for (size_t at = 8; at + 8 <= png.size();) {
        const uint32_t length = big_endian(png, at);
        if (std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4) == type)
            return std::vector<uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + length);
        // Steps over the length, type and checksum, four bytes each, and the data.
        at += 12 + size_t{length};
    }
    return {};
}

TEST(GreyPng, IndexesAndTheFourGreys) {
    // The marked pixels are the first, the last and one in the second row, so a shifted or
    // transposed picture would not compare equal.
    std::vector<uint8_t> pixels(256 * 16, 0);
    pixels[0] = 3;
    pixels[256 * 15 + 255] = 2;
    pixels[256 + 7] = 1;
    pixels.resize(pixels.size() + 100, 3);  // beyond width x height: not used
    Result<std::vector<uint8_t>> png = encode_grey_png(pixels, 256, 16);
    ASSERT_TRUE(png);

    const std::vector<uint8_t> header = chunk(*png, "IHDR");
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(big_endian(header, 0), 256u);
    EXPECT_EQ(big_endian(header, 4), 16u);
    EXPECT_EQ(header[8], 8);   // bits a pixel
    EXPECT_EQ(header[9], 3);   // palette
    EXPECT_EQ(chunk(*png, "PLTE"), (std::vector<uint8_t>{0, 0, 0, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xFF, 0xFF, 0xFF}));

    pack::Sheet sheet;
    std::string error;
    ASSERT_EQ(pack::decode_png_sheet(*png, sheet, error), pack::PngFailure::none) << error;
    EXPECT_EQ(sheet.width, 256u);
    EXPECT_EQ(sheet.height, 16u);
    pixels.resize(256 * 16);
    EXPECT_EQ(sheet.pixels, pixels);
}

TEST(GreyPng, RefusesWhatIsNoPicture) {
    const std::vector<uint8_t> four{0, 1, 2, 3};
    struct Case {
        std::vector<uint8_t> pixels;
        uint32_t width, height;
    };
    // The last case has the four pixels that 2 x 2 needs, so only its value 4 can cause the
    // refusal.
    const Case cases[] = {
        {four, 0, 1},
        {four, 4, 0},
        {four, 5, 1},          // fewer pixels than the picture has
        {{0, 1, 4, 0}, 2, 2},  // a colour number above 3
    };
    for (const Case& c : cases) {
        Result<std::vector<uint8_t>> png = encode_grey_png(c.pixels, c.width, c.height);
        ASSERT_FALSE(png) << c.width << "x" << c.height;
        EXPECT_EQ(png.error(), Error::CannotImport);
    }
}

}
}
