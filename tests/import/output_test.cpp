// The importer's ZON output: the shared pieces in the one layout, text that the project's
// reader reads back, and the member list.
#include "import/output.hpp"
#include "base/shapes.hpp"
#include "zon/zon.hpp"

#include <gtest/gtest.h>

namespace vorlanth::import {
namespace {

// A record with one field of each shape the pieces write.
struct Shapes {
    uint32_t track = 0;
    std::vector<uint16_t> pictures;
    std::vector<int64_t> holds;
    std::vector<std::array<uint32_t, 4>> palettes;
    std::optional<Point> start;
    Fraction share{};
    bool operator==(const Shapes&) const = default;
};
// The order of these calls is the field order of the text. write_with_pieces must keep the same
// order, because both writers are held to one expected string.
template <class V>
constexpr void zon_fields(V& v, Shapes& r) {
    v.field("track", r.track);
    v.field("pictures", r.pictures);
    v.field("holds", r.holds);
    v.field("palettes", r.palettes);
    v.field("start", r.start);
    v.field("share", r.share);
}

// Writes the fields of a Shapes that hold no default, with the pieces.
Result<std::string> write_with_pieces(const Shapes& s) {
    return write_zon_text([&](zon::Writer& w) {
        // begin_container takes the number of entries before any is written, so each condition
        // here must match the one on its write below. With track 4, pictures {65535} and share
        // -1/3 the sum is 3 and the expected text gives each field a line; with two fields set
        // everything stays on one line.
        const size_t count = (s.track != 0) + !s.pictures.empty() + !s.holds.empty() + !s.palettes.empty() +
                             s.start.has_value() + (s.share != Fraction{});
        zon::Container top = zon::begin_container(w, count, zon::EntryWay::by_name);
        if (s.track != 0) write_uint_field(top, "track", s.track);
        if (!s.pictures.empty()) write_u16_list_field(top, "pictures", s.pictures);
        if (!s.holds.empty()) write_int_list_field(top, "holds", s.holds);
        if (!s.palettes.empty()) write_u32_rows_field(top, "palettes", std::span<const std::array<uint32_t, 4>>(s.palettes));
        if (s.start) write_point_field(top, "start", s.start->x, s.start->y);
        if (s.share != Fraction{}) {
            // begin_field writes the name through the container and write_pair then writes the
            // value straight to the writer, so the two calls must stay together in this order.
            zon::begin_field(top, "share");
            write_pair(w, s.share.n, s.share.d);
        }
        zon::end_container(top);
    });
}

TEST(ImportOutput, PiecesWriteTheLayoutAndReadBack) {
    struct Case {
        void (*fill)(Shapes&);
        std::string text;
    };
    // The cases go by the number of entries: none gives .{}, a lone number in a list sits tight as
    // .{7}, two are spaced on one line, and three or more take a line each. 65535 is the largest
    // unsigned 16-bit value, and -9223372036854775807 is one above the smallest signed 64-bit one.
    const Case cases[] = {
        {[](Shapes&) {}, ".{}\n"},
        {[](Shapes& s) { s.track = 7; }, ".{ .track = 7 }\n"},
        {[](Shapes& s) { s.pictures = {7}; }, ".{ .pictures = .{7} }\n"},
        {[](Shapes& s) { s.track = 3, s.pictures = {1, 2}; }, ".{ .track = 3, .pictures = .{ 1, 2 } }\n"},
        {[](Shapes& s) { s.holds = {-9223372036854775807, 0}; }, ".{ .holds = .{ -9223372036854775807, 0 } }\n"},
        {[](Shapes& s) { s.start = Point{8, 15}, s.share = {7, 2}; },
         ".{ .start = .{ .x = 8, .y = 15 }, .share = .{ 7, 2 } }\n"},
        // Three written fields: five lines, each field followed by ",".
        {[](Shapes& s) { s.track = 4, s.pictures = {65535}, s.share = {-1, 3}; },
         ".{\n"
         "    .track = 4,\n"
         "    .pictures = .{65535},\n"
         "    .share = .{ -1, 3 },\n"
         "}\n"},
        // Nested: a list of three inside the top record, rows of four inside a list of two.
        {[](Shapes& s) {
             s.track = 1;
             s.holds = {16, -32, 4294967296};
             // Two rows share their bracket lines, while the four numbers inside each row go one
             // to a line: the layout follows each container's own count, not that of the one
             // around it.
             s.palettes = {{6710886, 0, 16777215, 1}, {2, 3, 4, 5}};
         },
         ".{\n"
         "    .track = 1,\n"
         "    .holds = .{\n"
         "        16,\n"
         "        -32,\n"
         "        4294967296,\n"
         "    },\n"
         "    .palettes = .{ .{\n"
         "        6710886,\n"
         "        0,\n"
         "        16777215,\n"
         "        1,\n"
         "    }, .{\n"
         "        2,\n"
         "        3,\n"
         "        4,\n"
         "        5,\n"
         "    } },\n"
         "}\n"},
    };
    for (const Case& c : cases) {
        Shapes shapes;
        c.fill(shapes);
        Result<std::string> pieces = write_with_pieces(shapes);
        ASSERT_TRUE(pieces);
        EXPECT_EQ(*pieces, c.text);
        // The record writer with the importer's options gives the same text.
        Result<std::string> whole = write_zon_member(shapes);
        ASSERT_TRUE(whole);
        EXPECT_EQ(*whole, c.text);
        zon::Diagnostic d;
        // Reads the expected text, not the written one, so the reader is still checked when a text
        // comparison above has failed. Fields absent from the text must come back with their
        // defaults.
        Result<Shapes> back = zon::read_text<Shapes>(c.text, d);
        ASSERT_TRUE(back) << d.message << "\n" << c.text;
        EXPECT_EQ(*back, shapes) << c.text;
    }
}

TEST(ImportOutput, PiecesWithoutANameArePositional) {
    Result<std::string> text = write_zon_text([](zon::Writer& w) {
        // With by_position and empty names the helpers write values alone. The 3 counts the three
        // calls below, not what is inside them.
        zon::Container t = zon::begin_container(w, 3, zon::EntryWay::by_position);
        write_uint_field(t, "", 4294967295u);
        write_point_field(t, "", -1, 2);
        // One row of three: the outer list has a single entry and opens tight as .{.{, and the
        // inner one breaks over lines.
        const std::vector<std::vector<uint32_t>> rows{{1, 2, 3}};
        write_u32_rows_field(t, "", rows);
        zon::end_container(t);
    });
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              ".{\n"
              "    4294967295,\n"
              "    .{ .x = -1, .y = 2 },\n"
              "    .{.{\n"
              "        1,\n"
              "        2,\n"
              "        3,\n"
              "    }},\n"
              "}\n");
}

// Byte lists (a step cycle, a name, a text) are strings with the writer's escapes, and
// read back to the same bytes.
struct Named {
    std::string name;
    bool operator==(const Named&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Named& r) {
    v.required("name", r.name);
}

TEST(ImportOutput, ByteListsAreEscapedStringsThatReadBack) {
    struct Case {
        std::string bytes;
        std::string literal;
    };
    // The first case gives its length, 3, since a plain literal would end at the zero byte.
    // U+0085, U+2028, U+2029 and U+FEFF are valid UTF-8 yet are escaped byte by byte, unlike
    // U+00D7. In the last case C3 has no valid second byte and E0 80 AF is an overlong form of a
    // slash; the ( between them stays plain.
    const Case cases[] = {
        {std::string("\x01\x00\x01", 3), R"("\x01\x00\x01")"},
        {"say \"x\" \\ \t\n\r", R"("say \"x\" \\ \t\n\r")"},
        {"\x1f\x7f ~", R"("\x1f\x7f ~")"},
        {"5 \xC3\x97 3", "\"5 \xC3\x97 3\""},  // U+00D7 stays as it is
        {"\xC2\x85\xE2\x80\xA8\xE2\x80\xA9\xEF\xBB\xBF", R"("\xc2\x85\xe2\x80\xa8\xe2\x80\xa9\xef\xbb\xbf")"},
        {"\xFF\xC3(\xE0\x80\xAF", R"("\xff\xc3(\xe0\x80\xaf")"},  // not UTF-8: byte by byte
    };
    for (const Case& c : cases) {
        Result<std::string> text = write_zon_member(Named{c.bytes});
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, ".{ .name = " + c.literal + " }\n");
        zon::Diagnostic d;
        Result<Named> back = zon::read_text<Named>(*text, d);
        ASSERT_TRUE(back) << d.message << "\n" << *text;
        EXPECT_EQ(back->name, c.bytes) << c.literal;
    }
}

TEST(ImportOutput, MembersKeepTheirOrderAndServeAsAPackTable) {
    MemberFiles files;
    ASSERT_TRUE(add_member(files, pack::Member::params, std::string_view(".{}\n")));
    // The first four bytes of a PNG signature, not a whole image: the add has to succeed on bytes
    // that would not decode.
    ASSERT_TRUE(add_member(files, pack::Member::tiles, std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
    ASSERT_TRUE(add_area_member(files, 12, ".{ .track = 1 }\n"));
    const std::vector<pack::PackFile> table = pack_files_of(files);
    // Stops before the indexing below if a member is missing; each index is then the member's
    // place in the order of the adds.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].name, "params.zon");
    EXPECT_EQ(std::string(table[0].data.begin(), table[0].data.end()), ".{}\n");
    EXPECT_EQ(table[1].name, "tiles.png");
    EXPECT_EQ(table[1].data.size(), 4u);
    EXPECT_EQ(table[2].name, "area-12.zon");
    EXPECT_EQ(std::string(table[2].data.begin(), table[2].data.end()), ".{ .track = 1 }\n");
}

}
}
