// The front end: every value form, malformed literals with their places, recovery after a
// problem, duplicate names and the nesting bound.
#include "zon/zon.hpp"

#include <gtest/gtest.h>

namespace vorlanth::zon::test {
namespace {

// Turns a byte offset into "line:column", both counted from 1, so the expected strings below can
// be checked against the text by eye.
std::string where(std::string_view text, uint32_t offset) {
    Place p = place_of(text, offset);
    return std::to_string(p.line) + ":" + std::to_string(p.column);
}

// "ok", or the first problem as "<line>:<col>: <message>" (and " | <note place>: <note>").
std::string first_problem(std::string_view text) {
    Diagnostic d;
    Result<Document> doc = parse(text, d);
    if (doc) return "ok";
    // An error of another kind is returned by its bare name with no place, so a case that expects
    // a place then fails with that name in its message.
    if (doc.error() != Error::ParseZon) return std::string(error_name(doc.error()));
    std::string s = where(text, d.offset) + ": " + d.message;
    // The note is optional. For a repeated name it carries the second place: ".{ .a = 1, .a = 2 }"
    // gives 1:5 for the first entry and, after the bar, 1:13 for the repeat.
    if (d.note) s += " | " + where(text, d.note->offset) + ": " + d.note->message;
    return s;
}

// Every problem, one "<line>:<col>: <message>" per line.
std::string all_problems(std::string_view text) {
    // Each problem ends in a newline, while "ok" has none. Notes are left out here, so a repeated
    // name shows only the place of its first entry.
    std::vector<Diagnostic> problems;
    Result<Document> doc = parse_all(text, problems);
    if (doc) return "ok";
    std::string s;
    for (const Diagnostic& d : problems) s += where(text, d.offset) + ": " + d.message + "\n";
    return s;
}

// Gives the document of a text that must be valid. A refusal is recorded with EXPECT, since ASSERT
// cannot be used in a function that returns a value, and an empty Document comes back. Callers
// therefore test words.size() before they touch the root.
Document parsed(std::string_view text) {
    Diagnostic d;
    Result<Document> doc = parse(text, d);
    EXPECT_TRUE(doc) << text << ": " << d.message;
    return doc ? std::move(*doc) : Document{};
}

// One literal with the properties its root node must have. The sign is kept apart from the
// magnitude, so -123 is negative with magnitude 123, and -0.0 is negative with magnitude 0.
struct NumberCase {
    std::string_view text;
    Kind kind;
    bool negative;
    // About the value, not the spelling: 1500e-2 is 15 and whole, 1500e-3 is 1.5 and not, although
    // both are of kind Float.
    bool whole;
    // Set when a whole value does not fit 64 unsigned bits: 18446744073709551615 still fits, one
    // more does not. A tiny value such as 1e-999999999999 is not whole, and not too big either.
    bool too_big;
    // Compared only for a whole value that is not too big; in the other rows the 0 is just a
    // filler.
    uint64_t magnitude;
};

TEST(FrontEnd, Numbers) {
    // The float rows pin down that the exponent is applied before the size is judged.
    // 0x10000000000000008p-3 has the digits 2^64 + 8, too wide for 64 bits, yet divided by 8 it is
    // 2^61 + 1 and fits. Likewise 0x1.8p3 is 1.5 * 8 = 12, 0x10p-4 is 16 / 16 = 1, and 0x10p-5 is
    // 0.5 and so not whole. With zero digits, even a huge exponent leaves 0.
    const NumberCase cases[] = {
        {"0", Kind::Int, false, true, false, 0},
        {"123", Kind::Int, false, true, false, 123},
        {"-123", Kind::Int, true, true, false, 123},
        {"1_000_000", Kind::Int, false, true, false, 1000000},
        {"0x7F", Kind::Int, false, true, false, 127},
        {"0xff_FF", Kind::Int, false, true, false, 65535},
        {"0o17", Kind::Int, false, true, false, 15},
        {"0b101", Kind::Int, false, true, false, 5},
        {"18446744073709551615", Kind::Int, false, true, false, UINT64_MAX},
        {"18446744073709551616", Kind::Int, false, true, true, 0},
        {"0x1_0000_0000_0000_0000", Kind::Int, false, true, true, 0},
        {"-9223372036854775808", Kind::Int, true, true, false, 9223372036854775808u},
        {"1.5", Kind::Float, false, false, false, 0},
        {"16.0", Kind::Float, false, true, false, 16},
        {"2e3", Kind::Float, false, true, false, 2000},
        {"2E+3", Kind::Float, false, true, false, 2000},
        {"1.5e-3", Kind::Float, false, false, false, 0},
        {"1500e-3", Kind::Float, false, false, false, 0},
        {"1500e-2", Kind::Float, false, true, false, 15},
        {"-0.0", Kind::Float, true, true, false, 0},
        {"0.5", Kind::Float, false, false, false, 0},
        {"0e3", Kind::Float, false, true, false, 0},
        {"1_0.2_5e0_1", Kind::Float, false, false, false, 0},
        {"0x1.8p3", Kind::Float, false, true, false, 12},
        {"0x1.8p0", Kind::Float, false, false, false, 0},
        {"0x10p-4", Kind::Float, false, true, false, 1},
        {"0x10p-5", Kind::Float, false, false, false, 0},
        {"0xAp1", Kind::Float, false, true, false, 20},
        {"0x1p63", Kind::Float, false, true, false, 9223372036854775808u},
        {"0x1p64", Kind::Float, false, true, true, 0},
        {"0x10000000000000008p-3", Kind::Float, false, true, false, (1ull << 61) + 1},
        {"1e19", Kind::Float, false, true, false, 10000000000000000000u},
        {"1e20", Kind::Float, false, true, true, 0},
        {"1e999999999999", Kind::Float, false, true, true, 0},
        {"1e-999999999999", Kind::Float, false, false, false, 0},
        {"0e999999999999", Kind::Float, false, true, false, 0},
        {"'A'", Kind::Char, false, true, false, 65},
        {"'\\n'", Kind::Char, false, true, false, 10},
        {"'\\x41'", Kind::Char, false, true, false, 0x41},
        {"'\\u{263A}'", Kind::Char, false, true, false, 0x263A},
        {"'\xE2\x98\xBA'", Kind::Char, false, true, false, 0x263A},
        {"'\\''", Kind::Char, false, true, false, '\''},
        {"'\"'", Kind::Char, false, true, false, '"'},
    };
    for (const NumberCase& c : cases) {
        Document doc = parsed(c.text);
        // The failure is already recorded by parsed(), so the loop goes on and the remaining rows
        // are still checked.
        if (doc.words.size() == 0) continue;
        const Node& n = doc.node(doc.root);
        EXPECT_EQ(n.kind, c.kind) << c.text;
        EXPECT_EQ(n.negative, c.negative) << c.text;
        EXPECT_EQ(n.whole, c.whole) << c.text;
        EXPECT_EQ(n.too_big, c.too_big) << c.text;
        if (c.whole && !c.too_big) {
            EXPECT_EQ(n.magnitude, c.magnitude) << c.text;
        }
        // Each text begins with its value, so the root lies at 0; for a negative number that is
        // the minus sign, not the first digit.
        EXPECT_EQ(n.offset, 0u) << c.text;
    }
}

TEST(FrontEnd, KeywordsStringsAndContainers) {
    struct KindCase {
        std::string_view text;
        Kind kind;
    };
    // Only the root's kind is compared. ".{}" is Empty, as nothing in it tells a list from a
    // record, and ".{ .a, .b }" is a List because no '=' follows the names. Four slashes open a
    // plain comment where three would be a refused doc comment. The words true and null may follow
    // a dot as they are, while "if" needs the quoted form.
    const KindCase kinds[] = {
        {"true", Kind::True},     {"false", Kind::False},          {"null", Kind::Null},
        {"inf", Kind::Inf},       {"-inf", Kind::Inf},             {"nan", Kind::Nan},
        {".walker", Kind::EnumLiteral}, {".{}", Kind::Empty},      {".{ }", Kind::Empty},
        {".{ 1, 2, }", Kind::List}, {".{ .a = 1, }", Kind::Record}, {".{ .a, .b }", Kind::List},
        {" // c\n.{ // c\n 1 // c\n } // c", Kind::List},
        {"//// not a doc comment\r\n.{} // \xC3\xA9\r\n", Kind::Empty},
        {".{ .true = 1, .iff = .null, .@\"if\" = 2 }", Kind::Record},
        {"\xEF\xBB\xBF.{}", Kind::Empty},
    };
    for (const KindCase& c : kinds) {
        Document doc = parsed(c.text);
        if (doc.words.size() != 0) {
            EXPECT_EQ(doc.node(doc.root).kind, c.kind) << c.text;
        }
    }

    // The value is an owning string, not a C string, because one case holds a zero byte and needs
    // its length of 3 given explicitly.
    struct StringCase {
        std::string_view text;
        std::string value;
    };
    // In the zero byte case the C++ literal is split before "A", or the compiler would read the A
    // as one more digit of the \xff escape. Lines that start with two backslashes are taken raw: a
    // written \n stays two characters, a CR LF line end becomes one newline between lines, and no
    // newline follows the last line.
    const StringCase strings[] = {
        {R"("")", ""},
        {R"("plain text")", "plain text"},
        {R"("\n\r\t\\\'\"")", "\n\r\t\\'\""},
        {R"("\x00\xff\x41")", std::string("\0\xff" "A", 3)},
        {R"("\u{41}\u{e9}\u{263a}\u{1F600}")", "A\xC3\xA9\xE2\x98\xBA\xF0\x9F\x98\x80"},
        {"\\\\tab\there", "tab\there"},
        {"\"\xC3\xA9\"", "\xC3\xA9"},
        {"\\\\first\n\\\\second", "first\nsecond"},
        {"  \\\\one \"quoted\" \\n\r\n  \\\\\n  \\\\three", "one \"quoted\" \\n\n\nthree"},
        {"\\\\only", "only"},
        {".@\"any text\"", "any text"},
        {".@\"\\x41b\"", "Ab"},
        {".@\"while\"", "while"},
        {".name_2", "name_2"},
    };
    for (const StringCase& c : strings) {
        Document doc = parsed(c.text);
        if (doc.words.size() != 0) {
            // text_of serves enum literals as well as strings and gives the decoded text, so the
            // quoted name "\x41b" reads as "Ab".
            EXPECT_EQ(doc.text_of(doc.root), c.value) << c.text;
        }
    }
}

TEST(FrontEnd, PlacesOfValuesAndNames) {
    const std::string_view text = ".{\n    .a = -5,\n    .@\"b c\" = .{ 1, .x },\n    .d = . e,\n}";
    Document doc = parsed(text);
    // A fatal check, since the lines after it index into the document.
    ASSERT_NE(doc.words.size(), 0u);
    // A container's place is its brace, not the dot before it, hence column 2.
    EXPECT_EQ(where(text, doc.node(doc.root).offset), "1:2");
    const Entries es = doc.entries_of(doc.root);
    ASSERT_EQ(es.size(), 3u);
    EXPECT_EQ(es[0].name, "a");
    // A name's place comes after the dot: four spaces, the dot in column 5, the name in column 6.
    EXPECT_EQ(where(text, es[0].name_offset), "2:6");
    EXPECT_EQ(where(text, doc.node(es[0].value).offset), "2:10");
    EXPECT_EQ(es[1].name, "b c");
    // For a quoted name the place is the '@', although the name itself is held without '@' and
    // quotes.
    EXPECT_EQ(where(text, es[1].name_offset), "3:6");
    EXPECT_EQ(where(text, doc.node(es[1].value).offset), "3:16");
    const Entries inner = doc.entries_of(es[1].value);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(where(text, doc.node(inner[1].value).offset), "3:22");
    EXPECT_EQ(doc.text_of(inner[1].value), "x");
    // A blank may stand between the dot and the name of an enum literal. The place is that of the
    // name, column 12, not of the dot in column 10.
    EXPECT_EQ(where(text, doc.node(es[2].value).offset), "4:12");
}

TEST(FrontEnd, MalformedLiterals) {
    // Columns count bytes, so a text that is only the three-byte order mark ends at 1:4. A leading
    // zero is placed at the digit ("-01.5" at 1:2), a negative zero at the sign. With two repeated
    // names, the one whose repeat comes first in the text is reported: for a, b, b, a that is b,
    // at 1:13 and 1:21. A tab is refused in a quoted string but accepted in a backslash line, and
    // a carriage return in a comment is accepted only before a newline.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "1:1: unexpected end of text"},
        {"   \n  ", "2:3: unexpected end of text"},
        {"0123", "1:1: leading zero in number"},
        {"01.5", "1:1: leading zero in number"},
        {"00.5", "1:1: leading zero in number"},
        {"00.0", "1:1: leading zero in number"},
        {"01e2", "1:1: leading zero in number"},
        {"01.0e1", "1:1: leading zero in number"},
        {"0_1.5", "1:1: leading zero in number"},
        {"-01.5", "1:2: leading zero in number"},
        {"-0", "1:1: ambiguous negative zero; write 0 or -0.0"},
        {"-0x0", "1:1: ambiguous negative zero; write 0 or -0.0"},
        {"1__0", "1:2: invalid '_' in number"},
        {"10_", "1:3: invalid '_' in number"},
        {"0x_1", "1:3: invalid '_' in number"},
        {"1_.5", "1:2: invalid '_' in number"},
        {"12ab", "1:3: invalid digit in number"},
        {"0b102", "1:5: invalid digit in number"},
        {"0o8", "1:3: invalid digit in number"},
        {"0X10", "1:2: invalid digit in number"},
        {"0x", "1:1: expected digits in number"},
        {"1e", "1:1: expected digits in exponent"},
        {"1e+", "1:1: expected digits in exponent"},
        {"0b1.1", "1:4: a float is decimal or hexadecimal"},
        {"0o1e5", "1:4: invalid digit in number"},
        {"1.5.5", "1:4: invalid '.' in number"},
        {"- 5", "1:1: expected a number or 'inf' after '-'"},
        {"-nan", "1:1: expected a number or 'inf' after '-'"},
        {"-true", "1:1: expected a number or 'inf' after '-'"},
        {"yes", "1:1: unknown identifier 'yes'"},
        {"True", "1:1: unknown identifier 'True'"},
        {"\"abc", "1:1: unterminated string"},
        {"\"abc\ndef\"", "1:1: unterminated string"},
        {"\"a\\qb\"", "1:3: invalid escape sequence"},
        {"\"a\\x4\"", "1:3: expected two hex digits after '\\x'"},
        {"\"\\u41\"", "1:2: expected '{' after '\\u'"},
        {"\"\\u{}\"", "1:2: expected hex digits in '\\u{...}'"},
        {"\"\\u{41\"", "1:2: expected '}' to end '\\u{...}'"},
        {"\"\\u{110000}\"", "1:2: invalid unicode code point in escape"},
        {"\"\\u{D800}\"", "1:2: invalid unicode code point in escape"},
        {"\"a\x01z\"", "1:3: invalid character in string"},
        {"\\\\a\x7fz", "1:4: invalid character in string"},
        {"\"tab\there\"", "1:5: invalid character in string"},
        {".@\"a\tb\"", "1:5: invalid character in string"},
        {"'\t'", "1:2: invalid character in character literal"},
        {"//! comment\n10", "1:1: unexpected doc comment"},
        {"/// doc\n10", "1:1: unexpected doc comment"},
        {"10 ///", "1:4: unexpected doc comment"},
        {".{ 1, //!\n 2 }", "1:7: unexpected doc comment"},
        {".{ .a = . /// doc\n b }", "1:11: unexpected doc comment"},
        {"// a\tb\n10", "1:5: invalid character in comment"},
        {"10 // a\rb", "1:8: invalid character in comment"},
        {"10 // a\r", "1:8: invalid character in comment"},
        {"// \x01\n10", "1:4: invalid character in comment"},
        {"10 // \x7f", "1:7: invalid character in comment"},
        {".if", "1:2: name 'if' is a keyword; write @\"if\""},
        {". while", "1:3: name 'while' is a keyword; write @\"while\""},
        {".{ .a = 1, .error = 2 }", "1:13: name 'error' is a keyword; write @\"error\""},
        {"''", "1:1: empty character literal"},
        {"'ab'", "1:1: character literal holds more than one character"},
        {"'a", "1:1: unterminated character literal"},
        {"'\xE2\x98'", "1:2: invalid UTF-8 in character literal"},
        {"'\\z'", "1:2: invalid escape sequence"},
        {".", "1:2: expected a name or '{' after '.'"},
        {".5", "1:2: expected a name or '{' after '.'"},
        {".@\"\"", "1:2: empty name"},
        {"1 2", "1:3: expected end of text"},
        {".{} .{}", "1:5: expected end of text"},
        {"}", "1:1: expected a value"},
        {"\xEF\xBB\xBF", "1:4: unexpected end of text"},
        {" \xEF\xBB\xBF.{}", "1:2: expected a value"},
        {".{ 1 2 }", "1:6: expected ',' or '}'"},
        {".{ 1,, 2 }", "1:6: expected a value"},
        {".{ , }", "1:4: expected a value"},
        {".{ 1, 2", "1:8: unexpected end of text; expected '}'"},
        {".{ .a = 1, 2 }", "1:12: expected a field '.name = value'"},
        {".{ .a = 1, .b }", "1:15: expected '=' after field name"},
        {".{ 1, .b = 2 }", "1:8: expected a value, not a field"},
        {".{ .a = }", "1:9: expected a value"},
        {".{ .a = 1, .a = 2 }", "1:5: duplicate struct field name | 1:13: duplicate name here"},
        {".{ .a = 1, .b = 2, .b = 3, .a = 4 }", "1:13: duplicate struct field name | 1:21: duplicate name here"},
        {".{ .x = .{ .a = 1, .@\"a\" = 2 } }", "1:13: duplicate struct field name | 1:21: duplicate name here"},
        {".{ .a = 1, .A = 2 }", "ok"},
        {".{ .a = .{ .a = 1 } }", "ok"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(first_problem(text), expected) << text;
}

TEST(FrontEnd, DuplicateInLargeRecord) {
    std::string text = ".{";
    // Names .f0 to .f39, all different, with the value 1. The repeats added below have other
    // values, so a search for the name with its value finds exactly one of the two entries.
    for (int i = 0; i < 40; ++i) text += " .f" + std::to_string(i) + " = 1,";
    // The repeats come in the reverse order of their first entries. The problem must be about
    // .f30, repeated first, although .f7 has the earlier first entry.
    text += " .f30 = 2, .f7 = 3 }";
    Diagnostic d;
    ASSERT_FALSE(parse(text, d));
    EXPECT_EQ(d.message, "duplicate struct field name");
    // The added 1 steps over the dot, as a name's place is the name itself.
    EXPECT_EQ(d.offset, text.find(".f30 = 1") + 1);
    // Fatal, because the next line reads through the optional note.
    ASSERT_TRUE(d.note);
    EXPECT_EQ(d.note->offset, text.find(".f30 = 2") + 1);
}

TEST(FrontEnd, EveryProblemOfAText) {
    EXPECT_EQ(all_problems(".{\n"
                           "    .a = 0123,\n"
                           "    .b = 1 2,\n"
                           "    .c = \"x\\q\",\n"
                           "    .d = .{ .e = 1, .e = 2 },\n"
                           "    .f = \"open,\n"
                           "    .g = ,\n"
                           "    .h = yes,\n"
                           "}\n"),
              "2:10: leading zero in number\n"
              "3:12: expected ',' or '}'\n"
              "4:12: invalid escape sequence\n"
              "5:14: duplicate struct field name\n"
              "6:10: unterminated string\n"
              "8:10: unknown identifier 'yes'\n");
    // Nothing is reported twice, and an unclosed literal is reported once at the end.
    EXPECT_EQ(all_problems(".{ .a = .{ 1, 2 3 }, .b = 4"),
              "1:17: expected ',' or '}'\n"
              "1:28: unexpected end of text; expected '}'\n");
    // The record is complete at column 11, so the second brace is text after the value and is
    // reported as such, not as an unmatched brace.
    EXPECT_EQ(all_problems(".{ .a = 1 } }"), "1:13: expected end of text\n");
    // A value in brackets is skipped whole; field names without their dot are each one problem.
    EXPECT_EQ(all_problems(".{ .a = [1, (2, 3)], .b = 0123 }"),
              "1:9: expected a value\n1:27: leading zero in number\n");
    EXPECT_EQ(all_problems(".{ a = 1, b = 2 }"),
              "1:4: expected '.' before field name\n1:11: expected '.' before field name\n");
    // After the unknown word the rest of the entry is skipped up to the comma, so "no" adds
    // neither a second unknown identifier nor a missing comma.
    EXPECT_EQ(all_problems(".{ .a = yes no, .b = 1 }"), "1:9: unknown identifier 'yes'\n");
    // A broken first entry decides no list or record style; a mix is reported once.
    EXPECT_EQ(all_problems(".{ ,\n .a = 1, .b = 2 }"), "1:4: expected a value\n");
    // The 0 is a good value, but its entry is broken by the missing comma. It therefore does not
    // make the literal a list, and .b = 2 is not reported as a field in one.
    EXPECT_EQ(all_problems(".{ 0\n .a = 1, .b = 2 }"), "2:2: expected ',' or '}'\n");
    // The first entry makes this a list, so .a at column 8 is out of place. The later .b, of the
    // same sort, stays silent; the next line is the same for a record.
    EXPECT_EQ(all_problems(".{ 1, .a = 1, .b = 2, 3 }"), "1:8: expected a value, not a field\n");
    EXPECT_EQ(all_problems(".{ .a = 1, 2, .b, 3 }"), "1:12: expected a field '.name = value'\n");
    EXPECT_EQ(all_problems(".{ .ok = .{ .x = 1 } }"), "ok");
    // A refused comment is one problem, also where the front end looks ahead past it.
    EXPECT_EQ(all_problems(".{ .a = . //! one\n b, .c = 1 /// two\n, .d = 01.5 }"),
              "1:11: unexpected doc comment\n2:12: unexpected doc comment\n3:8: leading zero in number\n");
    // The comment stands between a multi-line string and the comma, where another string line
    // could still follow. Its tab must be reported once, even if the comment is passed over more
    // than once.
    EXPECT_EQ(all_problems(".{ .a = \\\\x\n // \t\n , .b = 1 }"), "2:5: invalid character in comment\n");
    // Two tabs in one comment give one problem, at the first tab. On the second line the missing
    // dot at 2:2 comes before the comment at 2:4, so problems keep the order of the text even
    // though the '=' that marks a field stands past that comment.
    EXPECT_EQ(all_problems(".{ //\ta\tb\n a //!\n = 1 }"),
              "1:6: invalid character in comment\n2:2: expected '.' before field name\n2:4: unexpected doc comment\n");
}

TEST(FrontEnd, ProblemsOfAUserFileAsPrinted) {
    const std::string_view text = ".{\n  .a = 1 2,\n  .b = .{ .c = 1, .c = 2 },\n}";
    std::vector<Diagnostic> problems;
    ASSERT_FALSE(parse_all(text, problems));
    // Each problem is one line with the path in front, blanks in the path kept. A note follows its
    // error on a line of its own with its own place.
    EXPECT_EQ(user_file_problems("saves/packs/My Pack.zon", text, problems),
              "saves/packs/My Pack.zon:2:10: error: expected ',' or '}'\n"
              "saves/packs/My Pack.zon:3:12: error: duplicate struct field name\n"
              "saves/packs/My Pack.zon:3:20: note: duplicate name here\n");
    // The form for a single problem: a blank stands between the name and the place, and the note
    // of the repeated name is left out.
    EXPECT_EQ(member_problem("area-0.zon", text, problems[1]), "area-0.zon: 3:12: error: duplicate struct field name\n");
}

TEST(FrontEnd, PlaceOf) {
    // Nine bytes: the newlines are at 2 and 8, the tab at 3, and the accented letter takes 5 and
    // 6.
    const std::string_view text = "ab\n\tc\xC3\xA9z\n";
    struct P {
        uint32_t offset, line, column;
    };
    for (P p : {P{0, 1, 1}, P{2, 1, 3}, P{3, 2, 1}, P{4, 2, 2}, P{7, 2, 5}, P{9, 3, 1}}) {
        Place got = place_of(text, p.offset);
        EXPECT_EQ(got.line, p.line) << p.offset;
        EXPECT_EQ(got.column, p.column) << p.offset;
    }
}

// Wraps the inner text in the given number of literals. Each opening is two bytes, which the
// expected places below are computed from; with an empty inner text the innermost literal is
// ".{}".
std::string nested(size_t depth, std::string_view inner) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += ".{";
    s += inner;
    for (size_t i = 0; i < depth; ++i) s += "}";
    return s;
}

TEST(FrontEnd, NestingIsBounded) {
    // The bound is inclusive: exactly max_depth literals around a value are accepted.
    EXPECT_EQ(first_problem(nested(max_depth, "1")), "ok");
    // One level too many. Below, this text is also put inside ".{ .a = ", which adds 8 bytes but
    // uses up one level itself, so the refused opening comes one earlier within it: 2 * max_depth
    // + 2 + 8 - 2 gives column 2 * max_depth + 8.
    std::string deeper = nested(max_depth + 1, "1");
    // The refused literal follows max_depth openings of two bytes each and its place is the brace,
    // so the offset is 2 * max_depth + 1 and the column one more.
    EXPECT_EQ(first_problem(deeper), "1:" + std::to_string(2 * max_depth + 2) + ": nesting too deep");
    // The rest of the text after a too deep literal is still read.
    EXPECT_EQ(all_problems(".{ .a = " + deeper + ", .b = 0123 }"),
              "1:" + std::to_string(2 * max_depth + 8) + ": nesting too deep\n1:" +
                  std::to_string(deeper.size() + 16) + ": leading zero in number\n");

    // A mebibyte of opening literals is one problem and an unclosed end, not a crash.
    std::string huge;
    while (huge.size() < (1u << 20)) huge += ".{";
    std::vector<Diagnostic> problems;
    ASSERT_FALSE(parse_all(huge, problems));
    // Fatal, as both entries are read below. The half million openings past the bound must not add
    // a problem each.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].message, "nesting too deep");
    EXPECT_EQ(problems[0].offset, 2 * max_depth + 1);
    EXPECT_EQ(problems[1].message, "unexpected end of text; expected '}'");
    // Balanced, the same depth is skipped and the end is fine.
    std::string balanced = nested(1u << 18, "");
    // 262144 levels, closed again. Skipping has to count the closing braces too, or the text would
    // end in a second problem as above.
    Diagnostic d;
    ASSERT_FALSE(parse(balanced, d));
    EXPECT_EQ(d.message, "nesting too deep");
    // The vector still holds the two problems of the unclosed text, so a size of 1 also demands
    // that parse_all drops what was in it.
    ASSERT_FALSE(parse_all(balanced, problems));
    EXPECT_EQ(problems.size(), 1u);
}

}
}

