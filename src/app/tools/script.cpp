#include "app/tools/script.hpp"

#include "base/files.hpp"

#include <charconv>

namespace vorlanth {

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Adds a letter's meaning to the token; false for a letter that means nothing.
bool add_letter(ScriptToken& token, char c) {
    switch (c) {
    case 'l': token.buttons |= button_left; return true;
    case 'r': token.buttons |= button_right; return true;
    case 'u': token.buttons |= button_up; return true;
    case 'd': token.buttons |= button_down; return true;
    case 'j': token.buttons |= button_jump; return true;
    case 'x': token.buttons |= button_run; return true;
    case 's': token.buttons |= button_start; return true;
    case 'n': return true;
    case 'b': token.big = true; return true;
    case 'f': token.fire = true; return true;
    case 't': token.title = true; return true;
    case 'm': token.escape = true; return true;
    default: return false;
    }
}

}

Result<std::optional<ScriptToken>> next_script_token(ScriptReader& reader) {
    const std::string_view text = reader.text;
    size_t i = reader.at;
    while (i < text.size() && is_separator(text[i])) ++i;
    if (i == text.size()) {
        reader.at = i;
        return std::optional<ScriptToken>{};
    }
    size_t end = i;
    while (end < text.size() && !is_separator(text[end])) ++end;
    reader.at = end;

    ScriptToken token;
    while (i < end && is_letter(text[i])) {
        if (!add_letter(token, text[i])) return fail(Error::BadScript);
        ++i;
    }
    const std::string_view count = text.substr(i, end - i);
    if (count.empty()) return fail(Error::BadScript);
    for (char c : count)
        if (!is_digit(c)) return fail(Error::BadScript);
    const auto [stop, ec] = std::from_chars(count.data(), count.data() + count.size(), token.steps);
    if (ec != std::errc{} || stop != count.data() + count.size()) return fail(Error::BadScript);
    return std::optional<ScriptToken>{token};
}

Result<std::string> read_script_source(fs::Lookups& names, std::string_view argument) {
    // One look says whether the argument is a file's name, and the read opens what it found.
    const Result<fs::Stamp> there = names.stamp_of(fs::cwd(), argument);
    if (!there) {
        // A name too long to be a file's names no file either: a long script given inline.
        if (there.error() == Error::NameTooLong) return std::string(argument);
        return fail(there.error());
    }
    if (!there->exists) return std::string(argument);
    // A file of exactly 16 MiB is read; the reader refuses one of its limit.
    Result<std::vector<unsigned char>> bytes = names.read_file(fs::cwd(), argument, max_script_bytes + 1);
    if (!bytes) return fail(bytes.error());
    return std::string(bytes->begin(), bytes->end());
}

}
