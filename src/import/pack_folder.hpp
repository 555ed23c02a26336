#pragma once
// Writing an imported pack into its folder under "packs", so that at every moment that
// folder holds a whole pack (the old one or the new one) together with every file and
// folder the user added to it.
//
// The members go into a working folder beside the pack's, ".import-<16 hex digits>" (the
// digits come from the pack's name), which also receives a hard link of every other entry
// of an old pack folder of that name (a copy where the system cannot link; sub-folders
// are made anew and filled the same way). The working folder then takes the pack's name in
// one step, swapping names with the old folder, and the old folder is removed: what the new
// one holds as well goes, anything else moves across. Where the system cannot swap two
// names, the old folder is moved aside first (to aside_folder_name) and then the working
// folder takes the name, with nothing let in between; should neither the one take the name
// nor the other go back (a failing disk), the old folder stays aside, whole, and the
// caller's line says where. A working folder left by an import that was killed, and an old folder left
// aside, are settled the same way at the next import of that pack, before anything else;
// so is a ".import-" folder of an earlier version of the program whose pack.zon names that
// pack. An old folder left aside with no pack folder in its place is put back by the next
// start that looks for a pack as well (put_back_old_packs). Imports of one packs folder
// take turns (a lock on that folder), and such a start waits for its turn too.
//
// A signal that ends the process (SIGINT, SIGTERM, SIGHUP, ...) while the pack folder is
// written removes the working folder (it is listed with the program's unfinished
// temporaries, base/unfinished.hpp), so that only a killed import leaves one.
#include "base/data_folder.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"
#include "import/output.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vorlanth::import {

// An old pack folder that could not be removed after the new one took its name: the new
// pack is in place with every file of the user's, and the next import tries again.
struct OldPackLeft {
    std::string path;  // the packs folder's path joined with the old folder's name
    Error cause = Error::Unexpected;
};

// What a write of the pack folder did besides: the old folder that could not be removed
// after the new one took its name, if any, and whether memory ran out after that step (the
// new pack is in place all the same; the old folder went as an ending signal removes it).
struct PackWritten {
    std::optional<OldPackLeft> old_pack_left;
    bool memory_ran_out = false;
};

// Makes the line that says where an old pack folder stays that was moved aside and could
// not go back, of the pack folder's path and the path the old one is kept under, into `out`
// without allocating.
using KeptAsideLine = void (*)(FixedLine& out, std::string_view pack_path, std::string_view kept_path);

// The caller's words for the line of a write that fails, as the shell words every line the
// user reads: the head ("vorlanth: cannot import game.nes: "), which the reason with its
// cause follows ("cannot write the pack: InputOutput") and a line end, and after it the
// line of an old pack folder that stays aside. The write makes the kept line whole, and the
// failure line with room for the rest, before anything moves: finishing it allocates
// nothing, so that memory that runs out cannot part an old folder left aside from the line
// that names it, and an ending signal writes the kept line as it is.
struct FailureWords {
    std::string_view head;
    KeptAsideLine kept_aside_line = nullptr;
    // The line that says the new pack is in place ("vorlanth: imported into ..."), made by
    // the caller before the write: it goes among `problem`'s warnings the moment the new
    // pack has its name (room is made for it before anything moves), so that whatever
    // fails after is told after it, and never as a failed import.
    std::string_view imported_line = {};
};

// Writes the members as the pack folder `name` in the packs folder of the data folder
// `data` holds (made when missing; a data folder not held is its error), reached through
// that handle. A pack folder that is a symbolic link stays one: the folder it leads to is
// replaced. The paths it gives (an old folder left, the line of one kept aside) begin with
// the data folder's path.
// Each member and the working folder are flushed to the disk before the working folder
// takes the pack's name, and the packs folder after it.
// Errors, each the system's error of the step that failed, with the old pack left as it
// was: what making or opening the folders gives; NotDir when `name` is no folder; IsDir or
// NotRegularFile when a member's name is taken by something other than a file; AccessDenied
// or ReadOnlyFileSystem when the old folder, or a folder the user added to it, cannot be
// written (it could not be removed afterwards); and what writing, flushing, linking,
// copying or renaming gives. The result is the old folder that could not be removed, if
// any, and whether memory ran out once the new pack had its name (where it did, the
// unwinding removes the old folder as an ending signal does). A failure but memory that ran
// out leaves its line in `problem`'s text, worded as
// `words` says: the head, the reason with the error's name, a line end, and, where an old
// folder was moved aside and could not go back (after this import's failure, or one a
// killed import left, at the start), the line `words.kept_aside_line` makes (none without
// it); that one goes there whatever the error, and an ending signal writes it to standard
// error itself. Memory that runs out throws std::bad_alloc up to the import; the unwinding
// undoes what is under way as an ending signal does: the working folder goes, and an old
// folder moved aside goes back into its place (or, once the new pack has taken the place,
// goes; it is never removed before).
Result<PackWritten> write_pack_folder(const DataFolder& data, std::string_view name, const MemberFiles& files,
                                      Problem* problem = nullptr, FailureWords words = {});

// Puts back each old pack folder of the open packs folder `packs` that an import moved aside
// and left there: one killed between its two renames on a file system that cannot swap two
// names (the old folder aside, the new one not yet in its place), or one whose renames
// both failed. Such a folder is known by its name, aside_folder_name of the pack's, which a
// ".import-" folder's pack.zon gives: the old pack's own, or the new one's, which was whole
// before the old one moved. Nothing else is touched: a working folder, whole or half
// written, stays for the next import of its pack to settle. It waits for the lock imports
// take on the packs folder, so that it never meets an import under way, and only where
// there is a ".import-" folder. An old folder that cannot go back (its name taken again, a
// packs folder it may not write) stays aside, and the line `kept_line` makes of the pack
// folder's path and its own (from `shown_packs`, the packs folder as the user knows it)
// goes into `problem`'s warnings, or straight to standard error where memory has run out:
// on every start, until the next import of the pack settles it. It allocates nothing, so
// that memory that runs out can neither keep an old pack from its place nor from its line.
void put_back_old_packs(const fs::Dir& packs, std::string_view shown_packs, KeptAsideLine kept_line,
                        Problem& problem);

// The working folder of an import of the pack `name`, and the one its old folder is moved
// to where the system cannot swap two names in one step.
std::string working_folder_name(std::string_view name);
std::string aside_folder_name(std::string_view name);

}
