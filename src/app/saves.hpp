#pragma once
// The user's files in the data folder: opening the folder for saving, reading a user file
// tolerantly, reporting one that is left out, and replacing a file in one step.
#include "base/files.hpp"
#include "zon/diagnostic.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorlanth {

// settings.zon and a progress file must be smaller than this.
inline constexpr size_t user_file_limit = 1048576;

// The data folder opened for saving. Not in use when there is no data folder or it cannot
// be made or opened: then nothing is read or written.
struct Saves {
    fs::Dir folder;
    std::optional<std::string> progress_path;  // relative to the folder; none: the pack's progress is not kept
    bool in_use = false;
};

// The relative path of a pack's progress file: "saves/builtin.zon" for the built-in pack
// (no folder), else "saves/packs/<last component>.zon". None when the folder path has no
// last component (a root), or the component contains "..".
std::optional<std::string> progress_path_for(std::optional<std::string_view> pack_folder);

// Makes and opens the data folder and fixes the progress path. Failures are reported
// ("cannot make", "cannot open") and give a record that is not in use.
Saves open_saves(std::string_view data_folder, std::optional<std::string_view> pack_folder);

// The Saves of a window run: with no data folder "no data directory; nothing is saved"
// is printed and the record is not in use.
Saves open_user_files(const std::optional<std::string>& data_folder, std::optional<std::string_view> pack_folder);

// The whole text of a user file (a std::string keeps a NUL after it). None when the file
// is missing (silently) or cannot be read ("cannot read <name>: <ErrorName>"), which
// includes a file of user_file_limit bytes or more.
std::optional<std::string> read_zon_file(const Saves& saves, std::string_view name);

// "vorlanth: <file> is left out:" and a line per problem and per note, as one message.
void report_zon_problems(std::string_view file, std::string_view path, std::string_view text,
                         std::span<const zon::Diagnostic> problems);

// Replaces a file of the data folder with the bytes, making the folders on its path. On
// failure "cannot write <path>: <ErrorName>" is printed and the old file stays whole.
// Returns whether the file was written.
bool write_file_atomically(const Saves& saves, std::string_view path, std::string_view bytes);

}
