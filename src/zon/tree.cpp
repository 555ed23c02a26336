// The ZON front end: a single pass over the text without recursion. Open containers live
// on an explicit stack bounded by max_depth. After a problem the parser skips to the next
// ',' or '}' of the container it is in and goes on, so one pass finds every problem of a
// text; parse() keeps only the first of them.
#include "zon/tree.hpp"

#include "base/utf8.hpp"
#include "zon/chars.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace vorlanth::zon {

namespace {

using namespace tree_word;

__extension__ typedef unsigned __int128 u128;

bool is_base_digit(char c, int base) { return digit_value(c) < base; }

// A name just read: its place in the pool and in the text.
struct PendingName {
    uint32_t pooled = 0;
    uint32_t offset = 0;
};

struct Open {
    NodeIndex node;
    uint8_t style;          // 0 not yet known, 1 list, 2 record
    NodeIndex entry_start;  // the first word of the entry being read
    bool mixed = false;     // a mix of named and unnamed entries has been reported
};

// Every problem, or only the one placed first: a large text with a problem every few bytes
// must not grow a list of them.
enum class ProblemsKept : uint8_t { first, all };

struct Parser {
    std::string_view t;
    size_t pos = 0;
    Document doc;
    ProblemsKept kept = ProblemsKept::first;
    std::vector<Diagnostic> problems;
    size_t problem_count = 0;
    uint32_t last_offset = 0;  // the place of the problem reported last
    // Refused comments before this place have been reported.
    size_t comments_checked = 0;
    std::vector<Open> stack;

    bool at_end() const { return pos >= t.size(); }
    char peek(size_t k = 0) const { return pos + k < t.size() ? t[pos + k] : '\0'; }

    void report(Diagnostic d) {
        ++problem_count;
        last_offset = d.offset;
        // parse() keeps the first in place; among problems at one place the first reported.
        if (kept == ProblemsKept::all || problems.empty()) problems.push_back(std::move(d));
        else if (d.offset < problems.front().offset) problems.front() = std::move(d);
    }
    void problem(size_t offset, std::string message) {
        report(Diagnostic{std::move(message), static_cast<uint32_t>(offset), std::nullopt});
    }

    NodeIndex push(size_t offset, Tag tag, uint32_t data) {
        doc.words.push_back(word_of(offset, tag, data));
        return static_cast<NodeIndex>(doc.words.size() - 1);
    }

    // A magnitude as a word's data, or in the wide table; `small` and `wide` are the tags.
    NodeIndex push_magnitude(size_t offset, uint64_t magnitude, Tag small, Tag wide) {
        if (magnitude <= UINT32_MAX) return push(offset, small, static_cast<uint32_t>(magnitude));
        doc.wide.push_back(magnitude);
        return push(offset, wide, static_cast<uint32_t>(doc.wide.size() - 1));
    }

    // A value other than a string, name or container.
    NodeIndex add(const Node& n) {
        const bool neg = n.negative;
        switch (n.kind) {
            case Kind::True: return push(n.offset, tag_true, 0);
            case Kind::False: return push(n.offset, tag_false, 0);
            case Kind::Inf: return push(n.offset, neg ? tag_negative_inf : tag_inf, 0);
            case Kind::Nan: return push(n.offset, tag_nan, 0);
            case Kind::Char: return push(n.offset, tag_char, static_cast<uint32_t>(n.magnitude));
            case Kind::Int:
                if (n.too_big) return push(n.offset, neg ? tag_negative_int_too_big : tag_int_too_big, 0);
                return push_magnitude(n.offset, n.magnitude, neg ? tag_negative_int : tag_int,
                                      neg ? tag_negative_int_wide : tag_int_wide);
            case Kind::Float:
                if (!n.whole) return push(n.offset, neg ? tag_negative_float : tag_float, 0);
                if (n.too_big) return push(n.offset, neg ? tag_negative_whole_too_big : tag_whole_too_big, 0);
                return push_magnitude(n.offset, n.magnitude, neg ? tag_negative_whole : tag_whole,
                                      neg ? tag_negative_whole_wide : tag_whole_wide);
            default: return push(n.offset, tag_null, 0);
        }
    }
    NodeIndex placeholder(size_t offset) { return push(offset, tag_null, 0); }

    // Strings and names go into the pool after their length, which is known only once the
    // bytes are decoded: a pooled text starts at pool_start() and ends with pool_end().
    uint32_t pool_start() const { return static_cast<uint32_t>(doc.bytes.size()); }
    static size_t length_prefix(size_t length, char (&prefix)[10]) {
        size_t k = 0;
        do {
            const unsigned char low = static_cast<unsigned char>(length & 0x7F);
            length >>= 7;
            prefix[k++] = static_cast<char>(length ? low | 0x80 : low);
        } while (length);
        return k;
    }
    void pool_end(uint32_t start) {
        char prefix[10];
        const size_t k = length_prefix(doc.bytes.size() - start, prefix);
        doc.bytes.insert(start, prefix, k);
    }
    // The length of a text whose length is known before its bytes are appended.
    void pool_length(size_t length) {
        char prefix[10];
        doc.bytes.append(prefix, length_prefix(length, prefix));
    }
    void pool_drop(uint32_t start) { doc.bytes.resize(start); }

