// The texts of the image: name-table write records, the character table, the ten mark's
// palette, the font sheet, and texts.zon as the pack loader reads and checks it.
#include "import/texts.hpp"
#include "import/colour.hpp"
#include "pack/font.hpp"
#include "pack/image.hpp"
#include "rom_image.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace vorlanth::import {
namespace {

using testing::TestRom;
using testing::build_rom;
using testing::overwrite;
using testing::put;

// Checks how the image's texts are read, against a synthetic image whose bytes are known in
// advance. A preset writes name-table records, palettes, number cells and glyph patterns at their
// offsets. The tests build that image, overwrite a few bytes where they need a special case, and
// compare the decoded records, or the refusal, with values worked out by hand. The last test goes
// the whole way: it writes texts.zon and font.png, reads them back with the pack loader and
// compares the font sheet pixel by pixel.
constexpr uint8_t dash_code = 40;
constexpr uint8_t plus_code = 68;

// Tile codes of a text in the synthetic image's character set; '*' stands for the "×".
std::vector<uint8_t> codes_of(std::string_view text) {
    // A character without a code fails the test and adds nothing, so the result is then shorter
    // than the text. The one-byte '*' keeps one char per cell: a literal "×" takes two bytes in
    // UTF-8 and would upset the count that text_record takes from text.size().
    std::vector<uint8_t> out;
    for (char c : text) {
        if (c >= '0' && c <= '9') out.push_back(static_cast<uint8_t>(c - '0'));
        else if (c >= 'A' && c <= 'Z') out.push_back(static_cast<uint8_t>(c - 'A' + 10));
        else if (c == ' ') out.push_back(36);
        else if (c == '-') out.push_back(dash_code);
        else if (c == '*') out.push_back(41);
        else if (c == '!') out.push_back(43);
        else if (c == '$') out.push_back(46);
        else if (c == '+') out.push_back(plus_code);
        else if (c == '.') out.push_back(175);
        else ADD_FAILURE() << "no code for '" << c << "'";
    }
    return out;
}

// A text record at cell (x, y), its first byte the high byte of a name-table address
// (0x20 and up) as the console would be given it.
std::vector<uint8_t> text_record(uint32_t x, uint32_t y, std::string_view text) {
    // Cell (13, 14) gives 14 * 32 + 13 = 461 = 0x1CD, so its record starts 0x21, 0xCD. The length
    // is stored as it is, so a text must stay below 64 characters: bit 6 of the count byte marks a
    // repeat and bit 7 is refused.
    const uint32_t address = y * 32 + x;
    std::vector<uint8_t> out{static_cast<uint8_t>(0x20 | address >> 8), static_cast<uint8_t>(address & 255),
                             static_cast<uint8_t>(text.size())};
    for (uint8_t c : codes_of(text)) out.push_back(c);
    return out;
}

// A part written as {255} or {0} is a vector of that one byte, which is how the lists below get
// their terminators.
std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Both pattern planes of row r of tile code c, so that every glyph differs from the others.
uint8_t plane0(uint32_t c, uint32_t r) { return static_cast<uint8_t>(c ^ (r * 37)); }
// In row 0 the planes differ for any code: plane0 gives c and this gives 13c + 1, and their
// difference 12c + 1 is odd. A reader that swapped the planes would therefore fail the pixel
// comparison.
uint8_t plane1(uint32_t c, uint32_t r) { return static_cast<uint8_t>(c * 13 + r + 1); }

// The lives screen: the lives mark at (13, 14), the world line at (10, 10).
const std::vector<uint8_t> lives_lines = join({text_record(13, 14, "*"), text_record(10, 10, "WORLD")});

void put_texts(TestRom& rom) {
    put(rom, 1672, dash_code);
    put(rom, 2137, plus_code);
    // A record takes three header bytes plus its codes, so the second starts at 1898 and the
    // terminator lands at 1911. No record here holds a dash: the importer itself adds the "-" line
    // that TheTextsRecord expects at (20, 1).
    put(rom, 1890, join({text_record(3, 1, "SCORE"), text_record(19, 1, "WORLD"), text_record(11, 2, "$*"), {255}}));
    // Of the four bit pairs in 0xFD only the lowest holds 1, and in 0x80 below only the highest
    // holds 2, so reading another pair gives a wrong palette.
    put(rom, 1923, 0xFD);  // text palette 1
    put(rom, 1927, 0x80);  // sign palette 2
    put(rom, 1929, join({lives_lines, {255}}));
    put(rom, 1968, join({text_record(12, 15, "TIME UP"), {255}}));
    put(rom, 1987, join({text_record(11, 15, "GAME OVER"), {255}}));
    // The three one-cell blanks mark where numbers go: they come back as warp_zone.numbers, and
    // only the title stays a line.
    put(rom, 2000, join({text_record(5, 5, "WARP ZONE!"), text_record(4, 8, " "), text_record(12, 8, " "),
                         text_record(20, 8, " "), {255}}));
    // Six end messages; a first byte of 255 is an ordinary record there.
    put(rom, 3428, join({text_record(9, 5, "THANK YOU!"), {0}}));
    // Only the low two bits of 0xFF belong to the address: 0x32A = 810 = 25 * 32 + 10, which is
    // cell (10, 25).
    put(rom, 3468, join({{0xFF, 0x2A, 3}, codes_of("1.2"), {0}}));
    put(rom, 3512, join({text_record(2, 7, "A-B+C"), {0}}));
    put(rom, 3535, join({text_record(2, 9, ""), {0}}));
    // A list that is only its terminator gives a message without lines, whereas the record of
    // count 0 above gives one line with an empty text.
    put(rom, 3566, {0});
    // Cell (0, 0) can be written under terminator 0 because text_record sets 0x20 in the first
    // byte; a plain 0 there would end the list.
    put(rom, 3583, join({text_record(0, 0, "Z"), text_record(31, 29, "9"), {0}}));
    // The screens' palette record: all 32 entries.
    std::vector<uint8_t> palette{0x3F, 0x00, 32};
    // Entry k holds 2k, so each entry is distinct and a wrong palette shows: palette 1 is entries
    // 4 to 7, which hold 8, 10, 12 and 14.
    for (uint8_t k = 0; k < 32; ++k) palette.push_back(static_cast<uint8_t>(k * 2 % 64));
    put(rom, 3324, palette);
    put(rom, 1465, 2);
    put(rom, 1505, 0x22);
    put(rom, 1654, 51);       // world number at (19, 1)
    // 34 is cell (2, 1), and the score is expected one cell to its right. Coins and time start at
    // their own bytes: 77 = 2 * 32 + 13 and 90 = 2 * 32 + 26.
    put(rom, 3846, {34, 6});  // score at (3, 1), six digits
    put(rom, 3850, {77, 2});  // coins at (13, 2)
    put(rom, 3854, {90, 3});  // time at (26, 2)
    // This byte is the figure's y, to which the importer adds 17, and the one at 28593 is its x:
    // the expected point is (0x58, 0x70 + 17).
    put(rom, 28590, 0x70);
    put(rom, 28593, 0x58);
    const std::array<uint8_t, 43> codes = font_codes(CharCodes{dash_code, plus_code});
    // A pattern takes 16 bytes, the eight rows of plane 0 and then those of plane 1. Only the
    // codes in the font are drawn.
    for (uint8_t c : codes)
        for (uint32_t r = 0; r < 8; ++r) {
            put(rom, background_patterns + 16 * size_t{c} + r, plane0(c, r));
            put(rom, background_patterns + 16 * size_t{c} + r + 8, plane1(c, r));
        }
}
// Registers the writer under the name that build_rom({"texts"}) looks up, so the object has to
// exist before a test runs.
const testing::PresetRegistration texts_preset{"texts", put_texts};

// Writes bytes over the image without claims.
void overwrite_bytes(TestRom& rom, size_t at, std::span<const uint8_t> bytes) {
    for (size_t k = 0; k < bytes.size(); ++k) overwrite(rom, at + k, bytes[k]);
}

TEST(ImportTexts, DecodesRecords) {
    using Lines = std::vector<pack::TextLine>;
    struct Case {
        const char* what;
        std::vector<uint8_t> list;
        uint8_t terminator;
        // Holds either the lines expected or the error, and the loop picks its checks by which one
        // is there.
        std::variant<Lines, Error> want;
    };
    // In the first case 0x147 = 327 = 10 * 32 + 7 is cell (7, 10), and 0x45 is the repeat bit plus
    // 5, so the single code 36 becomes five blanks. Addresses from 0x3C0, past the 30 rows of 32
    // cells, are attribute bytes: they give no line, but their data must still be stepped over to
    // find the next record.
    const Case cases[] = {
        {"repeat", {0x01, 0x47, 0x45, 36, 255}, 255, Lines{{7, 10, "     "}}},
        {"repeat of a letter", {0x00, 0x21, 0x43, 10, 255}, 255, Lines{{1, 1, "AAA"}}},
        {"count 0", {0x02, 0x05, 0x00, 255}, 255, Lines{{5, 16, ""}}},
        {"other bits of byte 0 ignored", {0xFC, 0x03, 0x02, 1, 2, 255}, 255, Lines{{3, 0, "12"}}},
        {"attribute records skipped", {0x03, 0xC0, 0x02, 0x55, 0xAA, 0x03, 0xFF, 0x41, 0, 0x00, 0x40, 1, 11, 255},
         255, Lines{{0, 2, "B"}}},
        {"lines in order", {0x00, 0x00, 1, 35, 0x00, 0x20, 1, 34, 255}, 255, Lines{{0, 0, "Z"}, {0, 1, "Y"}}},
        {"255 is a record under terminator 0", {0xFF, 0x2A, 1, 9, 0}, 0, Lines{{10, 25, "9"}}},
        {"0 ends the list under terminator 0", {0, 0xFF}, 0, Lines{}},
        {"0 is a record under terminator 255", {0, 0x40, 1, 0, 255}, 255, Lines{{0, 2, "0"}}},
        {"bit 7 of the count byte", {0x00, 0x40, 0x81, 0, 255}, 255, Error::CannotImport},
        {"bit 7 on an attribute record", {0x03, 0xC0, 0xC1, 0, 255}, 255, Error::CannotImport},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"texts"});
        const size_t at = testing::reserve(rom, c.list.size());
        put(rom, at, c.list);
        Result<Lines> lines = decode_rom_text(rom.bytes, at, c.terminator);
        if (const Lines* want = std::get_if<Lines>(&c.want)) {
            // An ASSERT ends the whole test, not just this case, because the lines below would
            // read a result that holds no value.
            ASSERT_TRUE(lines) << c.what;
            EXPECT_EQ(*lines, *want) << c.what;
        } else {
            ASSERT_FALSE(lines) << c.what;
            EXPECT_EQ(lines.error(), std::get<Error>(c.want)) << c.what;
        }
    }
}

