#pragma once
// The user's files in the data folder: opening the folder for saving, reading a user file
// tolerantly, reporting one that is left out, and replacing a file in one step. What goes
// wrong with them does not stop the run: its message is kept in the run's problem record
// as a warning.
#include "base/files.hpp"
#include "base/problem.hpp"
#include "play/settings.hpp"
#include "zon/diagnostic.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {

// settings.zon and a progress file must be smaller than this.
inline constexpr size_t user_file_limit = 1048576;

// What came of the attempt to lock the data folder. The lock is on the folder's own open
// handle, so no name inside the folder can stand in its way. The run that holds it is the
// only one that writes the user's files; a second copy of the game on the same folder reads
// them and saves nothing.
enum class FolderLock : uint8_t {
    held,            // this run holds the lock and writes
    no_locks,        // the file system keeps no locks at all: the run writes without one
    held_elsewhere,  // another copy of the game holds it: nothing is written
    failed,          // it could not be taken for another cause: nothing is written
};

// What a lock attempt that failed with `err` means (0: it did not fail). EWOULDBLOCK:
// another process holds the lock. ENOLCK (no lock manager, as on an NFS mount without one),
// EOPNOTSUPP/ENOTSUP and ENOSYS: the file system has no locks. Anything else: a failure.
FolderLock lock_outcome(int err);

// The level records a progress file holds past the pack's level count, and a continue
// point past it, as read. The play works on the progress fitted to the pack; the file
// keeps these, so that a pack cut down for a while (or another pack of the same folder
// name) loses none of them.
struct ProgressBeyond {
    std::vector<LevelRecord> levels;
    std::vector<LevelRecord> expert_levels;
    std::optional<uint16_t> at;
    bool operator==(const ProgressBeyond&) const = default;
};

// What the run knows of one user file: the version it last read or wrote, and the text
// it would write for what it read (or last wrote). A write compares both with the file on
// disk and with the new text, so that nothing is written that did not change in this run
// and no version that another program wrote meanwhile is lost.
struct UserFile {
    std::string path;                 // relative to the data folder
    fs::Stamp stamp;                  // the version last read or written; none: no file then
    std::optional<std::string> text;  // none: nothing read or written yet
    bool leave_alone = false;         // never written this run (a folder or a pipe, or a file that could not be kept)
};

// The data folder opened for saving. Not in use when there is no data folder or it cannot
// be made or opened: then nothing is read or written.
struct Saves {
    fs::Dir folder;  // its open handle holds the folder's lock while the run lasts
    std::optional<std::string> progress_path;  // relative to the folder; none: the pack's progress is not kept
    bool in_use = false;
    bool writes = false;  // this run may write the user's files (it holds the lock, or there are none)
    std::string notice;   // why nothing is saved, for the title screen; empty while the run writes
    ProgressBeyond beyond;  // what the progress file holds past the pack
    std::vector<UserFile> files;
};

// The record of a user file, made on first use.
UserFile& user_file(Saves& saves, std::string_view path);

// The relative path of a pack's progress file: "saves/builtin.zon" for the built-in pack
// (no folder), else "saves/packs/<last component>.zon". None when the folder path has no
// last component (a root), or the component contains "..".
std::optional<std::string> progress_path_for(std::optional<std::string_view> pack_folder);

// Makes and opens the data folder, takes its lock and fixes the progress path. Failures
// are reported ("cannot make", "cannot open") and give a record that is not in use. When
// the lock is held by another copy of the game, or cannot be taken, the record reads but
// never writes (settle_lock).
Saves open_saves(std::string_view data_folder, std::optional<std::string_view> pack_folder, Problem& problem);

// What the run may do after its attempt to lock the data folder at `folder`, which failed
// with `err` (0: the lock is held): with the lock, or on a file system without locks, it
// writes; else it writes nothing, says why ("another copy of the game uses <folder>",
// "cannot lock <folder>: <ErrorName>") and keeps the title screen's notice of it.
void settle_lock(Saves& saves, std::string_view folder, int err, Problem& problem);

// The Saves of a window run: with no data folder "no data directory; nothing is saved"
// is reported and the record is not in use.
Saves open_user_files(const std::optional<std::string>& data_folder, std::optional<std::string_view> pack_folder,
                      Problem& problem);

// The Saves for another pack in the same data folder: the folder with its lock (a second
// handle of the same open folder shares it), whether the run writes (and its notice) and
// what is known of settings.zon carry over; the progress path is the new pack's, and
// nothing of the old progress file.
Result<Saves> saves_for_pack(const Saves& saves, std::optional<std::string_view> pack_folder);

// The whole text of a user file (a std::string keeps a NUL after it). None when the file
// is missing (silently) or cannot be read, which includes a file of user_file_limit bytes
// or more: "cannot read <name>: <ErrorName>" and the file is set aside (set_aside); a
// folder or a pipe of that name gets the line alone and is left alone.
std::optional<std::string> read_zon_file(Saves& saves, std::string_view name, Problem& problem);

// Moves a user file whose contents are left out (a typo, a value out of range, unreadable)
// out of the way under a name of its own that replaces nothing, "<name>.bad", else
// "<name>.bad.1", and so on, so that every version the user wrote is kept. Gives the note
// its message ends with, "; kept as <that name>". When the run does not write, or the
// file cannot be moved (then `failure` is the line "cannot keep <name>: <ErrorName>; it is
// not written over"), the note is empty and the file is left alone for the run.
struct KeptAside {
    std::string note;
    std::string failure;
};
KeptAside set_aside(Saves& saves, std::string_view name);

// Notes the text this run would write for a user file's record as it was read (or the
// defaults that stand for it), so that a write with nothing new to say leaves the file
// alone. A file left alone, or a text that could not be made, notes nothing.
void note_read_text(Saves& saves, std::string_view path, Result<std::string> text);

// "vorlanth: <file> is left out<note>:" and a line per problem and per note, as one
// message; `note` is set_aside's text for a file that is set aside.
std::string left_out_message(std::string_view file, std::string_view path, std::string_view text,
                             std::span<const zon::Diagnostic> problems, std::string_view note = {});

// Writes a user file's text, making the folders on its path, when it differs from what
// the run last read or wrote, or the file is missing. When the file changed on disk since
// (another program wrote it), that version is kept first under "<name>.changed" (or
// ".changed.1", ...) and a line says so; when the new text holds nothing new, the file is
// left as the other program wrote it. The file is replaced in one step and keeps its mode,
// owner and links (fs::write_file_atomically). Nothing is written by a run that does not
// write, or for a file left alone. On failure "cannot write <path>: <ErrorName>" is
// reported and the old file stays whole. Returns false only when a write failed.
bool write_user_file(Saves& saves, std::string_view path, std::string_view text, Problem& problem);

}
