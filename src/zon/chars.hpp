// The character classes and the trivia of ZON text, shared by the front end and the quick
// reader.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorlanth::zon {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool is_ident_char(char c) { return is_alpha(c) || is_digit(c); }

// The value of a digit in any base up to 36 ('a' and 'A' are 10); 99 for anything else,
// so `digit_value(c) < base` tests a digit of that base.
inline int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// The control characters: all below a space but the tab, and DEL. A multi-line string line
// may hold a tab; a "..." string, a character literal and a comment may not.
inline bool is_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// The words that cannot be written as a bare name after a dot: `.if` must be `.@"if"`.
// Sorted, for the binary search.
inline constexpr std::string_view keywords[] = {
    "addrspace", "align", "allowzero", "and", "anyframe", "anytype", "asm", "async", "await",
    "break", "callconv", "catch", "comptime", "const", "continue", "defer", "else", "enum",
    "errdefer", "error", "export", "extern", "fn", "for", "if", "inline", "linksection",
    "noalias", "noinline", "nosuspend", "opaque", "or", "orelse", "packed", "pub", "resume",
    "return", "struct", "suspend", "switch", "test", "threadlocal", "try", "union",
    "unreachable", "usingnamespace", "var", "volatile", "while",
};
static_assert(std::ranges::is_sorted(keywords));

// Bit n of keyword_lengths[i] is set when a keyword of n letters starts with the two
// letters of index i: most names are told apart from every keyword by these alone.
inline constexpr std::array<uint16_t, 26 * 26> keyword_lengths = [] {
    std::array<uint16_t, 26 * 26> l{};
    for (std::string_view k : keywords)
        l[static_cast<size_t>((k[0] - 'a') * 26 + (k[1] - 'a'))] |= static_cast<uint16_t>(1u << k.size());
    return l;
}();

// Out of line, so that the quick test below stays small where it is inlined.
[[gnu::noinline]] inline bool among_keywords(std::string_view name) { return std::ranges::binary_search(keywords, name); }

inline bool is_keyword(std::string_view name) {
    if (name.size() < 2 || name.size() > 15) return false;
    const unsigned first = static_cast<unsigned char>(name[0]) - unsigned{'a'};  // wraps below 'a'
    const unsigned second = static_cast<unsigned char>(name[1]) - unsigned{'a'};
    if (first >= 26 || second >= 26 || !((keyword_lengths[first * 26 + second] >> name.size()) & 1)) return false;
    return among_keywords(name);
}

// Whether the comment at `pos` (its "//") is a doc comment, `///` but not `////`, or `//!`:
// those have no place in a value.
inline bool is_doc_comment(std::string_view t, size_t pos) {
    const size_t k = pos + 2;
    return k < t.size() && (t[k] == '!' || (t[k] == '/' && (k + 1 == t.size() || t[k + 1] != '/')));
}

// Whether the byte at `p` of a comment is one that a comment may not hold: a control
// character (a tab too) other than the line feed that ends it, or the CR of a CRLF.
inline bool refused_in_comment(std::string_view t, size_t p) {
    const unsigned char b = static_cast<unsigned char>(t[p]);
    if ((b >= 0x20 && b != 0x7F) || b == '\n') return false;
    return !(b == '\r' && p + 1 < t.size() && t[p + 1] == '\n');
}

// The position after the trivia at `pos`: spaces, tabs, CRs, LFs and comments. It stops at
// a comment that ZON refuses (at its "//"), a doc comment or one holding a refused byte,
// which no value starts with.
inline size_t after_trivia(std::string_view t, size_t pos) {
    while (pos < t.size()) {
        const char c = t[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++pos;
        } else if (c == '/' && pos + 1 < t.size() && t[pos + 1] == '/') {
            if (is_doc_comment(t, pos)) break;
            // To the first control character, which has to be the line end.
            size_t p = pos + 2;
            while (p < t.size() && static_cast<unsigned char>(t[p]) >= 0x20 && t[p] != 0x7F) ++p;
            if (p + 1 < t.size() && t[p] == '\r' && t[p + 1] == '\n') ++p;
            if (p < t.size() && t[p] != '\n') break;
            pos = p;
        } else {
            break;
        }
    }
    return pos;
}

}
