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
//
// The tree is compact, since a pack member may be large: every value is one 64-bit word
// (place, form and 32 bits of data) in text order, a container followed by its entries
// and each record entry by a name word before its value. A container's word holds the
// index just past its last descendant, so entries are walked without a table of them.
// Strings live in one byte pool, each after its length; magnitudes of 2^32 and more in a
// table of their own. Words are kept in fixed blocks, so the tree never needs room for
// two copies of itself while it grows. The shortest value of a list ("0,") takes 2 bytes
// of text and 8 of tree.
#include "base/error.hpp"
#include "zon/diagnostic.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::zon {

using NodeIndex = uint32_t;

inline constexpr uint32_t max_depth = 512;

// Places are kept in 27 bits: a text of this size or more is refused as a whole ("text too
// long"). Pack members stay below 64 MiB and user files below 1 MiB.
inline constexpr size_t max_text_size = size_t{1} << 27;

enum class Kind : uint8_t {
    True,
    False,
    Null,
    Inf,          // inf, or -inf with `negative`
    Nan,
    Int,          // `negative`, `magnitude`, `too_big`
    Float,        // `negative`, `whole`; for a whole value `magnitude` and `too_big`
    Char,         // the code point in `magnitude`
    EnumLiteral,  // the name: Document::text_of
    String,       // the bytes after escapes: Document::text_of
    Empty,        // .{}
    List,         // .{ a, b }: entries without names (Document::entries_of)
    Record,       // .{ .a = x }: entries with names
};

// One value as the reader sees it.
struct Node {
    Kind kind = Kind::Null;
    bool negative = false;
    bool whole = true;
    bool too_big = false;  // the magnitude needs more than 64 bits
    uint32_t offset = 0;   // the value's place
    uint64_t magnitude = 0;
};

// One entry of a list or record literal. List entries have an empty name.
struct Entry {
    NodeIndex value = 0;
    uint32_t name_offset = 0;  // the name's place: the byte after the dot
    std::string_view name;
};

// A growing array kept in fixed blocks: growing never moves what it holds.
template <class T>
struct BlockArray {
    static constexpr size_t block_size = 4096;
    std::vector<std::vector<T>> blocks;
    size_t count = 0;

    size_t size() const { return count; }
    const T& operator[](size_t i) const { return blocks[i / block_size][i % block_size]; }
    T& operator[](size_t i) { return blocks[i / block_size][i % block_size]; }
    void push_back(const T& v) {
        if (count % block_size == 0) {
            blocks.emplace_back();
            blocks.back().reserve(block_size);
        }
        blocks.back().push_back(v);
        ++count;
    }
    // Drops everything from index n on.
    void truncate(size_t n) {
        if (n >= count) return;
        count = n;
        blocks.resize((n + block_size - 1) / block_size);
        if (!blocks.empty()) blocks.back().resize(n - (blocks.size() - 1) * block_size);
    }
};

// How a value is held in one word of Document::words: its place in the top 27 bits, its
// form (Tag) in the next 5, and 32 bits of data.
namespace tree_word {

// The forms of a word (Document::words): the kind with what the 32 data bits hold.
enum Tag : uint8_t {
    tag_true,
    tag_false,
    tag_null,
    tag_inf,
    tag_negative_inf,
    tag_nan,
    tag_int,                    // data: the magnitude
    tag_negative_int,
    tag_int_wide,               // data: the magnitude's index in Document::wide
    tag_negative_int_wide,
    tag_int_too_big,
    tag_negative_int_too_big,
    tag_float,                  // not whole
    tag_negative_float,
    tag_whole,                  // a whole float; data as for tag_int
    tag_negative_whole,
    tag_whole_wide,
    tag_negative_whole_wide,
    tag_whole_too_big,
    tag_negative_whole_too_big,
    tag_char,                   // data: the code point
    tag_enum,                   // data: the name's place in the pool
    tag_string,                 // data: the bytes' place in the pool
    tag_name,                   // a record entry's name, before its value; data as tag_enum
    tag_empty,
    tag_list,                   // data: the index just past the last descendant
    tag_record,
};

inline constexpr int tag_shift = 32;
inline constexpr int offset_shift = 37;

inline uint64_t word_of(size_t offset, Tag tag, uint32_t data) {
    return (static_cast<uint64_t>(offset) << offset_shift) | (static_cast<uint64_t>(tag) << tag_shift) | data;
}
inline Tag tag_of(uint64_t w) { return static_cast<Tag>((w >> tag_shift) & 31); }
inline uint32_t data_of(uint64_t w) { return static_cast<uint32_t>(w); }
inline uint32_t offset_of(uint64_t w) { return static_cast<uint32_t>(w >> offset_shift); }

}

struct Document;

// The entries of a list or record, walked in text order. size() and operator[] walk too.
struct Entries {
    const Document* doc = nullptr;
    NodeIndex first = 0;  // the first word after the container's
    NodeIndex stop = 0;   // just past the container's last descendant
    bool named = false;

    struct iterator {
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Entry;

        const Document* doc = nullptr;
        NodeIndex at = 0;  // the entry's first word: its name's in a record, else its value's
        bool named = false;

        inline Entry operator*() const;
        inline iterator& operator++();
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& o) const { return at == o.at; }
    };

    iterator begin() const { return iterator{doc, first, named}; }
    iterator end() const { return iterator{doc, stop, named}; }
    bool empty() const { return first == stop; }
    size_t size() const;
    Entry operator[](size_t i) const;
};

struct Document {
    NodeIndex root = 0;

    // The storage (filled by the parser): one word a value or record name, the byte pool
    // of strings and names, and the magnitudes that need more than 32 bits.
    BlockArray<uint64_t> words;
    std::string bytes;
    BlockArray<uint64_t> wide;

    Node node(NodeIndex n) const;
    Kind kind(NodeIndex n) const { return node(n).kind; }
    // The bytes of a String, the name of an EnumLiteral.
    std::string_view text_of(NodeIndex n) const;
    // The entries of a List or Record (none for any other value).
    Entries entries_of(NodeIndex n) const;

    // The index just past the value at n and everything inside it.
    NodeIndex after(NodeIndex n) const {
        using namespace tree_word;
        const uint64_t w = words[n];
        const Tag tag = tag_of(w);
        return tag == tag_list || tag == tag_record ? data_of(w) : n + 1;
    }
    // The text of the pool entry at `at` (its length first).
    std::string_view pooled(uint32_t at) const {
        size_t length = 0;
        int shift = 0;
        while (true) {
            const unsigned char b = static_cast<unsigned char>(bytes[at++]);
            length |= static_cast<size_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
            shift += 7;
        }
        return std::string_view(bytes).substr(at, length);
    }
};

inline Entry Entries::iterator::operator*() const {
    if (!named) return Entry{at, 0, {}};
    const uint64_t w = doc->words[at];
    return Entry{at + 1, tree_word::offset_of(w), doc->pooled(tree_word::data_of(w))};
}

inline Entries::iterator& Entries::iterator::operator++() {
    at = doc->after(named ? at + 1 : at);
    return *this;
}

// The tree of a text, or ParseZon with the first syntax problem (the one placed first in
// the text).
Result<Document> parse(std::string_view text, Diagnostic& first);

// The tree of a text, or ParseZon with every syntax problem in text order.
Result<Document> parse_all(std::string_view text, std::vector<Diagnostic>& problems);

}
