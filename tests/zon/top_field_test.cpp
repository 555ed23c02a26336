// The scan for a field of the top record, held against the reader: on every valid text of
// the table the two give the same text (or none), whether the scan takes the file whole or
// byte by byte; on texts the reader refuses, the scan finds nothing it should not.
#include "zon/top_field.hpp"
#include "zon/tree.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace vorlanth::zon {
namespace {

// The text of the top record's field `name` as the reader gives it, if it is a string.
std::optional<std::string> read_field(std::string_view text, std::string_view name) {
    Diagnostic first;
    Result<Document> doc = parse(text, first);
    if (!doc || doc->kind(doc->root) != Kind::Record) return std::nullopt;
    for (const Entry e : doc->entries_of(doc->root)) {
        if (e.name == name && doc->kind(e.value) == Kind::String) return std::string(doc->text_of(e.value));
    }
    return std::nullopt;
}

std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

std::optional<std::string> scan_whole(std::string_view text, std::string_view name) {
    TopFieldScan scan = scan_top_field(name);
    scan_bytes(scan, bytes_of(text));
    const std::optional<std::string_view> found = scanned_text(scan);
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

std::optional<std::string> scan_bytewise(std::string_view text, std::string_view name) {
    TopFieldScan scan = scan_top_field(name);
    for (size_t i = 0; i < text.size() && !scan_ended(scan); ++i) scan_bytes(scan, bytes_of(text.substr(i, 1)));
    const std::optional<std::string_view> found = scanned_text(scan);
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

TEST(TopField, GivesWhatTheReaderGivesOnValidTexts) {
    const std::string long_name(255, 'n');
    const std::string too_long(256, 'n');
    const std::string_view texts[] = {
        R"(.{ .name = "game" })",
        R"(.{ .name = "game", .sheet = "tiles.png" })",
        R"(.{ .sheet = "tiles.png", .name = "game" })",
        ".{\n    // .name = \"comment\"\n    .name = \"game\", // after\n}",
        R"(.{ .title = "a .name = \"x\" inside", .name = "real" })",
        R"(.{ .levels = .{ .{ .name = "inner" } }, .name = "outer" })",
        R"(.{ .levels = .{ .{ .name = "inner" } } })",
        R"(.{ .names = "plural", .nam = "short", .name = "exact" })",
        R"(.{ .name = "a\"b\\c" })",
        R"(.{ .name = "\x41\x62\u{263A}\u{1F600}" })",
        R"(.{ .name = "tab\there" })",
        R"(.{ .@"name" = "quoted field" })",
        R"(.{ .@"na\x6de" = "escaped field name" })",
        R"(.{ .@"name2" = "other", .name = "plain" })",
        R"(.{ .c = '"', .d = '\'', .name = "after chars" })",
        R"(.{ .c = '}', .name = "after a brace char" })",
        ".{ .name =\n    \\\\multi\n    \\\\line\n}",
        ".{ .text =\n    \\\\a line with .name = \"x\" and \" quote\n    , .name = \"after lines\" }",
        R"(.{ .name = .game })",
        R"(.{ .name = 5 })",
        R"(.{ .x = 1.5, .y = 0x1.8p3, .name = "after floats" })",
        R"(.{ .x = .name, .name = "after an enum value" })",
        R"(.{ .list = .{ "name", .name }, .name = "after a list" })",
        R"(.{})",
        R"(.{ .other = 1 })",
        R"("a string alone")",
        R"(.{ .name = "" })",
        R"(.{ .name = "ünïcödé" })",
    };
    std::vector<std::string> all(std::begin(texts), std::end(texts));
    all.push_back(".{ .name = \"" + long_name + "\" }");
    all.push_back(".{ .name = \"" + too_long + "\" }");
    for (const std::string& text : all) {
        std::optional<std::string> read = read_field(text, "name");
        Diagnostic first;
        ASSERT_TRUE(parse(text, first).has_value()) << text;
        // What no folder takes as its name: a text past a name's length, or of several lines
        // (a multi-line string, which the scan does not follow).
        if (read && (read->size() > TopFieldScan::capacity || read->find('\n') != std::string::npos)) read.reset();
        EXPECT_EQ(scan_whole(text, "name"), read) << text;
        EXPECT_EQ(scan_bytewise(text, "name"), read) << text;
    }
}

// The scan stops as soon as it has the text: what follows is never looked at.
TEST(TopField, EndsOnceTheTextIsFound) {
    TopFieldScan scan = scan_top_field("name");
    scan_bytes(scan, bytes_of(R"(.{ .name = "game", )"));
    EXPECT_TRUE(scan_ended(scan));
    scan_bytes(scan, bytes_of(R"(.name = "second" })"));
    EXPECT_EQ(scanned_text(scan), std::optional<std::string_view>("game"));
}

// Texts the reader refuses: the scan finds no text where the value is no whole
// single-line string, nor a field the reader would not see.
TEST(TopField, FindsNothingWhereTheValueIsNoWholeString) {
    const std::string_view texts[] = {
        ".{ .name = \"broken\nline\" }",
        R"(.{ .name = "bad \q escape" })",
        R"(.{ .name = "\u{D800}" })",
        R"(.{ .name = "\x4" })",
        R"(.{ .name = "unended)",
        R"(.{ .other = .{ }, } .name = "after the top record" })",
        R"(.{ .name "no equals" })",
    };
    for (std::string_view text : texts) {
        EXPECT_EQ(scan_whole(text, "name"), std::nullopt) << text;
        EXPECT_EQ(scan_bytewise(text, "name"), std::nullopt) << text;
    }
}

}
}