    // Inlined: the parser skips trivia before and after every token.
    [[gnu::always_inline]] void skip_trivia() {
        pos = after_trivia(t, pos);
        if (peek() == '/' && peek(1) == '/') [[unlikely]] skip_refused_comments();
    }

    // At a comment that ZON refuses (where after_trivia stops): reports it, unless it was
    // reported when trivia was skipped before a look ahead, and skips it and the trivia
    // after it, up to the next refused comment in turn.
    [[gnu::noinline]] void skip_refused_comments() {
        do {
            const size_t end = std::min(t.find('\n', pos), t.size());
            if (pos >= comments_checked) {
                if (is_doc_comment(t, pos)) {
                    problem(pos, "unexpected doc comment");
                } else {
                    size_t bad = pos + 2;
                    while (bad < end && !refused_in_comment(t, bad)) ++bad;
                    problem(bad, "invalid character in comment");
                }
                comments_checked = end;
            }
            pos = after_trivia(t, end);
        } while (peek() == '/' && peek(1) == '/');
    }

    void skip_line() {
        while (pos < t.size() && t[pos] != '\n') ++pos;
    }

    // Skips a quoted token that starts at pos (quote q) to its closing quote or the end of
    // its line.
    void skip_quoted(char q) {
        ++pos;
        while (pos < t.size() && t[pos] != '\n') {
            if (t[pos] == '\\') {
                pos += 2;
                continue;
            }
            if (t[pos] == q) {
                ++pos;
                return;
            }
            ++pos;
        }
        if (pos > t.size()) pos = t.size();
    }

    // Skips to the next ',' or '}' at this level (not inside a nested brace pair, string,
    // character literal or comment), or to the end. With `depth` 1 it skips a whole
    // container whose '{' was just passed, up to and including its '}'.
    // Brackets and parentheses are no ZON, but a value written with them is skipped whole.
    void skip_to_sync(int depth = 0) {
        const bool whole = depth > 0;
        int brackets = 0;
        while (pos < t.size()) {
            char c = t[pos];
            if (c == '{') {
                ++depth;
                ++pos;
            } else if (c == '}') {
                if (depth == 0) return;
                --depth;
                ++pos;
                if (whole && depth == 0) return;
            } else if (c == '[' || c == '(') {
                ++brackets;
                ++pos;
            } else if (c == ']' || c == ')') {
                if (brackets > 0) --brackets;
                ++pos;
            } else if (c == ',' && depth == 0 && brackets == 0) {
                return;
            } else if (c == '"' || c == '\'') {
                skip_quoted(c);
            } else if ((c == '/' && peek(1) == '/') || (c == '\\' && peek(1) == '\\')) {
                skip_line();
            } else {
                ++pos;
            }
        }
    }

    // One escape sequence at pos (the backslash). Gives the value and whether it is a raw
    // byte (\xNN) rather than a code point; on a problem reports it, moves past what was
    // read and gives nullopt.
    struct Escaped {
        uint32_t value;
        bool byte;
    };
    std::optional<Escaped> escape() {
        size_t start = pos;
        ++pos;
        if (at_end() || t[pos] == '\n') {
            problem(start, "invalid escape sequence");
            return std::nullopt;
        }
        char c = t[pos++];
        switch (c) {
            case 'n': return Escaped{'\n', false};
            case 'r': return Escaped{'\r', false};
            case 't': return Escaped{'\t', false};
            case '\\': return Escaped{'\\', false};
            case '\'': return Escaped{'\'', false};
            case '"': return Escaped{'"', false};
            case 'x': {
                if (pos + 2 <= t.size() && is_base_digit(t[pos], 16) && is_base_digit(t[pos + 1], 16)) {
                    uint32_t v = static_cast<uint32_t>(digit_value(t[pos]) * 16 + digit_value(t[pos + 1]));
                    pos += 2;
                    return Escaped{v, true};
                }
                problem(start, "expected two hex digits after '\\x'");
                return std::nullopt;
            }
            case 'u': {
                if (peek() != '{') {
                    problem(start, "expected '{' after '\\u'");
                    return std::nullopt;
                }
                ++pos;
                uint64_t v = 0;
                size_t digits = 0;
                while (!at_end() && is_base_digit(t[pos], 16)) {
                    if (v <= 0x10FFFF) v = v * 16 + static_cast<uint64_t>(digit_value(t[pos]));
                    ++pos;
                    ++digits;
                }
                if (digits == 0) {
                    problem(start, "expected hex digits in '\\u{...}'");
                    return std::nullopt;
                }
                if (peek() != '}') {
                    problem(start, "expected '}' to end '\\u{...}'");
                    return std::nullopt;
                }
                ++pos;
                if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
                    problem(start, "invalid unicode code point in escape");
                    return std::nullopt;
                }
                return Escaped{static_cast<uint32_t>(v), false};
            }
            default:
                problem(start, "invalid escape sequence");
                return std::nullopt;
        }
    }

