#pragma once
// The window game: the fixed-rate loop with its pacing, the events, the play step with
// what its result asks of the shell, saving, sound, one blended frame per pass, and the
// import of a ROM image chosen in the dialog or dropped on the window (window_import.hpp).
#include "app/user_files/saves.hpp"
#include "app/start.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"
#include "draw/target.hpp"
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
    DataFolder* data = nullptr;  // the data folder the run holds; none without one
    bool blend = true;
};

// Runs the window until the player quits (success) or an error ends it. At the end the
// level played is recorded as the continue point and the progress and settings.zon are
// written (with a data folder); a quit whose last writes fail gives CannotWrite, with the
// writes' own lines in `problem` and none to add. The lines the start-up kept are shown
// first; a quit signal that came before them ends the run there, as a quit does, without
// opening the window.
Status run_window_loop(WindowGame& game);

}