TEST(ImportTexts, ListsThatRunOutOfTheImageAreRefused) {
    TestRom rom = build_rom({"texts"});
    // A record whose data would pass the end, and a list without its terminator.
    overwrite_bytes(rom, rom_size - 4, std::vector<uint8_t>{0x00, 0x00, 0x05, 1});
    // The count asks for five codes, but only one byte is left.
    EXPECT_EQ(decode_rom_text(rom.bytes, rom_size - 4, 255).error(), Error::CannotImport);
    overwrite_bytes(rom, rom_size - 4, std::vector<uint8_t>{0x00, 0x00, 0x01, 1});
    // Here the data ends exactly on the last byte, so the record fits and the search for the next
    // one runs out.
    EXPECT_EQ(decode_rom_text(rom.bytes, rom_size - 4, 255).error(), Error::CannotImport);
    // Starting two bytes before the end leaves an address but no count byte.
    EXPECT_EQ(decode_rom_text(rom.bytes, rom_size - 2, 255).error(), Error::CannotImport);
}

TEST(ImportTexts, CharacterTable) {
    struct Case {
        uint8_t code;
        CharCodes codes;
        std::string_view text;
    };
    // The cases fix the order of the rules. Code 36 is the blank even when both signs are set to
    // it; the dash then wins over "×", "!", "$" and the plus. "$" in turn wins over the plus, yet
    // the plus wins over ".", as {46, {40, 46}} and {175, {40, 175}} show. A code that no rule
    // matches gives "?".
    const Case cases[] = {
        {0, {40, 68}, "0"},
        {9, {40, 68}, "9"},
        {10, {40, 68}, "A"},
        {35, {40, 68}, "Z"},
        {36, {40, 68}, " "},
        {36, {36, 36}, " "},  // 36 is always the blank
        {40, {40, 68}, "-"},
        {41, {40, 68}, "\u00D7"},
        {41, {41, 68}, "-"},  // the dash code wins over the fixed signs
        {43, {43, 68}, "-"},
        {43, {40, 68}, "!"},
        {46, {46, 46}, "-"},
        {46, {40, 46}, "$"},
        {68, {40, 68}, "+"},
        {68, {68, 68}, "-"},
        {175, {40, 68}, "."},
        {175, {40, 175}, "+"},
        {37, {40, 68}, "?"},
        {255, {40, 68}, "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_of_code(c.codes, c.code), c.text) << int{c.code} << " with dash " << int{c.codes.dash};
    // The size counts bytes: the font has 43 characters, and "×" takes two bytes in UTF-8.
    EXPECT_EQ(font_chars.size(), 44u);
}

TEST(ImportTexts, TenMarkPaletteFollowsTheLastCoveringAttributeRecord) {
    // The mark's cell is (17, 14): attribute byte 988 (0x3DC), bits 4 and 5. The text
    // palette is 1, the sign palette 2.
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* what;
        Bytes attributes;
        std::variant<bool, Error> sign;
    };
    // An attribute byte covers 4 x 4 cells, so the mark's byte is 960 + (14 / 4) * 8 + 17 / 4 =
    // 988. The cell lies in the lower left quarter of that block, hence bits 4 and 5: 0x20 reads
    // as palette 2, 0x10 as 1, and 0xDF also as 1.
    const Case cases[] = {
        {"no record: the text palette", {}, false},
        {"one record on the byte", {0x23, 0xDC, 1, 0x20}, true},
        {"inside a longer record", {0x03, 0xDA, 4, 0, 0, 0x20, 0xFF}, true},
        {"a repeat record", {0x03, 0xD0, 0x50, 0x20}, true},
        {"the later of two decides", {0x03, 0xDC, 1, 0x20, 0x03, 0xDB, 2, 0, 0x10}, false},
        {"the later of two decides, again", {0x03, 0xDC, 1, 0x10, 0x03, 0xDB, 2, 0, 0x20}, true},
        {"records beside the byte do not count", {0x03, 0xD8, 4, 0x20, 0x20, 0x20, 0x20, 0x03, 0xDD, 1, 0x20}, false},
        {"other bits of the byte do not count", {0x03, 0xDC, 1, 0xDF}, false},
        {"neither status palette", {0x03, 0xDC, 1, 0x30}, Error::CannotImport},
        {"palette 0", {0x03, 0xDC, 1, 0x00}, Error::CannotImport},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"texts"});
        // The two lines take 12 bytes and the longest case adds 11, so the terminator lands at
        // 1952 at the latest, short of the list at 1968.
        overwrite_bytes(rom, 1929, join({lives_lines, c.attributes, {255}}));
        Result<pack::Texts> texts = texts_from_rom(rom.bytes);
        // The pointer says whether a palette is expected at all; a case that wants false still
        // takes this branch.
        if (const bool* sign = std::get_if<bool>(&c.sign)) {
            ASSERT_TRUE(texts) << c.what;
            ASSERT_TRUE(texts->screens.lives.ten) << c.what;
            EXPECT_EQ(*texts->screens.lives.ten, (pack::TextMark{17, 14, '+', *sign})) << c.what;
            // Attribute records choose the palette but must not count as lines.
            EXPECT_EQ(texts->screens.lives.lines.size(), 2u) << c.what;
        } else {
            ASSERT_FALSE(texts) << c.what;
            EXPECT_EQ(texts.error(), std::get<Error>(c.sign)) << c.what;
        }
    }
}

