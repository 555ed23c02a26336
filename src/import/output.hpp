#pragma once
// What the importer's steps produce: member files in memory, and ZON text in the one
// layout of every file the importer writes.
//
// Every ZON text is written by the program's ZON writer with the importer's options:
// fields that hold their default are left out, byte lists (std::string members) are
// string literals, integers are decimal (colours too). A file writer either hands a whole
// record to write_zon_member, or writes it piece by piece inside write_zon_text:
//
//     Result<std::string> text = write_zon_text([&](zon::Writer& w) {
//         zon::Container top = zon::begin_container(w, field_count, zon::EntryWay::by_name);
//         write_uint_field(top, "track", 3);
//         write_point_field(top, "start", 40, 176);
//         zon::end_container(top);
//     });
//
// A container is broken over lines when it is opened with more than two entries, so the
// count given to begin_container must be the number of entries actually written.
#include "base/error.hpp"
#include "pack/member_names.hpp"
#include "pack/members.hpp"
#include "zon/write.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlanth::import {

// The writer options of every importer file.
inline constexpr zon::WriteOptions importer_write_options{.omit_defaults = true};

// The text of a whole file: what `body` writes, then one line feed.
template <class Body>
Result<std::string> write_zon_text(Body&& body) {
    zon::Writer w{{}, importer_write_options, 0};
    body(w);
    w.out += '\n';
    return std::move(w.out);
}

// The text of a record as a whole file.
template <class T>
Result<std::string> write_zon_member(const T& record) {
    return zon::write_text(record, importer_write_options);
}

// The shared pieces of the file writers. A named piece writes ".name = " and its value as
// the next field of `c`; with an empty name it writes the value as the next positional
// entry of a tuple. Lists and rows are broken over lines when they have more than two
// entries, counted for each row on its own.

// .{ a, b }, always on one line, at the writer's position (after a field's " = ").
void write_pair(zon::Writer& w, int64_t a, int64_t b);
void write_uint_field(zon::Container& c, std::string_view name, uint32_t value);
void write_u16_list_field(zon::Container& c, std::string_view name, std::span<const uint16_t> values);
void write_int_list_field(zon::Container& c, std::string_view name, std::span<const int64_t> values);
// A tuple of rows of 0xRRGGBB colours (or any unsigned 32-bit numbers), in decimal.
void write_u32_rows_field(zon::Container& c, std::string_view name, std::span<const std::vector<uint32_t>> rows);
void write_u32_rows_field(zon::Container& c, std::string_view name, std::span<const std::array<uint32_t, 4>> rows);
// .{ .x = X, .y = Y }, always on one line.
void write_point_field(zon::Container& c, std::string_view name, int64_t x, int64_t y);

// One member file of the imported pack, owning its bytes.
struct MemberFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The pack's member files in the order they are written.
using MemberFiles = std::vector<MemberFile>;

// Appends a member under its name in the table of member names, or area file `index`:
// no other name can be given.
Status add_member(MemberFiles& files, pack::Member member, std::vector<uint8_t> bytes);
Status add_member(MemberFiles& files, pack::Member member, std::string_view text);
Status add_area_member(MemberFiles& files, size_t index, std::string_view text);

// The members as the pack loader's table (views of `files`, which must outlive them), so
// that an imported pack can be loaded from memory.
std::vector<pack::PackFile> pack_files_of(const MemberFiles& files);

}
