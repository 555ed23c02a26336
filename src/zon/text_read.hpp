#pragma once
// The quick path of read_text: a whole member read straight from its text into the value,
// without building the tree first. It takes only the plain forms that pack files are
// written in (records of `.name = value`, lists, plain decimal and 0x integers, strings
// without escapes, true, false, null, enum literals, comments), and only a text that reads
// without a problem. On anything else it gives up (false), and read_text reads the text
// through the tree, which gives the same value, or the problem with its place.
//
// So whatever it accepts must be what the tree path accepts, with the same value: every
// rule below is one of the tree's, or stricter.
#include "zon/fields.hpp"
#include "zon/schema.hpp"
#include "zon/tree.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorlanth::zon {

struct TextReader {
    std::string_view t;
    size_t pos = 0;

    // Spaces, tabs, line ends and comments.
    void skip() {
        if (pos < t.size() && t[pos] > ' ' && t[pos] != '/') return;
        skip_trivia();
    }
    void skip_trivia();
    // The next character after trivia is c: taken.
    bool take(char c) {
        skip();
        if (pos < t.size() && t[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // `.{`, with trivia allowed between the two.
    bool open();
    // A field `.name =` at an entry's start.
    bool field_name(std::string_view& out);
    // An enum literal `.name`.
    bool literal(std::string_view& out);
    // A plain integer: decimal digits (no leading zero, at most 18) or 0x and at most 15
    // hexadecimal digits, maybe after a '-' (not of 0), not followed by a letter, digit, '_'
    // or '.'; within [min, max].
    bool integer(int64_t min, int64_t max, int64_t& out);
    // A word: true, false or null.
    bool word(std::string_view w);
    // A string in double quotes without escapes, line ends, tabs or control characters.
    bool string(std::string& out);
    // After an entry: ',' (true, `more` set) or '}' (true, `more` clear).
    bool after_entry(bool& more);
    // At an entry's start: '}' closes the container.
    bool closes();
};

template <class T>
concept HasTextReadHook = requires(TextReader& r, T& v) {
    { zon_read_text(r, v) } -> std::same_as<bool>;
};

template <class T>
bool read_plain(TextReader& r, T& out, IntWidth width);

// The entries of a container whose `.{` is taken, up to its '}' (a ',' may follow the
// last): `entry()` reads each, false when it does not.
template <class ReadEntry>
bool read_entries(TextReader& r, ReadEntry&& entry) {
    if (r.closes()) return true;
    for (bool more = true; more;) {
        if (!entry()) return false;
        if (!r.after_entry(more)) return false;
        if (more && r.closes()) break;
    }
    return true;
}

// Reads a record's entry into the field of its name: `found` is that field's position
// (SIZE_MAX: no field has the name).
struct FieldReader {
    TextReader& r;
    std::string_view name;
    size_t index = 0;
    size_t found = SIZE_MAX;
    bool ok = false;

    template <class M>
    void field(std::string_view field_name, M& m, IntWidth width = {}) {
        if (found == SIZE_MAX && field_name == name) {
            found = index;
            ok = read_plain(r, m, width);
        }
        ++index;
    }
    template <class M>
    void required(std::string_view field_name, M& m, IntWidth width = {}) {
        field(field_name, m, width);
    }
};

// Whether every required field of a record is among those its entries gave.
struct RequiredCheck {
    const FieldsPresent& present;
    size_t index = 0;
    bool ok = true;
    template <class M>
    void field(std::string_view, M&, IntWidth = {}) {
        ++index;
    }
    template <class M>
    void required(std::string_view, M&, IntWidth = {}) {
        if (!present[index]) ok = false;
        ++index;
    }
};

// Reads a tuple's entry into the field at its position.
struct PositionReader {
    TextReader& r;
    size_t wanted = 0;
    size_t index = 0;
    bool ok = false;
    template <class M>
    void field(std::string_view, M& m, IntWidth width = {}) {
        if (index++ == wanted) ok = read_plain(r, m, width);
    }
    template <class M>
    void required(std::string_view n, M& m, IntWidth width = {}) {
        field(n, m, width);
    }
};

template <class T>
bool read_plain(TextReader& r, T& out, IntWidth width) {
    if constexpr (HasReadHook<T>) {
        if constexpr (HasTextReadHook<T>) return zon_read_text(r, out);
        else return false;
    } else if constexpr (is_optional<T>::value) {
        if (r.word("null")) {
            out.reset();
            return true;
        }
        out.emplace();
        return read_plain(r, *out, width);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (r.word("true")) out = true;
        else if (r.word("false")) out = false;
        else return false;
        return true;
    } else if constexpr (Integer<T>) {
        const IntWidth w = width.name.empty() ? natural_width<T>() : width;
        int64_t v = 0;
        if (!r.integer(w.min, w.max, v)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (Enum<T>) {
        std::string_view name;
        if (!r.literal(name)) return false;
        const std::optional<size_t> i = name_index(literal_names<T>(), name);
        if (!i) return false;
        out = static_cast<T>(*i);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        r.skip();
        if (r.pos < r.t.size() && r.t[r.pos] == '"') return r.string(out);
        // A list of bytes.
        if (!r.open()) return false;
        out.clear();
        return read_entries(r, [&] {
            int64_t byte = 0;
            if (!r.integer(0, 255, byte)) return false;
            out.push_back(static_cast<char>(static_cast<unsigned char>(byte)));
            return true;
        });
    } else if constexpr (is_vector<T>::value) {
        if (!r.open()) return false;
        out.clear();
        return read_entries(r, [&] {
            typename T::value_type element{};
            if (!read_plain(r, element, width)) return false;
            out.push_back(std::move(element));
            return true;
        });
    } else if constexpr (is_array<T>::value) {
        if (!r.open()) return false;
        size_t i = 0;
        return read_entries(r, [&] { return i < out.size() && read_plain(r, out[i++], width); }) && i == out.size();
    } else if constexpr (Record<T>) {
        out = T{};
        if (!r.open()) return false;
        const size_t count = field_count<T>();
        FieldsPresent present(count);
        if constexpr (Tuple<T>) {
            size_t i = 0;
            const bool read = read_entries(r, [&] {
                if (i == count) return false;
                PositionReader reader{r, i};
                zon_fields(reader, out);
                if (!reader.ok) return false;
                present.set(i++);
                return true;
            });
            if (!read) return false;
        } else {
            const bool read = read_entries(r, [&] {
                std::string_view name;
                if (!r.field_name(name)) return false;
                FieldReader reader{r, name};
                zon_fields(reader, out);
                if (reader.found == SIZE_MAX || present[reader.found] || !reader.ok) return false;
                present.set(reader.found);
                return true;
            });
            if (!read) return false;
        }
        RequiredCheck check{present};
        zon_fields(check, out);
        return check.ok;
    } else {
        static_assert(sizeof(T) == 0, "no ZON reading for this type");
    }
}

// The whole text as a record of type T by the quick path: false when it must be read
// through the tree.
template <class T>
bool read_plain_text(std::string_view text, T& out) {
    if (text.size() >= max_text_size) return false;
    TextReader r{text};
    if (text.starts_with("\xEF\xBB\xBF")) r.pos = 3;
    if (!read_plain(r, out, IntWidth{})) return false;
    r.skip();
    return r.pos == text.size();
}

}
