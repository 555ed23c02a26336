// The ZON writer's layout and escapes.
#include "zon/write.hpp"

#include <charconv>

namespace vorlanth::zon {

namespace {

// A line feed and the indentation of the writer's level; levels beyond 63 are written as
// 63, which keeps lines of absurdly deep values from growing without end.
void indent(Writer& w) {
    w.out.push_back('\n');
    w.out.append(static_cast<size_t>(w.level < 63 ? w.level : 63) * 4, ' ');
}

bool is_identifier(std::string_view name) {
    if (name.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(name[0])) return false;
    for (char c : name)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

void write_name(Writer& w, std::string_view name) {
    if (is_identifier(name)) {
        w.out += name;
    } else {
        w.out += '@';
        write_string(w, name);
    }
}

// The length of the valid UTF-8 sequence at s[i] and its code point, or 0.
size_t utf8_sequence(std::string_view s, size_t i, uint32_t& cp) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t n = 0;
    uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07, min = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void hex_byte(std::string& out, unsigned char c) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 0xF];
}

}

Container begin_container(Writer& w, size_t count, bool tuple) {
    Container c;
    c.w = &w;
    c.count = count;
    c.tuple = tuple;
    c.broken = count > 2;
    if (c.broken && w.level < 255) ++w.level;
    w.out += ".{";
    return c;
}

void begin_entry(Container& c) {
    Writer& w = *c.w;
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
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            uint32_t cp = 0;
            const size_t n = utf8_sequence(s, i, cp);
            if (n == 0) {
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
