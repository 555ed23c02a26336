#pragma once
// Which tool a run is, decided once from the command line together with the files that
// tool writes. The hand-over, the choice between the window and a window-less run, and the
// checks of the outputs all read this one record: a new tool names its options and its
// outputs in the table of tool.cpp and nowhere else.
#include "app/options.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorlanth {

enum class Tool : uint8_t {
    window,        // no tool: the window game
    color_swatch,  // --color-swatch, which ends the run before the data folder and the pack
    map,           // --map
    sound,         // --sound, and its --wav
    gallery,       // --gallery
    script,        // a scripted run: --script, --script-two or --shot, and its --hashes
};

struct RunTool {
    Tool tool = Tool::window;
    std::vector<std::string_view> outputs;  // the files it writes, each once
};

// The run's tool: the one the command line asks for, else the window game. A command line
// that asks for two tools, or for an output the run would not write (--hashes or --wav in
// a window run, --wav beside a scripted run, --shot beside --sound, anything beside
// --color-swatch, an import the swatch would end the run before), is refused before any
// work: BadOptions, with a line naming both options in `problem` ("vorlanth: --gallery
// cannot go with --map: one tool a run"), or the option and the ones it needs ("vorlanth:
// --hashes goes only with --script, --script-two or --shot"). Main prints the line and
// ends with status 2, as for any command line it cannot take.
Result<RunTool> choose_tool(const Options& options, Problem& problem);

inline bool is_window_less(const RunTool& run) { return run.tool != Tool::window; }

}
