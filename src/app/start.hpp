#pragma once
// The starting point of a run, chosen after the Play is set up: the title screen, a level
// (--expert, --continue, or the expert run of a beaten game), or an area (--area, and
// every window-less run without --expert or --continue).
#include "app/options.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"

#include <cstdint>

namespace vorlanth::play {
struct Play;
}

namespace vorlanth {

// A run in the window, or one without it (a scripted run or a tool).
enum class RunKind : uint8_t { window_less, window };

// Picks the start for the run. An --expert world that the pack cannot start stops the run
// with its message in `problem` (BadPack).
Status choose_start(play::Play& play, const Options& options, RunKind kind, Problem& problem);

}
