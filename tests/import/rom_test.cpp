// The bounds-checked image view: reads inside the image and its tables, CannotImport for
// every read outside them; palette write records.
#include "import/rom.hpp"

#include "rom_image.hpp"

#include <gtest/gtest.h>

namespace vorlanth::import {
namespace {

using testing::TestRom;

TEST(RomView, ReadsInsideAndOutside) {
    TestRom rom = testing::blank_rom();
    // A nonzero last byte tells a true read of the image's edge from a read of blank zeros.
    testing::put(rom, rom_size - 1, {0xEE});
    testing::put(rom, 100, {0x10, 0x20, 0x30});
    const RomBytes bytes = rom.bytes;

    EXPECT_EQ(read_rom_byte(bytes, rom_size - 1), 0xEE);
    EXPECT_EQ(read_rom_byte(bytes, rom_size).error(), Error::CannotImport);

    // The arguments are table start, table length and index, so this reads byte 102.
    EXPECT_EQ(read_rom_byte_at(bytes, 100, 3, 2), 0x30);
    EXPECT_EQ(read_rom_byte_at(bytes, 100, 3, 3).error(), Error::CannotImport);            // past the table
    // The table claims two bytes but only its first lies in the image. Index 1 passes the table
    // check and must still fail the image check.
    EXPECT_EQ(read_rom_byte_at(bytes, rom_size - 1, 2, 0), 0xEE);
    EXPECT_EQ(read_rom_byte_at(bytes, rom_size - 1, 2, 1).error(), Error::CannotImport);   // past the image
    // SIZE_MAX + 1 wraps to 0, where an unchecked sum would find the header's 'N'.
    EXPECT_EQ(read_rom_byte_at(bytes, SIZE_MAX, 2, 1).error(), Error::CannotImport);       // no wrap-around
}

TEST(RomView, Pointers) {
    TestRom rom = testing::blank_rom();
    testing::put_pointer(rom, 7484, 7518, 5, 9000);  // program address 0xA318
    testing::put(rom, 7484 + 6, {0xFF});
    testing::put(rom, 7518 + 6, {0x7F});             // 0x7FFF: below the program ROM
    testing::put(rom, 7484 + 7, {0x00});
    testing::put(rom, 7518 + 7, {0x80});             // 0x8000: its first byte
    const RomBytes bytes = rom.bytes;
    EXPECT_EQ(rom.bytes[7484 + 5], 0x18);
    EXPECT_EQ(rom.bytes[7518 + 5], 0xA3);
    // Each table has 34 entries, and 7484 + 34 is 7518, so the high bytes follow the low ones
    // directly. Index 34 would take a high byte for a low one, which is why the length is checked.
    EXPECT_EQ(read_rom_pointer(bytes, 7484, 7518, 34, 5), 9000u);
    EXPECT_EQ(read_rom_pointer(bytes, 7484, 7518, 34, 6).error(), Error::CannotImport);
    // Address 0x8000 is file offset 16, the first byte after the header.
    EXPECT_EQ(read_rom_pointer(bytes, 7484, 7518, 34, 7), 16u);
    EXPECT_EQ(read_rom_pointer(bytes, 7484, 7518, 34, 34).error(), Error::CannotImport);
    // The low byte can be read here, but the high one lies past the image; either half failing
    // fails the pointer.
    EXPECT_EQ(read_rom_pointer(bytes, 7484, rom_size - 2, 34, 5).error(), Error::CannotImport);
}

TEST(RomView, PatternPixels) {
    TestRom rom = testing::blank_rom();
    // The first and last rows differ, so swapped rows and columns would show: column 0 of row 7 is
    // 3, while column 7 of row 0 is 0.
    testing::put_pattern(rom, background_patterns, 3,
                         {"01230000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "32100003"});
    testing::put_pattern(rom, background_patterns, 255,
                         {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000001"});
    const RomBytes bytes = rom.bytes;
    const auto pixel = [&](uint8_t p, uint8_t c, uint8_t r) {
        return read_chr_pixel(bytes, background_patterns, pattern_table_size, p, c, r);
    };
    EXPECT_EQ(pixel(3, 0, 0), 0);
    EXPECT_EQ(pixel(3, 1, 0), 1);
    EXPECT_EQ(pixel(3, 2, 0), 2);
    EXPECT_EQ(pixel(3, 3, 0), 3);
    EXPECT_EQ(pixel(3, 0, 7), 3);
    EXPECT_EQ(pixel(3, 7, 7), 3);
    EXPECT_EQ(pixel(255, 7, 7), 1);  // the last pixel of the image
    EXPECT_EQ(pixel(3, 8, 0).error(), Error::CannotImport);
    // A table that would run past the image, or a pattern past a short table.
    EXPECT_EQ(read_chr_pixel(bytes, background_patterns + 16, pattern_table_size, 255, 0, 0).error(),
              Error::CannotImport);
    // Pattern 3 starts at byte 48 of the table, and its row 7 needs bytes 55 and 63. A length of
    // 63 ends just before the second.
    EXPECT_EQ(read_chr_pixel(bytes, background_patterns, 63, 3, 0, 7).error(), Error::CannotImport);
}

TEST(RomView, StraightReads) {
    TestRom rom = testing::blank_rom();
    testing::put(rom, 200, {0xFE, 0x34, 0x80});
    RomReader r{rom.bytes};
    EXPECT_EQ(r.byte_at(200), 0xFE);
    EXPECT_EQ(r.signed_at(200), -2);
    EXPECT_EQ(r.signed_at(201), 0x34);
    // The first offset is the high byte, read as signed, and the second the low byte: 0xFE and
    // 0x34 give -512 + 52 = -460.
    EXPECT_EQ(r.word_at(200, 201), -2 * 256 + 0x34);   // a negative high byte
    EXPECT_EQ(r.word_at(201, 202), 0x34 * 256 + 0x80);  // the low byte unsigned
    EXPECT_EQ(r.word_at(202, 200), -128 * 256 + 0xFE);
    EXPECT_TRUE(r.finish());
    // A failed read gives 0 and leaves a mark that finish reports. A run of reads can thus go
    // unchecked until one finish at its end, and a 0 means nothing before that.
    EXPECT_EQ(r.byte_at(rom_size), 0);
    EXPECT_EQ(r.byte_at(0), 'N');  // a later read inside does not clear the mark
    EXPECT_EQ(r.finish().error(), Error::CannotImport);
}

// A record is an address, high byte first, then a count and that many values. Address 0x3F00 is
// entry 0 of the 32 palette entries.
TEST(PaletteWrites, Records) {
    struct Case {
        std::vector<uint8_t> record;
        std::optional<uint8_t> backdrop;  // the entry 0 it must store, if any
        std::optional<size_t> written;    // none: CannotImport
        size_t first;                     // the first entry it sets
    };
    // Address 0x3F10 is entry 16, so sixteen values end exactly at entry 31 and the seventeenth
    // value of the next record has no entry to go to.
    std::vector<uint8_t> sixteen{0x3F, 0x10, 16};
    for (uint8_t i = 0; i < 16; ++i) sixteen.push_back(static_cast<uint8_t>(0x20 + i));
    std::vector<uint8_t> seventeen{0x3F, 0x10, 17};
    for (uint8_t i = 0; i < 17; ++i) seventeen.push_back(static_cast<uint8_t>(0x20 + i));
    const Case cases[] = {
        {sixteen, any_backdrop, 16, 16},
        {seventeen, any_backdrop, std::nullopt, 0},
        {{0x3F, 0x00, 2, 0x22, 0x0F}, 0x22, 2, 0},
        {{0x3F, 0x00, 2, 0x22, 0x0F}, 0x21, std::nullopt, 0},    // entry 0 is not the backdrop
        {{0x3F, 0x00, 2, 0x22, 0x0F}, any_backdrop, 2, 0},
        {{0x3F, 0x04, 1, 0x21}, 0x22, 1, 4},                     // the check is only for entry 0
        {{0x3F, 0x1F, 1, 0x30}, any_backdrop, 1, 31},
        {{0x3F, 0x20, 0}, any_backdrop, 0, 32},                  // nothing to store
        {{0x3F, 0x20, 1, 0x30}, any_backdrop, std::nullopt, 0},
        {{0x3E, 0xFF, 1, 0x30}, any_backdrop, std::nullopt, 0},
        {{0x23, 0xC0, 1, 0x30}, any_backdrop, std::nullopt, 0},  // not a palette address
    };
    for (const Case& c : cases) {
        TestRom rom = testing::blank_rom();
        testing::put(rom, 3252, c.record);
        ConsolePalette palette;
        // No record here stores 0xEE, so an entry that still holds it was not written.
        palette.fill(0xEE);
        Result<size_t> written = read_palette_writes(rom.bytes, 3252, palette, c.backdrop);
        const std::string where = "record at 0x" + std::to_string(c.record[0] * 256 + c.record[1]);
        if (!c.written) {
            ASSERT_FALSE(written) << where;
            EXPECT_EQ(written.error(), Error::CannotImport);
            continue;
        }
        ASSERT_TRUE(written) << where;
        EXPECT_EQ(*written, *c.written) << where;
        for (size_t e = 0; e < palette.size(); ++e) {
            // Entries outside the record's range must keep the filler. With 0x3F04 and one value,
            // only entry 4 may change; with a count of 0, none may.
            const bool set = e >= c.first && e < c.first + *c.written;
            EXPECT_EQ(palette[e], set ? c.record[3 + e - c.first] : 0xEE) << where << " entry " << e;
        }
    }
}

TEST(PaletteWrites, ARecordRunningPastTheImage) {
    TestRom rom = testing::blank_rom();
    // The count promises four values, but the image ends after the first.
    testing::put(rom, rom_size - 4, {0x3F, 0x00, 4, 0x0F});
    ConsolePalette palette{};
    EXPECT_EQ(read_palette_writes(rom.bytes, rom_size - 4, palette, any_backdrop).error(), Error::CannotImport);
    // Here even the address is cut short, as only its first byte is inside the image.
    EXPECT_EQ(read_palette_writes(rom.bytes, rom_size - 1, palette, any_backdrop).error(), Error::CannotImport);
}

}
}
