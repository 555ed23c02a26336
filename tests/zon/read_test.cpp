// The typed reader: every rule and message, with its place.
#include "base/shapes.hpp"
#include "zon/zon.hpp"

#include <gtest/gtest.h>

namespace vorlanth::zon::test {

// Checks what ZON text becomes when it is read into C++ records, and which problem is reported
// when it cannot be. Small records name their fields through zon_fields and their enum literals
// through zon_literals, and the reader finds both by overload. The tables of texts go through
// outcome(), which turns a read into one string holding place, message and note, so a case is a
// plain string comparison. Values are checked apart from that, field by field. The later tests run
// read_plain_text beside the parse and read_value route, and require that whatever the first
// accepts has the same value in the second.
enum class Figure : uint8_t { walker, shell_walker, prickler };
// The unnamed parameter serves just to select this overload by enum type. The span carries names
// without values, so a name's position is its link to the enumerator: "prickler" is at index 2 and
// Figure::prickler is 2. Adding or moving an enumerator means changing the array in the same way.
inline std::span<const std::string_view> zon_literals(Figure) {
    // Static storage is what lets the returned span stay valid after the call; a plain local array
    // would be gone by then.
    static constexpr std::array<std::string_view, 3> names{"walker", "shell_walker", "prickler"};
    return names;
}

// Plain members stand beside optional ones of the same kind because the messages differ: a wrong
// kind of value is "expected type 'bool'" for flag and "expected type '?bool'" for maybe_flag.
// Each member can be left out of the text, which is why ".{}" reads and why a case can write just
// the field it is about.
struct Sample {
    uint8_t small = 0;
    std::optional<uint16_t> maybe;
    int64_t big = 0;
    Figure figure = Figure::walker;
    std::optional<Figure> other;
    std::string name;
    std::optional<std::string> label;
    std::vector<Point> points;
    std::array<uint8_t, 3> three{};
    // Fraction is written by position, as in .{ 3, -4 }, while Point is written by name. Giving a
    // Fraction as .{ .n = 1, .d = 2 } is refused with "expected tuple".
    Fraction share{};
    bool flag = false;
    std::optional<bool> maybe_flag;
    std::optional<Point> where;
    std::optional<Fraction> ratio;
    uint8_t seven = 0;
    uint32_t code = 0;
    std::vector<uint8_t> bytes;
    uint32_t wide = 0;
};
template <class V>
constexpr void zon_fields(V& v, Sample& r) {
    // The calls follow the order of the members. A member added to Sample needs its own call at
    // the same position here, and its name in the list of supported fields that the
    // unexpected-field case expects.
    v.field("small", r.small);
    v.field("maybe", r.maybe);
    v.field("big", r.big);
    v.field("figure", r.figure);
    v.field("other", r.other);
    v.field("name", r.name);
    v.field("label", r.label);
    v.field("points", r.points);
    v.field("three", r.three);
    v.field("share", r.share);
    v.field("flag", r.flag);
    v.field("maybe_flag", r.maybe_flag);
    v.field("where", r.where);
    v.field("ratio", r.ratio);
    // The third argument narrows the range below that of the C++ type. A uint8_t could hold 128,
    // but with u7 the reader stops at 127 and names 'u7' in its message.
    v.field("seven", r.seven, u7);
    // The member is 32 bits wide, yet 2097151, which is 2^21 - 1, is the largest value read;
    // 2097152 is refused as 'u21'.
    v.field("code", r.code, u21);
    v.field("bytes", r.bytes);
    v.field("wide", r.wide);
}

// A record with required fields, one of them optional.
struct Needs {
    uint8_t backdrop = 0;
    // Optional here means that the value may be null, not that the field may be left out; its
    // entry in the list decides the latter.
    std::optional<uint8_t> track;
    uint8_t speed = 0;
};
template <class V>
constexpr void zon_fields(V& v, Needs& r) {
    v.field("backdrop", r.backdrop);
    // Required asks that the field be written, whatever its value. ".track = null" satisfies it,
    // whereas a text without track fails. When several are absent the first in this list is named,
    // so ".{}" reports track and not speed.
    v.required("track", r.track);
    v.required("speed", r.speed);
}

// A tuple whose second element may be left out.
struct Pair {
    // This marks the record as one written by position. The names given in its field list then do
    // not appear in the text, and messages speak of an index instead, such as "missing tuple field
    // with index 0".
    static constexpr bool zon_tuple = true;
    uint8_t a = 0;
    // The default is not zero so that a test can tell a kept default from a cleared member: .{ 5 }
    // must give a = 5 and b = 7.
    uint8_t b = 7;
};
template <class V>
constexpr void zon_fields(V& v, Pair& r) {
    v.required("a", r.a);
    // Using field and not required is what allows the element to be absent. Since elements are
    // matched by position, it is the last one that can be dropped this way.
    v.field("b", r.b);
}

struct HasPair {
    Pair pair{};
};
template <class V>
constexpr void zon_fields(V& v, HasPair& r) {
    v.field("pair", r.pair);
}

// "ok", or "<line>:<col>: <message>" and, with a note, " | <line>:<col>: <note>".
template <class T>
std::string outcome(std::string_view text) {
    // The record that was read is thrown away, so "ok" says that the text was accepted and nothing
    // about the values. Tests that care about values call read_text themselves.
    Diagnostic d;
    Result<T> r = read_text<T>(text, d);
    if (r) return "ok";
    // Place and message are used just for ParseZon. Another error is returned as its bare name,
    // which makes a case fail with that name in the output.
    if (r.error() != Error::ParseZon) return std::string(error_name(r.error()));
    // The diagnostic holds an offset into the text, and place_of turns it into a line and column
    // that both start at 1. In "\n  .{ .speed = 1 }" the brace comes out as 2:4.
    auto where = [&](uint32_t offset) {
        Place p = place_of(text, offset);
        return std::to_string(p.line) + ":" + std::to_string(p.column);
    };
    std::string s = where(d.offset) + ": " + d.message;
    // A note has an offset of its own, which can differ from that of the problem: for a duplicate
    // name the problem points at one of the two names and the note at the other.
    if (d.note) s += " | " + where(d.note->offset) + ": " + d.note->message;
    return s;
}

// The expected string is owned, unlike the text, because some cases build it by joining a message
// to a shared note.
struct Case {
    std::string_view text;
    std::string expected;
};

const std::string sample_note =
    "supported: 'small', 'maybe', 'big', 'figure', 'other', 'name', 'label', 'points', 'three', 'share', "
    "'flag', 'maybe_flag', 'where', 'ratio', 'seven', 'code', 'bytes', 'wide'";

TEST(TypedReader, ProblemsAndTheirPlaces) {
    // A wrong kind of value gives "expected ...", while a number of the right kind that does not
    // fit gives "cannot represent value". Numbers are judged by value and not by spelling:
    // 0x1.fep7 is 1.9921875 * 128 = 255 and fits u8, and -12.50e1 is the whole number -125, but
    // -12.55e1 is -125.5 and is refused. For enum literals and for .{ forms the column is the one
    // after the dot, so ".small = .one" is placed at 14 and not 13. Surplus elements are reported
    // before a bad element in front of them; too few elements of a tuple are reported after.
    const Case cases[] = {
        // Root.
        {"5", "1:1: expected struct"},
        {"  .{ 1, 2 }", "1:4: expected struct"},
        {"\"text\"", "1:1: expected struct"},
        {".{}", "ok"},
        // Integers.
        {".{ .small = -1 }", "1:13: type 'u8' cannot represent value"},
        {".{ .small = 256 }", "1:13: type 'u8' cannot represent value"},
        {".{ .small = 255 }", "ok"},
        {".{ .small = 255.0 }", "ok"},
        {".{ .small = 2.55e2 }", "ok"},
        {".{ .small = 0x1.fep7 }", "ok"},
        {".{ .small = 'A' }", "ok"},
        {".{ .small = 16.5 }", "1:13: type 'u8' cannot represent value"},
        {".{ .small = -0.0 }", "ok"},
        {".{ .small = 'Ā' }", "1:13: type 'u8' cannot represent value"},
        {".{ .small = true }", "1:13: expected type 'u8'"},
        {".{ .small = null }", "1:13: expected type 'u8'"},
        {".{ .small = inf }", "1:13: expected type 'u8'"},
        {".{ .small = -inf }", "1:13: expected type 'u8'"},
        {".{ .small = nan }", "1:13: expected type 'u8'"},
        {".{ .small = \"1\" }", "1:13: expected type 'u8'"},
        {".{ .small = .one }", "1:14: expected type 'u8'"},
        {".{ .small = .{} }", "1:14: expected type 'u8'"},
        {".{ .maybe = null }", "ok"},
        {".{ .maybe = 65535 }", "ok"},
        {".{ .maybe = 65536 }", "1:13: type 'u16' cannot represent value"},
        {".{ .maybe = -5 }", "1:13: type 'u16' cannot represent value"},
        {".{ .maybe = false }", "1:13: expected type '?u16'"},
        {".{ .big = 9223372036854775807 }", "ok"},
        {".{ .big = 9223372036854775808 }", "1:11: type 'i64' cannot represent value"},
        {".{ .big = -9223372036854775808 }", "ok"},
        {".{ .big = -9223372036854775809 }", "1:11: type 'i64' cannot represent value"},
        {".{ .big = 0x8000000000000000 }", "1:11: type 'i64' cannot represent value"},
        {".{ .big = 99999999999999999999999999 }", "1:11: type 'i64' cannot represent value"},
        {".{ .big = 1e300 }", "1:11: type 'i64' cannot represent value"},
        {".{ .big = 1e-300 }", "1:11: type 'i64' cannot represent value"},
        {".{ .big = -12.55e1 }", "1:11: type 'i64' cannot represent value"},
        {".{ .big = -12.50e1 }", "ok"},
        {".{ .seven = 127 }", "ok"},
        {".{ .seven = 128 }", "1:13: type 'u7' cannot represent value"},
        {".{ .seven = null }", "1:13: expected type 'u7'"},
        {".{ .code = 2097151 }", "ok"},
        {".{ .code = 2097152 }", "1:12: type 'u21' cannot represent value"},
        {".{ .wide = 4294967296 }", "1:12: type 'u32' cannot represent value"},
        {".{\n    .small = 1,\n    .small2 = 2,\n}", "3:6: unexpected field 'small2' | 3:6: " + sample_note},
        // Booleans.
        {".{ .flag = true }", "ok"},
        {".{ .flag = 1 }", "1:12: expected type 'bool'"},
        {".{ .maybe_flag = 1 }", "1:18: expected type '?bool'"},
        {".{ .maybe_flag = null }", "ok"},
        // Enums.
        {".{ .figure = .prickler }", "ok"},
        {".{ .figure = .walk }",
         "1:15: unexpected enum literal 'walk' | 1:15: supported: 'walker', 'shell_walker', 'prickler'"},
        {".{ .figure = .Walker }",
         "1:15: unexpected enum literal 'Walker' | 1:15: supported: 'walker', 'shell_walker', 'prickler'"},
        {".{ .figure = .@\"walker\" }", "ok"},
        {".{ .figure = 0 }", "1:14: expected enum literal"},
        {".{ .figure = null }", "1:14: expected enum literal"},
        {".{ .other = null }", "ok"},
        {".{ .other = \"walker\" }", "1:13: expected optional enum literal"},
        // Strings.
        {".{ .name = \"abc\" }", "ok"},
        {".{ .name = .{ 65, 66 } }", "ok"},
        {".{ .name = .{} }", "ok"},
        {".{ .name = .{ 65, 256 } }", "1:19: type 'u8' cannot represent value"},
        {".{ .name = .{ 65, .b } }", "1:20: expected type 'u8'"},
        {".{ .name = 5 }", "1:12: expected string"},
        {".{ .name = .abc }", "1:13: expected string"},
        {".{ .label = 5 }", "1:13: expected optional string"},
        {".{ .label = null }", "ok"},
        // Lists.
        {".{ .points = .{} }", "ok"},
        {".{ .points = \"abc\" }", "1:14: expected array"},
        {".{ .points = .{ .x = 1, .y = 2 } }", "1:15: expected array"},
        {".{ .points = .{ .{ .x = 1, .y = 2 }, 5 } }", "1:38: expected struct"},
        {".{ .points = .{ .{ .x = 1 } } }", "1:18: missing required field y"},
        {".{ .bytes = \"ab\" }", "1:13: expected array"},
        {".{ .bytes = .{ 1, 2 } }", "ok"},
        // Fixed lists.
        {".{ .three = .{ 1, 2, 3 } }", "ok"},
        {".{ .three = .{ 1, 2 } }", "1:14: expected 3 array elements; found 2"},
        {".{ .three = .{} }", "1:14: expected 3 array elements; found 0"},
        {".{ .three = .{ 1, 2, 3, 4 } }", "1:25: index 3 outside of array of length 3"},
        {".{ .three = .{ 1, 2, 3, -4, 5 } }", "1:25: index 3 outside of array of length 3"},
        {".{ .three = .{ 1, 999, 3, 4 } }", "1:27: index 3 outside of array of length 3"},
        {".{ .three = .{ 1, 999, 3 } }", "1:19: type 'u8' cannot represent value"},
        {".{ .three = 3 }", "1:13: expected array"},
        // Tuples.
        {".{ .share = .{ 1, 2 } }", "ok"},
        {".{ .share = .{5} }", "1:14: missing tuple field with index 1"},
        {".{ .share = .{ 5 } }", "1:14: missing tuple field with index 1"},
        {".{ .share = .{} }", "1:14: missing tuple field with index 0"},
        {".{ .share = .{ 8, 5, 1 } }", "1:22: index 2 outside of tuple length 2"},
        {".{ .share = .{ true, 5, 1 } }", "1:25: index 2 outside of tuple length 2"},
        {".{ .share = .{ true } }", "1:16: expected type 'i64'"},
        {".{ .share = .{ .n = 1, .d = 2 } }", "1:14: expected tuple"},
        {".{ .share = 5 }", "1:13: expected tuple"},
        {".{ .ratio = 5 }", "1:13: expected optional tuple"},
        {".{ .ratio = null }", "ok"},
        // Records.
        {".{ .where = 5 }", "1:13: expected optional struct"},
        {".{ .where = .{ .x = 1, .y = 2 } }", "ok"},
        {".{ .where = .{ .x = 1, .y = 2, .z = 3 } }", "1:33: unexpected field 'z' | 1:33: supported: 'x', 'y'"},
        {".{ .where = .{ .x = 1 } }", "1:14: missing required field y"},
        {".{ .where = .{} }", "1:14: missing required field x"},
        {".{ .where = .{ 1, 2 } }", "1:14: expected optional struct"},
        // Front-end problems come before any typed one.
        {".{ .small = 01.5 }", "1:13: leading zero in number"},
        {".{ .wide = 01.0e1 }", "1:12: leading zero in number"},
        {".{ .small = -01.5 }", "1:14: leading zero in number"},
        {".{ .small = 0.0, .wide = 0e2 }", "ok"},
        {"//! doc\n.{}", "1:1: unexpected doc comment"},
        {".{\n    /// doc\n    .small = 1,\n}", "2:5: unexpected doc comment"},
        {".{ .small = 1 } //// note\r\n", "ok"},
        {".{ .small = 1 } // a\tb", "1:21: invalid character in comment"},
        {".{ .small = 1 } // a\rb\n", "1:21: invalid character in comment"},
        {".{ .name = \"a\tb\" }", "1:14: invalid character in string"},
        {".{ .small = '\t' }", "1:14: invalid character in character literal"},
        {".{ .name = \\\\a\tb\n }", "ok"},
        {".{ .figure = .if }", "1:15: name 'if' is a keyword; write @\"if\""},
        {".{ .if = 1 }", "1:5: name 'if' is a keyword; write @\"if\""},
        {".{ .figure = .@\"if\" }",
         "1:15: unexpected enum literal 'if' | 1:15: supported: 'walker', 'shell_walker', 'prickler'"},
    };
    // EXPECT_EQ lets the loop go on after a failing case, and the text is printed because the
    // strings alone do not tell which case it was.
    for (const Case& c : cases) EXPECT_EQ(outcome<Sample>(c.text), c.expected) << c.text;
}

TEST(TypedReader, RequiredFieldsAndPrecedence) {
    const std::string needs_note = "supported: 'backdrop', 'track', 'speed'";
    // Missing fields are looked at once the written ones have been read without a problem. That is
    // why ".{ .backdrop = true }" reports the bad value although track and speed are absent too. A
    // missing field has no place of its own, so the record's opening brace is given, as in 1:2.
    const Case cases[] = {
        {".{}", "1:2: missing required field track"},
        {"\n  .{ .speed = 1 }", "2:4: missing required field track"},
        {".{ .track = null }", "1:2: missing required field speed"},
        {".{ .track = null, .speed = 2 }", "ok"},
        {".{ .track = 4, .speed = 2 }", "ok"},
        // Field names are case-sensitive.
        {".{ .Backdrop = 1, .track = null, .speed = 2 }", "1:5: unexpected field 'Backdrop' | 1:5: " + needs_note},
        // A bad value before an unexpected field is reported, and the other way round.
        {".{ .backdrop = 300, .volume = 1 }", "1:16: type 'u8' cannot represent value"},
        {".{ .volume = 1, .backdrop = 300 }", "1:5: unexpected field 'volume' | 1:5: " + needs_note},
        // A bad value or an unexpected field comes before a missing field.
        {".{ .backdrop = true }", "1:16: expected type 'u8'"},
        {".{ .extra = 1 }", "1:5: unexpected field 'extra' | 1:5: " + needs_note},
        // Of two problems among written fields the first written.
        {".{ .speed = -1, .backdrop = -1 }", "1:13: type 'u8' cannot represent value"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome<Needs>(c.text), c.expected) << c.text;
}

TEST(TypedReader, TupleElementWithDefault) {
    const Case cases[] = {
        {".{ .pair = .{ 5 } }", "ok"},
        {".{ .pair = .{} }", "1:13: missing tuple field with index 0"},
        {".{ .pair = .{ 1, 2, 3 } }", "1:21: index 2 outside of tuple length 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome<HasPair>(c.text), c.expected) << c.text;

    // The table above shows that the short tuple is accepted; reading it again here shows what the
    // element left out holds.
    Diagnostic d;
    Result<HasPair> r = read_text<HasPair>(".{ .pair = .{ 5 } }", d);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->pair.a, 5);
    EXPECT_EQ(r->pair.b, 7);
}

TEST(TypedReader, ValuesRead) {
    Diagnostic d;
    Result<Sample> r = read_text<Sample>(R"(.{
        .small = 'A',
        .maybe = 0x10,
        .big = -9_000,
        .figure = .shell_walker,
        .other = .prickler,
        .name = "a\tb\u{263A}\x00",
        .label = .{ 104, 105 },
        .points = .{ .{ .x = -1, .y = 2 }, .{ .y = 4, .x = 3 } },
        .three = .{ 0b1, 0o7, 1e2 },
        .share = .{ 3, -4 },
        .flag = true,
        .where = .{ .x = 0, .y = 0 },
        .code = 2_097_151,
        .bytes = .{ 1, 2, 3 },
    })", d);
    ASSERT_TRUE(r) << d.message;
    EXPECT_EQ(r->small, 65);
    EXPECT_EQ(r->maybe, std::optional<uint16_t>(16));
    EXPECT_EQ(r->big, -9000);
    EXPECT_EQ(r->figure, Figure::shell_walker);
    EXPECT_EQ(r->other, std::optional<Figure>(Figure::prickler));
    // The length is given because the string ends in a zero byte, at which a constructor taking a
    // bare literal would stop. The seven bytes are a, tab, b, three for U+263A in UTF-8, and the
    // zero.
    EXPECT_EQ(r->name, std::string("a\tb\xE2\x98\xBA\0", 7));
    // A string may also be written as a list of its bytes: 104 and 105 are 'h' and 'i'.
    EXPECT_EQ(r->label, std::optional<std::string>("hi"));
    ASSERT_EQ(r->points.size(), 2u);
    EXPECT_EQ(r->points[0], (Point{-1, 2}));
    // The second point is written with y before x, so this shows that fields are matched by name
    // and not by position.
    EXPECT_EQ(r->points[1], (Point{3, 4}));
    // Binary, octal and exponent forms all land in a uint8_t element: 0b1 is 1, 0o7 is 7 and 1e2
    // is 100.
    EXPECT_EQ(r->three, (std::array<uint8_t, 3>{1, 7, 100}));
    EXPECT_EQ(r->share, (Fraction{3, -4}));
    EXPECT_TRUE(r->flag);
    // A field absent from the text keeps the member's default, which is an empty optional here.
    EXPECT_FALSE(r->maybe_flag.has_value());
    EXPECT_EQ(r->where, std::optional<Point>(Point{0, 0}));
    EXPECT_EQ(r->code, 2097151u);
    EXPECT_EQ(r->bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(TypedReader, SyntaxProblemComesFirst) {
    // A duplicate name never reaches the typed reader, even with a typing problem before it.
    EXPECT_EQ(outcome<Needs>(".{ .backdrop = true,\n .speed = 1, .speed = 2 }"),
              "2:3: duplicate struct field name | 2:15: duplicate name here");
    // The place is that of the token found where a comma was due. Track is missing as well, but
    // the typed checks that would say so are not reached.
    EXPECT_EQ(outcome<Needs>(".{ .speed = 1 .backdrop = 2 }"), "1:15: expected ',' or '}'");
}

TEST(TypedReader, ReadValueOfOneNode) {
    Diagnostic d;
    Result<Document> doc = parse(".{ .{ .x = 1, .y = 2 }, 7 }", d);
    ASSERT_TRUE(doc);
    // The root is used as a bare list of nodes here. Its entries are of different kinds, a record
    // and a number, which read_value can take one at a time because it needs a node and not a
    // whole text.
    const Entries entries = doc->entries_of(doc->root);
    ASSERT_EQ(entries.size(), 2u);
    Point p;
    ASSERT_TRUE(read_value(*doc, entries[0].value, p, d));
    EXPECT_EQ(p, (Point{1, 2}));
    Status s = read_value(*doc, entries[1].value, p, d);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), Error::ParseZon);
    EXPECT_EQ(d.message, "expected struct");
    // Offsets count from 0, unlike columns: the 7 is the 25th character of the text.
    EXPECT_EQ(d.offset, 24u);
}

}

namespace vorlanth::zon::test {

TEST(TypedReader, UserFileGivesEverySyntaxProblemOrTheFirstTypedOne) {
    std::vector<Diagnostic> problems;
    // Three syntax problems in one text are each reported, in the order of their places, with the
    // duplicate name counted at its first use. None of them is a typed problem.
    Result<Needs> r = read_text_all<Needs>(".{ .speed = 01, .track = 1 2, .speed = 3 }", problems);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), Error::ParseZon);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].message, "duplicate struct field name");
    EXPECT_EQ(problems[1].message, "leading zero in number");
    EXPECT_EQ(problems[2].message, "expected ',' or '}'");

    // The syntax is whole this time, so typed reading starts and stops at its first problem. The
    // bad backdrop behind .Track and the missing track go unmentioned. The count of 1 also shows
    // that the three problems of the call before were cleared from the reused vector.
    r = read_text_all<Needs>(".{ .speed = 1, .Track = null, .backdrop = -1 }", problems);
    ASSERT_FALSE(r);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].message, "unexpected field 'Track'");
    ASSERT_TRUE(problems[0].note);
    EXPECT_EQ(problems[0].note->message, "supported: 'backdrop', 'track', 'speed'");

    r = read_text_all<Needs>("[]", problems);
    ASSERT_FALSE(r);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].message, "expected a value");

    // A lone null is well-formed ZON, so unlike "[]" it passes the syntax stage and fails on its
    // type.
    r = read_text_all<Needs>("null", problems);
    ASSERT_FALSE(r);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].message, "expected struct");

    // A successful read must leave the vector empty too, even though it still held a problem from
    // the previous call.
    r = read_text_all<Needs>(".{ .speed = 1, .track = 2 }", problems);
    ASSERT_TRUE(r);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(r->track, std::optional<uint8_t>(2));
}

}