    // A "..." string at pos, decoded and appended to doc.bytes. Gives false when the string
    // is not closed on its line (a problem that needs recovery); `clean` turns false when
    // some other problem was reported inside it.
    bool quoted_string(bool& clean) {
        size_t start = pos;
        ++pos;
        while (true) {
            if (at_end() || t[pos] == '\n') {
                problem(start, "unterminated string");
                return false;
            }
            unsigned char c = static_cast<unsigned char>(t[pos]);
            if (c == '"') {
                ++pos;
                return true;
            }
            if (c == '\\') {
                std::optional<Escaped> e = escape();
                if (!e) {
                    clean = false;
                } else if (e->byte) {
                    doc.bytes.push_back(static_cast<char>(e->value));
                } else {
                    append_utf8(doc.bytes, e->value);
                }
                continue;
            }
            if ((is_control(c) || c == '\t') && !(c == '\r' && peek(1) == '\n')) {
                if (clean) problem(pos, "invalid character in string");
                clean = false;
                ++pos;
                continue;
            }
            if (c == '\r') {
                // A CR of a CRLF line end: the string is not closed on its line.
                problem(start, "unterminated string");
                return false;
            }
            doc.bytes.push_back(static_cast<char>(c));
            ++pos;
        }
    }

    // A name after a dot: an identifier or @"...". Gives nullopt after a problem that needs
    // recovery.
    std::optional<PendingName> name() {
        PendingName n;
        n.offset = static_cast<uint32_t>(pos);
        n.pooled = pool_start();
        if (is_alpha(peek())) {
            size_t s = pos;
            while (!at_end() && is_ident_char(t[pos])) ++pos;
            const std::string_view word = t.substr(s, pos - s);
            if (is_keyword(word)) {
                const std::string w(word);
                problem(s, "name '" + w + "' is a keyword; write @\"" + w + "\"");
            }
            pool_length(word.size());
            doc.bytes.append(word);
            return n;
        } else if (peek() == '@' && peek(1) == '"') {
            ++pos;
            bool clean = true;
            if (!quoted_string(clean)) {
                pool_drop(n.pooled);
                return std::nullopt;
            }
            if (clean && doc.bytes.size() == n.pooled) problem(n.offset, "empty name");
        } else {
            problem(pos, "expected a name or '{' after '.'");
            return std::nullopt;
        }
        pool_end(n.pooled);
        return n;
    }

    std::optional<NodeIndex> string_value() {
        const size_t offset = pos;
        const uint32_t start = pool_start();
        bool clean = true;
        if (!quoted_string(clean)) {
            pool_drop(start);
            return std::nullopt;
        }
        if (!clean) {
            pool_drop(start);
            return placeholder(offset);
        }
        pool_end(start);
        return push(offset, tag_string, start);
    }

    NodeIndex multiline_string() {
        const size_t offset = pos;
        const uint32_t start = pool_start();
        bool clean = true;
        bool first_line = true;
        while (peek() == '\\' && peek(1) == '\\') {
            if (!first_line) doc.bytes.push_back('\n');
            first_line = false;
            pos += 2;
            while (!at_end() && t[pos] != '\n') {
                unsigned char c = static_cast<unsigned char>(t[pos]);
                if (c == '\r' && peek(1) == '\n') {
                    ++pos;
                    continue;
                }
                if (is_control(c)) {
                    if (clean) problem(pos, "invalid character in string");
                    clean = false;
                } else {
                    doc.bytes.push_back(static_cast<char>(c));
                }
                ++pos;
            }
            size_t line_end = pos;
            skip_trivia();
            if (!(peek() == '\\' && peek(1) == '\\')) {
                pos = line_end;
                break;
            }
        }
        if (!clean) {
            pool_drop(start);
            return placeholder(offset);
        }
        pool_end(start);
        return push(offset, tag_string, start);
    }

    std::optional<NodeIndex> char_value() {
        size_t start = pos;
        ++pos;
        uint32_t cp = 0;
        bool ok = true;
        if (at_end() || t[pos] == '\n') {
            problem(start, "unterminated character literal");
            return std::nullopt;
        }
        if (t[pos] == '\'') {
            problem(start, "empty character literal");
            ++pos;
            return placeholder(start);
        }
        if (t[pos] == '\\') {
            std::optional<Escaped> e = escape();
            if (e) cp = e->value;
            else ok = false;
        } else if (is_control(static_cast<unsigned char>(t[pos])) || t[pos] == '\t') {
            problem(pos, "invalid character in character literal");
            ok = false;
            ++pos;
        } else {
            size_t n = decode_utf8_at(t, pos, cp);
            if (n == 0) {
                problem(pos, "invalid UTF-8 in character literal");
                ok = false;
                n = 1;
            }
            pos += n;
        }
        if (peek() != '\'') {
            // Find the closing quote on this line to go on after it.
            size_t p = pos;
            while (p < t.size() && t[p] != '\n' && t[p] != '\'') ++p;
            if (p < t.size() && t[p] == '\'') {
                if (ok) problem(start, "character literal holds more than one character");
                pos = p + 1;
                return placeholder(start);
            }
            problem(start, "unterminated character literal");
            pos = p;
            return std::nullopt;
        }
        ++pos;
        if (!ok) return placeholder(start);
        Node n;
        n.kind = Kind::Char;
        n.offset = static_cast<uint32_t>(start);
        n.magnitude = cp;
        return add(n);
    }

