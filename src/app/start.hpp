#pragma once
// The starting point of a run, chosen after the Play is set up: the title screen, a level
// (--expert, --continue, or the expert run of a beaten game), or an area (--area, and
// every window-less run without --expert or --continue).
#include "app/options.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"

namespace vorlanth::play {
struct Play;
}

namespace vorlanth {

// Picks the start for a window run (`window_run`) or a window-less one. An --expert world
// that the pack cannot start stops the run with its message in `problem` (BadPack).
Status choose_start(play::Play& play, const Options& options, bool window_run, Problem& problem);

}