namespace vorlanth::zon::test {
namespace {

// The tree's reading of a whole text as T, as read_text did before its quick path.
template <class T>
std::optional<T> read_through_tree(std::string_view text) {
    Diagnostic diag;
    Result<Document> doc = parse(text, diag);
    // The order matters: the document may be dereferenced just after parse has succeeded, and the
    // short-circuit keeps check_root from running otherwise. The diagnostics are dropped, since
    // callers ask only whether there is a value and which.
    if (!doc || !check_root(*doc, diag)) return std::nullopt;
    T value{};
    if (!read_value(*doc, doc->root, value, diag)) return std::nullopt;
    return value;
}

// read_text reads the plain forms straight from the text. Whatever that quick path takes
// must be what the tree takes, with the same value; everything else it leaves to the tree
// (which gives the value or the problem with its place).
TEST(TypedReader, TheQuickPathTakesOnlyWhatTheTreeReadsTheSame) {
    // This local Case hides the one at namespace scope. Here the expectation is about the route
    // taken, so false covers both texts that the tree reads and texts that it refuses.
    struct Case {
        std::string_view text;
        bool quick;   // taken by the quick path
    };
    // Several entries sit on either side of a limit. The integer 999999999999999999 is taken,
    // while 1000000000000000000, one more, is left to the tree although it still fits int64_t. A
    // form newly added to the quick path has to move to true here, and its value is then compared
    // with the tree's.
    const Case cases[] = {
        // Plain forms: taken.
        {".{}", true},
        {".{ .small = 5, .big = -9000000000, .figure = .prickler, .name = \"a b c\", }", true},
        {"\xEF\xBB\xBF.{ .small = 0x1F } // a comment\n", true},
        {"//// a comment \xC3\xA9\r\n.{ .small = 1 } //// and one more", true},
        {". { .points = .{ .{ .x = 1, .y = -2 }, .{ .y = 3, .x = 0 } }, .three = .{ 1, 2, 3 } }", true},
        {".{ .maybe = null, .other = . shell_walker, .label = \"\", .flag = true, .maybe_flag = false }", true},
        {".{ .share = .{ 3, 4 }, .ratio = .{ 1, -2 }, .where = .{ .x = 0, .y = 0 }, .seven = 127 }", true},
        {".{ .code = 2097151, .bytes = .{ 0, 255, }, .wide = 4294967295, .name = .{ 104, 105 } }", true},
        {".{ .big = 999999999999999999, .small = 255, .name = \"\xC3\xA9\" }", true},
        {".{ .big = -0x7FFFFFFFFFFFFFF }", true},
        // Forms the quick path leaves to the tree, which reads them.
        {".{ .name = \"a\\nb\" }", false},
        {".{ .small = 'x' }", false},
        {".{ .small = 5.0 }", false},
        {".{ .small = 0b101 }", false},
        {".{ .small = 1_0 }", false},
        {".{ .@\"small\" = 5 }", false},
        {".{ .name = \\\\two\n\\\\lines\n }", false},
        {".{ .big = 1000000000000000000 }", false},
        {".{ .big = 0x1000000000000000 }", false},
        // Problems: the tree reports them.
        {".{ .small = 5, .small = 6 }", false},
        {".{ .smal = 5 }", false},
        {".{ .small = 256 }", false},
        {".{ .seven = 128 }", false},
        {".{ .small = -0 }", false},
        {".{ .small = 007 }", false},
        {".{ .small = 5 .big = 6 }", false},
        {".{ .small = 5", false},
        {".{ .figure = .flyer }", false},
        {".{ .three = .{ 1, 2 } }", false},
        {".{ .three = .{ 1, 2, 3, 4 } }", false},
        {".{ .share = .{ 1, 2, 3 } }", false},
        {".{ .share = .{ .n = 1, .d = 2 } }", false},
        {".{ .points = .{ .{ .x = 1 } } }", false},
        {".{ .name = \"a\rb\" }", false},
        {".{ .name = \"a\tb\" }", false},
        {".{ .small = 01.5 }", false},
        {".{ .small = 00 }", false},
        {"//! doc\n.{ .small = 1 }", false},
        {".{ .small = 1 } /// doc", false},
        {".{ .small = 1, // a\tb\n }", false},
        {".{ .small = 1 } // a\rb", false},
        {".{ .figure = .if }", false},
        {".{ .small = 5 } x", false},
        {".{ 1, 2 }", false},
        {"5", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // A fresh record per case keeps values from an earlier text out of the comparison. After a
        // refusal its content is not looked at.
        Sample quick{};
        const bool taken = read_plain_text(c.text, quick);
        EXPECT_EQ(taken, c.quick) << c.text;
        const std::optional<Sample> tree = read_through_tree<Sample>(c.text);
        if (taken) {
            // ASSERT and not EXPECT, because the next line dereferences the tree's result; a
            // failure here ends the whole test and not just this case.
            ASSERT_TRUE(tree.has_value()) << c.text;
            // The records are compared through their written text, so Sample needs no equality
            // operator, and a difference shows up as readable ZON.
            EXPECT_EQ(write_text(quick), write_text(*tree)) << c.text;
        }
        // read_text gives the tree's outcome either way.
        Diagnostic diag;
        const Result<Sample> read = read_text<Sample>(c.text, diag);
        // For a refused text this checks that read_text fails exactly when the tree does; the
        // wording and place of problems are covered by the outcome tables.
        EXPECT_EQ(read.has_value(), tree.has_value()) << c.text;
        if (read && tree) {
            EXPECT_EQ(write_text(*read), write_text(*tree)) << c.text;
        }
    }
    // Required fields: missing ones leave it to the tree; present ones (null too) are taken.
    Needs needs;
    // The text is plain in form, yet a missing track is enough for a refusal. The same record is
    // passed to the next call, which has to fill it regardless of what this one left.
    EXPECT_FALSE(read_plain_text(".{ .speed = 1 }", needs));
    EXPECT_TRUE(read_plain_text(".{ .track = null, .speed = 1 }", needs));
    EXPECT_EQ(needs.speed, 1);
    EXPECT_FALSE(needs.track.has_value());
}

// A record whose field and literal names are keywords: the writer quotes them, both
// readers take them quoted and neither takes them bare.
enum class Branch : uint8_t { plain, else_ };
inline std::span<const std::string_view> zon_literals(Branch) {
    // The name is the ZON spelling and need not match the enumerator, which carries an underscore
    // because else is reserved in C++. Position alone ties "else" to else_.
    static constexpr std::array<std::string_view, 2> names{"plain", "else"};
    return names;
}
struct Keywords {
    uint8_t value = 0;
    Branch branch = Branch::plain;
};
template <class V>
constexpr void zon_fields(V& v, Keywords& r) {
    // The text name is chosen here, apart from the member's name; a C++ member could not be called
    // if.
    v.field("if", r.value);
    v.field("branch", r.branch);
}

TEST(TypedReader, KeywordNamesAreWrittenQuoted) {
    const std::string written = write_text(Keywords{5, Branch::else_});
    // Quoting is applied just where it is needed: branch stays bare, while the field if and the
    // literal else get the @ form. Reading this same string back below closes the round trip.
    EXPECT_EQ(written, ".{ .@\"if\" = 5, .branch = .@\"else\" }\n");
    Diagnostic d;
    const Result<Keywords> read = read_text<Keywords>(written, d);
    ASSERT_TRUE(read) << d.message;
    EXPECT_EQ(read->value, 5);
    EXPECT_EQ(read->branch, Branch::else_);

    const std::pair<std::string_view, std::string_view> bare[] = {
        {".{ .if = 5 }", "1:5: name 'if' is a keyword; write @\"if\""},
        {".{ .branch = .else }", "1:15: name 'else' is a keyword; write @\"else\""},
    };
    for (const auto& [text, expected] : bare) {
        Keywords quick;
        // The quick path must refuse the bare keyword and not report it; the message with its
        // place then comes from read_text through outcome(), pointing just past the dot.
        EXPECT_FALSE(read_plain_text(text, quick)) << text;
        EXPECT_EQ(outcome<Keywords>(text), expected);
    }
}

}
}