    // The end of a number token starting at pos.
    size_t number_end() const {
        size_t p = pos;
        bool hex = p + 1 < t.size() && t[p] == '0' && t[p + 1] == 'x';
        while (p < t.size()) {
            char c = t[p];
            if (is_ident_char(c)) {
                ++p;
                bool exp = hex ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E');
                if (exp && p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
            } else if (c == '.' && p + 1 < t.size() && is_base_digit(t[p + 1], hex ? 16 : 10)) {
                ++p;
            } else {
                break;
            }
        }
        return p;
    }

    // The common numbers: decimal digits alone (no leading zero) that fit 19 digits, or
    // "0x" and up to 15 hexadecimal digits; no '_', point or exponent. Gives false, with
    // pos unmoved, for anything else.
    bool plain_integer(std::optional<size_t> minus, NodeIndex& out) {
        size_t p = pos;
        uint64_t v = 0;
        if (t[p] == '0' && peek(1) == 'x') {
            p += 2;
            while (p < t.size() && is_base_digit(t[p], 16) && p - pos < 17)
                v = v * 16 + static_cast<uint64_t>(digit_value(t[p++]));
            if (p == pos + 2) return false;
        } else {
            while (p < t.size() && is_digit(t[p]) && p - pos < 19) v = v * 10 + static_cast<uint64_t>(t[p++] - '0');
            if (p - pos > 1 && t[pos] == '0') return false;
        }
        if (p < t.size() && (is_ident_char(t[p]) || t[p] == '.')) return false;
        if (minus && v == 0) return false;
        Node n;
        n.kind = Kind::Int;
        n.offset = static_cast<uint32_t>(minus ? *minus : pos);
        n.negative = minus.has_value();
        n.magnitude = v;
        pos = p;
        out = add(n);
        return true;
    }

    // What a well-formed number token holds: its base, its digits without '_' (those of the
    // whole part, then those of the fraction), how many are the fraction's, and the exponent
    // after 'e' or 'p' as written (its size capped: no value reads differently beyond it).
    struct NumberShape {
        int base = 10;
        std::string mantissa;
        size_t fraction_digits = 0;
        bool is_float = false;
        int64_t exponent = 0;
    };

    // The shape of the number token `tok` at `start`; none after reporting what is wrong with
    // it, at the character where it goes wrong or at the token's start.
    std::optional<NumberShape> number_shape(std::string_view tok, size_t start) {
        NumberShape shape;
        int& base = shape.base;
        size_t i = 0;
        if (tok.size() >= 2 && tok[0] == '0' && (tok[1] == 'x' || tok[1] == 'o' || tok[1] == 'b')) {
            base = tok[1] == 'x' ? 16 : tok[1] == 'o' ? 8 : 2;
            i = 2;
        }
        const char exp_lower = base == 16 ? 'p' : 'e';
        const char exp_upper = base == 16 ? 'P' : 'E';

        bool has_point = false;
        bool has_exp = false;
        bool exp_negative = false;
        int64_t exp_value = 0;
        size_t exp_digits = 0;
        bool in_exp = false;
        char prev = '\0';  // the previous character of the token, '\0' at a part's start

        for (; i < tok.size(); ++i) {
            char c = tok[i];
            const size_t at = start + i;
            if (c == '_') {
                bool next_ok = i + 1 < tok.size() && is_base_digit(tok[i + 1], in_exp ? 10 : base);
                if (!(prev != '\0' && prev != '_' && is_base_digit(prev, in_exp ? 10 : base)) || !next_ok) {
                    problem(at, "invalid '_' in number");
                    return std::nullopt;
                }
                prev = c;
                continue;
            }
            if (c == '.') {
                if (base != 10 && base != 16) {
                    problem(at, "a float is decimal or hexadecimal");
                    return std::nullopt;
                }
                if (has_point || in_exp || prev == '\0') {
                    problem(at, "invalid '.' in number");
                    return std::nullopt;
                }
                has_point = true;
                prev = '\0';
                continue;
            }
            if (!in_exp && (c == exp_lower || c == exp_upper) && (base == 10 || base == 16)) {
                if (prev == '\0') {
                    problem(at, "invalid digit in number");
                    return std::nullopt;
                }
                in_exp = true;
                has_exp = true;
                prev = '\0';
                if (i + 1 < tok.size() && (tok[i + 1] == '+' || tok[i + 1] == '-')) {
                    exp_negative = tok[i + 1] == '-';
                    ++i;
                }
                continue;
            }
            if (in_exp) {
                if (!is_digit(c)) {
                    problem(at, "invalid digit in number");
                    return std::nullopt;
                }
                if (exp_value < 1000000000) exp_value = exp_value * 10 + (c - '0');
                ++exp_digits;
                prev = c;
                continue;
            }
            if (!is_base_digit(c, base)) {
                problem(at, "invalid digit in number");
                return std::nullopt;
            }
            shape.mantissa.push_back(c);
            if (has_point) ++shape.fraction_digits;
            prev = c;
        }
        if (shape.mantissa.empty()) {
            problem(start, "expected digits in number");
            return std::nullopt;
        }
        if (has_exp && exp_digits == 0) {
            problem(start, "expected digits in exponent");
            return std::nullopt;
        }
        shape.is_float = has_point || has_exp;
        if (shape.is_float && base != 10 && base != 16) {
            problem(start, "a float is decimal or hexadecimal");
            return std::nullopt;
        }
        // A decimal number starts with 0 only when its whole part is that one digit: `0.5`
        // and `0e3` are fine, `0123`, `01.5`, `00.5` and `0_1` are not.
        if (base == 10 && tok.size() > 1 && tok[0] == '0' && tok[1] != '.' && tok[1] != 'e' && tok[1] != 'E') {
            problem(start, "leading zero in number");
            return std::nullopt;
        }
        shape.exponent = exp_negative ? -exp_value : exp_value;
        return shape;
    }

    // The node of an integer of that shape; `n` holds its place and sign.
    NodeIndex integer_number(const NumberShape& shape, Node n) {
        n.kind = Kind::Int;
        const uint64_t base = static_cast<uint64_t>(shape.base);
        uint64_t v = 0;
        for (char c : shape.mantissa) {
            uint64_t d = static_cast<uint64_t>(digit_value(c));
            if (v > (std::numeric_limits<uint64_t>::max() - d) / base) {
                n.too_big = true;
                break;
            }
            v = v * base + d;
        }
        n.magnitude = n.too_big ? 0 : v;
        if (n.negative && !n.too_big && n.magnitude == 0) {
            problem(n.offset, "ambiguous negative zero; write 0 or -0.0");
            return placeholder(n.offset);
        }
        return add(n);
    }

    // The node of the decimal float m * 10^e (`m` its digits without leading zeros): whether
    // it is whole and, when it is and fits 64 bits, its magnitude.
    NodeIndex decimal_float(std::string_view m, int64_t e, Node n) {
        while (!m.empty() && m.back() == '0') {  // trailing zeros into the exponent
            m.remove_suffix(1);
            ++e;
        }
        if (m.empty()) return add(n);  // zero
        if (e < 0) {
            n.whole = false;
            return add(n);
        }
        if (static_cast<int64_t>(m.size()) + e > 20) {
            n.too_big = true;
            return add(n);
        }
        uint64_t v = 0;
        for (char c : m) {
            uint64_t d = static_cast<uint64_t>(c - '0');
            if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) {
                n.too_big = true;
                return add(n);
            }
            v = v * 10 + d;
        }
        for (int64_t k = 0; k < e; ++k) {
            if (v > std::numeric_limits<uint64_t>::max() / 10) {
                n.too_big = true;
                return add(n);
            }
            v *= 10;
        }
        n.magnitude = v;
        return add(n);
    }

