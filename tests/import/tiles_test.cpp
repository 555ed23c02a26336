// The tile step: classification of metatiles, the 256 tiles, the tile sheet, the tests of
// the image's bytes, and the tiles read back by the pack loader.
#include "import/tiles.hpp"
#include "pack/image.hpp"
#include "pack/tile_rules.hpp"
#include "rom_image.hpp"
#include "tile_preset.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vorlanth::import::testing {
namespace {

using pack::Gives;
using pack::Tile;
using pack::TileKind;
using pack::TileMark;

// Checks the conversion of metatiles into pack tiles on the synthetic image of the "tiles" preset.
// Most cases change a byte or two of that image, so that two rules claim the same metatile or two
// bytes that must agree do not, and then look at the kind, the table entry or the refusal that
// follows. The sheet is compared as rows of digits with the patterns the preset drew. At the end
// the converted tiles and sheet are packed, read back by the pack loader and put through its own
// checks.
struct Overwrite {
    size_t at;
    uint8_t value;
};

// Builds a fresh image on each call, so changed bytes never carry over from one case to the next.
// The overwrites are applied in order after the preset, so the last one to name an offset decides.
TestRom tiles_rom(std::initializer_list<Overwrite> overwrites = {}) {
    TestRom rom = build_rom({"tiles"});
    for (const Overwrite& o : overwrites) overwrite(rom, o.at, o.value);
    return rom;
}

TEST(ImportTiles, ClassifyMetatileByTheFirstRuleThatMatches) {
    struct Case {
        uint8_t id;
        std::vector<Overwrite> overwrites;
        TileKind kind;
    };
    // The top two bits of an id choose its group, and each limit table holds one byte per group.
    // Id 0xC0 is in group 3, so 5396 + 3 = 5399 is its empty limit; raising that to 0xC1 makes
    // 0xC0 empty although the question list still names it. In the same way 24476 is the brick
    // limit of group 1, and 0x68 there turns 0x67 into a brick.
    const Case cases[] = {
        {0x00, {}, TileKind::empty},
        {0x02, {}, TileKind::empty},
        {0xC0, {{5399, 0xC1}}, TileKind::empty},  // below the group's first non-empty id, even a question block
        {0xC2, {}, TileKind::coin},
        {0xC3, {}, TileKind::coin},
        {0xC2, {{15864, 0xC2}}, TileKind::coin},  // coins come before question blocks
        {0xC3, {{15665, 0xC3}}, TileKind::coin},  // and before the used block
        {0xC0, {}, TileKind::question},
        {0xC1, {}, TileKind::question},
        {0x50, {}, TileKind::hidden},
        {0x51, {}, TileKind::hidden},
        {0x6C, {{15866, 0x6C}}, TileKind::hidden},  // hidden comes before climbable
        {0x45, {}, TileKind::brick},
        {0x4E, {}, TileKind::brick},
        {0x6D, {{15868, 0x6D}}, TileKind::brick},  // a giving brick comes before climbable
        {0x6C, {}, TileKind::pole},
        {0x6D, {}, TileKind::pole},
        {0x26, {}, TileKind::climbable},
        {0x26, {{24486, 0x27}}, TileKind::solid},
        {0x03, {}, TileKind::brick},
        {0x41, {}, TileKind::brick},
        {0x67, {{24476, 0x68}}, TileKind::brick},  // below the brick limit, even a spring
        {0x67, {}, TileKind::spring},
        {0x68, {}, TileKind::spring},
        {0xC4, {{6924, 0xC4}}, TileKind::spring},  // a spring comes before the used block
        {0xC4, {}, TileKind::used},
        {0xC5, {}, TileKind::solid},
        {0x05, {}, TileKind::solid},
        {0x89, {}, TileKind::solid},
    };
    for (const Case& c : cases) {
        TestRom rom = tiles_rom();
        for (const Overwrite& o : c.overwrites) overwrite(rom, o.at, o.value);
        // Classifying a single id does not compare the repeated names of the used block: the case
        // that sets 15665 to 0xC3 leaves 15695 at 0xC4 and still gets a kind. That comparison
        // belongs to convert_tiles, tested further down.
        Result<TileKind> kind = classify_metatile(rom.bytes, c.id);
        ASSERT_TRUE(kind) << int{c.id};
        EXPECT_EQ(*kind, c.kind) << "id " << int{c.id} << " with " << c.overwrites.size() << " overwrites";
    }
}

TEST(ImportTiles, TheTilesTheTableFills) {
    struct Case {
        uint8_t id;
        Tile tile;
    };
    // A filled tile has its own id as its graphic and its group as its palette, so 0x89 gets 0x89
    // >> 6 = 2. Ids past the end of a group stay default tiles. What the bricks give repeats after
    // five: 0x45 and 0x4A both give grow, 0x49 and 0x4E an extra life.
    const Case cases[] = {
        {0x00, Tile{}},
        {0x05, {.kind = TileKind::solid, .graphic = 0x05}},
        {0x27, Tile{}},  // beyond group 0's 39 metatiles
        {0x6E, Tile{}},
        {0x8A, Tile{}},
        {0xC6, Tile{}},
        {0xFF, Tile{}},
        {0xC0, {.kind = TileKind::question, .graphic = 0xC0, .palette = 3, .gives = Gives::grow}},
        {0xC1, {.kind = TileKind::question, .graphic = 0xC1, .palette = 3, .gives = Gives::coin}},
        {0xC2, {.kind = TileKind::coin, .graphic = 0xC2, .palette = 3}},
        {0xC4, {.kind = TileKind::used, .graphic = 0xC4, .palette = 3}},
        {0x50, {.kind = TileKind::hidden, .graphic = 0x50, .palette = 1, .gives = Gives::coin}},
        {0x51,
         {.kind = TileKind::hidden, .graphic = 0x51, .palette = 1, .gives = Gives::extra_life, .conditional = true}},
        {0x45, {.kind = TileKind::brick, .graphic = 0x45, .palette = 1, .gives = Gives::grow}},
        {0x46, {.kind = TileKind::brick, .graphic = 0x46, .palette = 1, .gives = Gives::vine}},
        {0x47, {.kind = TileKind::brick, .graphic = 0x47, .palette = 1, .gives = Gives::invincibility}},
        {0x48, {.kind = TileKind::brick, .graphic = 0x48, .palette = 1, .gives = Gives::coins}},
        {0x49, {.kind = TileKind::brick, .graphic = 0x49, .palette = 1, .gives = Gives::extra_life}},
        {0x4A, {.kind = TileKind::brick, .graphic = 0x4A, .palette = 1, .gives = Gives::grow}},
        {0x4E, {.kind = TileKind::brick, .graphic = 0x4E, .palette = 1, .gives = Gives::extra_life}},
        {0x41, {.kind = TileKind::brick, .graphic = 0x41, .palette = 1}},
        {0x52, {.kind = TileKind::solid, .graphic = 0x52, .palette = 1, .mark = TileMark::pipe_right}},
        {0x53, {.kind = TileKind::solid, .graphic = 0x53, .palette = 1, .mark = TileMark::pipe_left}},
        {0x5A, {.kind = TileKind::solid, .graphic = 0x5A, .palette = 1, .mark = TileMark::mouth}},
        {0x5B, {.kind = TileKind::solid, .graphic = 0x5B, .palette = 1, .mark = TileMark::mouth}},
        {0x5C, {.kind = TileKind::solid, .graphic = 0x5C, .palette = 1, .mark = TileMark::castle_door}},
        {0x5D, {.kind = TileKind::solid, .graphic = 0x5D, .palette = 1, .mark = TileMark::axe}},
        {0x5E, {.kind = TileKind::solid, .graphic = 0x5E, .palette = 1, .mark = TileMark::chain}},
        {0x5F, {.kind = TileKind::solid, .graphic = 0x5F, .palette = 1, .mark = TileMark::bridge}},
        {0x6C, {.kind = TileKind::pole, .graphic = 0x6C, .palette = 1}},
        {0x89, {.kind = TileKind::solid, .graphic = 0x89, .palette = 2}},
    };
    const TestRom rom = tiles_rom();
    Result<TileTable> table = build_tile_table(rom.bytes);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->tiles.size(), 256u);
    for (const Case& c : cases) EXPECT_EQ(table->tiles[c.id], c.tile) << "tile " << int{c.id};
    size_t conditional = 0;
    // Adds the flag up over the whole table, which shows that no tile outside the cases is
    // conditional; only 0x51 is.
    for (const Tile& t : table->tiles) conditional += t.conditional;
    EXPECT_EQ(conditional, 1u);
}