namespace vorlanth::zon::test {
namespace {

// Mutated texts: the front end never fails other than with ParseZon, parse gives the first
// problem of parse_all, and every problem lies inside the text.
TEST(FrontEnd, MutatedTextsAreReportedConsistently) {
    // The starting text mixes most value forms, such as numbers, strings, a quoted name, nesting,
    // a multi-line string and a comment, so that a small edit can land in any of them.
    const std::string base =
        ".{\n    .a = -12,\n    .b = .{ 1, 0x1.8p3, 'x', \"s\\n\\u{41}\" },\n"
        "    .@\"c d\" = .{ .e = .f, .g = null },\n    .h = \\\\multi\n        \\\\line\n    ,\n"
        "    .i = .{}, // comment\n    .j = -inf,\n}\n";
    // Mostly characters that mean something to the syntax, plus a control byte and bytes that are
    // not ASCII. The draw below uses sizeof minus 1 to leave out the terminating zero.
    const char alphabet[] = ".{}[],=\"'\\/-_0123456789abcdefxXpPe+ \n\t@\x01\xC3\xFF";
    // A fixed seed makes each run produce the same texts, so a failure can be repeated. It must
    // not be zero: the shifts and xors below would then give zero for good.
    uint64_t seed = 0x9E3779B97F4A7C15u;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int round = 0; round < 10000; ++round) {
        std::string text = base;
        const int edits = 1 + static_cast<int>(next() % 4);
        for (int k = 0; k < edits; ++k) {
            // The position may equal the size. That is a valid place to insert, at the very end,
            // but there is nothing there to erase or replace, so those two cases check first and
            // leave the text as it is.
            const size_t at = next() % (text.size() + 1);
            const char c = alphabet[next() % (sizeof alphabet - 1)];
            switch (next() % 3) {
                case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
                case 1: if (at < text.size()) text.erase(at, 1); break;
                default: if (at < text.size()) text[at] = c; break;
            }
        }
        Diagnostic first;
        Result<Document> one = parse(text, first);
        std::vector<Diagnostic> problems;
        Result<Document> all = parse_all(text, problems);
        // Fatal, because the checks after it read the error of one result and the problems of the
        // other, which makes sense only if both failed.
        ASSERT_EQ(one.has_value(), all.has_value()) << text;
        // Some edits leave a valid text, for instance one digit replaced by another; there is then
        // no problem to compare.
        if (one) continue;
        ASSERT_EQ(one.error(), Error::ParseZon) << text;
        ASSERT_FALSE(problems.empty()) << text;
        EXPECT_EQ(first.message, problems[0].message) << text;
        EXPECT_EQ(first.offset, problems[0].offset) << text;
        for (size_t i = 0; i < problems.size(); ++i) {
            // Equal to the size is allowed, as an unexpected end of text is placed just past the
            // last byte.
            EXPECT_LE(problems[i].offset, text.size()) << text;
            if (i > 0) {
                // Text order, with equal offsets allowed.
                EXPECT_LE(problems[i - 1].offset, problems[i].offset) << text;
            }
        }
    }
}

}
}