    // As decimal_float for the hexadecimal float m * 2^e.
    NodeIndex hex_float(std::string_view m, int64_t e, Node n) {
        while (!m.empty() && m.back() == '0') {
            m.remove_suffix(1);
            e += 4;
        }
        if (m.empty()) return add(n);
        int last = digit_value(m.back());
        int tz = 0;
        while (((last >> tz) & 1) == 0) ++tz;
        if (e + tz < 0) {
            n.whole = false;
            return add(n);
        }
        if (m.size() > 32) {
            n.too_big = true;
            return add(n);
        }
        u128 v = 0;
        for (char c : m) v = v * 16 + static_cast<u128>(digit_value(c));
        while (e < 0) {
            v >>= 1;
            ++e;
        }
        int bits = 0;
        for (u128 x = v; x != 0; x >>= 1) ++bits;
        if (bits + e > 64) {
            n.too_big = true;
            return add(n);
        }
        n.magnitude = static_cast<uint64_t>(v << e);
        return add(n);
    }

    // A number token at pos; `minus` is the offset of a leading '-' when there is one.
    NodeIndex number(std::optional<size_t> minus) {
        if (NodeIndex plain; plain_integer(minus, plain)) return plain;
        const size_t start = pos;
        const size_t end = number_end();
        const std::string_view tok = t.substr(start, end - start);
        pos = end;
        const size_t place = minus ? *minus : start;
        std::optional<NumberShape> shape = number_shape(tok, start);
        if (!shape) return placeholder(place);

        Node n;
        n.offset = static_cast<uint32_t>(place);
        n.negative = minus.has_value();
        if (!shape->is_float) return integer_number(*shape, n);
        n.kind = Kind::Float;
        // The digits without leading zeros, as a whole number: the fraction's digits move into
        // the exponent (a decimal exponent counts digits, a hexadecimal one bits).
        std::string_view m = shape->mantissa;
        m.remove_prefix(std::min(m.find_first_not_of('0'), m.size()));
        const int64_t per_digit = shape->base == 10 ? 1 : 4;
        const int64_t e = shape->exponent - per_digit * static_cast<int64_t>(shape->fraction_digits);
        return shape->base == 10 ? decimal_float(m, e, n) : hex_float(m, e, n);
    }

