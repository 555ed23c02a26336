#pragma once
// Which tool a run is, decided once from the command line together with the files that
// tool writes. The hand-over, the choice between the window and a window-less run, and the
// checks of the outputs all read this one record. A tool's options are rows of the option
// table (option_table, options.hpp), which the parser reads too, and its outputs the members
// of its record of outputs below. A new tool adds these, each held by every build or by the
// tests:
// - its value of Tool and its place in window_less_tools (options.hpp), or the build fails
//   at its first row;
// - its rows, one at least that chooses it and one that names its output, or the build
//   fails;
// - its record of outputs here, at its Tool's place in RunOutputs, made in choose_tool
//   (tool.cpp), or the build fails (-Werror=switch, and the count of records), and another
//   tool's record there fails the tests;
// - its hand-over, which takes that record (run.cpp), or the build fails;
// - its lines in the usage text (messages.cpp), or the build fails, and in the usage
//   fixture (tests/fixtures/usage.txt), or the option tests fail.
#include "app/options.hpp"
#include "base/error.hpp"
#include "base/member_count.hpp"
#include "base/problem.hpp"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

namespace vorlanth {

// A file the run writes, as the command line names it.
struct ToolOutput {
    std::string_view path;
    bool opened_at_start = false;  // open from the run's start (the hash file); the others are made at its end
    bool operator==(const ToolOutput&) const = default;
};

// The files each tool writes, `Output` being what an output is at each step: a ToolOutput as
// the command line names it, then the output the guard checked (CheckedOutput,
// guard/output_guard.hpp), which the tool is handed. A tool's required output is a member,
// an optional one a std::optional, in the order of the option table's rows.
template <class Output>
struct WindowOutputs {};  // the window game: it writes only the user's files
template <class Output>
struct SwatchOutputs {
    Output swatch;
};
template <class Output>
struct MapOutputs {
    Output map;
};
template <class Output>
struct SoundOutputs {
    std::optional<Output> wav;  // without it, the sound's words go to standard output
};
template <class Output>
struct GalleryOutputs {
    Output gallery;
};
template <class Output>
struct ScriptOutputs {
    std::optional<Output> shot;
    std::optional<Output> hashes;
};
// A tool's record stands at its Tool's value: a run whose record is not its tool's is
// refused by the tests (the random command lines reach every tool the table chooses).
template <class Output>
using RunOutputs = std::variant<WindowOutputs<Output>, SwatchOutputs<Output>, MapOutputs<Output>,
                                SoundOutputs<Output>, GalleryOutputs<Output>, ScriptOutputs<Output>>;
static_assert(std::variant_size_v<RunOutputs<ToolOutput>> == 1 + std::size(window_less_tools),
              "a record of outputs for the window and for each tool of window_less_tools, in Tool's order");

struct RunTool {
    Tool tool = Tool::window;
    RunOutputs<ToolOutput> outputs;  // the files it writes
};

// Calls `f` on each output of a tool's record, in its order: a required one always, an
// optional one where it is given.
template <class Record, class F>
void each_output_of(Record& record, F&& f) {
    const auto one = [&]<class Member>(Member& member) {
        if constexpr (requires { member.has_value(); }) {
            if (member) f(*member);
        } else {
            f(member);
        }
    };
    constexpr size_t members = member_count<std::remove_const_t<Record>>();
    static_assert(members <= 2, "a tool with more outputs: take them here and in outputs_turned");
    if constexpr (members == 1) {
        auto& [a] = record;
        one(a);
    } else if constexpr (members == 2) {
        auto& [a, b] = record;
        one(a);
        one(b);
    }
}

// The same for the record of whichever tool the run is.
template <class Outputs, class F>
void each_output(Outputs& outputs, F&& f) {
    std::visit([&](auto& record) { each_output_of(record, f); }, outputs);
}

// The run's outputs with each turned into a `To` by `f`, called in the order of each_output.
template <class To, class From, class F>
RunOutputs<To> outputs_turned(const RunOutputs<From>& outputs, F&& f) {
    const auto one = [&]<class Member>(const Member& member) {
        if constexpr (requires { member.has_value(); }) {
            return member ? std::optional<To>(f(*member)) : std::nullopt;
        } else {
            return f(member);
        }
    };
    return std::visit(
        [&]<template <class> class Record>(const Record<From>& record) -> RunOutputs<To> {
            constexpr size_t members = member_count<Record<From>>();
            if constexpr (members == 0) {
                return Record<To>{};
            } else if constexpr (members == 1) {
                const auto& [a] = record;
                return Record<To>{one(a)};
            } else {
                const auto& [a, b] = record;
                return Record<To>{one(a), one(b)};  // braces: in this order
            }
        },
        outputs);
}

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
