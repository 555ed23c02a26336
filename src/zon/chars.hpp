// The character classes and the trivia of ZON text, shared by the front end and the quick
// reader.
#pragma once

#include <algorithm>
#include <cstddef>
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
inline bool is_keyword(std::string_view name) {
    // Sorted, for the binary search.
    static constexpr std::string_view keywords[] = {
        "addrspace", "align", "allowzero", "and", "anyframe", "anytype", "asm", "async", "await",
        "break", "callconv", "catch", "comptime", "const", "continue", "defer", "else", "enum",
        "errdefer", "error", "export", "extern", "fn", "for", "if", "inline", "linksection",
        "noalias", "noinline", "nosuspend", "opaque", "or", "orelse", "packed", "pub", "resume",
        "return", "struct", "suspend", "switch", "test", "threadlocal", "try", "union",
        "unreachable", "usingnamespace", "var", "volatile", "while",
    };
    static_assert(std::ranges::is_sorted(keywords));
    return std::ranges::binary_search(keywords, name);
}

// A `//` comment: `end` is its line feed (or the end of the text); `problem` is npos, or
// the place of what makes it no ZON comment: the comment's start for a doc comment (`///`
// but not `////`, and `//!`, which have no place in a value), else its first control
// character, a tab or a CR that is not followed by its LF.
struct Comment {
    size_t end = 0;
    size_t problem = std::string_view::npos;
    bool doc = false;
};

inline Comment scan_comment(std::string_view t, size_t pos) {
    Comment c;
    const size_t body = pos + 2;
    if (body < t.size() && (t[body] == '!' || (t[body] == '/' && (body + 1 == t.size() || t[body + 1] != '/')))) {
        c.doc = true;
        c.problem = pos;
    }
    for (c.end = body; c.end < t.size() && t[c.end] != '\n'; ++c.end) {
        const unsigned char b = static_cast<unsigned char>(t[c.end]);
        const bool control = b < 0x20 || b == 0x7F;
        const bool line_end = b == '\r' && c.end + 1 < t.size() && t[c.end + 1] == '\n';
        if (control && !line_end && c.problem == std::string_view::npos) c.problem = c.end;
    }
    return c;
}

// The position after the trivia at `pos`: spaces, tabs, CRs, LFs and comments. It stops at
// a comment that ZON refuses (at its "//"), which no value starts with.
inline size_t after_trivia(std::string_view t, size_t pos) {
    while (pos < t.size()) {
        const char c = t[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++pos;
        } else if (c == '/' && pos + 1 < t.size() && t[pos + 1] == '/') {
            const Comment comment = scan_comment(t, pos);
            if (comment.problem != std::string_view::npos) break;
            pos = comment.end;
        } else {
            break;
        }
    }
    return pos;
}

}
