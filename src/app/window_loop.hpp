#pragma once
// The window game: the fixed-rate loop with its pacing, the events, the play step with
// what its result asks of the shell, saving, sound, one blended frame per pass, and the
// import of a ROM image chosen in the dialog or dropped on the window.
#include "app/saves.hpp"
#include "app/start.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"
#include "draw/target.hpp"
#include "import/import.hpp"
#include "play/play.hpp"
#include "play/settings.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vorlanth {

namespace pack {
struct Pack;
}
namespace game {
struct Game;
}

// What the window game starts from; the start-up made it and owns it. The Play is made
// once the window stands, from `start` and what only the window knows (the largest scale
// that fits the display), and put at `start_point`. After an import the pack, the saves and
// the progress are replaced in place. The loop prints the warnings kept in `problem` (those
// from before it too) after every update, and leaves the line that stops it there.
struct WindowGame {
    pack::Pack& pack;
    Saves& saves;
    Progress& progress;
    game::Game& game;
    play::PlayStart start;
    StartPoint start_point;
    draw::FrameBuffer& frame;
    Problem& problem;
    std::optional<std::string> data_folder;
    bool blend = true;
};

// Runs the window until the player quits (success) or an error ends it. At the end the
// level played is recorded as the continue point and the progress and settings.zon are
// written (with a data folder); a quit whose last writes fail gives CannotWrite, with the
// writes' own lines in `problem` and none to add. The lines the start-up kept are shown
// first; a quit signal that came before them ends the run there, as a quit does, without
// opening the window.
Status run_window_loop(WindowGame& game);

// The importer as import_and_open_pack calls it: the data folder and the ROM path give
// the new pack folder's path, or an error (for BrokenPack with the loader's problem record
// in `*problem`).
using ImportRom = Result<import::Imported> (*)(std::string_view data_folder, std::string_view rom_path,
                                               Problem* problem);

// Imports a ROM image and loads the new pack with its saves and progress. All or
// nothing: only when every step succeeded are `pack`, `saves` and `progress` replaced
// (memory that runs out throws std::bad_alloc before that).
// Errors: NoData without a data folder, the importer's errors, CannotWrite when the new
// folder cannot be opened, BrokenPack when it does not load, OutOfMemory. A BrokenPack
// import, whose reason the screen has no room for, leaves its failure line as a warning
// in `problem`, and so do the new pack's user files.
Status import_and_open_pack(const std::optional<std::string>& data_folder, std::string_view rom_path,
                            pack::Pack& pack, Saves& saves, Progress& progress, ImportRom import_rom,
                            Problem& problem);

// A new Play on the same Game for a new pack and progress, keeping the old Play's run
// settings, stored settings, bindings, largest scale, window options and player count,
// with `message` as its notice.
play::Play rebuild_play(const play::Play& old, const pack::Pack& pack, Progress& progress, std::string message);

}
