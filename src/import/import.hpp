#pragma once
// The ROM importer's entry as the shell sees it: import a ROM image into a new pack folder
// under the data folder, the reason texts of its failures and the failure message.
#include "base/data_folder.hpp"
#include "base/error.hpp"
#include "base/paths.hpp"
#include "base/problem.hpp"
#include "import/identity.hpp"
#include "import/pack_folder.hpp"
#include "import/rom.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorlanth::import {

// A ROM image may have up to 4 MiB; a larger file cannot be read. (The file layer refuses
// a file of exactly its limit, hence the one byte more.)
inline constexpr size_t rom_read_limit = 4 * 1024 * 1024 + 1;

// A finished import: the pack folder's path (the data folder's path joined with
// "packs/<name>") and the same relative to the data folder, through which the caller opens
// it; and the old folder of that pack when it could not be removed (the shell says so; the
// new pack is in place all the same).
struct Imported {
    std::string folder;
    std::string in_data;
    std::optional<OldPackLeft> old_pack_left;
    bool memory_ran_out = false;  // after the new pack took its name: the caller cannot go on
};

// Imports the image at rom_path into a pack folder under the "packs" folder of the data
// folder `data` holds, reached through that handle (its path only names things in
// messages), and returns that folder's path. All or nothing: the pack loader reads the
// converted members from memory first, and a pack it refuses is not written (BrokenPack,
// with the loader's problem record in `*problem` when given); the members go into a new
// folder beside the pack's, which takes its place in one step (see pack_folder.hpp). An older pack of that
// name is replaced whole, and every file the user added to it stays in the pack folder.
// Errors: CannotRead, NotSupported, BadName, CannotImport, BrokenPack, CannotWrite (the
// old pack stays as it was, or where it could not be put back, aside; `*problem` holds
// the whole failure line as `words` word it, e.g. "<head>cannot write the pack:
// NoSpaceLeft\n" and the line of an old pack folder left aside, made before anything
// moved: see FailureWords), Sdl (SDL, which reads the pack's samples, cannot be loaded),
// OutOfMemory.
Result<Imported> import_rom(const DataFolder& data, std::string_view rom_path, Problem* problem = nullptr,
                            FailureWords words = {});

// import_rom with the identity test's key and digest given: tests use it with images they
// make and a digest they compute.
Result<Imported> import_rom_with_identity(const DataFolder& data, std::string_view rom_path,
                                          const RomIdentity& identity, Problem* problem = nullptr,
                                          FailureWords words = {});

// import_rom in its two halves, for a caller that makes or locks the data folder only once
// there is a pack to write into it. The first reads, identifies and converts the image and
// has the pack loader read the members from memory, touching no file but the image (every
// error of import_rom but CannotWrite); the second writes the pack folder (CannotWrite,
// OutOfMemory).
struct PreparedImport {
    std::string name;   // the pack's name, from the image's file name
    MemberFiles files;  // the members, checked by the pack loader
};
// The image's path is followed through `names`: the run's, so that the image read is the
// file the run looked at.
Result<PreparedImport> prepare_import(fs::Lookups& names, std::string_view rom_path, Problem* problem = nullptr);
// The path of the pack folder an import of the pack `name` writes, as the user knows it:
// the data folder's path joined with "packs/<name>" (Imported::folder).
std::string imported_folder_path(const DataFolder& data, std::string_view name);
Result<Imported> write_import(const DataFolder& data, const PreparedImport& prepared, Problem* problem = nullptr,
                              FailureWords words = {});

// The folder an import writes its pack into before the pack takes its name is named with
// this and 16 hexadecimal digits. A start that looks for a pack passes over such a folder:
// one is left only when an import was killed before it was done.
inline constexpr std::string_view unfinished_import_prefix = ".import-";
bool is_unfinished_import(std::string_view folder_name);

// The pack name of an image path: the last component (both "/" and "\\" separate, trailing
// separators and a drive or share prefix are skipped) without its extension, unless the
// only "." is its first character. BadName for an empty name, one with two "." in a row,
// a name of dots only (it would name the packs folder itself or its parent), or one that
// holds a control character (it would reach the terminal in every message that names it).
Result<std::string> pack_name_of_path(std::string_view rom_path);

// What the import reports for an error of the conversion: OutOfMemory stays, every other
// error is CannotImport.
Error import_error_of_conversion(Error e);

// The reason text of an import failure, e.g. "not the supported version".
std::string_view describe_import_error(Error e);

// The reason as the failure line gives it: the text, and after it for BrokenPack the
// loader's problem line ("the imported pack is broken: params.zon: ..."). (A CannotWrite
// has its whole line in the problem record.)
std::string import_failure_reason(Error e, const Problem& problem);

}
