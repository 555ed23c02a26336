#pragma once
// The typed reader: a value of the tree read into a C++ value by the value type that the
// C++ type stands for (see schema.hpp), strict about every field and form. The first
// problem ends the read; it is put into the Diagnostic and the read gives ParseZon.
//
// A type with reading rules of its own provides a hook, found by argument-dependent lookup
// in the type's namespace:
//
//     Status zon_read(zon::Reader& r, zon::NodeIndex n, RegisterWrite& out);
//
// It reads the value `n` of `r.doc` into `out` and reports a problem with
// `return zon::problem(r, offset, "message")`. `r.optional` is true while
// the value is the inside of an optional, for messages such as "expected optional union".
// It reads inner values with zon::read_value(r, node, member). The union helpers below do
// the common part of a union chosen by name (`.name` or `.{ .name = value }`).
#include "base/error.hpp"
#include "zon/diagnostic.hpp"
#include "zon/fields.hpp"
#include "zon/schema.hpp"
#include "zon/text_read.hpp"
#include "zon/tree.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorlanth::zon {

struct Reader {
    const Document& doc;
    Diagnostic& diag;
    bool optional = false;  // the value being read is the inside of an optional
};

// Puts a problem into the reader's diagnostic and gives ParseZon to return.
std::unexpected<Error> problem(Reader& r, uint32_t offset, std::string message);

// The place of a value.
inline uint32_t place(const Reader& r, NodeIndex n) { return r.doc.node(n).offset; }

// "<what>" or "optional <what>" after "expected ", as the reader's messages say it.
std::string expected(const Reader& r, std::string_view what);

// The choice of a union value: `.name` carries no value, `.{ .name = value }` one.
struct UnionChoice {
    std::string_view name;
    uint32_t name_offset = 0;
    std::optional<NodeIndex> value;
};

// The choice written at `n`; any other form is "expected union" ("expected optional union"
// inside an optional), placed at the value.
Result<UnionChoice> union_choice(Reader& r, NodeIndex n);

// The index of the choice's name among the union's members in declaration order; a name
// that is none of them is "unexpected field '<name>'" with the note listing the members.
Result<size_t> union_member(Reader& r, const UnionChoice& c, std::span<const std::string_view> members);

// For a member that carries no value: a value given to it is "expected type 'void'".
Status union_void(Reader& r, const UnionChoice& c);

// Reads an integer of the given width (the range and the name in messages).
Status read_integer(Reader& r, NodeIndex n, IntWidth width, bool optional, int64_t& out);
Status read_bool(Reader& r, NodeIndex n, bool optional, bool& out);
Status read_string(Reader& r, NodeIndex n, bool optional, std::string& out);
// The position of an enum literal among the literal names.
Status read_enum(Reader& r, NodeIndex n, std::span<const std::string_view> names, bool optional, size_t& out);
// A list literal or .{}: the entries; otherwise "expected array" ("expected optional array").
Result<Entries> read_list(Reader& r, NodeIndex n, bool optional);
// A list literal or .{} of exactly `length` entries, with the fixed-list messages.
Result<Entries> read_fixed_list(Reader& r, NodeIndex n, size_t length, bool optional);

// One field of a record or tuple, with the way to read it, for the record readers below.
struct FieldSlot {
    std::string_view name;
    void* member = nullptr;
    Status (*read)(Reader&, NodeIndex, void*, IntWidth) = nullptr;
    IntWidth width{};
    bool required = false;
};

// Reads a record literal (or .{}) into the fields; the fields not written keep what they
// hold (their defaults).
Status read_record_fields(Reader& r, NodeIndex n, std::span<const FieldSlot> fields, bool optional);
// Reads a tuple (a list literal or .{}) into the fields by position.
Status read_tuple_fields(Reader& r, NodeIndex n, std::span<const FieldSlot> fields, bool optional);

template <class T>
Status read_any(Reader& r, NodeIndex n, T& out, IntWidth width, bool optional);

template <class M>
Status read_erased(Reader& r, NodeIndex n, void* member, IntWidth width) {
    return read_any(r, n, *static_cast<M*>(member), width, false);
}

// Collects the field slots of a record from its zon_fields description.
struct SlotCollector {
    std::vector<FieldSlot> slots;
    template <class M>
    void field(std::string_view name, M& m, IntWidth width = {}) {
        slots.push_back(FieldSlot{name, &m, &read_erased<M>, width, false});
    }
    template <class M>
    void required(std::string_view name, M& m, IntWidth width = {}) {
        slots.push_back(FieldSlot{name, &m, &read_erased<M>, width, true});
    }
};

