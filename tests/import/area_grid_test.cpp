// The area tile grid: decoding the header and the object list, the guard tiles, and the
// cells that each kind of object draws, on one-object areas of the "area-grid" preset.
#include "import/area_grid.hpp"
#include "rom_image.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vorlanth::import::testing {
namespace {

// An area of the image: its two header bytes and its object entries, in scratch space.
size_t put_area(TestRom& rom, std::initializer_list<uint8_t> bytes) {
    // One byte more than given is reserved for the 0xFD that ends an object list. decode_area is
    // handed no length, so it finds the end by that marker: two header bytes alone take three
    // bytes of scratch space and decode to an empty list.
    const size_t at = reserve(rom, bytes.size() + 1);
    put(rom, at, bytes);
    put(rom, at + bytes.size(), 0xFD);
    return at;
}

// Columns c0 to c1 of rows r0 to r1 hold `tile`.
struct Paint {
    // Both ends are inclusive, since painted() loops with <=: {2, 4, 4, 4, 0x80} is three cells of
    // row 4. Columns count from the start of the area and not of a page, so they can pass 255 and
    // take 16 bits.
    uint16_t c0, c1;
    uint8_t r0, r1;
    uint8_t tile;
};

// The grid as text, one line a row, for failure messages.
std::string grid_text(const std::vector<uint8_t>& cells, size_t width) {
    std::string text;
    for (size_t row = 0; row < grid_rows; ++row) {
        for (size_t c = 0; c < width; ++c) {
            // Two hex digits and the terminator: a byte never needs more than three of these four
            // chars.
            char cell[4];
            std::snprintf(cell, sizeof cell, "%02x", cells[row * width + c]);
            text += cell;
            text += c + 1 < width ? " " : "\n";
        }
    }
    return text;
}

// Builds an expected grid in the layout that build_area_grid returns, row after row in one vector,
// with 0 where nothing is painted. Paints apply in order and a later one replaces an earlier one,
// which the castle case uses to lay its doors over table tiles. The loops index the vector
// directly, so c1 must stay below width and r1 below grid_rows.
std::vector<uint8_t> painted(size_t width, std::span<const Paint> paints) {
    std::vector<uint8_t> cells(grid_rows * width, 0);
    for (const Paint& p : paints)
        for (size_t row = p.r0; row <= p.r1; ++row)
            for (size_t c = p.c0; c <= p.c1; ++c) cells[row * width + c] = p.tile;
    return cells;
}

// The type and the world are not in the bytes. They go to build_area_grid beside the decoded
// header, so the same bytes can be tried under several types and worlds. Whole grids are compared,
// so a cell left out of `cells` is a claim that it stays 0.
struct GridCase {
    const char* what;
    std::vector<uint8_t> bytes;  // header and object entries
    uint8_t type;
    std::vector<Paint> cells;    // every cell that is not 0
    // Fits areas that draw nothing past page 0. The width is the page of the last column times 16,
    // plus 32, so an object on page 1 needs 48 here and one on page 3 needs 80.
    uint16_t width = 32;
    uint8_t world = 0;
};

// Takes one case from raw bytes through decode_area to the finished grid. A failed ASSERT returns
// from this function only, so the caller's loop goes on with the next case, and `what` tells which
// one failed. Building a new image each time keeps the bytes of one case out of the next.
void expect_grid(const GridCase& c) {
    TestRom rom = build_rom({"area-grid"});
    const size_t at = reserve(rom, c.bytes.size() + 1);
    put(rom, at, c.bytes);
    put(rom, at + c.bytes.size(), 0xFD);
    Result<DecodedArea> area = decode_area(rom.bytes, at);
    ASSERT_TRUE(area) << c.what;
    Result<TileGrid> grid = build_area_grid(rom.bytes, area->header, area->objects, c.type, c.world);
    ASSERT_TRUE(grid) << c.what;
    // The column count is the stride of the cells, so it has to match before they are compared:
    // with another width the same index would be another cell.
    ASSERT_EQ(grid->column_count, c.width) << c.what;
    const std::vector<uint8_t> expected = painted(c.width, c.cells);
    EXPECT_EQ(grid->cells, expected) << c.what << "\ngot:\n"
                                     << grid_text(grid->cells, std::min<size_t>(c.width, 24)) << "expected:\n"
                                     << grid_text(expected, std::min<size_t>(c.width, 24));
}

TEST(ImportAreaGrid, DecodesTheHeader) {
    struct Case {
        uint8_t b0, b1;
        AreaHeader header;
    };
    // In the first byte the top two bits are the clock, the next three the start, and the low
    // three a fill code up to 3 or a backdrop code from 4 on: 0xC2 | 7 << 3 is 0xFA, which gives
    // 3, 7 and 2. In the second byte two bits of object style come first, then two of scenery and
    // four of terrain. Style bits of 3 set alt_style and leave object_style at 0, as 0xC0 shows.
    const Case cases[] = {
        {0x00, 0x00, {}},
        {0xC2 | 7 << 3, 0x3F,
         {.clock_code = 3, .start_code = 7, .fill_code = 2, .scenery_code = 3, .terrain_code = 15}},
        {0x45, 0x81, {.clock_code = 1, .backdrop_code = 5, .object_style = 2, .terrain_code = 1}},
        {0x03, 0x40, {.fill_code = 3, .object_style = 1}},
        {0x04, 0xC0, {.backdrop_code = 4, .alt_style = true}},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"area-grid"});
        const size_t at = put_area(rom, {c.b0, c.b1});
        Result<DecodedArea> area = decode_area(rom.bytes, at);
        ASSERT_TRUE(area);
        // The bytes are widened to int because a stream prints a uint8_t as a character.
        EXPECT_EQ(area->header, c.header) << int{c.b0} << " " << int{c.b1};
        EXPECT_TRUE(area->objects.empty());
    }
}

