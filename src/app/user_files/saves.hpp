#pragma once
// The user's files in the data folder: opening the folder for saving, reading a user file
// tolerantly, reporting one that is left out, and replacing a file in one step. What goes
// wrong with them does not stop the run: its message is kept in the run's problem record
// as a warning.
#include "app/messages.hpp"
#include "base/data_folder.hpp"
#include "base/files.hpp"
#include "base/out_of_memory.hpp"
#include "base/problem.hpp"
#include "play/settings.hpp"
#include "zon/diagnostic.hpp"

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorlanth {

// settings.zon and a progress file must be smaller than this.
inline constexpr size_t user_file_limit = 1048576;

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

// Whether the run may write a user file.
enum class FileUse : uint8_t {
    writable,    // it was missing, its text is noted, or this run wrote it
    reading,     // its read has not finished: a version the run could not read is not replaced
    left_alone,  // never written this run: a folder or a pipe in its place, a file that could
                 // not be read, or one that could not be kept aside
};

// What the run knows of one user file: the version it last read or wrote (its stamp and
// its bytes), and the text it would write for what it read (or last wrote). A write
// compares both with the file on disk and with the new text, so that nothing is written
// that did not change in this run and no version that another program wrote meanwhile is
// lost. A file whose stamp moved but whose bytes are the same (touched, or copied over
// with the same bytes by a sync tool or an editor) is that version still.
struct UserFile {
    std::string path;                  // relative to the data folder
    fs::Stamp stamp;                   // the version last read or written; none: no file then
    std::optional<std::string> bytes;  // that version's bytes; none: not known
    std::optional<std::string> text;   // none: nothing read or written yet
    FileUse use = FileUse::writable;
    // The mode and owner of the version last kept aside, which a file made where none is
    // takes over.
    std::optional<fs::Ownership> like = std::nullopt;
    // The version read could not be used and was left in place, being read-only: should it
    // be made writable, it is kept aside before a write replaces it.
    bool unusable = false;
};

// How the run stands with its data folder.
enum class FolderUse : uint8_t {
    none,        // no data folder, or one that cannot be made or opened: nothing is read or written
    writes,      // the run holds the folder's lock, or the file system keeps no locks
    reads_only,  // another copy of the game holds the lock, or it cannot be taken: the user's
                 // files are read, and nothing is written into the folder
};

// The data folder opened for saving.
//
// The lock is on the folder's own open handle, so no name inside the folder can stand in
// its way. The run that holds it is the only one that writes into the folder (the user's
// files, an imported pack); a second copy of the game on the same folder reads the user's
// files and writes nothing. Why a run reads only (its line, the title screen's notice) is
// told from `use` and `lock_failure` (withheld_line, withheld_notice).
struct Saves {
    fs::Dir folder;  // its open handle holds the folder's lock while the run lasts
    std::optional<std::string> progress_path;  // relative to the folder; none: the pack's progress is not kept
    FolderUse use = FolderUse::none;
    std::optional<Error> lock_failure;  // reads_only: why the lock could not be taken; none: another copy holds it
    ProgressBeyond beyond;  // what the progress file holds past the pack
    std::vector<UserFile> files;  // settings.zon and the progress file have theirs from the start
};

// The record of a user file, made on first use.
UserFile& user_file(Saves& saves, std::string_view path);

// The relative path of a pack's progress file: "saves/builtin.zon" for the built-in pack
// (no folder), else "saves/packs/<last component>.zon". None when the folder path has no
// last component (a root), or the component contains "..".
std::optional<std::string> progress_path_for(std::optional<std::string_view> pack_folder);

// Opens the data folder the run holds and tries its lock, which decides whether the run
// writes (settle_lock); nothing is said of the lock here. Where the run holds none (nothing
// was there when it looked), the folder is made (every missing folder of its path) and held
// now. Failures to make or open the folder are reported ("cannot make", "cannot open") and
// give a record that is not in use.
Saves open_data_folder(DataFolder& data, Problem& problem);

// The data folder opened for the user's files of a pack: open_data_folder, the progress
// path fixed and the records of settings.zon and the progress file made. When the lock is
// held by another copy of the game, or cannot be taken, the record reads but never writes,
// and says so (withheld_line).
Saves open_saves(DataFolder& data, std::optional<std::string_view> pack_folder, Problem& problem);

// Why the run may not write into its data folder at `folder`, for what it would do there:
// "another copy of the game uses <folder>; nothing is <saved|imported>" or "cannot lock
// <folder>: <ErrorName>; ...", and the title screen's notice of it. Empty when it may.
std::string withheld_line(const Saves& saves, std::string_view folder, Withheld what);
std::string withheld_notice(const Saves& saves, Withheld what);

// The rule of what a run does with the data folder it opened, after its attempt to take
// the folder's lock: with the lock, or on a file system without locks, it writes; else
// (another copy holds it, or it could not be taken for another cause) it reads only.
void settle_lock(Saves& saves, Result<fs::DirLock> lock);

// The Saves of a window run: with no data folder (none) "no data directory; nothing is
// saved" is reported and the record is not in use.
Saves open_user_files(DataFolder* data, std::optional<std::string_view> pack_folder, Problem& problem);

// The Saves for another pack in the same data folder: the folder with its lock (a second
// handle of the same open folder shares it), whether the run writes and what is known of
// settings.zon carry over; the progress path is the new pack's, with its
// record made, and nothing of the old progress file.
Result<Saves> saves_for_pack(const Saves& saves, std::optional<std::string_view> pack_folder);

// Memory that runs out is caught at five places here, once in each operation on the
// user's files, where it begins, and each goes on as its own failure does: opening the
// data folder (open_saves: not in use), reading settings.zon and reading the progress
// (read_settings, load_progress: the file stays as it is, give_up_reading), writing a
// file (write_user_file: a write that failed), and looking whether a file is missing
// (user_file_missing: it counts as there). Everything below them lets std::bad_alloc pass,
// the ZON reader and writer included; only a line that cannot be made is dropped where it
// is kept (warn, warn_made).

// The whole text of a user file (a std::string keeps a NUL after it). None when the file
// is missing (silently) or cannot be read, which includes a file of user_file_limit bytes
// or more: "cannot read <name>: <ErrorName>; this run saves nothing to it", and the file
// stays as it is for the whole run (a folder or a pipe of that name gets the line alone).
// A file that is read is not written until the text the run would write for it is noted
// (note_read_text): should the run fail to finish reading it, the version it could not
// read is never replaced.
std::optional<std::string> read_zon_file(Saves& saves, std::string_view name, Problem& problem);

// The reader's recovery when memory ran out while it read, checked or noted a file (or
// before it was kept aside): one that was there is left unread (leave_unread,
// OutOfMemory); one that was missing stays one to make.
void give_up_reading(Saves& saves, std::string_view name, Problem& problem);

// The report of a user file the run cannot use as it is, made whole before anything is
// done to the file: its text in pieces, with the note of what became of the file between
// each two (one place in each line: before its line end, or before the colon of "is left
// out:"). No pieces: nothing to report.
struct FileReport {
    std::vector<std::string> pieces;
};

// Adds a line (with its line end) to the report; its note goes before its line end.
void add_line(FileReport& report, std::string_view line);

// The report of a user file whose text has problems: "vorlanth: <file> is left out<note>:"
// and a line per problem and per note (zon::user_file_problems), each piece made
// printable.
FileReport left_out_report(std::string_view file, std::string_view path, std::string_view text,
                           std::span<const zon::Diagnostic> problems);

// The report's text with `note` in each of its places.
std::string report_text(const FileReport& report, std::string_view note);

// What becomes of a user file the run cannot use as it is (a typo, a value out of range, a
// binding set that cannot be resolved), told by its report with a note that says it:
// - it is moved out of the way under a name of its own that replaces nothing,
//   "<name>.bad", else "<name>.bad.1", and so on, so that every version the user wrote is
//   kept: "; kept as <that name>". The name is free then: the next write makes the file
//   anew, with the kept file's mode and owner;
// - a file the user made read-only (no write bit in its mode, which decides for root too)
//   is neither moved nor replaced: it stays in place for the run, "; it is read-only, so
//   it stays as it is", and a write of a change meets it as any read-only file is met;
// - a run that does not write leaves it alone, and the report has no note;
// - one that cannot be moved is left alone for the run: the report without a note, then
//   "cannot keep <name>: <ErrorName>; it is not written over".
// What the report needs is made before the file is moved (room for the longest name it can
// be kept under, room among the warnings): once it has moved nothing is allocated, so that
// memory that runs out cannot part the copy from its line.
void set_aside(Saves& saves, std::string_view name, const FileReport& report, Problem& problem);

// Notes the text this run would write for a user file's record as it was read (or the
// defaults that stand for it), so that a write with nothing new to say leaves the file
// alone; a file that was read may be written from now on. A file left alone notes
// nothing.
void note_read_text(Saves& saves, std::string_view path, std::string text);

// The one way a run reads a user file's record (settings.zon, the progress): the file's
// text (read_zon_file); the record `from_text(text, report)` makes of it, which tells in
// the report what it cannot use and lets the defaults stand for that, or `defaults()` where
// there is no text; the text the run would write for that record (`text_of`), made before
// the file is set aside (which allocates nothing once it has moved the file) and noted; and
// the file set aside when its report has lines. Memory that runs out anywhere before the
// file is set aside leaves it unread and unmoved for the run (give_up_reading), and
// `defaults()` stand.
template <class FromText, class Defaults, class TextOf>
auto read_user_file(Saves& saves, std::string_view path, FromText from_text, Defaults defaults, TextOf text_of,
                    Problem& problem) -> decltype(defaults()) {
    using Record = decltype(defaults());
    Result<Record> read = catching_out_of_memory([&]() -> Result<Record> {
        std::optional<std::string> text = read_zon_file(saves, path, problem);
        FileReport report;
        Record record = text ? from_text(*text, report) : defaults();
        std::string noted = text_of(record);
        if (!report.pieces.empty()) set_aside(saves, path, report, problem);
        note_read_text(saves, path, std::move(noted));
        return record;
    });
    if (read) return std::move(*read);
    give_up_reading(saves, path, problem);
    return defaults();
}

// Whether a user file is missing from the data folder now (one that cannot be looked at
// counts as there).
bool user_file_missing(const Saves& saves, std::string_view path);

// write_user_file's work, below its catch: std::bad_alloc passes.
bool replace_user_file(Saves& saves, std::string_view path, std::string text, Problem& problem);

// Writes a user file's text, making the folders on its path, when it differs from what
// the run last read or wrote, or the file is missing. When the file changed on disk since
// (another program wrote it), that version is kept first under "<name>.changed" (or
// ".changed.1", ...) and a line says so; when the new text holds nothing new, the file is
// left as the other program wrote it. A version the run read and could not use, left in
// place for being read-only, is kept as "<name>.bad" (or ".bad.1", ...) when it has been
// made writable meanwhile. A read-only file is neither replaced nor kept aside:
// "cannot write <path>: AccessDenied". The file is replaced in one step and keeps its mode,
// owner and links (fs::write_file_atomically); one made where none is takes the mode and
// owner of the version last kept aside, if any. Nothing is written by a run that does not
// write, or for a file that is not writable. On failure "cannot write <path>: <ErrorName>"
// is reported and the old file stays whole; once the new file is in place nothing is
// reported as a failure. Returns false only when a write failed. The text is made by
// `make_text` within the write: memory that runs out while it is made, or anywhere before
// the new file is in place, is a write that failed ("cannot write <path>: OutOfMemory").
template <class MakeText>
    requires std::is_invocable_r_v<std::string, MakeText>
bool write_user_file(Saves& saves, std::string_view path, MakeText make_text, Problem& problem) {
    if (saves.use != FolderUse::writes) return true;
    try {
        return replace_user_file(saves, path, make_text(), problem);
    } catch (const std::bad_alloc&) {
        warn_made(problem, [&] { return cannot_write_line(path, Error::OutOfMemory); });
        return false;
    }
}

}
