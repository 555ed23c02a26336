/*
 * Escapes text for a terminal and gathers warnings up to a size limit. One template does the
 * escaping for a growing string and for a fixed buffer, so both get the same bytes while the
 * buffer has room. Warnings collect in the caller's Problem until take_warnings empties it;
 * nothing here escapes them on the way in.
 */
#include "base/problem.hpp"

#include "base/files.hpp"
#include "base/utf8.hpp"

#include <algorithm>
#include <new>
#include <utility>

namespace vorlanth {

void FixedLine::append(std::string_view text) {
    const size_t room = bytes.size() - size;
    // A cut fills the buffer, so any later text that is not empty is cut whole.
    if (text.size() > room) cut = true;
    const size_t n = std::min(room, text.size());
    std::copy_n(text.begin(), n, bytes.begin() + static_cast<ptrdiff_t>(size));
    size += n;
}

namespace {

template <class Out>
void append_escape(Out& out, unsigned char c) {
    static constexpr char digits[] = "0123456789abcdef";
    const char escape[] = {'\\', 'x', digits[c >> 4], digits[c & 0xF]};
    out.append(std::string_view(escape, sizeof escape));
}

template <class Out>
void append_printable(Out& out, std::string_view text) {
    std::string_view body = text;
    // Only the last line feed is set aside: "a\n\n" comes out as a, \x0a and a real line feed.
    const bool line_end = body.ends_with('\n');
    if (line_end) body.remove_suffix(1);
    for (size_t i = 0; i < body.size();) {
        const unsigned char c = static_cast<unsigned char>(body[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) append_escape(out, c);
            else out.append(body.substr(i, 1));
            ++i;
            continue;
        }
        uint32_t code = 0;
        const size_t n = decode_utf8_at(body, i, code);
        // U+0085, the bytes C2 85, decodes below 0xA0 and becomes \xc2\x85.
        if (n == 0 || code < 0xA0) {
            // Not a sequence (one byte escaped, the next one looked at anew), or a C1 control.
            const size_t bytes = n == 0 ? 1 : n;
            for (size_t k = 0; k < bytes; ++k) append_escape(out, static_cast<unsigned char>(body[i + k]));
            i += bytes;
            continue;
        }
        out.append(body.substr(i, n));
        i += n;
    }
    if (line_end) out.append("\n");
}

}

bool holds_control_characters(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A line feed counts here even at the end of the text.
        if (c < 0x20 || c == 0x7F) return true;
        uint32_t code = 0;
        const size_t n = c < 0x80 ? 1 : decode_utf8_at(text, i, code);
        if (n > 1 && code < 0xA0) return true;  // a C1 control
        i += n == 0 ? 1 : n;
    }
    return false;
}

void append_printable_text(std::string& out, std::string_view text) { append_printable(out, text); }
void append_printable_text(FixedLine& out, std::string_view text) { append_printable(out, text); }

std::string printable_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_printable_text(out, text);
    return out;
}

void warn(Problem& problem, std::string_view lines) {
    // The lines are kept whole or not at all.
    if (problem.warnings.size() + lines.size() > max_warnings_size) return;
    try {
        problem.warnings += lines;
    } catch (const std::bad_alloc&) {
        // Nowhere to keep it; the run goes on.
    }
}

void reserve_warnings(Problem& problem, size_t size) {
    // Past the limit no room is made, since warn would drop the lines anyway.
    if (problem.warnings.size() + size <= max_warnings_size) problem.warnings.reserve(problem.warnings.size() + size);
}

void keep_or_say(Problem& problem, std::string_view line) {
    std::string& kept = problem.warnings;
    try {
        reserve_warnings(problem, line.size());
    } catch (const std::bad_alloc&) {
    }
    // Within the capacity the append cannot allocate, so it cannot throw. The limit is tested too,
    // because spare capacity may reach beyond it.
    if (kept.size() + line.size() <= kept.capacity() && kept.size() + line.size() <= max_warnings_size) kept += line;
    else (void)fs::write_standard_error(line);
}

std::string take_warnings(Problem& problem) { return std::exchange(problem.warnings, std::string()); }

}
