#pragma once
// The user's files in the data folder: opening the folder for saving, reading a user file
// tolerantly, reporting one that is left out, and replacing a file in one step. What goes
// wrong with them does not stop the run: its message is kept in the run's problem record
// as a warning.
#include "base/files.hpp"
#include "base/problem.hpp"
#include "zon/diagnostic.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {

// settings.zon and a progress file must be smaller than this.
inline constexpr size_t user_file_limit = 1048576;

// The data folder opened for saving. Not in use when there is no data folder or it cannot
// be made or opened: then nothing is read or written.
struct Saves {
    fs::Dir folder;
    std::optional<std::string> progress_path;  // relative to the folder; none: the pack's progress is not kept
    bool in_use = false;
    // User files that were set aside when read (unreadable, or left out for problems in
    // their text): each is kept beside as "<name>.bad" before the first write over it, so
    // that what the user wrote is never lost to the defaults.
    std::vector<std::string> keep_before_write;
    // User files that could not be read because of what they are (a folder, a named
    // pipe): never written over.
    std::vector<std::string> leave_alone;
};

// What the message of a user file that is set aside ends with: "; kept as <name>.bad".
std::string kept_note(std::string_view name);

// Marks a user file as set aside: it is kept as "<name>.bad" before it is written over.
void set_aside(Saves& saves, std::string_view name);

// The relative path of a pack's progress file: "saves/builtin.zon" for the built-in pack
// (no folder), else "saves/packs/<last component>.zon". None when the folder path has no
// last component (a root), or the component contains "..".
std::optional<std::string> progress_path_for(std::optional<std::string_view> pack_folder);

// Makes and opens the data folder and fixes the progress path. Failures are reported
// ("cannot make", "cannot open") and give a record that is not in use.
Saves open_saves(std::string_view data_folder, std::optional<std::string_view> pack_folder, Problem& problem);

// The Saves of a window run: with no data folder "no data directory; nothing is saved"
// is reported and the record is not in use.
Saves open_user_files(const std::optional<std::string>& data_folder, std::optional<std::string_view> pack_folder,
                      Problem& problem);

// The whole text of a user file (a std::string keeps a NUL after it). None when the file
// is missing (silently) or cannot be read, which includes a file of user_file_limit bytes
// or more: "cannot read <name>: <ErrorName>; kept as <name>.bad", and the file is set
// aside; a folder or a pipe of that name gets the line without the note and is left alone.
std::optional<std::string> read_zon_file(Saves& saves, std::string_view name, Problem& problem);

// "vorlanth: <file> is left out<note>:" and a line per problem and per note, as one
// message; `note` is kept_note's text for a file that is set aside.
std::string left_out_message(std::string_view file, std::string_view path, std::string_view text,
                             std::span<const zon::Diagnostic> problems, std::string_view note = {});

// Replaces a file of the data folder with the bytes, making the folders on its path. A
// file set aside is first renamed to "<path>.bad" (replacing an older one); when that
// fails, "cannot write <path>.bad: <ErrorName>" is reported and the file stays as it is.
// A file left alone is not written. On failure "cannot write <path>: <ErrorName>" is
// reported and the old file stays whole. Returns whether the file was written.
bool write_file_atomically(Saves& saves, std::string_view path, std::string_view bytes, Problem& problem);

}
