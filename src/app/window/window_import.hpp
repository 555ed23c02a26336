#pragma once
// A ROM image imported from the window (chosen in the dialog or dropped on it): the pack
// made and opened with its user files, and the Play made again on it.
#include "app/user_files/saves.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"
#include "import/import.hpp"
#include "play/play.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vorlanth {

namespace pack {
struct Pack;
}

// The importer as import_and_open_pack calls it: the data folder the run holds and the ROM
// path give the new pack folder, or an error (for BrokenPack with the loader's problem
// record in `*problem`, for CannotWrite with the whole failure line there).
using ImportRom = Result<import::Imported> (*)(const DataFolder& data, std::string_view rom_path, Problem* problem);

// Imports a ROM image into the data folder the run holds (none: the run has no data
// folder) and loads the new pack with its saves and progress. All or nothing: only when
// every step succeeded are `pack`, `saves` and `progress` replaced (memory that runs out
// throws std::bad_alloc before that).
// Errors: NoData without a data folder, the importer's errors, CannotWrite when the new
// folder cannot be opened, BrokenPack when it does not load, OutOfMemory. A BrokenPack
// import, whose reason the screen has no room for, leaves its failure line as a warning
// in `problem`, and so do the new pack's user files.
Status import_and_open_pack(DataFolder* data, std::string_view rom_path, pack::Pack& pack, Saves& saves,
                            Progress& progress, ImportRom import_rom, Problem& problem);

// A new Play on the same Game for a new pack and progress, keeping the old Play's run
// settings, stored settings, bindings, largest scale, window options and player count,
// with `message` as its notice.
play::Play rebuild_play(const play::Play& old, const pack::Pack& pack, Progress& progress, std::string message);

}
