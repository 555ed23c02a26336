// The quick path's scanning: each form as the tree's front end reads it, or narrower.
#include "zon/text_read.hpp"

#include "zon/chars.hpp"

namespace vorlanth::zon {

// Scans ZON text from left to right through one shared position, `pos`, and copies nothing but
// strings. The typed templates call these methods in the order of the grammar: open a container,
// then read entry and separator in turn until '}'. A false from `word` or `closes` only means
// another form may follow; a false from the others makes the whole quick read give up, so `pos`
// need not be restored.
void TextReader::skip_trivia() { pos = after_trivia(t, pos); }

bool TextReader::open() {
    skip();
    if (pos >= t.size() || t[pos] != '.') return false;
    const size_t dot = pos;
    ++pos;
    skip();
    if (pos < t.size() && t[pos] == '{') {
        ++pos;
        return true;
    }
    pos = dot;
    return false;
}

namespace {

// An identifier (after a dot) that is no keyword: its text.
bool identifier(TextReader& r, std::string_view& out) {
    // `out` is a view into the reader's text, so it lives no longer than that text. A quoted name
    // such as `.@"a b"` fails on '@'.
    const std::string_view t = r.t;
    size_t& pos = r.pos;
    if (pos >= t.size() || !is_alpha(t[pos])) return false;
    const size_t start = pos;
    while (pos < t.size() && is_ident_char(t[pos])) ++pos;
    out = t.substr(start, pos - start);
    return !is_keyword(out);
}

}

bool TextReader::field_name(std::string_view& out) {
    if (!take('.')) return false;
    skip();
    return identifier(*this, out) && take('=');
}

bool TextReader::literal(std::string_view& out) {
    if (!take('.')) return false;
    skip();
    return identifier(*this, out);
}

bool TextReader::integer(int64_t min, int64_t max, int64_t& out) {
    skip();
    bool negative = false;
    if (pos < t.size() && t[pos] == '-') {
        negative = true;
        ++pos;
    }
    const size_t start = pos;
    uint64_t v = 0;
    if (pos + 1 < t.size() && t[pos] == '0' && t[pos + 1] == 'x') {
        pos += 2;
        // The count includes the "0x", so at most 15 digits (60 bits) are taken and `v` cannot
        // overflow; a 16th digit stays unread and fails the check after the number.
        while (pos < t.size() && digit_value(t[pos]) < 16 && pos - start < 17)
            v = v * 16 + static_cast<uint64_t>(digit_value(t[pos++]));
        if (pos == start + 2) return false;
    } else {
        while (pos < t.size() && is_digit(t[pos]) && pos - start < 18) v = v * 10 + static_cast<uint64_t>(t[pos++] - '0');
        // "0" passes, "007" and a lone "-" do not.
        if (pos == start || (pos - start > 1 && t[start] == '0')) return false;
    }
    if (pos < t.size() && (is_ident_char(t[pos]) || t[pos] == '.')) return false;
    if (negative && v == 0) return false;
    const int64_t value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    if (value < min || value > max) return false;
    out = value;
    return true;
}

bool TextReader::word(std::string_view w) {
    skip();
    if (t.substr(pos, w.size()) != w) return false;
    // Without this, "nullable" would read as null with "able" left over.
    if (pos + w.size() < t.size() && is_ident_char(t[pos + w.size()])) return false;
    pos += w.size();
    return true;
}

bool TextReader::string(std::string& out) {
    skip();
    if (pos >= t.size() || t[pos] != '"') return false;
    const size_t start = ++pos;
    while (pos < t.size()) {
        const unsigned char c = static_cast<unsigned char>(t[pos]);
        if (c == '"') {
            // `out` is written only once the closing quote is found.
            out.assign(t.substr(start, pos - start));
            ++pos;
            return true;
        }
        // Escapes, line ends, tabs and other control characters: the tree's front end.
        if (c == '\\' || c == '\t' || is_control(c)) return false;
        ++pos;
    }
    return false;
}

// After a ',' the caller still has to try `closes`, which is how `.{ 1, }` ends.
bool TextReader::after_entry(bool& more) {
    skip();
    if (pos >= t.size()) return false;
    if (t[pos] == ',') {
        ++pos;
        more = true;
        return true;
    }
    if (t[pos] == '}') {
        ++pos;
        more = false;
        return true;
    }
    return false;
}

bool TextReader::closes() { return take('}'); }

}
