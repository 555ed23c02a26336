// The typed reader's rules that do not depend on the C++ type: forms, ranges, field lookup
// and every message.
#include "zon/read.hpp"

#include <array>
#include <string>

namespace vorlanth::zon {

// Leaves the diagnostic in the reader and returns only the error code. The unexpected result
// converts to a Status or to any Result, which lets each reader end with `return problem(...)`.
// The reader holds one diagnostic, so a second call replaces the first; callers therefore return
// at once.
std::unexpected<Error> problem(Reader& r, uint32_t offset, std::string message) {
    r.diag = Diagnostic{std::move(message), offset, std::nullopt};
    return fail(Error::ParseZon);
}

namespace {

// problem() with a note that points at a second place.
std::unexpected<Error> problem(Reader& r, uint32_t offset, std::string message, Note note) {
    r.diag = Diagnostic{std::move(message), offset, std::move(note)};
    return fail(Error::ParseZon);
}

// "supported: 'a', 'b', ..." for a list of names.
std::string supported_note(std::span<const std::string_view> names) {
    // Runs only once a lookup has failed, so building the string costs nothing on a successful
    // read.
    std::string s = "supported: ";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) s += ", ";
        s += '\'';
        s += names[i];
        s += '\'';
    }
    return s;
}

}

// Takes the optional wording from the reader's own flag, while expected_form and expected_type
// below are told by their caller.
std::string expected(const Reader& r, std::string_view what) {
    std::string s = r.optional ? "expected optional " : "expected ";
    s += what;
    return s;
}

namespace {

std::string expected_form(bool optional, std::string_view what) {
    std::string s = optional ? "expected optional " : "expected ";
    s += what;
    return s;
}

// Marks an optional type with a question mark inside the quotes: bool becomes '?bool'.
std::string expected_type(bool optional, std::string_view type) {
    std::string s = "expected type '";
    if (optional) s += '?';
    s += type;
    s += '\'';
    return s;
}

// An empty literal has a kind of its own, because with no entries it could be a list as well as a
// record. Every list reader here has to accept both kinds.
bool is_list_form(Kind k) { return k == Kind::List || k == Kind::Empty; }

}

// A union value is either a bare enum literal, which gives a choice without a value, or a record
// with exactly one entry, whose name is the choice and whose value is the payload. An empty
// literal or a record with two entries ends in the error.
Result<UnionChoice> union_choice(Reader& r, NodeIndex n) {
    const Node& v = r.doc.node(n);
    if (v.kind == Kind::EnumLiteral) return UnionChoice{r.doc.text_of(n), v.offset, std::nullopt};
    if (v.kind == Kind::Record) {
        const Entries es = r.doc.entries_of(n);
        // The first entry is read before any end test, which relies on a Record node having at
        // least one entry; a literal without entries is Kind::Empty.
        auto first = es.begin();
        const Entry e = *first;
        if (++first == es.end()) return UnionChoice{e.name, e.name_offset, e.value};
    }
    return problem(r, v.offset, expected(r, "union"));
}

// Turns the chosen name into its index in `members`. On failure the note sits at the same offset
// as the problem, since both concern the name.
Result<size_t> union_member(Reader& r, const UnionChoice& c, std::span<const std::string_view> members) {
    if (const std::optional<size_t> i = name_index(members, c.name)) return *i;
    return problem(r, c.name_offset, "unexpected field '" + std::string(c.name) + "'",
                   Note{supported_note(members), c.name_offset});
}

// A member without a payload has to be written as a bare enum literal; in the record form, the
// value itself is reported as the problem.
Status union_void(Reader& r, const UnionChoice& c) {
    if (c.value) return problem(r, place(r, *c.value), "expected type 'void'");
    return {};
}

