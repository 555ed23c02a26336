// The writer's layout byte for byte, its escapes, leaving out defaults, and round trips
// through the reader; a union read and written through hooks.
#include "base/shapes.hpp"
#include "zon/read_back.hpp"
#include "zon/zon.hpp"

#include <gtest/gtest.h>

namespace vorlanth::zon::test {
namespace {

using testing::read_back;

// Records for the layout cases of the importer's files.
struct Limits {
    uint8_t back_frames = 0;
    int64_t low = 0;
    std::optional<uint16_t> warp;
    std::optional<uint16_t> must;
    bool operator==(const Limits&) const = default;
};
// The order of these calls is the order of the entries in the written text, and the names are the
// ones the text carries, so moving or renaming a line changes the expected texts below.
template <class V>
constexpr void zon_fields(V& v, Limits& r) {
    v.field("back_frames", r.back_frames);
    v.field("low", r.low);
    v.field("warp", r.warp);
    // A required entry stays in the text when defaults are left out: a default Limits still writes
    // .must = null, while warp, just as empty but a plain field, disappears.
    v.required("must", r.must);
}

// An untouched Holder shrinks to .{} when defaults are left out, and a field absent from the text
// keeps its default on reading, so the comparison after a round trip still holds.
struct Holder {
    Point start{};
    Fraction share{};
    std::vector<int64_t> numbers;
    std::vector<std::vector<uint32_t>> rows;
    std::vector<std::optional<uint8_t>> exits;
    Limits limits{};
    std::string cycle;
    std::vector<bool> switches;
    bool operator==(const Holder&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Holder& r) {
    v.field("start", r.start);
    v.field("share", r.share);
    v.field("numbers", r.numbers);
    v.field("rows", r.rows);
    v.field("exits", r.exits);
    v.field("limits", r.limits);
    v.field("cycle", r.cycle);
    v.field("switches", r.switches);
}

TEST(Writer, LayoutOfContainers) {
    struct Case {
        std::vector<int64_t> numbers;
        std::string text;
    };
    // The number of entries picks the form: none gives .{}, one has no inner spaces, two share a
    // line with spaces, and three or more take a line each, with a comma after the last too.
    const Case lists[] = {
        {{}, ".{}\n"},
        {{7}, ".{7}\n"},
        {{1, 2}, ".{ 1, 2 }\n"},
        {{1, -2, 3}, ".{\n    1,\n    -2,\n    3,\n}\n"},
        {{-9223372036854775807, INT64_MIN}, ".{ -9223372036854775807, -9223372036854775808 }\n"},
    };
    for (const Case& c : lists) EXPECT_EQ(write_text(c.numbers), c.text);

    // Fraction is written by position and Point by name; both have two entries and so stay on one
    // line.
    EXPECT_EQ(write_text(Fraction{7, 2}), ".{ 7, 2 }\n");
    EXPECT_EQ(write_text(Point{8, 15}), ".{ .x = 8, .y = 15 }\n");

    const WriteOptions omit{true};
    Limits l;
    EXPECT_EQ(write_text(l, omit), ".{ .must = null }\n");
    l.back_frames = 127;
    EXPECT_EQ(write_text(l, omit), ".{ .back_frames = 127, .must = null }\n");
    l.must = 3;
    l.low = -1;
    // Leaving out warp still leaves three entries, enough to break the lines.
    EXPECT_EQ(write_text(l, omit), ".{\n    .back_frames = 127,\n    .low = -1,\n    .must = 3,\n}\n");
    EXPECT_EQ(write_text(l), ".{\n    .back_frames = 127,\n    .low = -1,\n    .warp = null,\n    .must = 3,\n}\n");

    Holder h;
    // limits equals its default as a whole, so it goes together with its required must; that rule
    // counts only once limits itself is written.
    EXPECT_EQ(write_text(h, omit), ".{}\n");
    h.start = {1, 2};
    // Each list is laid out by its own count: the row of four breaks, the rows of one and none
    // don't, and having three rows breaks the outer list.
    h.rows = {{1, 2, 3, 4}, {5}, {}};
    h.exits = {std::nullopt, 4};
    h.limits.back_frames = 127;
    h.limits.must = 9;
    const std::string text = write_text(h, omit);
    EXPECT_EQ(text,
              ".{\n"
              "    .start = .{ .x = 1, .y = 2 },\n"
              "    .rows = .{\n"
              "        .{\n"
              "            1,\n"
              "            2,\n"
              "            3,\n"
              "            4,\n"
              "        },\n"
              "        .{5},\n"
              "        .{},\n"
              "    },\n"
              "    .exits = .{ null, 4 },\n"
              "    .limits = .{ .back_frames = 127, .must = 9 },\n"
              "}\n");
    EXPECT_EQ(read_back<Holder>(text), h);
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");
}

TEST(Writer, StringEscapes) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Printable ASCII and valid UTF-8 pass through, apart from the quote and the backslash.
    // U+0085, U+2028, U+2029 and U+FEFF are valid too, yet are escaped byte by byte. The last row
    // holds malformed sequences: a stray FF, a lead byte before "(", a cut-off sequence, an
    // encoded surrogate and an overlong zero. The explicit length 3 keeps the zero byte inside its
    // string.
    const Case cases[] = {
        {"plain ~ text", R"("plain ~ text")"},
        {"q\"b\\", R"("q\"b\\")"},
        {"\t\n\r", R"("\t\n\r")"},
        {std::string("\x01\x00\x01", 3), R"("\x01\x00\x01")"},
        {"\x1f\x7f", R"("\x1f\x7f")"},
        {"\xC3\x97 \xE2\x98\xBA \xF0\x9F\x98\x80", "\"\xC3\x97 \xE2\x98\xBA \xF0\x9F\x98\x80\""},
        {"\xC2\x85|\xE2\x80\xA8|\xE2\x80\xA9|\xEF\xBB\xBF",
         R"("\xc2\x85|\xe2\x80\xa8|\xe2\x80\xa9|\xef\xbb\xbf")"},
        {"\xFF\xC3(\xE2\x82\xED\xA0\x80\xC0\x80", R"("\xff\xc3(\xe2\x82\xed\xa0\x80\xc0\x80")"},
    };
    for (const Case& c : cases) {
        Writer w;
        write_string(w, c.bytes);
        EXPECT_EQ(w.out, c.text);
        Holder h;
        h.cycle = c.bytes;
        EXPECT_EQ(read_back<Holder>(write_text(h)).cycle, c.bytes) << c.text;
    }
}

// A union chosen by name, read and written through hooks.
struct Write {
    uint8_t tag = 0;
    uint8_t value = 0;
    bool operator==(const Write&) const = default;
};
// The position here is the tag, and both hooks split the list at 2: the names before it carry a
// number, the rest stand alone. A new name must go on the right side of that split, or the split
// must move.
constexpr std::array<std::string_view, 4> write_members{"control", "sweep", "silence", "silence_all"};

// Turns the chosen name into its tag, then reads the number for tags 0 and 1 only. The name is
// looked up before the number is asked for, so a bare .volume is reported as an unexpected field,
// while a bare .control gets "expected union".
Status zon_read(Reader& r, NodeIndex n, Write& out) {
    Result<UnionChoice> c = union_choice(r, n);
    if (!c) return fail(c.error());
    Result<size_t> m = union_member(r, *c, write_members);
    if (!m) return fail(m.error());
    out.tag = static_cast<uint8_t>(*m);
    // The default comparison includes value even for names without a number, so it is cleared here
    // to equal a freshly made {2, 0}.
    out.value = 0;
    if (*m >= 2) return union_void(r, *c);
    if (!c->value) return problem(r, place(r, n), expected(r, "union"));
    return read_value(r, *c->value, out.value);
}

// Tags 2 and 3 become a bare literal such as .silence; 0 and 1 become a container of one named
// entry, such as .{ .sweep = 8 }. The tag indexes write_members directly and must be below 4.
void zon_write(Writer& w, const Write& value) {
    if (value.tag >= 2) {
        write_literal(w, write_members[value.tag]);
        return;
    }
    Container c = begin_container(w, 1, EntryWay::by_name);
    begin_field(c, write_members[value.tag]);
    write_value(w, value.value);
    end_container(c);
}

struct Frames {
    std::vector<std::vector<Write>> frames;
    std::optional<Write> stop;
    bool operator==(const Frames&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Frames& r) {
    v.field("frames", r.frames);
    v.field("stop", r.stop);
}

TEST(Writer, UnionThroughHooks) {
    Frames f;
    f.frames = {{{0, 0x79}, {1, 8}}, {{2, 0}}, {}};
    f.stop = Write{3, 0};
    const std::string text = write_text(f);
    // Two fields stay on one line; the list of three frames inside is broken.
    EXPECT_EQ(text,
              ".{ .frames = .{\n"
              "    .{ .{ .control = 121 }, .{ .sweep = 8 } },\n"
              "    .{.silence},\n"
              "    .{},\n"
              "}, .stop = .silence_all }\n");
    EXPECT_EQ(read_back<Frames>(text), f);

    // An empty message means the text must be read without error. In the "expected array" row one
    // level of nesting is missing, so a union stands where a frame's list belongs.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {".{ .frames = .{ .{ .{ .control = 256 } } } }", "type 'u8' cannot represent value"},
        {".{ .frames = .{ .{ .{ .silence = 0 } } } }", "expected type 'void'"},
        {".{ .frames = .{ .{ .control } } }", "expected union"},
        {".{ .frames = .{ .{ .{ .control = 1, .sweep = 2 } } } }", "expected union"},
        {".{ .frames = .{ .{ 5 } } }", "expected union"},
        {".{ .frames = .{ .{ .{ .volume = 1 } } } }", "unexpected field 'volume'"},
        {".{ .frames = .{ .{ .volume } } }", "unexpected field 'volume'"},
        {".{ .frames = .{ .{ .control = 1 } } }", "expected array"},
        {".{ .stop = 5 }", "expected optional union"},
        {".{ .stop = null }", ""},
    };
    for (const auto& [text, message] : cases) {
        Diagnostic d;
        Result<Frames> r = read_text<Frames>(text, d);
        EXPECT_EQ(r ? std::string() : d.message, message) << text;
    }
    Diagnostic d;
    ASSERT_FALSE(read_text<Frames>(".{ .frames = .{ .{ .volume } } }", d));
    ASSERT_TRUE(d.note);
    EXPECT_EQ(d.note->message, "supported: 'control', 'sweep', 'silence', 'silence_all'");
}

TEST(Writer, RoundTripOfEveryForm) {
    Holder h;
    h.start = {-5, 1 << 30};
    h.share = {INT64_MIN, INT64_MAX};
    h.numbers = {0, -1, 1, 123456789012345};
    h.rows = {{0xFFFFFF}, {1, 2}, {3, 4, 5}};
    h.exits = {1, std::nullopt, 3};
    h.limits = {255, -77, 65535, std::nullopt};
    // The length 12 is needed for the leading zero byte, and it takes in the literal's closing
    // zero as well, after the lone FF.
    h.cycle = std::string("\x00\x01 \"\\ \xE2\x98\xBA \xFF", 12);
    h.switches = {true, false, true};
    for (bool omit : {false, true}) {
        const std::string text = write_text(h, WriteOptions{omit});
        EXPECT_EQ(read_back<Holder>(text), h) << text;
        // Writing what was read must give the same text again, so the layout depends on the values
        // alone.
        EXPECT_EQ(write_text(read_back<Holder>(text), WriteOptions{omit}), text);
    }
}

}
}
