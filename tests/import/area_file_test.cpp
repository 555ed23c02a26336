// The area files of imported areas: colours from the palette records, coin_left, start,
// track, look set and glow; the text's layout; reading it back through the pack loader's
// area step; and convert_area's appending.
#include "areas_preset.hpp"
#include "import/areas.hpp"
#include "import/colour.hpp"
#include "import/tiles.hpp"
#include "pack/area_grid.hpp"
#include "pack/area_read.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorlanth::import::testing {
namespace {

// Turns console colour numbers into the palette that the importer would produce, by the same
// compute_console_colour and importer_colours. The expectations below can therefore be written as
// the bytes of the image's palette records.
pack::Palette colours(std::initializer_list<uint8_t> indexes) {
    pack::Palette out;
    for (uint8_t i : indexes) out.push_back(compute_console_colour(i, importer_colours));
    return out;
}

// Type 0, number 1. The number is added to the type's first index to find the pointer slot, so it
// counts within the type.
constexpr AreaRef ground{0, 1};

// Keeps the image beside the area, because make_area_record and write_area_zon read palettes and
// pictures from the image again. A test can change bytes between the import and the record.
struct Imported {
    TestRom rom;
    ImportedArea area;
};

// Builds a fresh image for each call, so changes made by one test do not reach the next. The first
// two object bytes are the area's header; the pairs after them are objects.
Imported import_test_area(std::initializer_list<uint8_t> objects, std::initializer_list<uint8_t> enemies,
                          AreaRef ref = ground, uint8_t world = 0) {
    TestRom rom = build_rom({"areas"});
    put_test_area(rom, ref, objects, enemies);
    Result<ImportedArea> area = import_area(rom.bytes, ref, world, true);
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that returns one. On failure the caller gets an empty ImportedArea and the test is still
    // marked as failed.
    EXPECT_TRUE(area);
    return {std::move(rom), area ? std::move(*area) : ImportedArea{}};
}

// The record of a plain area of type 0 without objects, but its rows.
pack::Area plain_ground() {
    pack::Area a;
    a.backdrop = compute_console_colour(0x22, importer_colours);
    // The base record holds these palettes one after another, so type 0 has entries 0 to 15 here.
    // Only the last one uses real looking colours, and its first entry equals the backdrop.
    a.palettes = {colours({0, 1, 2, 3}), colours({4, 5, 6, 7}), colours({8, 9, 10, 11}),
                  colours({0x22, 0x27, 0x18, 0x0F})};
    a.water = true;
    a.coin_left = second_coin_picture;
    // The start height is the image's value less 32, so 0x20 gives 0 here and 0xB0 gives 144 in a
    // lead-in area.
    a.start = Point{40, 0x20 - 32};
    a.figure_palettes = {colours({0x22, 0x16, 0x27, 0x18}), colours({20, 21, 22, 23}), colours({24, 25, 26, 27}),
                         colours({28, 29, 30, 31})};
    // The glow palettes are expected to follow the figure palettes, so a case that changes the
    // figure palettes must copy them here again.
    a.glow_palettes = a.figure_palettes;
    a.track = 0;
    a.glow = pack::Glow{1, 1, colours({0x27, 0x27, 0x27, 0x17, 0x07, 0x17}), 8};
    return a;
}

// Each case states only how its record differs from plain_ground(), so a field that a header bit
// changes by accident fails the comparison too.
TEST(ImportAreaFile, TheRecordOfAnArea) {
    struct Case {
        const char* what;
        std::vector<uint8_t> objects;
        AreaRef ref;
        uint8_t world;
        std::function<void(pack::Area&)> change;
    };
    // The first header byte carries the backdrop code in its low three bits and the start code
    // from bit 3 up, as in 6 << 3. The second carries the object style in its top two bits: 0x40
    // is style 1 and 0xC0 is style 3, the alternative style.
    const Case cases[] = {
        {"plain ground", {0, 0}, ground, 0, [](pack::Area&) {}},
        {"night: backdrop code 4 applies record 0 with the backdrop checked", {0x04, 0}, ground, 0,
         [](pack::Area& a) {
             a.backdrop = compute_console_colour(0x0F, importer_colours);
             // A record may replace part of a palette: entries 0 and 1 change, while 2 and 3 stay
             // from the base record. The last palette also keeps 0x22 as its first entry although
             // the backdrop is now 0x0F.
             a.palettes[0] = colours({0x0F, 0x30, 2, 3});
         }},
        {"backdrop code 5 applies record 1", {0x05, 0}, ground, 0,
         [](pack::Area& a) {
             a.backdrop = compute_console_colour(0x21, importer_colours);
             a.palettes[1] = colours({0x16, 0x27, 6, 7});
         }},
        {"backdrop code 6: its record is absent", {0x06, 0}, ground, 0,
         [](pack::Area& a) { a.backdrop = compute_console_colour(0x0F, importer_colours); }},
        {"object style 1 applies record 1", {0, 0x40}, ground, 0,
         [](pack::Area& a) { a.palettes[1] = colours({0x16, 0x27, 6, 7}); }},
        {"type 1", {0, 0}, {1, 0}, 0,
         [](pack::Area& a) {
             a.backdrop = compute_console_colour(0x0F, importer_colours);
             // The palettes of type 1 start 8 entries further on than those of type 0, and so do
             // the figure palettes after the first, which is the same for both types.
             a.palettes = {colours({8, 9, 10, 11}), colours({12, 13, 14, 15}), colours({16, 17, 18, 19}),
                           colours({0x0F, 0x27, 0x17, 0x1C})};
             a.figure_palettes = {colours({0x22, 0x16, 0x27, 0x18}), colours({28, 29, 30, 31}),
                                  colours({32, 33, 34, 35}), colours({36, 37, 38, 39})};
             a.glow_palettes = a.figure_palettes;
             a.water = false;
             a.coin_left = first_coin_picture;
             a.track = 1;
             a.look_set = 1;
         }},
        {"a lead-in area", {6 << 3, 0}, ground, 0,
         [](pack::Area& a) {
             a.lead_in = true;
             a.track = 5;
             a.start.y = 0xB0 - 32;
         }},
        {"the alternative style", {0, 0xC0}, ground, 0,
         [](pack::Area& a) {
             a.track = 4;
             a.look_set = 2;
         }},
        {"a later world", {0, 0}, ground, 4, [](pack::Area& a) { a.look_set = 4; }},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"areas"});
        // One byte more than the list, for the 0xFD that ends the objects. The enemies end with
        // 0xFF, so their single byte is an empty list.
        const size_t objects = reserve(rom, c.objects.size() + 1);
        put(rom, objects, c.objects);
        put(rom, objects + c.objects.size(), 0xFD);
        // The pointer slot is the type's first index, read from the image, plus the area's number.
        // The enemies have their own first indexes and pointers, so both must be set for the same
        // ref.
        put_pointer(rom, 7484, 7518, size_t{rom.bytes[7480 + c.ref.type]} + c.ref.number, objects);
        const size_t enemies = reserve(rom, 1);
        put(rom, enemies, 0xFF);
        put_pointer(rom, 7412, 7446, size_t{rom.bytes[7408 + c.ref.type]} + c.ref.number, enemies);
        Result<ImportedArea> area = import_area(rom.bytes, c.ref, c.world, true);
        ASSERT_TRUE(area) << c.what;
        Result<pack::Area> record = make_area_record(rom.bytes, *area, area_look_set(rom.bytes, *area));
        ASSERT_TRUE(record) << c.what;
        pack::Area expected = plain_ground();
        c.change(expected);
        // Takes the rows out of this comparison so that it covers the other fields; the next check
        // but one looks at the rows themselves.
        expected.rows = record->rows;
        EXPECT_EQ(*record, expected) << c.what;
        // Thirteen rows of 64 characters, two hex digits for each of 32 cells. All are zero
        // because the header asks for no scenery or terrain.
        EXPECT_EQ(record->rows, std::vector<std::string>(13, std::string(64, '0'))) << c.what;
    }
}