template <class T>
Status read_any(Reader& r, NodeIndex n, T& out, IntWidth width, bool optional) {
    if constexpr (HasReadHook<T>) {
        const bool saved = r.optional;
        r.optional = optional;
        Status s = zon_read(r, n, out);
        r.optional = saved;
        return s;
    } else if constexpr (is_optional<T>::value) {
        if (r.doc.node(n).kind == Kind::Null) {
            out.reset();
            return {};
        }
        out.emplace();
        return read_any(r, n, *out, width, true);
    } else if constexpr (std::is_same_v<T, bool>) {
        return read_bool(r, n, optional, out);
    } else if constexpr (Integer<T>) {
        const IntWidth w = width.name.empty() ? natural_width<T>() : width;
        int64_t v = 0;
        Status s = read_integer(r, n, w, optional, v);
        if (s) out = static_cast<T>(v);
        return s;
    } else if constexpr (Enum<T>) {
        size_t index = 0;
        Status s = read_enum(r, n, literal_names<T>(), optional, index);
        if (s) out = static_cast<T>(index);
        return s;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return read_string(r, n, optional, out);
    } else if constexpr (is_vector<T>::value) {
        Result<Entries> entries = read_list(r, n, optional);
        if (!entries) return fail(entries.error());
        out.clear();
        // Room for every element is taken once the first has been read, so a list of values
        // of the wrong form takes none; elements of a large record type are added one by
        // one, so a list that goes wrong later has not taken room for all of them.
        constexpr bool small_element = sizeof(typename T::value_type) <= 32;
        for (auto it = entries->begin(); it != entries->end(); ++it) {
            typename T::value_type element{};
            Status s = read_any(r, (*it).value, element, width, false);
            if (!s) return s;
            if (small_element && out.empty()) out.reserve(entries->size());
            out.push_back(std::move(element));
        }
        return {};
    } else if constexpr (is_array<T>::value) {
        Result<Entries> entries = read_fixed_list(r, n, out.size(), optional);
        if (!entries) return fail(entries.error());
        size_t i = 0;
        for (const Entry e : *entries) {
            Status s = read_any(r, e.value, out[i++], width, false);
            if (!s) return s;
        }
        return {};
    } else if constexpr (Record<T>) {
        out = T{};
        SlotCollector c;
        c.slots.reserve(field_count<T>());
        zon_fields(c, out);
        if constexpr (Tuple<T>) return read_tuple_fields(r, n, c.slots, optional);
        else return read_record_fields(r, n, c.slots, optional);
    } else {
        static_assert(sizeof(T) == 0, "no ZON reading for this type: give it zon_fields or a zon_read hook");
    }
}

// The typed read of one value (inside a hook, say).
template <class T>
Status read_value(Reader& r, NodeIndex n, T& out) {
    return read_any(r, n, out, IntWidth{}, false);
}

// The typed read of one value of a tree: ParseZon with the diagnostic filled.
template <class T>
Status read_value(const Document& doc, NodeIndex n, T& out, Diagnostic& diag) {
    Reader r{doc, diag};
    return read_any(r, n, out, IntWidth{}, false);
}

// The root of a whole member or user file must be a record literal or .{}; otherwise
// "expected struct" at the root value.
Status check_root(const Document& doc, Diagnostic& diag);

// Parses a whole member and reads its root as T: ParseZon with the first problem (the first
// syntax problem, or the first problem of the typed read).
template <class T>
Result<T> read_text(std::string_view text, Diagnostic& diag) {
    // Most members read straight from the text; the tree gives the same value, and the
    // problem of one that does not read.
    if (T plain{}; read_plain_text(text, plain)) return plain;
    Result<Document> doc = parse(text, diag);
    if (!doc) return fail(doc.error());
    if (Status s = check_root(*doc, diag); !s) return fail(s.error());
    T value{};
    if (Status s = read_value(*doc, doc->root, value, diag); !s) return fail(s.error());
    return value;
}

// As read_text, for a user file: ParseZon with every syntax problem of the text, or else
// with the one problem of the typed read. Memory that runs out throws std::bad_alloc up to
// the operation that reads the file, which alone tells it from a text with problems.
template <class T>
Result<T> read_text_all(std::string_view text, std::vector<Diagnostic>& problems) {
    problems.clear();
    Result<Document> doc = parse_all(text, problems);
    if (!doc) return fail(doc.error());
    Diagnostic diag;
    Status s = check_root(*doc, diag);
    T value{};
    if (s) s = read_value(*doc, doc->root, value, diag);
    if (!s) {
        if (s.error() == Error::ParseZon) problems.push_back(std::move(diag));
        return fail(s.error());
    }
    return value;
}

}