// An entry has its column and row in the halves of the first byte, and the page flag 0x80, the
// kind and the size in the second. Pages are 16 columns wide, so 0x2B on page 5 is column 5 * 16 +
// 2 = 82. Entries that only move the page leave no object, which is why twelve entries give ten
// objects.
TEST(ImportAreaGrid, DecodesObjectsWithPagesAndLengths) {
    TestRom rom = build_rom({"area-grid"});
    const size_t at = put_area(rom, {
                                        0x00, 0x80,  // header: object style 2
                                        0x24, 0x13,  // row 4, kind 1 in style 2: length 0
                                        0x55, 0x23,  // row 5, kind 2, size 3
                                        0x0D, 0x03,  // row 13 below 0x40: page 3
                                        0x1D, 0x85,  // row 13 with the page flag, bit 6 clear: page 4, skipped
                                        0x2B, 0xF0,  // page flag: page 5; row 11, kind 7
                                        0x3D, 0x40,  // row 13, special 0: the exit
                                        0x4D, 0x44,  // row 13, special 4
                                        0x5C, 0x07,  // row 12, size 7
                                        0x6F, 0x20,  // row 15, kind 2
                                        0x7F, 0x34,  // row 15, kind 3, size 4
                                        0x8F, 0x40,  // row 15, kind 4
                                        0x9E, 0x41,  // row 14
                                    });
    Result<DecodedArea> area = decode_area(rom.bytes, at);
    ASSERT_TRUE(area);
    // The second field counts the columns after the first one and is not always the size bits: the
    // row 15 entry 0x20 has size 0 but spans five columns, so it holds 4. The last field keeps the
    // whole second byte with its page flag, so 0xF0 does not become 0x70.
    const std::vector<AreaObject> expected{
        {2, 0, 4, 0x13},        {5, 3, 5, 0x23},        {5 * 16 + 2, 1, 11, 0xF0}, {5 * 16 + 3, 3, 13, 0x40},
        {5 * 16 + 4, 3, 13, 0x44}, {5 * 16 + 5, 7, 12, 0x07}, {5 * 16 + 6, 4, 15, 0x20}, {5 * 16 + 7, 4, 15, 0x34},
        {5 * 16 + 8, 3, 15, 0x40}, {5 * 16 + 9, 0, 14, 0x41},
    };
    EXPECT_EQ(area->objects, expected);
}