TEST(ImportAreaFile, RowsFiguresAndCoins) {
    // An axe (row 13, special 2) at column 2: its figure palette, and its cell in row 6.
    Imported axe = import_test_area({0, 0, 0x2D, 0x42}, {});
    Result<pack::Area> record = make_area_record(axe.rom.bytes, axe.area, 0);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->figure_palettes[1], colours({0x0F, 0x30, 0x10, 0x00}));
    EXPECT_EQ(record->glow_palettes, record->figure_palettes);
    EXPECT_EQ(record->rows[6], "00005d" + std::string(58, '0'));
    // A coin picture without pixels gives no coin_left.
    Imported blank = import_test_area({0, 0}, {});
    // The area is already imported, so this reaches only make_area_record, which reads the picture
    // from the image. The missing picture is not an error: the record is still made.
    for (size_t at = 2645; at < 2649; ++at) overwrite(blank.rom, at, 0);
    Result<pack::Area> no_coin = make_area_record(blank.rom.bytes, blank.area, 0);
    ASSERT_TRUE(no_coin);
    EXPECT_FALSE(no_coin->coin_left);
}

// Tells a malformed palette record, which fails the whole area, from an absent one, which leaves
// the base palettes as they are. The first header byte picks the record that is read: 0 needs only
// the base record, 4 and 7 need a further one.
TEST(ImportAreaFile, PaletteRecordsThatAreRefused) {
    struct Case {
        const char* what;
        uint8_t b0;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {
        {"a base record of 31 entries", 0, 3254, 31},
        {"a base record for another address", 0, 3252, 0x3E},
        {"a backdrop that differs from the record's", 0x04, 1507, 0x22},
        {"a record number above 18", 0x07, 1502, 19},
    };
    for (const Case& c : cases) {
        Imported area = import_test_area({c.b0, 0}, {});
        // Changed after the import has succeeded, so the error can come only from write_area_zon.
        overwrite(area.rom, c.at, c.value);
        Result<std::string> text = write_area_zon(area.rom.bytes, area.area, 0);
        ASSERT_FALSE(text) << c.what;
        EXPECT_EQ(text.error(), Error::CannotImport) << c.what;
    }
    // Record number 18 itself is read (and here absent).
    Imported last = import_test_area({0x07, 0}, {});
    EXPECT_TRUE(write_area_zon(last.rom.bytes, last.area, 0));
}

TEST(ImportAreaFile, TheTextsLayout) {
    // A walker, and a warp zone of a later world whose second number is none.
    Imported area = import_test_area({0, 0, 0xC8, 0x79, 0xD8, 0x79, 0x4D, 0xC5, 0x38, 0x79}, {0x58, 6}, ground, 2);
    Result<std::string> text = write_area_zon(area.rom.bytes, area.area, 0);
    ASSERT_TRUE(text);
    // A list of two stays on one line; each record of three fields in it is broken.
    EXPECT_NE(text->find("    .placements = .{ .{\n"
                         "        .kind = .walker,\n"
                         "        .x = 80,\n"
                         "        .y = 112,\n"
                         "    }, .{\n"),
              std::string::npos)
        << *text;
    // Three entries are enough to break a list, one to a line, and a number that is none is
    // written as null to keep the others in their places.
    EXPECT_NE(text->find("        .numbers = .{\n"
                         "            5,\n"
                         "            null,\n"
                         "            6,\n"
                         "        },\n"),
              std::string::npos)
        << *text;
    // A record of two fields stays on one line. The object byte 0xD8 is column 13, so x is 13 * 16
    // = 208.
    EXPECT_NE(text->find(".{ .x = 208, .world = 6 }"), std::string::npos) << *text;
    EXPECT_EQ(text->find(".count"), std::string::npos);
    // The look set passed above is 0, and the text leaves that value out. The next test compares
    // the whole record after reading, so what is left out must come back as the same value.
    EXPECT_EQ(text->find(".look_set"), std::string::npos);
    EXPECT_TRUE(text->starts_with(".{\n    .backdrop = "));
    EXPECT_TRUE(text->ends_with("}\n"));
}

// Writes each area as text, loads that text and compares it with the record made directly from the
// image. A field that the writer drops or the loader reads differently shows up here.
TEST(ImportAreaFile, AreaFilesReadBackThroughThePackLoader) {
    struct Case {
        const char* what;
        std::vector<uint8_t> objects;
        std::vector<uint8_t> enemies;
        AreaRef ref;
        uint8_t world;
    };
    const Case cases[] = {
        {"a ground area with a warp zone, a checkpoint, a goal and a link",
         {0, 0x01, 0xC8, 0x79, 0xD8, 0x79, 0x4D, 0xC5, 0x38, 0x79, 0x9D, 0x41, 0xBF, 0x20, 0x5C, 0x02, 0x4D, 0x4B},
         {0x58, 6, 0x68, 20, 0xA8, 24, 0x78, 36, 0x88, 36, 0xCE, 0x21, 0x02},
         ground,
         0},
        {"a castle of a later world", {0x04, 0x02, 0x2D, 0x42, 0x3D, 0x44, 0x5D, 0xC6},
         {0x58, 40, 0x68, 27, 0x78, 45, 0x88, 53, 0x98, 43}, {3, 0}, 5},
        {"a lead-in area of type 1", {6 << 3, 0x01, 0x5D, 0x40}, {0x48, 55, 0x58, 62}, {1, 2}, 1},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"areas"});
        const size_t objects = reserve(rom, c.objects.size() + 1);
        put(rom, objects, c.objects);
        put(rom, objects + c.objects.size(), 0xFD);
        put_pointer(rom, 7484, 7518, size_t{rom.bytes[7480 + c.ref.type]} + c.ref.number, objects);
        const size_t enemies = reserve(rom, c.enemies.size() + 1);
        put(rom, enemies, c.enemies);
        put(rom, enemies + c.enemies.size(), 0xFF);
        put_pointer(rom, 7412, 7446, size_t{rom.bytes[7408 + c.ref.type]} + c.ref.number, enemies);
        Result<ImportedArea> area = import_area(rom.bytes, c.ref, c.world, true);
        ASSERT_TRUE(area) << c.what;
        // The record and the text must get the same look set, or the comparison at the end would
        // differ in that field.
        const uint16_t look_set = area_look_set(rom.bytes, *area);
        Result<pack::Area> record = make_area_record(rom.bytes, *area, look_set);
        ASSERT_TRUE(record) << c.what;
        Result<std::string> text = write_area_zon(rom.bytes, *area, look_set);
        ASSERT_TRUE(text) << c.what;

        // The loader checks the text against tiles, so it gets the table and sheet built from the
        // same image that the area's tile ids refer to.
        Result<TileTable> tiles = build_tile_table(rom.bytes);
        ASSERT_TRUE(tiles);
        const pack::Sheet sheet{tiles->sheet, tile_sheet_width, tile_sheet_height};
        const std::vector<uint8_t> max_colours = pack::find_tile_max_colours(sheet, tiles->tiles);
        Problem problem;
        Result<pack::Area> loaded = pack::load_area("area-0.zon", *text, tiles->tiles, max_colours, 1, problem);
        ASSERT_TRUE(loaded) << c.what << ": " << problem.text << "\n" << *text;
        pack::Area expected = *record;
        // make_area_record gives the cells only as rows of text, while the loader also fills the
        // grid from them. Taking the expected grid from the import checks that the rows lead back
        // to the same cells.
        expected.grid.row_count = grid_rows;
        expected.grid.column_count = area->grid.column_count;
        expected.grid.cells.assign(area->grid.cells.begin(), area->grid.cells.end());
        EXPECT_EQ(*loaded, expected) << c.what;
    }
}

