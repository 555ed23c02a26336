#pragma once
// Files put in place whole: a new file is written beside its destination and renamed over
// it, alone or several as one; and a file kept aside under a name that replaces nothing.
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/paths.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vorlanth::fs {

// The copies the game keeps of a file: one it cannot use ("<file>.bad"), and one another
// program changed while the game ran ("<file>.changed"). A copy takes the first free name
// of "<file><suffix>", "<file><suffix>.1", ... up to ".<kept_names - 1>". These names are
// made and recognised here only, so that every one the game gives is known as the game's.
enum class KeptCopy : unsigned char { bad, changed };
// Each kind's suffix, in the order of KeptCopy.
inline constexpr std::string_view kept_suffixes[] = {".bad", ".changed"};
inline constexpr unsigned kept_names = 1000;

// The size of the longest name keep_aside may give a copy of `file`.
size_t longest_kept_name(std::string_view file, KeptCopy copy);
// Whether `name` is `file` itself or a name keep_aside may give a copy of it, of either
// kind, with a number of 1 to kept_names - 1 written without leading zeros.
bool is_kept_name(std::string_view name, std::string_view file);

// Moves the file that `path` stands for (after links) out of the way under the first free
// name of its `copy`, never replacing a file, and returns that name (relative to `at` when
// the file's path is). PathAlreadyExists when every name is taken. With `moved`, the mode
// and owner of the file moved, for the file written in its place.
Result<std::string> keep_aside(WriteKey, const Dir& at, std::string_view path, KeptCopy copy,
                               Ownership* moved = nullptr);

// What a failed place_temporaries left at a temporary's destination.
enum class Left : unsigned char {
    as_it_was,     // what it held before (or the temporary never went in place)
    old_kept,      // the new file, swapped in and not out again: the old one is under `kept`
    new_in_place,  // the new file, which could not be taken back: there was no old one, or a
                   // file system that cannot swap replaced it outright
};

// A new file beside a destination, to be renamed over it when whole. Its name is "." and
// the destination's name, "." and 16 hexadecimal digits, and ".part": recognisable, hidden,
// and listed among the unfinished temporaries (base/unfinished.hpp) from before it exists.
// Made with a WriteKey only: its names say what is renamed and removed.
struct Temporary {
    Dir folder;               // the destination's folder
    std::string folder_path;  // its path, relative where the destination's was ("" for `at`)
    std::string name;         // the temporary's name in it
    std::string destination;  // the destination's name in it
    File file;                // open for writing
    File found;               // what the destination's name held when it was looked up, held
                              // by its place: all it may replace (not open: nothing)
    int slot = -1;            // its entry in the list of unfinished temporaries
    Left left = Left::as_it_was;
    std::string kept;         // with Left::old_kept, the name in the folder of the old file

    explicit Temporary(WriteKey) {}
    Temporary(Temporary&& other) noexcept;
    Temporary& operator=(Temporary&& other) noexcept;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary();  // a temporary not renamed by then is removed
};

// The temporary for replacing the file at `path`. Links are followed to the file they lead
// to (which need not exist yet), so that a link stays a link and the file it names is
// replaced. The temporary takes the mode of the file it will replace and, where the
// process may set it, its owner; where there is none, those of `like` when given (the file
// last moved away from that name, which a private file must not lose), else the mode 0666
// less the umask. IsDir when a folder holds the name; AccessDenied when the file is there
// but may not be written.
Result<Temporary> create_temporary(WriteKey, const Dir& at, std::string_view path, const Ownership* like = nullptr);
// The same at a place already found: the temporary goes into the landing's folder, to
// replace what the landing found at its name (a link put there since is not followed, and
// not replaced). PathAlreadyExists where the name holds something else now: another file,
// or anything where nothing was found.
Result<Temporary> create_temporary(WriteKey, Landing destination, const Ownership* like = nullptr);

// Removes the temporary; the destination keeps what it held.
void remove_temporary(Temporary& temporary);

// The most temporaries place_temporaries puts in place as one.
inline constexpr size_t most_placed_together = 8;

// Puts several closed temporaries in place as one (at most most_placed_together; more fail
// with Unexpected, none placed): each is swapped with its destination, and what came out
// must be the file it was found to hold (`found`), else it is swapped back and stays:
// PathAlreadyExists (a link or another file put at the name meanwhile). Where nothing was
// found, or what was found is gone, it is moved to the name only while nothing stands
// there (PathAlreadyExists otherwise). Only once every one is in place are the old files
// removed. A failure takes back those already in place and removes every temporary, so
// that each destination keeps what it held, and `failed` is the index of the one that
// failed. One that cannot be taken back says so in its `left`: a swap back that fails
// leaves the old file (or what was put at the name) under the temporary's name, which is
// then kept (no longer removed, by the process's end either) and named in `kept`; a new
// file that cannot be moved back, or one that replaced its old file outright (where the
// file system cannot swap two names: it looks at the name first), stays at the
// destination. Allocates nothing; the caller holds the signals that would end the process
// between the steps (SignalsHeld).
Status place_temporaries(std::span<Temporary* const> temporaries, size_t& failed);

// Replaces the file at `path` in one step: the text goes to a temporary beside it
// (create_temporary), is flushed to the disk, and the temporary is renamed over the
// destination. On any failure the temporary is removed and the destination keeps its old
// contents. The destination's folder must exist. With `written`, the stamp of the new file;
// `like` as for create_temporary.
Status write_file_atomically(WriteKey, const Dir& at, std::string_view path, std::string_view text,
                             Stamp* written = nullptr, const Ownership* like = nullptr);

}