TEST(ImportTiles, TheFirstGivesAndMarkByteDecides) {
    // The first question block's byte names a giving brick too: it is a question block
    // (the earlier rule) and gives what the question block gives.
    const TestRom rom = tiles_rom({{15865, 0x45}, {6382, 0x5D}, {6285, 0x5A}});
    Result<TileTable> table = build_tile_table(rom.bytes);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->tiles[0x45].kind, TileKind::question);
    // Byte 15865 is the second entry of the question list, where the preset has 0xC1, so 0x45
    // gives a coin as 0xC1 did and not the grow of the first brick.
    EXPECT_EQ(table->tiles[0x45].gives, Gives::coin);
    EXPECT_EQ(table->tiles[0x5D].mark, TileMark::axe);
    // The byte that named 0x53 now names 0x5D, which keeps the axe of its earlier rule. Nothing
    // names 0x53 any more, so it has no mark; 0x5B loses its mouth in the same way.
    EXPECT_EQ(table->tiles[0x53].mark, TileMark::none);
    EXPECT_EQ(table->tiles[0x5B].mark, TileMark::none);
}

// The 8 x 8 pixels of one quarter of a sheet cell as eight rows of digits.
std::string quarter(const std::vector<uint8_t>& sheet, size_t cell, size_t qx, size_t qy) {
    std::string text;
    // Cells are 16 pixels square, 16 to a row: cell 0x6D = 109 is column 13 of row 6, so its
    // top-left quarter starts at (208, 96).
    const size_t x0 = (cell % 16) * 16 + qx * 8;
    const size_t y0 = (cell / 16) * 16 + qy * 8;
    for (size_t y = y0; y < y0 + 8; ++y) {
        for (size_t x = x0; x < x0 + 8; ++x) text += static_cast<char>('0' + sheet[y * tile_sheet_width + x]);
        if (y + 1 < y0 + 8) text += '/';
    }
    return text;
}