TEST(ImportAreaFile, ConvertAreaAppendsTheNameTheAreaAndTheFile) {
    TestRom rom = build_rom({"areas"});
    put_test_area(rom, ground, {0, 0x01}, {0x58, 6});
    put_test_area(rom, {1, 0}, {0, 0}, {});
    ConversionContext context{rom.bytes, {}, {}, {}};
    Result<uint16_t> first = convert_area(context, ground, 0, false);
    Result<uint16_t> second = convert_area(context, {1, 0}, 0, true);
    // The same ref as the first call but another world. It is appended again as area 2, not
    // matched with area 0.
    Result<uint16_t> again = convert_area(context, ground, 1, true);
    ASSERT_TRUE(first && second && again);
    // The returned number is the area's position in the context's lists and also the number in its
    // file name.
    EXPECT_EQ(*first, 0);
    EXPECT_EQ(*second, 1);
    EXPECT_EQ(*again, 2);
    EXPECT_EQ(context.area_names, (std::vector<std::string>{"area-0.zon", "area-1.zon", "area-2.zon"}));
    ASSERT_EQ(context.files.size(), 3u);
    ASSERT_EQ(context.areas.size(), 3u);
    // Names, areas and files run in step, so one index must lead to the same area in all three.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(context.files[i].name, context.area_names[i]);
        const ImportedArea& area = context.areas[i];
        Result<std::string> text = write_area_zon(rom.bytes, area, area_look_set(rom.bytes, area));
        ASSERT_TRUE(text);
        EXPECT_EQ(std::string(context.files[i].bytes.begin(), context.files[i].bytes.end()), *text);
    }
    EXPECT_EQ(context.areas[1].area_ref, (AreaRef{1, 0}));
    EXPECT_FALSE(context.areas[0].not_first_level);
    EXPECT_EQ(context.areas[2].world, 1);
    // A failure appends nothing.
    EXPECT_EQ(convert_area(context, {2, 5}, 0, true).error(), Error::CannotImport);
    EXPECT_EQ(context.areas.size(), 3u);
    EXPECT_EQ(context.files.size(), 3u);
}

}
}
