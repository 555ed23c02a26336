/*
 * Tests how texts.zon is read, how its content is checked against the rest of a pack, and the load
 * step that does both over a table of members. The tests start from one good text and swap a piece
 * of it, or change the parsed value, so that a problem can be traced to that change. The check
 * tests hand levels, areas and a blank font sheet straight to check_texts, while the step tests go
 * through load_texts with members held in memory. Where an input has several faults at once, the
 * expected text pins which one is reported first.
 */
#include "pack/texts.hpp"

#include "pack/pack_files.hpp"
#include "zon/zon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth::pack {
namespace {

// A texts.zon like the built-in pack's.
const std::string plain_texts_zon = R"(.{
    .font = .{
        .sheet = "font.png",
        .chars = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-.!'+@%$",
        .sign = '$',
    },
    .status = .{
        .lines = .{
            .{ .x = 1, .y = 1, .text = "%" },
            .{ .x = 7, .y = 1, .text = "$" },
            .{ .x = 15, .y = 1, .text = "." },
        },
        .palette = 0,
        .sign_palette = 0,
        .score = .{ .x = 25, .y = 1, .digits = 5 },
        .coins = .{ .x = 8, .y = 1, .digits = 2 },
        .world = .{ .x = 14, .y = 1 },
        .level = .{ .x = 16, .y = 1 },
        .time = .{ .x = 2, .y = 1, .digits = 3 },
    },
    .screens = .{
        .backdrop = 0x101018,
        .text = .{ 0x000000, 0xFFFFFF },
        .sign = .{ 0x000000, 0xFFFFFF, 0x1E140A, 0xFFD650, 0xE68C1E },
        .lives = .{
            .lines = .{ .{ .x = 15, .y = 8, .text = "." }, .{ .x = 13, .y = 19, .text = "@" } },
            .lives = .{ .x = 16, .y = 19 },
            .world = .{ .x = 14, .y = 8 },
            .level = .{ .x = 16, .y = 8 },
            .figure = .{ .x = 120, .y = 102 },
        },
        .time_up = .{ .{ .x = 10, .y = 18, .text = "OUT OF TIME" } },
        .game_over = .{ .{ .x = 9, .y = 18, .text = "NO LIVES LEFT" } },
    },
    .warp_zone = .{
        .lines = .{},
        .numbers = .{ .{ .x = 4, .y = 6 }, .{ .x = 12, .y = 6 }, .{ .x = 20, .y = 6 } },
    },
    .messages = .{ .{ .{ .x = 6, .y = 7, .text = "THE KEEP FALLS SILENT" } } },
    .message_palette = 0,
}
)";

// The plain text with one piece replaced.
std::string texts_zon_with(std::string_view piece, std::string_view by) {
    // Replaces the first match only, so a piece must be long enough to be found first at the place
    // that is meant. A piece that is not found fails the test but still returns the plain text,
    // and the caller then runs on unchanged input.
    std::string text = plain_texts_zon;
    const size_t at = text.find(piece);
    EXPECT_NE(at, std::string::npos) << piece;
    if (at != std::string::npos) text.replace(at, piece.size(), by);
    return text;
}

TEST(TextsRead, ThePlainTextsReadAsWritten) {
    Problem problem;
    Result<Texts> t = read_texts("texts.zon", plain_texts_zon, problem);
    ASSERT_TRUE(t) << problem.text;
    EXPECT_EQ(t->font.sheet, "font.png");
    // A character literal in ZON reads as its code point number, so the sign is compared as an
    // integer.
    EXPECT_EQ(t->font.sign, uint32_t{'$'});
    EXPECT_EQ(t->status.lines.size(), 3u);
    EXPECT_EQ(t->status.lines[2], (TextLine{15, 1, "."}));
    EXPECT_EQ(t->status.score, (TextNumber{25, 1, 5}));
    EXPECT_EQ(t->status.world, (TextNumber{14, 1, 1}));  // digits left out: 1
    EXPECT_EQ(t->screens.backdrop, 0x101018u);
    EXPECT_EQ(t->screens.sign.size(), 5u);
    // The plain text has no .ten field; an optional field that is left out reads as empty and is
    // no error.
    EXPECT_FALSE(t->screens.lives.ten);
    EXPECT_EQ(t->screens.lives.figure, (Point{120, 102}));
    EXPECT_EQ(t->screens.game_over[0].text, "NO LIVES LEFT");
    EXPECT_TRUE(t->warp_zone.lines.empty());
    EXPECT_EQ(t->warp_zone.numbers[2], (TextNumber{20, 6, 1}));
    ASSERT_EQ(t->messages.size(), 1u);
    EXPECT_EQ(t->messages[0][0].text, "THE KEEP FALLS SILENT");
    EXPECT_EQ(t->message_palette, 0);
}