// Accepts a float or a character too, as long as the node is marked whole and its magnitude fits.
// `out` is written only on success, so a failed read leaves the caller's value alone. The wrong
// kind of node names the expected type; a number out of range says that the type cannot represent
// it.
Status read_integer(Reader& r, NodeIndex n, IntWidth width, bool optional, int64_t& out) {
    const Node& v = r.doc.node(n);
    if (v.kind != Kind::Int && v.kind != Kind::Float && v.kind != Kind::Char)
        return problem(r, v.offset, expected_type(optional, width.name));
    auto cannot = [&] { return problem(r, v.offset, "type '" + std::string(width.name) + "' cannot represent value"); };
    if (v.too_big || !v.whole) return cannot();
    // The value as a signed number; magnitudes beyond the i64 range never fit any width.
    const bool negative = v.negative && v.magnitude != 0;
    // Minus zero is not treated as negative, so it reads as 0 even for an unsigned width such as
    // u8.
    if (negative) {
        if (v.magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return cannot();
        // The magnitude 2^63 belongs to INT64_MIN and has no positive int64_t counterpart, so it
        // cannot go through the cast and negation used for the others.
        const int64_t value = v.magnitude == static_cast<uint64_t>(INT64_MAX) + 1
                                  ? INT64_MIN
                                  : -static_cast<int64_t>(v.magnitude);
        if (value < width.min) return cannot();
        out = value;
        return {};
    }
    if (v.magnitude > static_cast<uint64_t>(INT64_MAX)) return cannot();
    const int64_t value = static_cast<int64_t>(v.magnitude);
    if (value > width.max || value < width.min) return cannot();
    out = value;
    return {};
}

Status read_bool(Reader& r, NodeIndex n, bool optional, bool& out) {
    const Node& v = r.doc.node(n);
    if (v.kind == Kind::True) out = true;
    else if (v.kind == Kind::False) out = false;
    else return problem(r, v.offset, expected_type(optional, "bool"));
    return {};
}

// A string may also be written as a list of byte values: .{ 72, 105 } reads as "Hi". Each element
// goes through read_integer as a u8, so 256 or -1 is refused at that element.
Status read_string(Reader& r, NodeIndex n, bool optional, std::string& out) {
    const Node& v = r.doc.node(n);
    if (v.kind == Kind::String) {
        out.assign(r.doc.text_of(n));
        return {};
    }
    if (!is_list_form(v.kind)) return problem(r, v.offset, expected_form(optional, "string"));
    static constexpr IntWidth u8{"u8", 0, 255};
    const Entries entries = r.doc.entries_of(n);
    // Cleared only after the form is accepted. If a later element fails, `out` keeps the bytes
    // read before it, so callers must not use it after an error.
    out.clear();
    for (const Entry e : entries) {
        int64_t byte = 0;
        if (Status s = read_integer(r, e.value, u8, false, byte); !s) return s;
        out.push_back(static_cast<char>(static_cast<unsigned char>(byte)));
    }
    return {};
}

// Gives the position of the literal's name in `names`, not an enum value; the caller maps the
// index, so the order of `names` matters.
Status read_enum(Reader& r, NodeIndex n, std::span<const std::string_view> names, bool optional, size_t& out) {
    const Node& v = r.doc.node(n);
    if (v.kind != Kind::EnumLiteral) return problem(r, v.offset, expected_form(optional, "enum literal"));
    const std::string_view name = r.doc.text_of(n);
    if (const std::optional<size_t> i = name_index(names, name)) {
        out = *i;
        return {};
    }
    return problem(r, v.offset, "unexpected enum literal '" + std::string(name) + "'",
                   Note{supported_note(names), v.offset});
}

Result<Entries> read_list(Reader& r, NodeIndex n, bool optional) {
    const Node& v = r.doc.node(n);
    if (!is_list_form(v.kind)) return problem(r, v.offset, expected_form(optional, "array"));
    return r.doc.entries_of(n);
}

// Too few elements are reported at the list itself, as there is no element to point at. Too many
// are reported at the first surplus one: with length 3 and five elements, that is entries[3],
// "index 3 outside of array of length 3".
Result<Entries> read_fixed_list(Reader& r, NodeIndex n, size_t length, bool optional) {
    const Node& v = r.doc.node(n);
    if (!is_list_form(v.kind)) return problem(r, v.offset, expected_form(optional, "array"));
    const Entries entries = r.doc.entries_of(n);
    const size_t count = entries.size();
    if (count < length)
        return problem(r, v.offset,
                       "expected " + std::to_string(length) + " array elements; found " + std::to_string(count));
    if (count > length)
        return problem(r, place(r, entries[length].value),
                       "index " + std::to_string(length) + " outside of array of length " + std::to_string(length));
    return entries;
}

// Fills a record through its slots: each slot's `read` function gets the entry's value, the
// address in `member` and the width, so this loop needs no knowledge of the C++ types. Entries may
// come in any order. Members read before a failure stay written.
Status read_record_fields(Reader& r, NodeIndex n, std::span<const FieldSlot> fields, bool optional) {
    const Node& v = r.doc.node(n);
    if (v.kind != Kind::Record && v.kind != Kind::Empty) return problem(r, v.offset, expected_form(optional, "struct"));
    // Fields present so far; records have few fields, so a linear lookup.
    FieldsPresent present(fields.size());
    for (const Entry e : r.doc.entries_of(n)) {
        const std::string_view name = e.name;
        size_t i = 0;
        while (i < fields.size() && fields[i].name != name) ++i;
        // An unknown name stops the read before its value is looked at; the list of names for the
        // note is built only here.
        if (i == fields.size()) {
            std::vector<std::string_view> names;
            names.reserve(fields.size());
            for (const FieldSlot& f : fields) names.push_back(f.name);
            return problem(r, e.name_offset, "unexpected field '" + std::string(name) + "'",
                           Note{supported_note(names), e.name_offset});
        }
        present.set(i);
        if (Status s = fields[i].read(r, e.value, fields[i].member, fields[i].width); !s) return s;
    }
    // Runs after all entries, so a bad entry is reported before a missing field. Of several
    // missing fields, the first in slot order is named, at the record's own offset. An absent
    // field that is not required keeps what its member already held.
    for (size_t i = 0; i < fields.size(); ++i)
        if (!present[i] && fields[i].required)
            return problem(r, v.offset, "missing required field " + std::string(fields[i].name));
    return {};
}

Status read_tuple_fields(Reader& r, NodeIndex n, std::span<const FieldSlot> fields, bool optional) {
    const Node& v = r.doc.node(n);
    if (!is_list_form(v.kind)) return problem(r, v.offset, expected_form(optional, "tuple"));
    const Entries entries = r.doc.entries_of(n);
    // Counts before reading anything, so a surplus entry is reported ahead of a bad value in an
    // earlier one, and the loop below can index `fields` without a bounds test. With two slots and
    // three entries, the third is refused as index 2.
    size_t count = 0;
    for (const Entry e : entries) {
        if (count == fields.size())
            return problem(r, place(r, e.value),
                           "index " + std::to_string(fields.size()) + " outside of tuple length " +
                               std::to_string(fields.size()));
        ++count;
    }
    size_t i = 0;
    for (const Entry e : entries) {
        if (Status s = fields[i].read(r, e.value, fields[i].member, fields[i].width); !s) return s;
        ++i;
    }
    // Entries fill the slots from the front, so only slots from `count` on can be missing; the
    // tuple fails if one of them is required.
    for (size_t i = count; i < fields.size(); ++i)
        if (fields[i].required) return problem(r, v.offset, "missing tuple field with index " + std::to_string(i));
    return {};
}

// Writes straight to the caller's diagnostic, because it works on the document alone and has no
// Reader.
Status check_root(const Document& doc, Diagnostic& diag) {
    const Node& v = doc.node(doc.root);
    if (v.kind == Kind::Record || v.kind == Kind::Empty) return {};
    diag = Diagnostic{"expected struct", v.offset, std::nullopt};
    return fail(Error::ParseZon);
}

Place place_of(std::string_view text, uint32_t offset) {
    const size_t end = offset < text.size() ? offset : text.size();
    Place p;
    size_t line_start = 0;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            line_start = i + 1;
        }
    }
    p.column = static_cast<uint32_t>(offset - line_start + 1);
    return p;
}

namespace {

// The separator after the path is the only difference between the two formats: ": " for a pack
// member, ":" for a user file.
void append_line(std::string& out, std::string_view path, std::string_view sep, std::string_view text,
                 uint32_t offset, std::string_view kind, std::string_view message) {
    const Place p = place_of(text, offset);
    out += path;
    out += sep;
    out += std::to_string(p.line);
    out += ':';
    out += std::to_string(p.column);
    out += ": ";
    out += kind;
    out += ": ";
    out += message;
    out += '\n';
}

}

std::string member_problem(std::string_view file, std::string_view text, const Diagnostic& diag) {
    std::string out;
    append_line(out, file, ": ", text, diag.offset, "error", diag.message);
    return out;
}

std::string user_file_problems(std::string_view path, std::string_view text, std::span<const Diagnostic> problems) {
    std::string out;
    for (const Diagnostic& d : problems) {
        append_line(out, path, ":", text, d.offset, "error", d.message);
        // The note follows its own problem directly and has its own offset, which is looked up in
        // the same text.
        if (d.note) append_line(out, path, ":", text, d.note->offset, "note", d.note->message);
    }
    return out;
}

}
