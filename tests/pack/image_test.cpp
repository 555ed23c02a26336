/*
 * Feeds PNG files built in memory to load_sheet and checks either the sheet that comes back or the
 * exact problem text. Most images come from the PNG helpers, while files whose header must
 * contradict their data are put together chunk by chunk. All of them pass through one function
 * that makes the bytes the sole member of a table and loads it by name. Between them the tests fix
 * which kinds of PNG are accepted, how pixels are laid out, and which sizes are refused.
 */
#include "pack/image.hpp"
#include "pack/pack_files.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

namespace vorlanth::pack {
namespace {

using testing::MemberTable;
using testing::PngSpec;
using testing::write_png;

// Loads `bytes` as the member "s.png"; the problem text, if any, goes to `problem`.
Result<Sheet> load(std::vector<uint8_t> bytes, Problem& problem) {
    static MemberTable t;
    // The table is static and outlives the call, so what an earlier load stored is dropped first.
    t.storage.clear();
    t.add("s.png", std::move(bytes));
    return load_sheet(source_of_table(t.table(), problem), "s.png");
}

PngSpec spec_of(uint32_t width, uint32_t height, int depth, int type) {
    PngSpec s;
    s.width = width;
    s.height = height;
    s.bit_depth = depth;
    s.color_type = type;
    s.pixels.resize(static_cast<size_t>(width) * height);
    // Pixels must fit the depth, or they could not come back unchanged: depth 2 allows 0 to 3.
    // Depth 16 stays at 256 values because a pixel here is one byte.
    const int values = depth >= 8 ? 256 : 1 << depth;
    // Adding the row number makes rows differ by more than their place in the sequence. At width 9
    // and depth 2, pixel 10 is (70 + 1) % 4 = 3.
    for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<uint8_t>((i * 7 + i / width) % values);
    return s;
}

TEST(Sheet, GrayscaleGivesItsGreyLevels) {
    std::vector<uint8_t> png = testing::gray_png(256, 160, [](uint32_t x, uint32_t y) { return (x + 3 * y) & 0xff; });
    Problem problem;
    Result<Sheet> sheet = load(png, problem);
    ASSERT_TRUE(sheet) << problem.text;
    EXPECT_EQ(sheet->width, 256u);
    EXPECT_EQ(sheet->height, 160u);
    ASSERT_EQ(sheet->pixels.size(), 40960u);
    EXPECT_EQ(sheet->at(0, 0), 0);
    // 17 + 3 * 2 = 23; with x and y swapped it would be 2 + 3 * 17 = 53.
    EXPECT_EQ(sheet->at(17, 2), 23);
    // The last pixel, where the pattern has wrapped: 732 & 0xff = 220.
    EXPECT_EQ(sheet->at(255, 159), (255 + 3 * 159) & 0xff);
}

// Indexed PNGs of every depth, interlaced or not, and widths that leave part of a byte
// or of a word at each row's end: the sheet holds each pixel's index, width bytes a row.
TEST(Sheet, IndexedImagesKeepTheirIndicesOneByteAPixel) {
    struct Row {
        int depth;
        int type;
        uint32_t width;
        bool interlaced;
    };
    // Width 7 at depth 4 takes 28 bits, so half of the fourth byte is padding; width 11 at depth 1
    // leaves five bits of its second byte unused. None of that padding may turn up as pixels.
    const Row rows[] = {
        {8, PNG_COLOR_TYPE_PALETTE, 5, false},  {8, PNG_COLOR_TYPE_PALETTE, 13, true},
        {4, PNG_COLOR_TYPE_PALETTE, 7, false},  {2, PNG_COLOR_TYPE_PALETTE, 9, false},
        {1, PNG_COLOR_TYPE_PALETTE, 11, false}, {2, PNG_COLOR_TYPE_PALETTE, 6, true},
        {4, PNG_COLOR_TYPE_GRAY, 3, false},     {2, PNG_COLOR_TYPE_GRAY, 5, false},
        {1, PNG_COLOR_TYPE_GRAY, 17, false},    {8, PNG_COLOR_TYPE_GRAY, 3, true},
    };
    for (const Row& row : rows) {
        PngSpec spec = spec_of(row.width, 4, row.depth, row.type);
        spec.interlaced = row.interlaced;
        Problem problem;
        Result<Sheet> sheet = load(write_png(spec), problem);
        ASSERT_TRUE(sheet) << problem.text;
        EXPECT_EQ(sheet->width, row.width);
        EXPECT_EQ(sheet->height, 4u);
        // Gray of a low depth is not stretched to the full range either: at depth 1 a white pixel
        // has to come back as 1, not 255.
        EXPECT_EQ(sheet->pixels, spec.pixels) << "depth " << row.depth << " type " << row.type;
    }
}

TEST(Sheet, OtherKindsAreRefused) {
    struct Row {
        int depth;
        int type;
    };
    // Gray at 16 bits is refused with the same text as colour, since a sheet keeps one byte a
    // pixel.
    const Row rows[] = {
        {8, PNG_COLOR_TYPE_RGB},
        {8, PNG_COLOR_TYPE_RGB_ALPHA},
        {8, PNG_COLOR_TYPE_GRAY_ALPHA},
        {16, PNG_COLOR_TYPE_GRAY},
        {16, PNG_COLOR_TYPE_RGB},
    };
    for (const Row& row : rows) {
        Problem problem;
        Result<Sheet> sheet = load(write_png(spec_of(4, 4, row.depth, row.type)), problem);
        ASSERT_FALSE(sheet);
        EXPECT_EQ(sheet.error(), Error::BadPack);
        EXPECT_EQ(problem.text, "s.png: not a grayscale or palette PNG");
    }
}

TEST(Sheet, UndecodableFilesGiveLibpngsText) {
    std::vector<uint8_t> good = testing::gray_png(32, 32, [](uint32_t x, uint32_t) { return x; });
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> bad_crc = good;
    bad_crc[40] ^= 0x55;  // inside the image data
    for (const auto& bytes : {testing::bytes_of("GIF89a not a png at all"), truncated, bad_crc,
                              std::vector<uint8_t>{}}) {
        Problem problem;
        Result<Sheet> sheet = load(bytes, problem);
        ASSERT_FALSE(sheet);
        EXPECT_EQ(sheet.error(), Error::BadPack);
        // The prefix with the member's name is 7 characters, so a longer text means a reason
        // follows it. The reason's wording is left open.
        ASSERT_GT(problem.text.size(), 7u);
        EXPECT_EQ(problem.text.substr(0, 7), "s.png: ");
        // The failure has to come from decoding, not from the test of the image's kind.
        EXPECT_NE(problem.text, "s.png: not a grayscale or palette PNG");
    }
}

// Appends one PNG chunk: length, type, data and CRC, with both numbers big-endian. The length
// counts the data alone, while the CRC covers type and data, which is why start is taken after the
// length is written. A 13-byte IHDR thus has length 13 and a CRC over 17 bytes.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    auto be32 = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    be32(static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A PNG of a grayscale header claiming `width` x `height`, image data of `idat`, and an
// ancillary chunk of `filler` bytes before it.
std::vector<uint8_t> claimed_png(uint32_t width, uint32_t height, const std::vector<uint8_t>& idat, size_t filler) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    for (uint32_t side : {width, height})
        for (int i = 3; i >= 0; --i) ihdr.push_back(static_cast<uint8_t>(side >> (8 * i)));
    // These five bytes bring the header to its required 13: bit depth, colour type, compression,
    // filter and interlace.
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});  // 8-bit grayscale
    put_chunk(png, "IHDR", ihdr);
    // The small first letter marks the chunk as ancillary, so a decoder that does not know it may
    // skip it.
    if (filler) put_chunk(png, "zzZz", std::vector<uint8_t>(filler, 0x55));
    put_chunk(png, "IDAT", idat);
    put_chunk(png, "IEND", {});
    return png;
}