    // A value that is not a container, at pos (trivia skipped). Gives nullopt after a
    // problem that needs recovery.
    std::optional<NodeIndex> scalar() {
        if (at_end()) {
            problem(pos, "unexpected end of text");
            return std::nullopt;
        }
        const size_t start = pos;
        char c = t[pos];
        if (c == '"') return string_value();
        if (c == '\'') return char_value();
        if (c == '\\' && peek(1) == '\\') return multiline_string();
        if (is_digit(c)) return number(std::nullopt);
        if (c == '-') {
            ++pos;
            if (is_digit(peek())) return number(start);
            if (t.substr(pos, 3) == "inf" && !is_ident_char(peek(3))) {
                pos += 3;
                Node n;
                n.kind = Kind::Inf;
                n.negative = true;
                n.offset = static_cast<uint32_t>(start);
                return add(n);
            }
            problem(start, "expected a number or 'inf' after '-'");
            return std::nullopt;
        }
        if (is_alpha(c)) {
            while (!at_end() && is_ident_char(t[pos])) ++pos;
            std::string_view word = t.substr(start, pos - start);
            Node n;
            n.offset = static_cast<uint32_t>(start);
            if (word == "true") n.kind = Kind::True;
            else if (word == "false") n.kind = Kind::False;
            else if (word == "null") n.kind = Kind::Null;
            else if (word == "inf") n.kind = Kind::Inf;
            else if (word == "nan") n.kind = Kind::Nan;
            else {
                problem(start, "unknown identifier '" + std::string(word) + "'");
                return std::nullopt;
            }
            return add(n);
        }
        if (c == '.') {
            ++pos;
            skip_trivia();
            std::optional<PendingName> nm = name();
            if (!nm) return std::nullopt;
            return enum_literal(*nm);
        }
        problem(start, "expected a value");
        return std::nullopt;
    }

    NodeIndex enum_literal(const PendingName& nm) { return push(nm.offset, tag_enum, nm.pooled); }

    // Opens a container whose '{' is at pos. Gives false when it is nested too deep; it
    // has then been skipped whole.
    bool open_container(NodeIndex& node) {
        const size_t brace = pos;
        ++pos;
        if (stack.size() >= max_depth) {
            problem(brace, "nesting too deep");
            skip_to_sync(1);
            node = placeholder(brace);
            return false;
        }
        node = push(brace, tag_empty, 0);
        stack.push_back(Open{node, 0, node + 1, false});
        return true;
    }

    // Closes the innermost container at its '}' (pos is past it): its word gets its form and
    // the index just past its last descendant.
    NodeIndex close_container() {
        Open open = stack.back();
        stack.pop_back();
        const NodeIndex stop = static_cast<NodeIndex>(doc.words.size());
        if (stop == open.node + 1) return open.node;  // stays .{}
        const Tag tag = open.style == 2 ? tag_record : tag_list;
        doc.words[open.node] = word_of(offset_of(doc.words[open.node]), tag, stop);
        if (tag == tag_record) check_duplicates(open.node);
        return open.node;
    }