TEST(ImportTexts, TheTextsRecord) {
    const TestRom rom = build_rom({"texts"});
    Result<pack::Texts> t = texts_from_rom(rom.bytes);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->font, (pack::Font{"font.png", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -\u00D7!$+.", '$'}));
    using Lines = std::vector<pack::TextLine>;
    EXPECT_EQ(t->status.lines, (Lines{{3, 1, "SCORE"}, {19, 1, "WORLD"}, {11, 2, "$\u00D7"}, {20, 1, "-"}}));
    EXPECT_EQ(t->status.palette, 1);
    EXPECT_EQ(t->status.sign_palette, 2);
    EXPECT_EQ(t->status.score, (pack::TextNumber{3, 1, 6}));
    EXPECT_EQ(t->status.coins, (pack::TextNumber{13, 2, 2}));
    EXPECT_EQ(t->status.world, (pack::TextNumber{19, 1, 1}));
    EXPECT_EQ(t->status.level, (pack::TextNumber{21, 1, 1}));
    EXPECT_EQ(t->status.time, (pack::TextNumber{26, 2, 3}));

    const pack::Screens& s = t->screens;
    const auto colours = [](std::initializer_list<uint8_t> indexes) {
        std::vector<uint32_t> out;
        for (uint8_t i : indexes) out.push_back(compute_console_colour(i, importer_colours));
        return out;
    };
    EXPECT_EQ(s.backdrop, compute_console_colour(0x22, importer_colours));
    EXPECT_EQ(s.text, colours({8, 10, 12, 14}));
    EXPECT_EQ(s.sign, colours({16, 18, 20, 22}));
    EXPECT_EQ(s.lives.lines, (Lines{{13, 14, "\u00D7"}, {10, 10, "WORLD"}}));
    EXPECT_EQ(s.lives.lives, (pack::TextNumber{18, 14, 1}));
    EXPECT_EQ(s.lives.world, (pack::TextNumber{16, 10, 1}));
    // WORLD covers columns 10 to 14, so the world number follows after one blank, and the level
    // after one more cell.
    EXPECT_EQ(s.lives.level, (pack::TextNumber{18, 10, 1}));
    EXPECT_EQ(s.lives.figure, (Point{0x58, 0x70 + 17}));
    EXPECT_EQ(s.time_up, (Lines{{12, 15, "TIME UP"}}));
    EXPECT_EQ(s.game_over, (Lines{{11, 15, "GAME OVER"}}));

    EXPECT_EQ(t->warp_zone.lines, (Lines{{5, 5, "WARP ZONE!"}}));
    EXPECT_EQ(t->warp_zone.numbers,
              (std::array<pack::TextNumber, 3>{pack::TextNumber{4, 8, 1}, {12, 8, 1}, {20, 8, 1}}));
    EXPECT_EQ(t->messages, (std::vector<Lines>{{{9, 5, "THANK YOU!"}},
                                               {{10, 25, "1.2"}},
                                               {{2, 7, "A-B+C"}},
                                               {{2, 9, ""}},
                                               {},
                                               {{0, 0, "Z"}, {31, 29, "9"}}}));
    EXPECT_EQ(t->message_palette, 0);
}

TEST(ImportTexts, RefusedImages) {
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    // The offsets follow from the record sizes. At 1929 + 4 the first lives record (three bytes
    // and one code) has just ended, so 255 there leaves one line; at 2000 + 13 + 8 the title and
    // two blanks are past, which leaves three.
    const Case cases[] = {
        {"a code the font lacks", 3428 + 3, {37}},
        {"a palette record of 31 entries", 3326, {31}},
        {"a palette record that starts after entry 0", 3325, {0x01}},
        {"backdrop choice 8", 1465, {8}},
        {"a lives screen of one line", 1929 + 4, {255}},
        {"a warp zone of three lines", 2000 + 13 + 8, {255}},
        {"bit 7 of a count byte in the status list", 1890 + 2, {0x85}},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"texts"});
        overwrite_bytes(rom, c.at, c.bytes);
        Result<pack::Texts> texts = texts_from_rom(rom.bytes);
        ASSERT_FALSE(texts) << c.what;
        EXPECT_EQ(texts.error(), Error::CannotImport) << c.what;
        MemberFiles files;
        EXPECT_EQ(append_texts(rom.bytes, files).error(), Error::CannotImport) << c.what;
        // A refusal must leave the member list untouched, with neither of the two files added.
        EXPECT_TRUE(files.empty()) << c.what;
    }
}

