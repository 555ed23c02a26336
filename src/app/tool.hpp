#pragma once
// Which tool a run is, decided once from the command line together with the files that
// tool writes. The hand-over, the choice between the window and a window-less run, and the
// checks of the outputs all read this one record. A tool's options and outputs are rows of
// the option table (option_table, options.hpp), which the parser reads too. A new tool adds
// these, each held by every build or by the tests:
// - its value of Tool and its place in window_less_tools (options.hpp), or the build fails
//   at its first row;
// - its rows, one at least that chooses it and one that names its output, or the build
//   fails;
// - its case in the hand-over (run.cpp), or the build fails (-Werror=switch);
// - its lines in the usage text (messages.cpp), or the build fails, and in the usage
//   fixture (tests/fixtures/usage.txt), or the option tests fail.
#include "app/options.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"

#include <string_view>
#include <vector>

namespace vorlanth {

// A file the run writes.
struct ToolOutput {
    std::optional<std::string_view> Options::*option = nullptr;  // the option that names it
    std::string_view path;
    bool opened_at_start = false;  // open from the run's start (the hash file); the others are made at its end
    bool operator==(const ToolOutput&) const = default;
};

struct RunTool {
    Tool tool = Tool::window;
    std::vector<ToolOutput> outputs;  // the files it writes, in the table's order
};

// The run's tool: the one the command line asks for, else the window game. A command line
// that names an output twice, asks for two tools, or asks for an output the run would not
// write (--hashes or --wav in a window run, --wav beside a scripted run, --shot beside
// --sound, anything beside --color-swatch, an import the swatch would end the run before)
// is refused before any work: BadOptions, with a line in `problem` naming the option
// ("vorlanth: --shot is given twice: one file an output"), both options ("vorlanth:
// --gallery cannot go with --map: one tool a run"), or the option and the ones it needs
// ("vorlanth: --hashes goes only with --script, --script-two or --shot"). Main prints the
// line and ends with status 2, as for any command line it cannot take.
Result<RunTool> choose_tool(const Options& options, Problem& problem);

inline bool is_window_less(const RunTool& run) { return run.tool != Tool::window; }

}
