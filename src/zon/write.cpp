// The ZON writer's layout and escapes.
#include "zon/write.hpp"

#include "base/utf8.hpp"
#include "zon/chars.hpp"

#include <charconv>

namespace vorlanth::zon {

namespace {

// A line feed and the indentation of the writer's level; levels beyond 63 are written as
// 63, which keeps lines of absurdly deep values from growing without end.
void indent(Writer& w) {
    w.out.push_back('\n');
    // At level 2 a line starts with 8 spaces; at the cap, with 252.
    w.out.append(static_cast<size_t>(w.level < 63 ? w.level : 63) * 4, ' ');
}

// A name written bare: an identifier that is no keyword; any other is written @"...".
bool is_bare_name(std::string_view name) {
    if (name.empty() || !is_alpha(name[0])) return false;
    for (char c : name)
        if (!is_ident_char(c)) return false;
    return !is_keyword(name);
}

// Serves field names and enum literals alike. The quoted form goes through write_string, so a
// quote or line feed inside a name is escaped as in any string, and an empty name becomes @"".
void write_name(Writer& w, std::string_view name) {
    if (is_bare_name(name)) {
        w.out += name;
    } else {
        w.out += '@';
        write_string(w, name);
    }
}

void hex_byte(std::string& out, unsigned char c) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 0xF];
}

}

// The layout is settled here from count alone, so count must equal the number of entries the
// caller then begins: three entries announced as two would all land on one line.
Container begin_container(Writer& w, size_t count, EntryWay way) {
    Container c;
    c.w = &w;
    c.count = count;
    c.tuple = way == EntryWay::by_position;
    c.broken = count > 2;
    // Raised before the first entry, which is indented by it; end_container lowers it again. The
    // bound keeps the uint8_t from wrapping from 255 to 0.
    if (c.broken && w.level < 255) ++w.level;
    w.out += ".{";
    return c;
}

void begin_entry(Container& c) {
    Writer& w = *c.w;
    // The comma goes ahead of each later entry, which leaves it to end_container whether the last
    // one gets a comma.
    if (c.written > 0) w.out += ',';
    if (c.broken) indent(w);
    else if (!(c.tuple && c.count == 1)) w.out += ' ';
    ++c.written;
}

void begin_field(Container& c, std::string_view name) {
    begin_entry(c);
    c.w->out += '.';
    write_name(*c.w, name);
    c.w->out += " = ";
}

void end_container(Container& c) {
    Writer& w = *c.w;
    // Lowered before the indent below, so that the closing brace lines up with the line that
    // opened the container.
    if (c.broken && w.level > 0) --w.level;
    if (c.written > 0) {
        if (c.broken) {
            w.out += ',';
            indent(w);
        } else if (!(c.tuple && c.count == 1)) {
            w.out += ' ';
        }
    }
    w.out += '}';
}

void write_int(Writer& w, int64_t value) {
    // The longest int64_t, -9223372036854775808, takes 20 characters, so to_chars cannot run out
    // of room.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    w.out.append(buf, end);
}

void write_bool(Writer& w, bool value) { w.out += value ? "true" : "false"; }

void write_null(Writer& w) { w.out += "null"; }

void write_literal(Writer& w, std::string_view name) {
    w.out += '.';
    write_name(w, name);
}

void write_string(Writer& w, std::string_view s) {
    std::string& out = w.out;
    out += '"';
    // Each branch advances i itself, by a whole UTF-8 sequence or by one byte.
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            uint32_t cp = 0;
            const size_t n = decode_utf8_at(s, i, cp);
            if (n == 0) {
                // Only this byte is escaped and decoding starts afresh at the next, so a valid
                // sequence right after a stray byte is kept.
                hex_byte(out, c);
                ++i;
            } else if (cp == 0x85 || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF) {
                for (size_t k = 0; k < n; ++k) hex_byte(out, static_cast<unsigned char>(s[i + k]));
                i += n;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7F) hex_byte(out, c);
                else out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

}