TEST(ImportAreaGrid, RefusesAListThatRunsOutOfTheImage) {
    TestRom rom = build_rom({"area-grid"});
    // The last six bytes become a header and two ordinary entries without a 0xFD, so decoding
    // reaches the end of the image while it still looks for the marker. The second check below
    // starts at rom_size, where not even a header is left.
    for (size_t at = rom_size - 6; at < rom_size; ++at) overwrite(rom, at, 0x24);
    EXPECT_EQ(decode_area(rom.bytes, rom_size - 6).error(), Error::CannotImport);
    EXPECT_EQ(decode_area(rom.bytes, rom_size).error(), Error::CannotImport);
}

TEST(ImportAreaGrid, GuardedWrites) {
    const GuardTiles guards{.g0 = 0x12, .g1 = 0x16, .g3 = 0xA6, .g4 = 0x18};
    struct Case {
        uint8_t held, tile;
        bool kept;
    };
    // The limit lies between 192, which gives way, and 193, which stays. 0xA6 stays against 0x18
    // but gives way to 0x40, and the rule has a direction: a held 0x18 gives way to 0xA6. The
    // order of two writes to one cell therefore matters.
    const Case cases[] = {
        {0x00, 0x40, false}, {0x55, 0x40, false}, {192, 0x40, false}, {193, 0x40, true},
        {255, 0x40, true},   {0x12, 0x40, true},  {0x16, 0x40, true}, {0xA6, 0x18, true},
        {0xA6, 0x40, false}, {0x18, 0xA6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keeps_cell(guards, c.held, c.tile), c.kept) << int{c.held} << " " << int{c.tile};
}

TEST(ImportAreaGrid, EachGuardTestRefusesTheArea) {
    // Each of these bytes is changed alone, in a new image, so each must be enough for a refusal.
    // The area has a default header and no objects, so the refusal cannot come from anything it
    // draws.
    const size_t broken[] = {6532, 7070, 7074, 7062, 7066, 7078, 7082};
    for (size_t at : broken) {
        TestRom rom = build_rom({"area-grid"});
        overwrite(rom, at, 0x42);
        EXPECT_EQ(build_area_grid(rom.bytes, {}, {}, 0, 0).error(), Error::CannotImport) << at;
    }
}

// 0x24 puts an object at column 2, row 4, and the low half of the second byte is its size. Tiles
// can depend on more than the code: row kind 2 gives 0x80 in type 0 and 0x81 in type 1, but 0x84
// in the alternative style even when the type is 1.
TEST(ImportAreaGrid, ObjectsOfRowsZeroToEleven) {
    // A platform of size 3 spans columns 2 to 5 with its stem under the inner ones; one that
    // starts at column 0 has the middle tile 0x12 there and no left end. Columns are cut at row
    // 12, so size 3 from row 10 draws three cells instead of four. In pipe code 0x7B, bit 3
    // selects the tiles of a pipe that leads somewhere and the low 3 gives three rows below the
    // top; a size of 0 still draws one.
    const GridCase cases[] = {
        {"question block", {0, 0, 0x24, 0x00}, 0, {{2, 2, 4, 4, 0xC0}}},
        {"hidden block", {0, 0, 0x24, 0x02}, 0, {{2, 2, 4, 4, 0x50}}},
        {"brick 3 in type 1", {0, 0, 0x24, 0x03}, 1, {{2, 2, 4, 4, 0x51}}},
        {"brick 3 elsewhere", {0, 0, 0x24, 0x03}, 0, {{2, 2, 4, 4, 0x49}}},
        {"brick 8", {0, 0, 0x24, 0x08}, 2, {{2, 2, 4, 4, 0x4E}}},
        {"size 9", {0, 0, 0x24, 0x09}, 0, {{2, 2, 4, 4, 0x0A}, {2, 2, 5, 5, 0x5B}}},
        {"used block", {0, 0, 0x24, 0x0A}, 0, {{2, 2, 4, 4, 0xC4}}},
        {"spring", {0, 0, 0x24, 0x0B}, 0, {{2, 2, 4, 4, 0x67}, {2, 2, 5, 5, 0x68}}},
        {"size 12 draws nothing", {0, 0, 0x24, 0x0C}, 0, {}},
        {"style 0 platform", {0, 0, 0x24, 0x13}, 0,
         {{2, 2, 4, 4, 0x10}, {3, 4, 4, 4, 0x12}, {3, 4, 5, 12, 0x13}, {5, 5, 4, 4, 0x11}}},
        {"style 0 platform from column 0", {0, 0, 0x04, 0x11}, 0,
         {{0, 0, 4, 4, 0x12}, {0, 0, 5, 12, 0x13}, {1, 1, 4, 4, 0x11}}},
        {"style 1 platform", {0, 0x40, 0x24, 0x14}, 0,
         {{2, 2, 4, 4, 0x14}, {3, 5, 4, 4, 0x16}, {4, 4, 5, 5, 0x17}, {4, 4, 6, 12, 0x18}, {6, 6, 4, 4, 0x15}}},
        {"style 2 cannon, size 0", {0, 0x80, 0x24, 0x10}, 0, {{2, 2, 4, 4, 0x19}}},
        {"style 2 cannon, size 3", {0, 0x80, 0x24, 0x13}, 0,
         {{2, 2, 4, 4, 0x19}, {2, 2, 5, 5, 0x1A}, {2, 2, 6, 7, 0x1B}}},
        {"blocks in type 0", {0, 0, 0x24, 0x22}, 0, {{2, 4, 4, 4, 0x80}}},
        {"blocks in type 1", {0, 0, 0x24, 0x22}, 1, {{2, 4, 4, 4, 0x81}}},
        {"blocks in the alternative style", {0, 0xC0, 0x24, 0x22}, 1, {{2, 4, 4, 4, 0x84}}},
        {"stones", {0, 0, 0x24, 0x31}, 2, {{2, 3, 4, 4, 0x87}}},
        {"kind 4", {0, 0, 0x24, 0x40}, 3, {{2, 2, 4, 4, 0x1F}}},
        {"block column to the bottom", {0, 0, 0x2A, 0x53}, 0, {{2, 2, 10, 12, 0x80}}},
        {"stone column", {0, 0, 0x24, 0x62}, 0, {{2, 2, 4, 6, 0x85}}},
        {"pipe that leads somewhere", {0, 0, 0x28, 0x7B}, 0,
         {{2, 2, 8, 8, 0x53}, {2, 2, 9, 11, 0x55}, {3, 3, 8, 8, 0x52}, {3, 3, 9, 11, 0x54}}},
        {"plain pipe of height 1", {0, 0, 0x2B, 0x70}, 0,
         {{2, 2, 11, 11, 0x57}, {2, 2, 12, 12, 0x59}, {3, 3, 11, 11, 0x56}, {3, 3, 12, 12, 0x58}}},
    };
    for (const GridCase& c : cases) expect_grid(c);
}

TEST(ImportAreaGrid, ObjectsOfRowTwelve) {
    // The row of these objects follows from their kind, since row 12 in the entry only selects
    // this group. Size still counts columns: the pit with size 2 covers columns 2 to 4. Whatever
    // falls below row 12 is dropped, so kind 4 shows its first tile but not the 0x65 that kind 2
    // has under it.
    const GridCase cases[] = {
        {"pit", {0, 0, 0x2C, 0x02}, 0, {{2, 4, 8, 12, 0x20}}},
        {"pit of type 3", {0, 0, 0x2C, 0x00}, 3, {{2, 2, 8, 12, 0x23}}},
        {"top row", {0, 0, 0x2C, 0x12}, 0, {{2, 2, 0, 0, 0x61}, {3, 3, 0, 0, 0x62}, {4, 4, 0, 0, 0x63}}},
        {"kind 2 at row 10", {0, 0, 0x2C, 0x20}, 0, {{2, 2, 10, 10, 0x64}, {2, 2, 11, 11, 0x65}}},
        {"kind 3 below the grid", {0, 0, 0x2C, 0x30}, 0, {}},
        {"kind 4 at the bottom row", {0, 0, 0x2C, 0x41}, 0, {{2, 3, 12, 12, 0x64}}},
        {"kind 5", {0, 0, 0x2C, 0x50}, 0, {{2, 2, 10, 10, 0x66}, {2, 2, 11, 12, 0x69}}},
        {"kind 6", {0, 0, 0x2C, 0x60}, 0, {{2, 2, 12, 12, 192}}},
        {"kind 7 below the grid", {0, 0, 0x2C, 0x70}, 0, {}},
    };
    for (const GridCase& c : cases) expect_grid(c);
}

TEST(ImportAreaGrid, ObjectsOfRowThirteen) {
    // The exit draws the hanging scenery of height 5, then empties its last two columns from row 0
    // to 2 and sets the pipe top at row 7. The page cases differ in bit 6 of the second byte: 0x03
    // sets page 3, hence column 50, 0x85 only steps to page 1 and ignores its low bits, and 0xC1
    // steps to page 1 and draws a flag pole at column 18.
    const GridCase cases[] = {
        {"exit: hanging scenery, then the last two columns cleared with a pipe top", {0, 0, 0x2D, 0x40}, 0,
         {{2, 2, 4, 4, 0x36}, {2, 2, 5, 5, 0x5A},
          {3, 3, 0, 3, 0x32}, {3, 3, 4, 4, 0x35}, {3, 3, 5, 5, 0x39},
          {4, 4, 3, 3, 0x31}, {4, 4, 4, 4, 0x34}, {4, 4, 5, 5, 0x38}, {4, 4, 7, 7, 0x53},
          {5, 5, 3, 3, 0x30}, {5, 5, 4, 4, 0x33}, {5, 5, 5, 5, 0x37}, {5, 5, 7, 7, 0x52}}},
        {"flag pole", {0, 0, 0x2D, 0x41}, 0, {{2, 2, 0, 0, 0x6C}, {2, 2, 1, 9, 0x6D}, {2, 2, 10, 10, 0x89}}},
        {"axe", {0, 0, 0x2D, 0x42}, 3, {{2, 2, 6, 6, 0x5D}}},
        {"chain", {0, 0, 0x2D, 0x43}, 3, {{2, 2, 7, 7, 0x5E}}},
        {"bridge", {0, 0, 0x2D, 0x44}, 3, {{2, 5, 8, 8, 0x5F}}},
        {"camera stop draws nothing", {0, 0, 0x2D, 0x45}, 0, {}},
        {"a page set below 0x40", {0, 0, 0x0D, 0x03, 0x24, 0x00}, 0, {{50, 50, 4, 4, 0xC0}}, 80},
        {"a page flag with bit 6 clear is only a page", {0, 0, 0x0D, 0x85, 0x24, 0x00}, 0, {{18, 18, 4, 4, 0xC0}}, 48},
        {"a page flag with bit 6 set is an object of the next page", {0, 0, 0x2D, 0xC1}, 0,
         {{18, 18, 0, 0, 0x6C}, {18, 18, 1, 9, 0x6D}, {18, 18, 10, 10, 0x89}}, 48},
        {"a page flag on an object of rows 0 to 11", {0, 0, 0x24, 0x80}, 0, {{18, 18, 4, 4, 0xC0}}, 48},
    };
    for (const GridCase& c : cases) expect_grid(c);
}

TEST(ImportAreaGrid, ObjectsOfRowFifteen) {
    // The castle's rows S to 10 come from a table of five columns a row, by columns left.
    std::vector<Paint> castle;
    // `left` is the number of columns still to come, so it runs from 4 at column 16 down to 0 at
    // column 20. Row 10 with left 4 expects 0x80 + 4 + 50 = 0xB6.
    for (uint8_t left = 0; left <= 4; ++left)
        for (uint8_t row = 0; row <= 10; ++row)
            castle.push_back({static_cast<uint16_t>(20 - left), static_cast<uint16_t>(20 - left), row, row,
                              static_cast<uint8_t>(0x80 + left + 5 * row)});
    // Both doors must come after the table tiles, because painted() lets the last paint win: here
    // 0x5C replaces 0x80 + 2 + 50 = 0xB4.
    castle.push_back({18, 18, 10, 10, 0x5C});  // left 2: the door
    castle.push_back({20, 20, 10, 10, 0x5C});  // left 0 with size 0: the door too
    // With size 8 the castle starts at row 8 but still reads its table from the first row, hence
    // row - 8. No door is added, so left 2 in row 10 keeps 0x80 + 2 + 10 = 0x8C.
    std::vector<Paint> low_castle;
    for (uint8_t left = 0; left <= 4; ++left)
        for (uint8_t row = 8; row <= 10; ++row)
            low_castle.push_back({static_cast<uint16_t>(6 - left), static_cast<uint16_t>(6 - left), row, row,
                                  static_cast<uint8_t>(0x80 + left + 5 * (row - 8))});

    // A staircase rises one row a column from row 12 until its top is row 4, so the tenth column
    // repeats the ninth. Hanging scenery of height N has its lowest tiles in row N: at 0 nothing
    // is left above them, and at 13 they fall off the grid while the rows above remain.
    const GridCase cases[] = {
        {"whole column", {0, 0, 0x2F, 0x00}, 0, {{2, 2, 0, 12, 0x6A}}},
        {"column from row 9 and a run from row 2", {0, 0, 0x2F, 0x12}, 0, {{2, 2, 9, 12, 0x6B}, {2, 2, 2, 4, 0x6A}}},
        {"castle on page 1 with its doors", {0, 0, 0x0F, 0xA0}, 0, castle, 48},
        {"castle of size 8 left of column 16 has no door", {0, 0, 0x2F, 0x28}, 0, low_castle},
        {"castle of size 11 draws nothing", {0, 0, 0x2F, 0x2B}, 0, {}},
        {"staircase of three", {0, 0, 0x2F, 0x32}, 0, {{2, 2, 12, 12, 0x0B}, {3, 3, 11, 12, 0x0B}, {4, 4, 10, 12, 0x0B}}},
        {"staircase of ten ends on its highest step twice", {0, 0, 0x2F, 0x39}, 0,
         {{2, 2, 12, 12, 0x0B}, {3, 3, 11, 12, 0x0B}, {4, 4, 10, 12, 0x0B}, {5, 5, 9, 12, 0x0B},
          {6, 6, 8, 12, 0x0B}, {7, 7, 7, 12, 0x0B}, {8, 8, 6, 12, 0x0B}, {9, 9, 5, 12, 0x0B},
          {10, 11, 4, 12, 0x0B}}},
        {"hanging scenery of height 5", {0, 0, 0x2F, 0x45}, 0,
         {{2, 2, 4, 4, 0x36}, {2, 2, 5, 5, 0x5A}, {3, 3, 0, 3, 0x32}, {3, 3, 4, 4, 0x35}, {3, 3, 5, 5, 0x39},
          {4, 4, 0, 3, 0x31}, {4, 4, 4, 4, 0x34}, {4, 4, 5, 5, 0x38}, {5, 5, 0, 3, 0x30}, {5, 5, 4, 4, 0x33},
          {5, 5, 5, 5, 0x37}}},
        {"hanging scenery of height 0", {0, 0, 0x2F, 0x40}, 0,
         {{2, 2, 0, 0, 0x5A}, {3, 3, 0, 0, 0x39}, {4, 4, 0, 0, 0x38}, {5, 5, 0, 0, 0x37}}},
        {"hanging scenery of height 13", {0, 0, 0x2F, 0x4D}, 0,
         {{2, 2, 12, 12, 0x36}, {3, 3, 0, 11, 0x32}, {3, 3, 12, 12, 0x35}, {4, 4, 0, 11, 0x31},
          {4, 4, 12, 12, 0x34}, {5, 5, 0, 11, 0x30}, {5, 5, 12, 12, 0x33}}},
        {"kind 5", {0, 0, 0x2F, 0x52}, 0, {{2, 2, 3, 5, 0x0C}}},
        {"kind 6 draws nothing", {0, 0, 0x2F, 0x60}, 0, {}},
    };
    for (const GridCase& c : cases) expect_grid(c);
}

TEST(ImportAreaGrid, SceneryFillAndTerrain) {
    // A row 14 entry changes the codes from the next column on: at column 3 it first shows in
    // column 4. With bit 6 clear it sets scenery and terrain, so 0x20 also ends the ground; with
    // bit 6 set it sets fill or backdrop. In the pit case the block is listed first yet survives
    // in row 11, because the pit is drawn before it. In the last case the block 0xC0 fails to
    // replace the platform's 0x12.
    const GridCase cases[] = {
        {"no objects, no codes", {0, 0}, 0, {}},
        {"ground", {0, 0x01}, 0, {{0, 31, 11, 12, 0xA0}}},
        {"ground of type 1", {0, 0x01}, 1, {{0, 31, 11, 12, 0xA1}}},
        {"ground of the world with its own tile", {0, 0x01}, 0, {{0, 31, 11, 12, 0xA4}}, 32, 3},
        {"ground of that world in type 1", {0, 0x01}, 1, {{0, 31, 11, 12, 0xA1}}, 32, 3},
        {"type 2 from row 11 down", {0, 0x02}, 2, {{0, 31, 0, 0, 0xA2}, {0, 31, 8, 10, 0xA2}, {0, 31, 11, 12, 0xA6}}},
        {"the alternative style keeps row 11 only", {0, 0xC2}, 0, {{0, 31, 11, 11, 0xA5}}},
        {"fill code 1", {0x01, 0}, 0, {{0, 31, 12, 12, 0x99}}},
        {"fill code 2", {0x02, 0}, 0, {{0, 31, 0, 0, 0x9A}, {0, 31, 12, 12, 0x9B}}},
        {"a backdrop code is no fill", {0x06, 0}, 0, {}},
        {"scenery 1",
         {0, 0x10},
         0,
         {{2, 2, 5, 5, 0x90}, {2, 2, 6, 6, 0x91}, {2, 2, 7, 7, 0x92}, {5, 5, 9, 9, 0x96}, {5, 5, 10, 10, 0x97},
          {7, 7, 10, 10, 0x93}}},
        {"scenery 2", {0, 0x20}, 0, {{5, 5, 4, 4, 0x90}, {5, 5, 5, 5, 0x91}, {5, 5, 6, 6, 0x92}}},
        {"a change takes effect after its column", {0, 0, 0x3E, 0x01}, 0, {{4, 31, 11, 12, 0xA0}}},
        {"a change of scenery and terrain", {0, 0x01, 0x3E, 0x20}, 0,
         {{0, 3, 11, 12, 0xA0}, {5, 5, 4, 4, 0x90}, {5, 5, 5, 5, 0x91}, {5, 5, 6, 6, 0x92}}},
        {"a change of fill", {0, 0, 0x3E, 0x41}, 0, {{4, 31, 12, 12, 0x99}}},
        {"a backdrop change ends the fill", {0x01, 0, 0x3E, 0x44}, 0, {{0, 3, 12, 12, 0x99}}},
        {"a pit comes before the other objects of its column", {0, 0x01, 0x2B, 0x20, 0x2C, 0x00}, 0,
         {{0, 31, 11, 12, 0xA0}, {2, 2, 8, 10, 0x20}, {2, 2, 11, 11, 0x80}, {2, 2, 12, 12, 0x20}}},
        {"a guarded stem stops at the low ground of type 2", {0, 0x42, 0x24, 0x12}, 2,
         {{0, 31, 0, 0, 0xA2}, {0, 31, 8, 10, 0xA2}, {0, 31, 11, 12, 0xA6}, {2, 2, 4, 4, 0x14},
          {3, 3, 4, 4, 0x16}, {3, 3, 5, 5, 0x17}, {3, 3, 6, 10, 0x18}, {4, 4, 4, 4, 0x15}}},
        {"a block replaces 192 but not a guard tile", {0, 0, 0x2C, 0x60, 0x28, 0x54, 0x04, 0x11, 0x04, 0x00}, 0,
         {{2, 2, 8, 12, 0x80}, {0, 0, 4, 4, 0x12}, {0, 0, 5, 12, 0x13}, {1, 1, 4, 4, 0x11}}},
    };
    for (const GridCase& c : cases) expect_grid(c);
}

TEST(ImportAreaGrid, TheStartBackdrop) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint8_t start_backdrop;
    };
    // The low three bits of these row 14 entries are the new backdrop code, 5 or 4, against 6 in
    // the header. Columns 7 and 8 bracket the end of the start, so moving that limit by one column
    // fails a case.
    const Case cases[] = {
        {{0x06, 0}, 6},
        {{0x06, 0, 0x0E, 0x45}, 5},  // a change at column 0 is taken before the start is recorded
        {{0x06, 0, 0x7E, 0x44}, 4},  // the last column of the start
        {{0x06, 0, 0x8E, 0x44}, 6},  // after the start
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"area-grid"});
        const size_t at = reserve(rom, c.bytes.size() + 1);
        put(rom, at, c.bytes);
        put(rom, at + c.bytes.size(), 0xFD);
        Result<DecodedArea> area = decode_area(rom.bytes, at);
        ASSERT_TRUE(area);
        Result<TileGrid> grid = build_area_grid(rom.bytes, area->header, area->objects, 0, 0);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->start_backdrop_code, c.start_backdrop) << int{c.bytes.back()};
    }
}

TEST(ImportAreaGrid, WidthFollowsTheLastColumn) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint16_t width;
    };
    // The last column an object covers decides, not the one it starts in: size 2 from column 14
    // reaches column 16, which is on page 1 and gives 16 + 32 = 48.
    const Case cases[] = {
        {{0, 0, 0xF4, 0x00}, 32},              // column 15
        {{0, 0, 0xE4, 0x22}, 48},              // columns 14 to 16
        {{0, 0, 0x0D, 0x1F, 0xF4, 0x00}, 31 * 16 + 32},  // page 31
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"area-grid"});
        const size_t at = reserve(rom, c.bytes.size() + 1);
        put(rom, at, c.bytes);
        put(rom, at + c.bytes.size(), 0xFD);
        Result<DecodedArea> area = decode_area(rom.bytes, at);
        ASSERT_TRUE(area);
        Result<TileGrid> grid = build_area_grid(rom.bytes, area->header, area->objects, 0, 0);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->column_count, c.width);
        EXPECT_EQ(grid->cells.size(), grid_rows * c.width);
    }
}

}
}