// Must give the same form as quarter, eight rows with '/' between them and none at the end, since
// the two strings are compared directly.
std::string pattern_text(size_t p) {
    std::string text;
    for (size_t r = 0; r < 8; ++r) {
        text += tile_patterns[p][r];
        if (r < 7) text += '/';
    }
    return text;
}

TEST(ImportTiles, TheSheet) {
    const TestRom rom = tiles_rom();
    Result<TileTable> table = build_tile_table(rom.bytes);
    ASSERT_TRUE(table);
    const std::vector<uint8_t>& sheet = table->sheet;
    // 272 pixel rows are 17 rows of cells: 16 for the 256 metatiles and one more, from cell 256,
    // for the coin and rope pictures.
    ASSERT_EQ(sheet.size(), size_t{256} * 272);

    // Quarters of a cell: left column first, top to bottom, then the right column; the
    // extra row's coins go row by row.
    struct Case {
        size_t cell;
        std::array<size_t, 4> patterns;  // top-left, top-right, bottom-left, bottom-right
    };
    // A metatile's four bytes go down the left column and then down the right one, so the bytes 1,
    // 2, 3, 4 of 0x05 appear here as 1, 3, 2, 4. The coins' bytes are already in row order and
    // stay as they are. The rope fills only the top two quarters. A 0 stands for a quarter without
    // a drawn pixel.
    const Case cases[] = {
        {0x00, {0, 0, 0, 0}},
        {0x05, {1, 3, 2, 4}},
        {0x26, {4, 4, 4, 4}},
        {0x27, {0, 0, 0, 0}},
        {0x6D, {1, 2, 3, 4}},
        {0x6E, {0, 0, 0, 0}},
        {0x89, {2, 2, 2, 2}},
        {0xC5, {3, 1, 1, 3}},
        {0xC6, {0, 0, 0, 0}},
        {first_coin_picture, {1, 2, 3, 4}},
        {second_coin_picture, {4, 3, 2, 1}},
        {rope_picture, {5, 6, 0, 0}},
        {259, {0, 0, 0, 0}},
        {271, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quarter(sheet, c.cell, 0, 0), pattern_text(c.patterns[0])) << "cell " << c.cell << " top-left";
        EXPECT_EQ(quarter(sheet, c.cell, 1, 0), pattern_text(c.patterns[1])) << "cell " << c.cell << " top-right";
        EXPECT_EQ(quarter(sheet, c.cell, 0, 1), pattern_text(c.patterns[2])) << "cell " << c.cell << " bottom-left";
        EXPECT_EQ(quarter(sheet, c.cell, 1, 1), pattern_text(c.patterns[3])) << "cell " << c.cell << " bottom-right";
    }
}