    // Reports the first name of a record literal written again: at its first occurrence,
    // with a note at the later one.
    void check_duplicates(NodeIndex record) {
        const Entries es = doc.entries_of(record);
        // The name words of the entries, in order: most records have a few fields, and
        // those are compared pairwise without a table.
        std::array<NodeIndex, 16> few;
        std::array<std::string_view, 16> few_names;
        size_t count = 0;
        auto it = es.begin();
        for (; it != es.end() && count < few.size(); ++it) {
            few[count] = it.at;
            few_names[count++] = (*it).name;
        }
        std::vector<NodeIndex> many;
        if (it != es.end()) {
            many.assign(few.begin(), few.end());
            for (; it != es.end(); ++it) many.push_back(it.at);
            count = many.size();
        }
        const NodeIndex* names = many.empty() ? few.data() : many.data();
        auto name = [&](size_t i) { return doc.pooled(data_of(doc.words[names[i]])); };
        size_t later = count;
        size_t earlier = 0;
        if (many.empty()) {
            for (size_t j = 1; j < count && later == count; ++j)
                for (size_t i = 0; i < j; ++i)
                    if (few_names[i] == few_names[j]) {
                        earlier = i;
                        later = j;
                        break;
                    }
        } else {
            // Sorted in place of the name words: the order by name, equal names in entry order.
            std::vector<uint32_t> order(count);
            for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
            std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return name(a) < name(b); });
            for (size_t k = 0; k + 1 < order.size(); ++k) {
                if (name(order[k]) != name(order[k + 1])) continue;
                if (k > 0 && name(order[k - 1]) == name(order[k])) continue;
                if (order[k + 1] < later) {
                    earlier = order[k];
                    later = order[k + 1];
                }
            }
        }
        if (later == count) return;
        report(Diagnostic{"duplicate struct field name", offset_of(doc.words[names[earlier]]),
                          Note{"duplicate name here", offset_of(doc.words[names[later]])}});
    }

    // After a problem inside a container: skip to its next ',' or '}'. Gives false at the
    // end of the text.
    bool recover() {
        skip_to_sync();
        return !at_end();
    }

    // After a problem in an entry of the innermost container: drop what the entry left in
    // the tree, forget the list or record style that only the failed entry decided, skip
    // to the next ',' or '}' and past the ','. Gives false at the end of the text.
    bool skip_entry() {
        Open& open = stack.back();
        doc.words.truncate(open.entry_start);
        if (open.entry_start == open.node + 1) open.style = 0;
        if (!recover()) return false;
        if (peek() == ',') ++pos;
        return true;
    }

    // A named entry in a list or an unnamed one in a record: reported once a container, as
    // the later ones follow from the same mix.
    void mixed(size_t offset, const char* message) {
        Open& open = stack.back();
        if (!open.mixed) problem(offset, message);
        open.mixed = true;
    }

    void run() {
        if (t.size() >= max_text_size) {
            problem(0, "text too long");
            return;
        }
        // A UTF-8 byte order mark, as some editors write it, is no part of the value.
        if (t.starts_with("\xEF\xBB\xBF")) pos = 3;
        enum class State { Value, EntryStart, AfterValue };
        State state = State::Value;
        NodeIndex value = 0;

        while (true) {
            switch (state) {
                case State::Value: {
                    skip_trivia();
                    if (peek() == '.') {
                        // `.{` opens a container; a dot with a name is an enum literal.
                        size_t save = pos;
                        ++pos;
                        skip_trivia();
                        if (peek() == '{') {
                            NodeIndex node;
                            if (open_container(node)) {
                                state = State::EntryStart;
                            } else {
                                value = node;
                                state = State::AfterValue;
                            }
                            break;
                        }
                        pos = save;
                    }
                    std::optional<NodeIndex> v = scalar();
                    if (!v) {
                        if (stack.empty() || !skip_entry()) return end_of_text_inside();
                        state = State::EntryStart;
                        break;
                    }
                    value = *v;
                    state = State::AfterValue;
                    break;
                }
                case State::EntryStart: {
                    skip_trivia();
                    Open& open = stack.back();
                    open.entry_start = static_cast<NodeIndex>(doc.words.size());
                    if (at_end()) return end_of_text_inside();
                    if (peek() == '}') {
                        ++pos;
                        value = close_container();
                        state = State::AfterValue;
                        break;
                    }
                    if (peek() == '.') {
                        size_t save = pos;
                        ++pos;
                        skip_trivia();
                        if (peek() == '{') {
                            pos = save;
                        } else {
                            std::optional<PendingName> nm = name();
                            if (!nm) {
                                if (!skip_entry()) return end_of_text_inside();
                                break;
                            }
                            skip_trivia();
                            if (peek() == '=') {
                                if (open.style == 1) {
                                    mixed(nm->offset, "expected a value, not a field");
                                    if (!skip_entry()) return end_of_text_inside();
                                    break;
                                }
                                open.style = 2;
                                ++pos;
                                push(nm->offset, tag_name, nm->pooled);
                                state = State::Value;
                                break;
                            }
                            if (open.style == 2) {
                                mixed(pos, "expected '=' after field name");
                                if (!skip_entry()) return end_of_text_inside();
                                break;
                            }
                            open.style = 1;
                            value = enum_literal(*nm);
                            state = State::AfterValue;
                            break;
                        }
                    }
                    if (is_alpha(peek())) {
                        // A field name written without its dot.
                        size_t p = pos;
                        while (p < t.size() && is_ident_char(t[p])) ++p;
                        size_t after = pos;
                        pos = p;
                        skip_trivia();
                        const bool field_like = peek() == '=' && open.style != 1;
                        pos = after;
                        if (field_like) {
                            problem(pos, "expected '.' before field name");
                            open.style = 2;
                            if (!skip_entry()) return end_of_text_inside();
                            break;
                        }
                    }
                    if (open.style == 2) {
                        mixed(pos, "expected a field '.name = value'");
                        if (!skip_entry()) return end_of_text_inside();
                        break;
                    }
                    open.style = 1;
                    state = State::Value;
                    break;
                }
                case State::AfterValue: {
                    if (stack.empty()) {
                        doc.root = value;
                        skip_trivia();
                        if (!at_end()) problem(pos, "expected end of text");
                        return;
                    }
                    // The entry is in the tree already: its value's words follow its name's.
                    skip_trivia();
                    if (peek() == ',') {
                        ++pos;
                        state = State::EntryStart;
                    } else if (peek() == '}') {
                        ++pos;
                        value = close_container();
                    } else if (at_end()) {
                        return end_of_text_inside();
                    } else {
                        problem(pos, "expected ',' or '}'");
                        // The entry is broken: it is dropped and decides no list or record style.
                        if (!skip_entry()) return end_of_text_inside();
                        state = State::EntryStart;
                    }
                    break;
                }
            }
        }
    }

    // The text ended with containers still open (or with a value missing at the root).
    void end_of_text_inside() {
        if (!stack.empty() && at_end()) {
            // Report the end only when the last problem is not already about it.
            if (problem_count == 0 || last_offset != t.size())
                problem(t.size(), "unexpected end of text; expected '}'");
        }
    }
};

