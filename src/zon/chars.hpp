// The character classes and the trivia of ZON text, shared by the front end and the quick
// reader.
#pragma once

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

// The control characters: all below a space but the tab, and DEL.
inline bool is_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// The position after the trivia at `pos`: spaces, tabs, CRs, LFs and comments.
inline size_t after_trivia(std::string_view t, size_t pos) {
    while (pos < t.size()) {
        const char c = t[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++pos;
        } else if (c == '/' && pos + 1 < t.size() && t[pos + 1] == '/') {
            while (pos < t.size() && t[pos] != '\n') ++pos;
        } else {
            break;
        }
    }
    return pos;
}

}