TEST(ImportTiles, EachTestOfTheImageBytesRefusesIt) {
    struct Case {
        const char* what;
        Overwrite broken;
    };
    // Each case breaks one byte of an otherwise good image, so the refusal can only come from the
    // test it names. The rope and blank patterns are each held at two offsets that must agree, and
    // only the second is changed. 2850 and 2851 are the last two of the empty metatile's four
    // bytes, which shows that the check does not stop at the first.
    const Case cases[] = {
        {"used block named differently", {15695, 0xC5}},
        {"used block named differently again", {6703, 0xC5}},
        {"bumped block is climbable", {15706, 0x26}},
        {"vine tile is solid", {14788, 0x05}},
        {"left rope pattern differs", {21804, 7}},
        {"right rope pattern differs", {21809, 7}},
        {"blank pattern differs", {21768, 0x25}},
        {"blank pattern differs again", {21817, 0x25}},
        {"empty metatile not blank", {2850, 0x25}},
        {"empty metatile not blank again", {2851, 0x25}},
    };
    for (const Case& c : cases) {
        const TestRom rom = tiles_rom({c.broken});
        MemberFiles files;
        Result<std::vector<Tile>> tiles = convert_tiles(rom.bytes, files);
        ASSERT_FALSE(tiles) << c.what;
        EXPECT_EQ(tiles.error(), Error::CannotImport) << c.what;
        // The sheet must not be added before all the tests have passed, or a refused image would
        // leave a file behind.
        EXPECT_TRUE(files.empty()) << c.what;
    }
}

TEST(ImportTiles, DrawBackgroundTileNeedsRoomForTheWholePattern) {
    const TestRom rom = tiles_rom();
    std::vector<uint8_t> sheet(size_t{256} * 16, 0);
    // Row 8, column 248 is the last place where 8 x 8 pixels fit: the final pixel is at 15 * 256 +
    // 255 = 4095, the end of the sheet. One place further needs index 4096 and is refused. Pattern
    // 3 is solid colour 3, so the last byte shows that the whole pattern was drawn.
    EXPECT_TRUE(draw_background_tile(rom.bytes, sheet, 8 * 256 + 248, 3));
    EXPECT_EQ(sheet.back(), 3);
    EXPECT_EQ(draw_background_tile(rom.bytes, sheet, 8 * 256 + 249, 3).error(), Error::CannotImport);
    EXPECT_EQ(draw_background_tile(rom.bytes, sheet, sheet.size(), 3).error(), Error::CannotImport);
}

TEST(ImportTiles, TheTilesAndTheSheetReadBackThroughThePackLoader) {
    const TestRom rom = tiles_rom();
    MemberFiles files;
    Result<std::vector<Tile>> tiles = convert_tiles(rom.bytes, files);
    ASSERT_TRUE(tiles);
    // Only the sheet becomes a file here. The tiles are returned to the caller, who has to put
    // them into the pack record, as this test does next.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "tiles.png");

    pack::PackRecord record;
    record.format = 1;
    record.name = "tiles";
    record.sheet = "tiles.png";
    record.tiles = *tiles;
    record.params = "params.zon";
    record.rope_picture = rope_picture;
    Result<std::string> text = write_zon_member(record);
    ASSERT_TRUE(text);
    ASSERT_TRUE(add_member(files, pack::Member::pack, *text));

    const std::vector<pack::PackFile> table = pack_files_of(files);
    Problem problem;
    // The problem is handed over only here; the later loader calls take just the source, and their
    // messages are read from this same object.
    const pack::PackSource source = pack::source_of_table(table, problem);
    Result<pack::PackRecord> read = pack::read_pack_record(source);
    ASSERT_TRUE(read) << problem.text;
    EXPECT_EQ(read->tiles, *tiles);
    EXPECT_EQ(read->rope_picture, rope_picture);
    Result<pack::Sheet> sheet = pack::load_sheet(source, "tiles.png");
    ASSERT_TRUE(sheet) << problem.text;
    EXPECT_EQ(sheet->width, tile_sheet_width);
    EXPECT_EQ(sheet->height, tile_sheet_height);
    // Compares colour indexes, so the PNG has to keep the index of each pixel exactly.
    EXPECT_EQ(sheet->pixels, build_tile_table(rom.bytes)->sheet);

    EXPECT_TRUE(pack::check_pack_format(source, *read)) << problem.text;
    EXPECT_TRUE(pack::check_tiles(source, *read, *sheet)) << problem.text;
    EXPECT_TRUE(pack::check_rope_and_coins(source, *read, *sheet, {})) << problem.text;
    // The rope's left half is pattern 5, whose rows are 30000001, so the highest colour is 3; the
    // right half only reaches 2.
    EXPECT_EQ(pack::find_rope_max_colour(*sheet, rope_picture), 3);
}

}
}