Result<Document> run_parser(std::string_view text, ProblemsKept kept, std::vector<Diagnostic>& problems) {
    Parser p;
    p.t = text;
    p.kept = kept;
    p.run();
    if (p.problem_count > 0) {
        std::stable_sort(p.problems.begin(), p.problems.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.offset < b.offset; });
        problems = std::move(p.problems);
        return fail(Error::ParseZon);
    }
    return std::move(p.doc);
}

}

using namespace tree_word;

Node Document::node(NodeIndex n) const {
    const uint64_t w = words[n];
    const uint32_t data = data_of(w);
    Node v;
    v.offset = offset_of(w);
    const Tag tag = tag_of(w);
    switch (tag) {
        case tag_true: v.kind = Kind::True; break;
        case tag_false: v.kind = Kind::False; break;
        case tag_null: v.kind = Kind::Null; break;
        case tag_inf:
        case tag_negative_inf:
            v.kind = Kind::Inf;
            v.negative = tag == tag_negative_inf;
            break;
        case tag_nan: v.kind = Kind::Nan; break;
        case tag_int:
        case tag_negative_int:
        case tag_whole:
        case tag_negative_whole:
            v.kind = tag == tag_int || tag == tag_negative_int ? Kind::Int : Kind::Float;
            v.negative = tag == tag_negative_int || tag == tag_negative_whole;
            v.magnitude = data;
            break;
        case tag_int_wide:
        case tag_negative_int_wide:
        case tag_whole_wide:
        case tag_negative_whole_wide:
            v.kind = tag == tag_int_wide || tag == tag_negative_int_wide ? Kind::Int : Kind::Float;
            v.negative = tag == tag_negative_int_wide || tag == tag_negative_whole_wide;
            v.magnitude = wide[data];
            break;
        case tag_int_too_big:
        case tag_negative_int_too_big:
        case tag_whole_too_big:
        case tag_negative_whole_too_big:
            v.kind = tag == tag_int_too_big || tag == tag_negative_int_too_big ? Kind::Int : Kind::Float;
            v.negative = tag == tag_negative_int_too_big || tag == tag_negative_whole_too_big;
            v.too_big = true;
            break;
        case tag_float:
        case tag_negative_float:
            v.kind = Kind::Float;
            v.negative = tag == tag_negative_float;
            v.whole = false;
            break;
        case tag_char:
            v.kind = Kind::Char;
            v.magnitude = data;
            break;
        case tag_enum: v.kind = Kind::EnumLiteral; break;
        case tag_string: v.kind = Kind::String; break;
        case tag_name: v.kind = Kind::Null; break;  // never the index of a value
        case tag_empty: v.kind = Kind::Empty; break;
        case tag_list: v.kind = Kind::List; break;
        case tag_record: v.kind = Kind::Record; break;
    }
    return v;
}

std::string_view Document::text_of(NodeIndex n) const {
    const uint64_t w = words[n];
    const Tag tag = tag_of(w);
    if (tag != tag_string && tag != tag_enum) return {};
    return pooled(data_of(w));
}

Entries Document::entries_of(NodeIndex n) const {
    const uint64_t w = words[n];
    const Tag tag = tag_of(w);
    if (tag != tag_list && tag != tag_record) return Entries{this, n + 1, n + 1, false};
    return Entries{this, n + 1, data_of(w), tag == tag_record};
}

size_t Entries::size() const {
    size_t n = 0;
    for (auto it = begin(); it != end(); ++it) ++n;
    return n;
}

Entry Entries::operator[](size_t i) const {
    auto it = begin();
    while (i-- > 0) ++it;
    return *it;
}

Result<Document> parse(std::string_view text, Diagnostic& first) {
    std::vector<Diagnostic> problems;
    Result<Document> doc = run_parser(text, ProblemsKept::first, problems);
    if (!doc && doc.error() == Error::ParseZon) first = std::move(problems.front());
    return doc;
}

Result<Document> parse_all(std::string_view text, std::vector<Diagnostic>& problems) {
    problems.clear();
    return run_parser(text, ProblemsKept::all, problems);
}

}
