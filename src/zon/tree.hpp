#pragma once
// The ZON front end: text to a value tree.
//
// Every value keeps the byte offset of its place in the text, which is where a diagnostic
// about it points: the first byte of the value, the minus sign of a negative number, the
// opening brace (not the dot) of `.{...}`, and the name (the byte after the dot) of an
// enum literal. A record field also keeps the place of its name.
//
// Numbers are kept in a form that decides exactly whether a value fits an integer type:
// a sign, a 64-bit magnitude and a flag for magnitudes beyond 64 bits; a float also says
// whether it is a whole number. Strings and names are kept decoded (escapes applied).
//
// Containers nest at most `max_depth` levels; deeper nesting is a syntax problem, so no
// text can exhaust the stack.
#include "base/error.hpp"
#include "zon/diagnostic.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::zon {

using NodeIndex = uint32_t;

inline constexpr uint32_t max_depth = 512;

enum class Kind : uint8_t {
    True,
    False,
    Null,
    Inf,          // inf, or -inf with `negative`
    Nan,
    Int,          // `negative`, `magnitude`, `too_big`
    Float,        // `negative`, `whole`; for a whole value `magnitude` and `too_big`
    Char,         // the code point in `magnitude`
    EnumLiteral,  // the name in `bytes`
    String,       // the bytes after escapes in `bytes`
    Empty,        // .{}
    List,         // .{ a, b }: `count` entries from `first`, without names
    Record,       // .{ .a = x }: `count` entries from `first`, with names
};

struct Node {
    Kind kind = Kind::Null;
    bool negative = false;
    bool whole = true;
    bool too_big = false;  // the magnitude needs more than 64 bits
    uint32_t offset = 0;   // the value's place
    uint64_t magnitude = 0;
    uint32_t first = 0;  // EnumLiteral, String: start in Document::bytes; List, Record: first entry
    uint32_t count = 0;  // EnumLiteral, String: length; List, Record: number of entries
};

// One entry of a list or record literal. List entries have an empty name.
struct Entry {
    NodeIndex value = 0;
    uint32_t name_first = 0;   // in Document::bytes
    uint32_t name_length = 0;
    uint32_t name_offset = 0;  // the name's place: the byte after the dot
};

struct Document {
    std::vector<Node> nodes;
    std::vector<Entry> entries;
    std::string bytes;  // decoded strings and names
    NodeIndex root = 0;

    const Node& node(NodeIndex n) const { return nodes[n]; }
    // The bytes of a String, the name of an EnumLiteral.
    std::string_view text_of(NodeIndex n) const {
        const Node& v = nodes[n];
        return std::string_view(bytes).substr(v.first, v.count);
    }
    // The entries of a List or Record (none for any other value).
    std::span<const Entry> entries_of(NodeIndex n) const {
        const Node& v = nodes[n];
        if (v.kind != Kind::List && v.kind != Kind::Record) return {};
        return std::span<const Entry>(entries).subspan(v.first, v.count);
    }
    std::string_view name_of(const Entry& e) const {
        return std::string_view(bytes).substr(e.name_first, e.name_length);
    }
};

// The tree of a text, or ParseZon with the first syntax problem (the one placed first in
// the text), or OutOfMemory.
Result<Document> parse(std::string_view text, Diagnostic& first);

// The tree of a text, or ParseZon with every syntax problem in text order, or OutOfMemory.
Result<Document> parse_all(std::string_view text, std::vector<Diagnostic>& problems);

}