// An optional field written as null must equal one left out, which is why the two whole values are
// compared. The second part shows that an explicit .digits = 0 is kept and not turned into the
// default of 1, and that a mark above 16 bits, 0x1F600, survives the reading.
TEST(TextsRead, TenMarkAndDigits) {
    Problem problem;
    Result<Texts> null_ten =
        read_texts("texts.zon", texts_zon_with(".lives = .{ .x = 16, .y = 19 },", ".lives = .{ .x = 16, .y = 19 }, .ten = null,"), problem);
    ASSERT_TRUE(null_ten) << problem.text;
    Result<Texts> plain = read_texts("texts.zon", plain_texts_zon, problem);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*null_ten, *plain);

    Result<Texts> ten = read_texts(
        "texts.zon",
        texts_zon_with(".lives = .{ .x = 16, .y = 19 },",
                       ".lives = .{ .x = 16, .y = 19, .digits = 0 }, .ten = .{ .x = 1, .y = 2, .mark = 0x1F600, .sign = true },"),
        problem);
    ASSERT_TRUE(ten) << problem.text;
    ASSERT_TRUE(ten->screens.lives.ten);
    EXPECT_EQ(*ten->screens.lives.ten, (TextMark{1, 2, 0x1F600, true}));
    EXPECT_EQ(ten->screens.lives.lives.digits, 0);
}

// Calls zon::read_text directly and not read_texts, because the message and the note are compared
// separately here, without the member name and position that read_texts puts into its problem
// text.
TEST(TextsRead, ProblemsAndNotes) {
    struct Case {
        // The piece of the plain text to replace, and below it what goes in its place; an empty
        // `by` removes the piece.
        const char* piece;
        const char* by;
        const char* message;
        // An empty string means that no note is expected.
        const char* note;
    };
    // The number rows sit just past a type's range: 256 is one more than a u8 holds, and 0x200000
    // is one more than the largest u21, 0x1FFFFF. The .numbers array takes exactly three elements:
    // two give a count message, while a fourth is refused by its index, 3, before its own missing
    // fields are looked at.
    const Case cases[] = {
        {".figure = .{ .x = 120, .y = 102 },", ".figure = .{ .x = 120, .y = 102 }, .ten = .{},",
         "missing required field x", ""},
        {".figure = .{ .x = 120, .y = 102 },", ".figure = .{ .x = 120, .y = 102 }, .ten = 5,",
         "expected optional struct", ""},
        {".figure = .{ .x = 120, .y = 102 },", ".figure = .{ .x = 120, .y = 102, .z = 3 },", "unexpected field 'z'",
         "supported: 'x', 'y'"},
        {".numbers = .{ .{ .x = 4, .y = 6 }, .{ .x = 12, .y = 6 }, .{ .x = 20, .y = 6 } },",
         ".numbers = .{ .{ .x = 4, .y = 6 }, .{ .x = 12, .y = 6 } },", "expected 3 array elements; found 2", ""},
        {".numbers = .{ .{ .x = 4, .y = 6 }, .{ .x = 12, .y = 6 }, .{ .x = 20, .y = 6 } },",
         ".numbers = .{ .{ .x = 4, .y = 6 }, .{ .x = 12, .y = 6 }, .{ .x = 20, .y = 6 }, .{} },",
         "index 3 outside of array of length 3", ""},
        {".numbers = .{ .{ .x = 4, .y = 6 }, .{ .x = 12, .y = 6 }, .{ .x = 20, .y = 6 } },", ".numbers = 3,",
         "expected array", ""},
        {"{ .x = 9, .y = 18, .text = \"NO LIVES LEFT\" }", "{ .x = 9, .y = 18, .text = \"NO\", .colour = 1 }",
         "unexpected field 'colour'", "supported: 'x', 'y', 'text'"},
        {"    .message_palette = 0,\n", "", "missing required field message_palette", ""},
        {".time = .{ .x = 2, .y = 1, .digits = 3 },", ".time = .{},", "missing required field x", ""},
        {".time = .{ .x = 2, .y = 1, .digits = 3 },", ".time = .{ .x = 2, .y = 1, .width = 3 },",
         "unexpected field 'width'", "supported: 'x', 'y', 'digits'"},
        {".time = .{ .x = 2, .y = 1, .digits = 3 },", ".time = .{ .x = 2, .y = 1, .digits = 256 },",
         "type 'u8' cannot represent value", ""},
        {".message_palette = 0,", ".message_palette = 0, .colours = 1,", "unexpected field 'colours'",
         "supported: 'font', 'status', 'screens', 'warp_zone', 'messages', 'message_palette'"},
        {".sign = '$',", ".sign = '$', .size = 8,", "unexpected field 'size'", "supported: 'sheet', 'chars', 'sign'"},
        {".sign = '$',", ".sign = 0x200000,", "type 'u21' cannot represent value", ""},
        {".sign = '$',", "", "missing required field sign", ""},
        {".palette = 0,", ".palette = 0, .colour = 0,", "unexpected field 'colour'",
         "supported: 'lines', 'palette', 'sign_palette', 'score', 'coins', 'world', 'level', 'time'"},
        {".backdrop = 0x101018,", ".backdrop = 0x101018, .music = 1,", "unexpected field 'music'",
         "supported: 'backdrop', 'text', 'sign', 'lives', 'time_up', 'game_over'"},
        {".figure = .{ .x = 120, .y = 102 },", ".figure = .{ .x = 120, .y = 102 }, .extra = 1,",
         "unexpected field 'extra'", "supported: 'lines', 'lives', 'ten', 'world', 'level', 'figure'"},
        {".figure = .{ .x = 120, .y = 102 },", ".figure = .{ .x = 120, .y = 102 }, .ten = .{ .x = 1, .y = 1, .mark = 'x', .sign = true, .a = 1 },",
         "unexpected field 'a'", "supported: 'x', 'y', 'mark', 'sign'"},
        {".lines = .{},", ".lines = .{}, .text_x = 1,", "unexpected field 'text_x'", "supported: 'lines', 'numbers'"},
        {".messages = .{ .{ .{ .x = 6, .y = 7, .text = \"THE KEEP FALLS SILENT\" } } },", ".messages = .{ 5 },",
         "expected array", ""},
        {".text = .{ 0x000000, 0xFFFFFF },", ".text = 5,", "expected array", ""},
    };
    for (const Case& c : cases) {
        // Names the row by its replacement text. The ASSERT below leaves the whole test, so the
        // rows after a failing one do not run.
        SCOPED_TRACE(c.by);
        zon::Diagnostic diag;
        Result<Texts> t = zon::read_text<Texts>(texts_zon_with(c.piece, c.by), diag);
        ASSERT_FALSE(t);
        EXPECT_EQ(diag.message, c.message);
        // A missing note is compared as an empty string, so a row without a note also fails when
        // an unexpected one turns up.
        EXPECT_EQ(diag.note ? diag.note->message : "", c.note);
    }
}

