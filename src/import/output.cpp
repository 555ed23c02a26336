/*
 * Writes the common value shapes of the importer's ZON text and collects finished member files in
 * memory. Each field helper first opens its entry in the container, named or positional, then
 * writes the value through that container's writer, so calls must come in the order the text is to
 * have. The member functions store bytes under names taken from the pack's name functions, and
 * pack_files_of presents the result as a table for the pack loader.
 */
#include "import/output.hpp"

namespace vorlanth::import {

namespace {

// Starts the next entry of `c`: a field when it has a name, else a positional entry.
void begin_named(zon::Container& c, std::string_view name) {
    if (name.empty()) zon::begin_entry(c);
    else zon::begin_field(c, name);
}

template <class Number>
void write_list(zon::Writer& w, std::span<const Number> values) {
    // The size is passed before any entry is written because it decides the line layout.
    zon::Container list = zon::begin_container(w, values.size(), zon::EntryWay::by_position);
    for (Number v : values) {
        zon::begin_entry(list);
        zon::write_int(w, static_cast<int64_t>(v));
    }
    zon::end_container(list);
}

template <class Row>
void write_rows(zon::Container& c, std::string_view name, std::span<const Row> rows) {
    begin_named(c, name);
    zon::Container outer = zon::begin_container(*c.w, rows.size(), zon::EntryWay::by_position);
    for (const Row& row : rows) {
        zon::begin_entry(outer);
        // The element type is spelled out because a span's type cannot be deduced from a vector or
        // an array row.
        write_list<uint32_t>(*c.w, row);
    }
    zon::end_container(outer);
}

}

// Opens no entry of its own: the caller must already have begun the field or entry that the pair
// fills.
void write_pair(zon::Writer& w, int64_t a, int64_t b) {
    zon::Container pair = zon::begin_container(w, 2, zon::EntryWay::by_position);
    zon::begin_entry(pair);
    zon::write_int(w, a);
    zon::begin_entry(pair);
    zon::write_int(w, b);
    zon::end_container(pair);
}

void write_uint_field(zon::Container& c, std::string_view name, uint32_t value) {
    begin_named(c, name);
    zon::write_int(*c.w, value);
}

void write_u16_list_field(zon::Container& c, std::string_view name, std::span<const uint16_t> values) {
    begin_named(c, name);
    write_list(*c.w, values);
}

void write_int_list_field(zon::Container& c, std::string_view name, std::span<const int64_t> values) {
    begin_named(c, name);
    write_list(*c.w, values);
}

void write_u32_rows_field(zon::Container& c, std::string_view name, std::span<const std::vector<uint32_t>> rows) {
    write_rows(c, name, rows);
}

void write_u32_rows_field(zon::Container& c, std::string_view name, std::span<const std::array<uint32_t, 4>> rows) {
    write_rows(c, name, rows);
}

void write_point_field(zon::Container& c, std::string_view name, int64_t x, int64_t y) {
    begin_named(c, name);
    zon::Container point = zon::begin_container(*c.w, 2, zon::EntryWay::by_name);
    zon::begin_field(point, "x");
    zon::write_int(*c.w, x);
    zon::begin_field(point, "y");
    zon::write_int(*c.w, y);
    zon::end_container(point);
}

// Takes the bytes by value and moves them, so a caller that gives up its vector avoids a copy.
Status add_member(MemberFiles& files, pack::Member member, std::vector<uint8_t> bytes) {
    files.push_back(MemberFile{std::string(pack::member_name(member)), std::move(bytes)});
    return {};
}

Status add_member(MemberFiles& files, pack::Member member, std::string_view text) {
    return add_member(files, member, std::vector<uint8_t>(text.begin(), text.end()));
}

Status add_area_member(MemberFiles& files, size_t index, std::string_view text) {
    files.push_back(MemberFile{pack::area_member_name(index), std::vector<uint8_t>(text.begin(), text.end())});
    return {};
}

// Call this after the last member is added: growing `files` moves its strings, and a view of a
// short name stored inside its string would then point to old memory.
std::vector<pack::PackFile> pack_files_of(const MemberFiles& files) {
    std::vector<pack::PackFile> table;
    table.reserve(files.size());
    for (const MemberFile& f : files) table.push_back(pack::PackFile{f.name, f.bytes});
    return table;
}

}
