/*
 * Picks one string field out of a ZON text with a byte-at-a-time state machine. `scan_bytes` hands
 * each byte to `scan_byte`, which acts on two states kept in the `TopFieldScan`: `mode` says what
 * kind of token the byte is inside, `seen` how much of name, `=` and value has matched. Since the
 * whole state lives in that struct, a piece of the file may end in the middle of a name or an
 * escape. Decoded string bytes go either to the name comparison or to the `text` buffer, and
 * `found` or `given_up` ends the scan.
 */
#include "zon/top_field.hpp"

namespace vorlanth::zon {

namespace {

using Mode = TopFieldScan::Mode;
using Seen = TopFieldScan::Seen;

bool is_name_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A token that is not the next one of `.<wanted> = "..."` ends the match; one after the
// `=` means the field's value is no string, and the scan can stop.
void other_token(TopFieldScan& s) {
    if (s.seen == Seen::equals) s.given_up = true;
    s.seen = Seen::nothing;
}

void start_name(TopFieldScan& s) {
    s.name_size = 0;
    s.name_matches = true;
}

// Compares as the name arrives, so the name is not stored. With `name` wanted, `names` fails at
// its fifth byte; `nam` still matches here and is refused by the length test in end_name.
void name_byte(TopFieldScan& s, unsigned char c) {
    if (s.name_matches && s.name_size < s.wanted.size() && static_cast<unsigned char>(s.wanted[s.name_size]) == c)
        ++s.name_size;
    else
        s.name_matches = false;
}

// A field's name has ended: it is the wanted one when it stands in the top record.
void end_name(TopFieldScan& s) {
    // Depth 1 keeps out nested fields: in `.{ .a = .{ .name = "x" }, .name = "y" }` the first
    // `.name` stands at depth 2 and is passed over.
    const bool wanted = s.depth == 1 && s.name_matches && s.name_size == s.wanted.size();
    if (!wanted) other_token(s);
    else s.seen = Seen::field;
}

// One decoded byte of a string: of a quoted field name, or of the value wanted.
void string_byte(TopFieldScan& s, unsigned char c) {
    if (s.quoted_name) {
        name_byte(s, c);
    } else if (s.taking) {
        // A text of exactly 255 bytes fits; the 256th byte gives up rather than cutting the text
        // short.
        if (s.size == s.text.size()) s.given_up = true;
        else s.text[s.size++] = static_cast<char>(c);
    }
}

// Encodes as UTF-8 and sends each byte through string_byte, so name matching and the capacity
// limit apply to escapes too. For example 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC. The
// caller has already refused surrogates and values above 0x10FFFF.
void string_code_point(TopFieldScan& s, uint32_t cp) {
    if (cp < 0x80) {
        string_byte(s, static_cast<unsigned char>(cp));
    } else if (cp < 0x800) {
        string_byte(s, static_cast<unsigned char>(0xC0 | (cp >> 6)));
        string_byte(s, static_cast<unsigned char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        string_byte(s, static_cast<unsigned char>(0xE0 | (cp >> 12)));
        string_byte(s, static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
        string_byte(s, static_cast<unsigned char>(0x80 | (cp & 0x3F)));
    } else {
        string_byte(s, static_cast<unsigned char>(0xF0 | (cp >> 18)));
        string_byte(s, static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F)));
        string_byte(s, static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
        string_byte(s, static_cast<unsigned char>(0x80 | (cp & 0x3F)));
    }
}

// A string that is not what ZON allows (a line end in it, a bad escape): it cannot be the
// value, nor name the field.
void bad_string(TopFieldScan& s) {
    if (s.taking) s.given_up = true;
    s.name_matches = false;
}

void end_string(TopFieldScan& s) {
    if (s.quoted_name) {
        s.quoted_name = false;
        end_name(s);
    } else if (s.taking) {
        s.taking = false;
        s.found = !s.given_up;
        s.seen = Seen::nothing;
    } else {
        other_token(s);
    }
    s.mode = Mode::code;
}

// Blanks leave `seen` alone, so name, `=` and value may stand on separate lines. '/', '\' and '.'
// leave it alone too, until the next byte shows what they begin; that lets a comment stand between
// `=` and the value.
void code_byte(TopFieldScan& s, unsigned char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n': return;
    case '/': s.mode = Mode::slash; return;
    case '\\': s.mode = Mode::backslash; return;
    case '.': s.mode = Mode::dot; return;
    case '"':
        // Must be read before other_token resets `seen`. No depth test is needed, as opening or
        // closing a record resets `seen`.
        s.taking = s.seen == Seen::equals;
        if (!s.taking) other_token(s);
        s.mode = Mode::string;
        return;
    case '\'':
        other_token(s);
        s.mode = Mode::char_literal;
        return;
    case '=':
        if (s.seen == Seen::field) s.seen = Seen::equals;
        else other_token(s);
        return;
    case '}':
        other_token(s);
        // The top record has ended: the field is not in it.
        if (--s.depth <= 0) s.given_up = true;
        return;
    default: other_token(s); return;
    }
}

// One byte, in the mode the bytes before it left. Some bytes end a mode and are then
// looked at again in the mode they end in.
void scan_byte(TopFieldScan& s, unsigned char c) {
    for (;;) {
        switch (s.mode) {
        case Mode::code: code_byte(s, c); return;
        case Mode::slash:
            if (c == '/') {
                s.mode = Mode::comment;
                return;
            }
            other_token(s);
            s.mode = Mode::code;
            continue;
        case Mode::comment:
        case Mode::string_line:
            if (c == '\n') s.mode = Mode::code;
            return;
        case Mode::backslash:
            other_token(s);  // a multi-line string as the value: no name a folder can take
            s.mode = c == '\\' ? Mode::string_line : Mode::code;
            if (c == '\\') return;
            continue;
        case Mode::dot:
            if (c == '{') {
                ++s.depth;
                other_token(s);
                s.mode = Mode::code;
                return;
            }
            if (c == '@') {
                s.mode = Mode::at_name;
                return;
            }
            if (is_name_char(c)) {
                start_name(s);
                s.mode = Mode::field_name;
                // The first letter is looked at again in the new mode, so that name_byte counts
                // it.
                continue;
            }
            other_token(s);
            s.mode = Mode::code;
            continue;
        case Mode::field_name:
            if (is_name_char(c)) {
                name_byte(s, c);
                return;
            }
            end_name(s);
            s.mode = Mode::code;
            continue;
        case Mode::at_name:
            if (c == '"') {
                start_name(s);
                s.quoted_name = true;
                s.mode = Mode::string;
                return;
            }
            other_token(s);
            s.mode = Mode::code;
            continue;
        case Mode::string:
            if (c == '"') {
                end_string(s);
            } else if (c == '\\') {
                s.mode = Mode::escape;
            } else if (c == '\n') {
                // Has to come before `taking` is cleared, because bad_string reads it to decide
                // whether to give up.
                bad_string(s);
                s.quoted_name = false;
                s.taking = false;
                other_token(s);
                s.mode = Mode::code;
            } else {
                string_byte(s, c);
            }
            return;
        case Mode::escape:
            s.mode = Mode::string;
            switch (c) {
            case 'n': string_byte(s, '\n'); return;
            case 'r': string_byte(s, '\r'); return;
            case 't': string_byte(s, '\t'); return;
            case '\\':
            case '\'':
            case '"': string_byte(s, c); return;
            case 'x':
                s.mode = Mode::hex;
                s.code_point = 0;
                s.digits = 0;
                return;
            case 'u': s.mode = Mode::unicode_open; return;
            // The mode is already back to string, so a line end after the backslash is seen again
            // there and ends the string.
            default: bad_string(s); continue;
            }
        case Mode::hex: {
            const int v = hex_value(c);
            if (v < 0) {
                bad_string(s);
                s.mode = Mode::string;
                continue;
            }
            s.code_point = s.code_point * 16 + static_cast<uint32_t>(v);
            if (++s.digits == 2) {
                string_byte(s, static_cast<unsigned char>(s.code_point));
                s.mode = Mode::string;
            }
            return;
        }
        case Mode::unicode_open:
            if (c == '{') {
                s.mode = Mode::unicode;
                s.code_point = 0;
                s.digits = 0;
                return;
            }
            bad_string(s);
            s.mode = Mode::string;
            continue;
        case Mode::unicode: {
            const int v = hex_value(c);
            // Testing the value before it grows bounds it at 0x10FFFF * 16 + 15 = 0x10FFFFF, which
            // cannot overflow 32 bits. A further digit after that falls through to bad_string.
            if (v >= 0 && s.code_point <= 0x10FFFF) {
                s.code_point = s.code_point * 16 + static_cast<uint32_t>(v);
                ++s.digits;
                return;
            }
            s.mode = Mode::string;
            if (c == '}' && s.digits > 0 && s.code_point <= 0x10FFFF &&
                !(s.code_point >= 0xD800 && s.code_point <= 0xDFFF)) {
                string_code_point(s, s.code_point);
                return;
            }
            bad_string(s);
            if (c == '}') return;
            continue;
        }
        // Followed so that a quote or brace in a literal such as '"' or '}' does not open a string
        // or change the depth.
        case Mode::char_literal:
            if (c == '\\') s.mode = Mode::char_escape;
            else if (c == '\'' || c == '\n') s.mode = Mode::code;
            return;
        case Mode::char_escape: s.mode = Mode::char_literal; return;
        }
        return;
    }
}

}

// The scan keeps a view of `wanted`, so the caller's characters must outlive the scanning.
TopFieldScan scan_top_field(std::string_view wanted) {
    TopFieldScan scan;
    scan.wanted = wanted;
    return scan;
}

void scan_bytes(TopFieldScan& scan, std::span<const unsigned char> bytes) {
    for (unsigned char c : bytes) {
        // Tested before each byte, so bytes after the end, in this call or a later one, cannot
        // alter the result.
        if (scan_ended(scan)) return;
        scan_byte(scan, c);
    }
}

bool scan_ended(const TopFieldScan& scan) { return scan.found || scan.given_up; }

// The view points into `scan.text` and is good only while that scan object lives. An empty string
// value gives an empty view, not nullopt; a file that ends inside the value gives nullopt, since
// `found` is set at the closing quote.
std::optional<std::string_view> scanned_text(const TopFieldScan& scan) {
    if (!scan.found) return std::nullopt;
    return std::string_view(scan.text.data(), scan.size);
}

}
