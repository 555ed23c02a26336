#pragma once
// Finds the text of one field of a ZON file's top record (`.name = "game"`) as the file is
// read piece by piece, without reading it whole and without allocating: for a look that must
// not fail for memory, such as a start that finds the pack an import left aside and must be
// able to say where it is, whatever happens after.
//
// It follows only what it must to find the field: comments, strings (with their escapes),
// multi-line strings, character literals, `@"..."` names and the braces of records and
// lists. Whether the file is valid ZON is the reader's to say (zon/tree.hpp): on a valid file
// the two give the same text; on another, the scan may still find one, so that a caller
// checks what it found against something else it knows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorlanth::zon {

struct TopFieldScan {
    // A text longer than this is not found: the scan's one use is a folder's name.
    static constexpr size_t capacity = 255;

    enum class Mode : uint8_t {
        code,
        slash,          // a '/' in code: a comment if another follows
        comment,        // to the line's end
        backslash,      // a '\' in code: a line of a multi-line string if another follows
        string_line,    // a line of a multi-line string, to its end
        dot,            // a '.' in code
        field_name,     // the letters of `.<name>`
        at_name,        // `.@`, before its '"'
        string,         // inside "..."
        escape,         // after '\' inside "..."
        hex,            // the digits of "\xNN"
        unicode_open,   // after "\u", before its '{'
        unicode,        // the digits of "\u{...}"
        char_literal,   // inside '...'
        char_escape,    // after '\' inside '...'
    };
    // Where the scan is among the tokens of the wanted field.
    enum class Seen : uint8_t { nothing, field, equals };

    std::string_view wanted;
    Mode mode = Mode::code;
    Seen seen = Seen::nothing;
    int depth = 0;                // records and lists open around the scan
    bool quoted_name = false;     // the string is a `.@"..."` field name
    bool taking = false;          // the string is the wanted field's value
    bool name_matches = false;    // the field name so far is a prefix of `wanted`
    size_t name_size = 0;
    uint32_t code_point = 0;      // of "\x" or "\u{...}"
    int digits = 0;
    bool found = false;
    bool given_up = false;        // the value is no single-line string, or too long
    std::array<char, capacity> text{};
    size_t size = 0;
};

// A scan for the field `wanted` of the top record.
TopFieldScan scan_top_field(std::string_view wanted);

// Takes the next bytes of the file. It may be called until scan_ended says so.
void scan_bytes(TopFieldScan& scan, std::span<const unsigned char> bytes);

// Whether the scan has found the text, or knows it cannot: the rest of the file is not needed.
bool scan_ended(const TopFieldScan& scan);

// The text found, once the whole file (or enough of it) was scanned.
std::optional<std::string_view> scanned_text(const TopFieldScan& scan);

}