TEST(ImportTexts, FilesReadBackAndPassTheLoadersChecks) {
    const TestRom rom = build_rom({"texts"});
    // The list starts with another member to show that the new files go after what is already
    // there.
    MemberFiles files{{"params.zon", {}}};
    ASSERT_TRUE(append_texts(rom.bytes, files));
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1].name, "texts.zon");
    EXPECT_EQ(files[2].name, "font.png");
    const std::string text(files[1].bytes.begin(), files[1].bytes.end());
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");
    EXPECT_NE(text.find("    .font = .{\n        .sheet = \"font.png\",\n"), std::string::npos) << text;
    // Signs are written as character codes, not tile codes: 36 is '$' in ASCII, although tile code
    // 36 is the blank. Likewise the mark's 43 below is '+', not the "!" of tile code 43.
    EXPECT_NE(text.find(".sign = 36,"), std::string::npos) << text;
    EXPECT_NE(text.find(".score = .{\n"), std::string::npos) << text;   // with its digits
    EXPECT_NE(text.find(".world = .{ .x = 19, .y = 1 },"), std::string::npos) << text;  // without
    EXPECT_NE(text.find(".mark = 43,"), std::string::npos) << text;
    EXPECT_NE(text.find(".sign = false,"), std::string::npos) << text;
    EXPECT_NE(text.find("    .message_palette = 0,\n}\n"), std::string::npos) << text;

    Problem problem;
    Result<pack::Texts> read = pack::read_texts("texts.zon", text, problem);
    ASSERT_TRUE(read) << problem.text;
    EXPECT_EQ(*read, *texts_from_rom(rom.bytes));

    pack::Sheet sheet;
    std::string png_error;
    ASSERT_EQ(pack::decode_png_sheet(files[2].bytes, sheet, png_error), pack::PngFailure::none) << png_error;
    ASSERT_EQ(sheet.width, font_sheet_width);
    ASSERT_EQ(sheet.height, font_sheet_height);

    pack::Area area;
    // Four palettes make the indexes 0, 1 and 2 that the texts use valid ones.
    area.palettes.resize(4);
    const std::string area_file = "area-0.zon";
    EXPECT_TRUE(pack::check_texts("texts.zon", *read, sheet, {}, std::span(&area_file, 1), std::span(&area, 1), problem))
        << problem.text;

    // Glyph i is the pattern of the code that the character table maps to character i;
    // the five cells after the last glyph are empty.
    const std::array<uint8_t, 43> codes = font_codes(CharCodes{dash_code, plus_code});
    // Digits and letters fill places 0 to 35 and the blank 36, so the dash is 37 and the plus,
    // after "×", "!" and "$", is 41.
    EXPECT_EQ(codes[37], dash_code);
    EXPECT_EQ(codes[41], plus_code);
    for (uint32_t cell = 0; cell < 48; ++cell) {
        for (uint32_t r = 0; r < 8; ++r) {
            for (uint32_t j = 0; j < 8; ++j) {
                uint8_t want = 0;
                if (cell < 43) {
                    const uint8_t c = codes[cell];
                    // Bit 7 is the leftmost pixel, and plane 1 counts double. For 'A' (code 10)
                    // row 0 has the planes 00001010 and 10000011, which gives the colours 2 0 0 0
                    // 1 0 3 2.
                    want = static_cast<uint8_t>(((plane0(c, r) >> (7 - j)) & 1) + 2 * ((plane1(c, r) >> (7 - j)) & 1));
                }
                ASSERT_EQ(sheet.at(8 * (cell % 16) + j, 8 * (cell / 16) + r), want)
                    << "cell " << cell << " row " << r << " column " << j;
            }
        }
    }
}

}
}