// A header that claims more pixels than its image data can hold is refused before they are
// allocated; other chunks do not count as image data.
TEST(Sheet, ClaimedSizeBeyondTheImageDataIsRefused) {
    // One row of 16384 zero pixels, deflated.
    std::vector<uint8_t> row(16385, 0);
    // The 16385 bytes are one filter byte and the row's 16384 pixels.
    uLongf packed_size = compressBound(static_cast<uLong>(row.size()));
    std::vector<uint8_t> one_row(packed_size);
    ASSERT_EQ(compress(one_row.data(), &packed_size, row.data(), static_cast<uLong>(row.size())), Z_OK);
    // compress has replaced the bound in packed_size with the length it really wrote, so the
    // unused tail is cut off.
    one_row.resize(packed_size);
    // The header claims 16384 * 16385 = 268451840 bytes of rows, but the data holds one row.
    // Deflate can expand about 1032 times, so a megabyte of filler wrongly counted as image data
    // would make the claim look possible.
    for (size_t filler : {size_t{0}, size_t{1} << 20}) {
        Problem problem;
        Result<Sheet> sheet = load(claimed_png(16384, 16384, one_row, filler), problem);
        ASSERT_FALSE(sheet);
        EXPECT_EQ(problem.text, "s.png: Not enough image data");
    }
}

// Deflate's best case, a picture of one value, is no reason to refuse a sheet.
TEST(Sheet, APictureOfOneValueLoads) {
    Problem problem;
    // The 16 rows are 262160 bytes before packing and can shrink to about a thousandth, so a limit
    // on the ratio must leave room for that.
    Result<Sheet> sheet = load(testing::gray_png(16384, 16, [](uint32_t, uint32_t) { return 0; }), problem);
    ASSERT_TRUE(sheet) << problem.text;
    EXPECT_EQ(sheet->pixels.size(), 16384u * 16);
}

TEST(Sheet, WidthAndHeightAreCapped) {
    struct Row {
        uint32_t width;
        uint32_t height;
        const char* problem;
    };
    // The cap itself is allowed and one more is not, for each side separately. The other side
    // stays at 1 to keep the images small, and an empty problem means the sheet loads.
    const Row rows[] = {
        {max_sheet_side, 1, ""},
        {max_sheet_side + 1, 1, "s.png: 16385 pixels wide, more than 16384"},
        {1, max_sheet_side, ""},
        {1, max_sheet_side + 1, "s.png: 16385 pixels high, more than 16384"},
    };
    for (const Row& row : rows) {
        Problem problem;
        Result<Sheet> sheet = load(testing::gray_png(row.width, row.height, [](uint32_t x, uint32_t y) { return x + y; }),
                                   problem);
        EXPECT_EQ(problem.text, row.problem) << row.width << " x " << row.height;
        if (sheet) {
            EXPECT_EQ(sheet->width, row.width);
            EXPECT_EQ(sheet->height, row.height);
        }
    }
}

}
}
