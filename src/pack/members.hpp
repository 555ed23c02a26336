#pragma once
// Pack members: the files of a pack, read by name from the built-in table or from a pack
// folder; the plain-file-name rule for names that pack files give; and the reporters
// through which every check of a load stores its one problem text.
#include "base/error.hpp"
#include "base/files.hpp"
#include "builtin/members.hpp"
#include "base/problem.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::pack {

// One member file held in memory. The bytes are borrowed: the built-in table's live as
// long as the program, a caller's table as long as the caller keeps it.
struct PackFile {
    std::string_view name;
    std::span<const uint8_t> data;
};

// The built-in pack's table as pack members (the bytes stay where they are).
inline std::vector<PackFile> pack_files_of(std::span<const builtin::Member> members) {
    std::vector<PackFile> files;
    files.reserve(members.size());
    for (const builtin::Member& m : members) files.push_back(PackFile{m.name, m.bytes});
    return files;
}

// What every step of a load receives: where the members come from and the problem slot.
// Without a folder the members are those of `files`.
struct PackSource {
    std::span<const PackFile> files;
    const fs::Dir* folder = nullptr;  // the open pack folder, owned by the caller
    Problem* problem = nullptr;
    // Samples of the table converted already (the built-in pack's): a sample member of
    // that name takes these values instead of being converted.
    std::span<const builtin::ConvertedSample> converted;
    // When given, each file read from the folder is added here.
    std::vector<fs::FileId>* read_files = nullptr;
};

PackSource source_of_table(std::span<const PackFile> files, Problem& problem,
                           std::span<const builtin::ConvertedSample> converted = {});
PackSource source_of_folder(const fs::Dir& folder, Problem& problem);

// A member's bytes: borrowed from a table, or owned when read from a folder.
struct MemberBytes {
    std::span<const uint8_t> borrowed;
    fs::ReadBytes owned;
    bool is_owned = false;

    std::span<const uint8_t> bytes() const {
        return is_owned ? std::span<const uint8_t>(owned) : borrowed;
    }
    std::string_view text() const {
        auto b = bytes();
        return {reinterpret_cast<const char*>(b.data()), b.size()};
    }
};

// A member of a pack folder must be smaller than this.
inline constexpr uint64_t member_size_limit = 64u * 1024 * 1024;

// A member's bytes by its name: the first entry of the table with that name, or the file
// of that name in the pack folder (smaller than member_size_limit). A file that cannot be
// read stores "<name>: cannot read it (<ErrorName>)" and gives BadPack. Memory that runs
// out is no fault of the file: the file layer's OutOfMemory is passed on without a
// problem, and std::bad_alloc passes up to the load's catch.
Result<MemberBytes> read_pack_member(const PackSource& source, std::string_view name);

Status check_plain_file_name(const PackSource& source, std::string_view name);

// The reporters. Each stores its text in the source's problem slot (the first problem of a
// load wins) and gives BadPack.
std::unexpected<Error> report_file_problem(const PackSource& source, std::string_view file, std::string_view message);
std::unexpected<Error> report_sdl_error(const PackSource& source, std::string_view name, const char* error_text);
// "<file>: <line>:<col>: error: <message>" and a line feed, for the first diagnostic of a
// ZON member, its place given as a byte offset into the member's text.
std::unexpected<Error> report_zon_error(const PackSource& source, std::string_view file, std::string_view text,
                                        uint32_t offset, std::string_view message);

// Decimal text of a number, for problem texts.
std::string decimal(uint64_t n);
std::string decimal(int64_t n);
inline std::string decimal(uint32_t n) { return decimal(static_cast<uint64_t>(n)); }
inline std::string decimal(uint16_t n) { return decimal(static_cast<uint64_t>(n)); }
inline std::string decimal(uint8_t n) { return decimal(static_cast<uint64_t>(n)); }

}
