#pragma once
// The scripted run: the game played without a window from button scripts, one step per
// update, with a hash line of every step (--hashes) and a picture of the last frame
// (--shot). It starts from the start the run found (find_start) and put the Play at
// (take_start).
#include "app/guard/output_guard.hpp"
#include "app/tool.hpp"
#include "base/error.hpp"
#include "base/paths.hpp"
#include "base/problem.hpp"
#include "draw/target.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlanth::play {
struct Play;
}

namespace vorlanth {

// The scripts of a scripted run: player one's (--script) and player two's (--script-two),
// each a file's path or the script itself, and the names the run looked its paths up
// through (read_script_source).
struct ScriptSources {
    std::optional<std::string_view> one;
    std::optional<std::string_view> two;
    fs::Lookups& names;
};

// Runs player one's script and player two's alongside: the run lasts player one's steps;
// player two presses nothing once his script is over. A script that cannot be read and a
// bad token stop the run with their message in `problem`, and so does a hash file or a
// shot (`outputs`, --hashes and --shot as the guard checked them) that cannot be written
// ("vorlanth: cannot write <path>: <ErrorName>"). Each output is written whole or not at
// all (see base/output_file.hpp), and the two go into place together once both are whole:
// a run that ends early, or fails at its last step, leaves an older file of either name as
// it was. The warnings of the engine and the menus are kept in `problem` as they arise.
// `after_step`, when given, is called after every step with the step's number (from 0).
using StepObserver = void (*)(const play::Play& play, uint32_t step, void* context);
Status run_script(play::Play& play, draw::FrameBuffer& frame, const ScriptSources& scripts,
                  ToolOutputs<Tool::script, CheckedOutput>& outputs, Problem& problem, StepObserver after_step = nullptr,
                  void* context = nullptr);

}
