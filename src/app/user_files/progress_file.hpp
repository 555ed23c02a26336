#pragma once
// A pack's progress file: which levels of the normal and the expert run were reached and
// their best times, the level played last, and whether the game was beaten. The records
// are the game's (play/settings.hpp).
#include "app/user_files/settings_file.hpp"
#include "base/problem.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {

struct Saves;
struct FileReport;
struct ProgressBeyond;

// Whether this run recorded a continue point of its own: only such a one replaces a
// continue point the file held past the pack.
enum class ContinuePoint : uint8_t { as_read, recorded };

// The progress with both lists made exactly `level_count` long: entries are kept up to
// that count, missing ones are fresh; `at` becomes 0 when it is not below the count.
Progress fit_progress(const Progress& progress, size_t level_count);

// The progress from the text of a progress file at `path`, parsed once and fitted, with
// what it holds past the pack's `level_count` levels going to `beyond`. A text with
// problems is told in `report`, and the default progress is used. Memory that runs out
// throws std::bad_alloc.
Progress progress_of_text(std::string_view path, std::string_view text, size_t level_count, FileReport& report,
                          ProgressBeyond& beyond);

// The pack's progress from its file, fitted to the pack; the default progress when there
// is no progress path or the file is missing, unreadable or has problems (reported; such a
// file is kept as "<path>.bad" at once, set_aside). What the file holds past the pack is
// kept in `saves.beyond` for the writes. Memory that runs out while the file is read
// leaves it as it is for the run (give_up_reading) and the default progress stands; memory
// that runs out while even that is made throws std::bad_alloc.
Progress load_progress(Saves& saves, size_t level_count, Problem& problem);

// Writes the pack's progress file (when the pack has a progress path), with what the file
// held past the pack after its own records, and the continue point it held past the pack
// unless this run recorded one; a failure is reported (a warning in `problem`),
// the old file stays and false is returned.
bool write_progress(Saves& saves, const Progress& progress, ContinuePoint continue_point, Problem& problem);

// The writes of the user's files that failed: the run's last writes try them again.
struct Unwritten {
    bool settings = false;
    bool progress = false;
    bool operator==(const Unwritten&) const = default;
};

// Writes what is marked as changed (settings.zon from the stored settings, the progress
// file), then clears both marks, whatever happened, and gives the writes that failed.
Unwritten write_saves(Saves& saves, const Settings& stored_settings, bool& settings_changed, const Progress& progress,
                      bool& progress_changed, ContinuePoint continue_point, Problem& problem);

// The last writes of a window run, as write_saves: the progress when it changed or an
// earlier write of it failed, then settings.zon when it changed, an earlier write of it
// failed, or it is missing (so that the player finds it to edit). A file with nothing new
// is not even made into text, so that nothing fails for it. False when a write failed.
bool write_saves_at_end(Saves& saves, const Settings& stored_settings, bool& settings_changed,
                        const Progress& progress, bool& progress_changed, ContinuePoint continue_point,
                        Unwritten earlier, Problem& problem);

}
