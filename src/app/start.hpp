#pragma once
// The starting point of a run: the title screen, a level (--expert, --continue, or the
// expert run of a beaten game), or an area (--area, and every window-less run without
// --expert or --continue). It is found from the pack, the progress and the options before
// the Play is made (so that a start the pack cannot give stops the run before a window
// opens), and taken once the Play stands.
#include "app/options.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"
#include "play/settings.hpp"

#include <cstdint>

namespace vorlanth::play {
struct Play;
}
namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth {

// A run in the window, or one without it (a scripted run or a tool).
enum class RunKind : uint8_t { window_less, window };

// Where a run starts.
struct StartPoint {
    enum class Kind : uint8_t { title, level, area };
    Kind kind = Kind::title;
    uint16_t level = 0;    // a level start: the level, in the normal or the expert run
    bool expert = false;
    uint16_t area = 0;     // an area start: the area
};

// The start for the run. An --expert world that the pack cannot start stops the run with
// its message in `problem` (BadPack).
Result<StartPoint> find_start(const pack::Pack& pack, const Progress& progress, const Options& options, RunKind kind,
                              Problem& problem);

// Puts the Play at its start: a level or an area begins (the menu closes and the level
// counts as reached); the title keeps the Play as it was made.
void take_start(play::Play& play, const StartPoint& start);

}