// Pins the full problem text: the member name as passed in, line, column, message and a closing
// newline. The name differs from the usual texts.zon to show that it comes from the argument.
TEST(TextsRead, ProblemTextsOfTheMember) {
    struct Case {
        // Owns its text, since some rows are built by texts_zon_with and a pointer into that
        // temporary string would dangle.
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {".{}", "my-texts.zon: 1:2: error: missing required field font\n"},
        {"5", "my-texts.zon: 1:1: error: expected struct\n"},
        {texts_zon_with("    .message_palette = 0,\n", ""),
         "my-texts.zon: 1:2: error: missing required field message_palette\n"},
        {texts_zon_with("        .sign_palette = 0,", "        .sign_palette = -1,"),
         "my-texts.zon: 14:25: error: type 'u8' cannot represent value\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        Problem problem;
        Result<Texts> t = read_texts("my-texts.zon", c.text, problem);
        ASSERT_FALSE(t);
        EXPECT_EQ(t.error(), Error::BadPack);
        EXPECT_EQ(problem.text, c.problem);
    }
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the read fails,
// the test is marked failed and goes on with empty Texts.
Texts plain_texts() {
    Problem problem;
    Result<Texts> t = read_texts("texts.zon", plain_texts_zon, problem);
    EXPECT_TRUE(t) << problem.text;
    return t.value_or(Texts{});
}

// A sheet with all pixels 0, enough for checks that depend on its size. The cast widens the
// product before it is taken, so that it is not computed in 32 bits.
Sheet sheet_of(uint32_t w, uint32_t h) {
    Sheet s;
    s.width = w;
    s.height = h;
    s.pixels.assign(static_cast<size_t>(w) * h, 0);
    return s;
}

// Builds a level whose end messages refer to the given numbers, which are indexes from 0 into the
// messages of the texts. An empty list still leaves end_messages set, only without lines.
Level level_with_messages(std::vector<uint16_t> messages) {
    Level level;
    level.areas = {0};
    EndMessages end;
    for (uint16_t m : messages) end.lines.push_back(EndMessageLine{0, m});
    level.end_messages = end;
    return level;
}

// The area gets palettes 0 to n - 1. These tests depend on how many there are, not on their two
// colours.
Area area_with_palettes(size_t n) {
    Area a;
    a.palettes.assign(n, Palette{0, 1});
    return a;
}

// The parts of a pack that check_texts looks at. area_files and areas run in parallel: entry i of
// the first is the name used in a problem with entry i of the second, so both need the same
// length.
struct PackPart {
    std::vector<Level> levels;
    std::vector<std::string> area_files;
    std::vector<Area> areas;
};

// Returns the problem text, or an empty string when the check passes, and holds the returned
// status and problem.set to agree. The default sheet has 48 glyphs, enough for the 45 characters
// of the plain font.
std::string check(const Texts& t, const PackPart& pack, const Sheet& sheet = sheet_of(128, 24)) {
    Problem problem;
    Status s = check_texts("texts.zon", t, sheet, pack.levels, pack.area_files, pack.areas, problem);
    EXPECT_EQ(s.has_value(), !problem.set);
    return problem.text;
}

TEST(TextsCheck, EndMessagesAgainstTheMessages) {
    Texts t = plain_texts();
    t.messages.push_back(t.messages[0]);  // two messages
    // The first level has no end messages and is passed over; the second uses indexes 0 and 1, the
    // full range for two messages.
    const PackPart one{{Level{}, level_with_messages({0, 1})}, {}, {}};
    EXPECT_EQ(check(t, one), "");
    // With two messages, index 2 is the first one out of range. Message 3 is wrong as well, but
    // the check stops at the first problem.
    const PackPart two{{level_with_messages({1}), level_with_messages({0, 2, 3})}, {}, {}};
    EXPECT_EQ(check(t, two), "pack.zon: end message 2, the texts have 2");
    t.messages.clear();
    // With no messages at all, even index 0 is out of range.
    const PackPart zero{{level_with_messages({0})}, {}, {}};
    EXPECT_EQ(check(t, zero), "pack.zon: end message 0, the texts have 0");
}

// The three palette numbers of the texts count by their highest, here 2 from 2, 0 and 1. An area
// with two palettes has only 0 and 1, so area-b.zon fails until it gets a third. The later steps
// put the highest number into message_palette and then into sign_palette, to show that each of
// them counts; both areas lack palette 3 then, and the first is named.
TEST(TextsCheck, EveryAreaHasTheTextsPalette) {
    Texts t = plain_texts();
    t.status.palette = 2;
    t.status.sign_palette = 0;
    t.message_palette = 1;
    EXPECT_EQ(texts_palette(t), 2);
    PackPart pack{{}, {"area-a.zon", "area-b.zon"}, {area_with_palettes(3), area_with_palettes(2)}};
    EXPECT_EQ(check(t, pack), "area-b.zon: the texts use palette 2");
    pack.areas[1] = area_with_palettes(3);
    EXPECT_EQ(check(t, pack), "");
    t.status.palette = 0;
    t.message_palette = 3;
    EXPECT_EQ(check(t, pack), "area-a.zon: the texts use palette 3");
    t.message_palette = 0;
    t.status.sign_palette = 3;
    EXPECT_EQ(check(t, pack), "area-a.zon: the texts use palette 3");
}

// The input starts with three faults, and mending one brings out the next. Four added characters
// make 49 for 48 glyphs; cutting them off leaves end message 9, and removing the levels leaves
// palette 5.
TEST(TextsCheck, FontBeforeEndMessagesBeforePalettes) {
    Texts t = plain_texts();
    t.font.chars += "abcd";
    t.message_palette = 5;
    PackPart pack{{level_with_messages({9})}, {"a.zon"}, {area_with_palettes(1)}};
    EXPECT_EQ(check(t, pack), "texts.zon: 49 characters, 48 glyphs");
    t.font.chars.resize(t.font.chars.size() - 4);
    EXPECT_EQ(check(t, pack), "pack.zon: end message 9, the texts have 1");
    pack.levels.clear();
    EXPECT_EQ(check(t, pack), "a.zon: the texts use palette 5");
}

// The texts step over a table of members.
struct TextsStep {
    // The constructor sets up members, record and areas that load without a problem. A test
    // changes these fields first and then calls run, which leaves the reason for a failure in
    // `problem`.
    testing::MemberTable members;
    PackRecord record;
    // One palette is enough, because the plain texts use palette 0 throughout. The list must keep
    // step with record.areas.
    std::vector<Area> areas{area_with_palettes(1)};
    Problem problem;

    TextsStep() {
        record.texts = "texts.zon";
        record.areas = {"area-0.zon"};
        members.add_text("texts.zon", plain_texts_zon);
        members.add("font.png", testing::gray_png(128, 24, [](uint32_t x, uint32_t) { return x % 3; }));
    }
    Result<PackTexts> run() {
        // The source is made here and not in the constructor, so that it is built from the members
        // as the test has changed them.
        PackSource source = source_of_table(members.table(), problem);
        return load_texts(source, record, areas);
    }
};

// With record.texts empty, nothing is loaded even though texts.zon and font.png are in the table.
// End message 4 passes too, since there are no texts to check it against, and the font sheet stays
// at 0 by 0.
TEST(TextsStep, APackWithoutTextsHasNoneEvenWithEndMessages) {
    TextsStep step;
    step.record.texts.reset();
    step.record.levels = {level_with_messages({4})};
    Result<PackTexts> r = step.run();
    ASSERT_TRUE(r) << step.problem.text;
    EXPECT_FALSE(r->texts);
    EXPECT_TRUE(r->font_sheet.pixels.empty());
    EXPECT_EQ(r->font_sheet.width, 0u);
    EXPECT_EQ(r->font_sheet.height, 0u);
}

TEST(TextsStep, LoadsTheTextsAndTheirFontSheet) {
    TextsStep step;
    Result<PackTexts> r = step.run();
    ASSERT_TRUE(r) << step.problem.text;
    ASSERT_TRUE(r->texts);
    EXPECT_EQ(r->texts->messages.size(), 1u);
    EXPECT_EQ(r->font_sheet.width, 128u);
    EXPECT_EQ(r->font_sheet.height, 24u);
    // The pixels hold x % 3, and 5 % 3 is 2 while 3 % 3 is 0, so swapped coordinates would fail
    // here.
    EXPECT_EQ(r->font_sheet.at(5, 3), 2);
}

TEST(TextsStep, ProblemsInTheStepsOrder) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below capture nothing and reach the step
        // through their argument.
        void (*change)(TextsStep&);
        const char* problem;
    };
    // The rows follow the step from the member's name through reading, the font sheet and the
    // glyph count to end messages and palettes. A font sheet name that is not plain is reported
    // under pack.zon, although it is written in texts.zon.
    const Case cases[] = {
        {"empty member name", [](TextsStep& s) { s.record.texts = ""; }, "pack.zon: \"\" is not a plain file name"},
        {"member missing", [](TextsStep& s) { s.record.texts = "words.zon"; },
         "words.zon: cannot read it (FileNotFound)"},
        {"reading problem under the member's name",
         [](TextsStep& s) { s.members.set_text("texts.zon", ".{ .fonts = 1 }"); },
         "texts.zon: 1:5: error: unexpected field 'fonts'\n"},
        {"font sheet name not plain",
         [](TextsStep& s) { s.members.set_text("texts.zon", texts_zon_with("\"font.png\"", "\"../font.png\"")); },
         "pack.zon: \"../font.png\" is not a plain file name"},
        {"font sheet missing",
         [](TextsStep& s) { s.members.set_text("texts.zon", texts_zon_with("\"font.png\"", "\"glyphs.png\"")); },
         "glyphs.png: cannot read it (FileNotFound)"},
        {"49 characters on 48 glyphs",
         [](TextsStep& s) { s.members.set_text("texts.zon", texts_zon_with("%$\"", "%$abcd\"")); },
         "texts.zon: 49 characters, 48 glyphs"},
        {"an end message the texts lack", [](TextsStep& s) { s.record.levels = {level_with_messages({1})}; },
         "pack.zon: end message 1, the texts have 1"},
        {"an area without the texts' palette",
         [](TextsStep& s) {
             // Names and areas grow together; the new area has no palettes, so even palette 0 is
             // missing from it.
             s.record.areas = {"area-0.zon", "area-1.zon"};
             s.areas.push_back(area_with_palettes(0));
         },
         "area-1.zon: the texts use palette 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new step for each row, so that one row's change does not reach the next.
        TextsStep step;
        c.change(step);
        Result<PackTexts> r = step.run();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), Error::BadPack);
        EXPECT_EQ(step.problem.text, c.problem);
    }
}

}
}
