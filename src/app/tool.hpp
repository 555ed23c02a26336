#pragma once
// Which tool a run is, decided once from the command line together with the files that
// tool writes: the run's record of outputs, whose place in RunOutputs is its Tool. The
// hand-over, the choice between the window and a window-less run, and the checks of the
// outputs all read this one record. A tool's options are rows of the option table
// (option_table, options.hpp), which the parser reads too, and its record of outputs is
// made from the rows that name its outputs. A new tool adds these, each held by the build
// (one missing stops it at one message of the project's, the tool, option or field named in
// the line before it):
// - its value of Tool and its place in window_less_tools (options.hpp), or the build fails
//   at its first row; Tool's values are the places of the records, so a value past them
//   fails too;
// - its rows, one at least that chooses it and one that names its output, or the build
//   fails (options.cpp); its record of outputs (ToolOutputs) follows from them;
// - its hand-over, which takes that record (run.cpp), or the build fails; an output it
//   takes (ToolOutputs::get) that no row names, or whose row lacks `.output`, fails with
//   the field and the call named;
// - its lines in the usage text (usage.txt), or the build fails.
#include "app/options.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace vorlanth {

// A file the run writes, as the command line names it.
struct ToolOutput {
    std::string_view path;
    bool opened_at_start = false;  // open from the run's start (the hash file); the others are made at its end
    bool operator==(const ToolOutput&) const = default;
};

// How many rows of the option table name an output of `tool`.
constexpr size_t output_count(Tool tool) {
    size_t count = 0;
    for (const OptionRow& o : option_table) count += o.tool == tool && o.output ? 1 : 0;
    return count;
}

// The rows that name an output of `tool`, in the table's order.
template <Tool tool>
inline constexpr std::array<const OptionRow*, output_count(tool)> output_rows = [] {
    std::array<const OptionRow*, output_count(tool)> rows{};
    size_t n = 0;
    for (const OptionRow& o : option_table)
        if (o.tool == tool && o.output) rows[n++] = &o;
    return rows;
}();

// Whether every run of the row's tool has the row's output: the row is the one that
// chooses its tool.
constexpr bool output_is_required(const OptionRow& row) {
    if (!row.chooses) return false;
    for (const OptionRow& o : option_table)
        if (&o != &row && o.tool == row.tool && o.chooses) return false;
    return true;
}

// The place in the option table of the row that sets `field`; the table's size where no row
// does. (A place, not a pointer: the sanitizer build cannot compare a pointer into the table
// with null at compile time.)
constexpr size_t row_setting(std::optional<std::string_view> Options::*field) {
    for (size_t i = 0; i < std::size(option_table); ++i)
        if (option_table[i].text == field) return i;
    return std::size(option_table);
}

// Whether a row of the table chooses `tool`: a tool that none chooses stops the build at
// its own message in options.cpp.
constexpr bool chosen_by_a_row(Tool tool) {
    for (const OptionRow& o : option_table)
        if (o.tool == tool && o.chooses) return true;
    return false;
}

// Whether the row that sets `field` names an output of `tool`.
constexpr bool names_output_of(Tool tool, std::optional<std::string_view> Options::*field) {
    const size_t row = row_setting(field);
    return row < std::size(option_table) && option_table[row].tool == tool && option_table[row].output;
}

// The place among output_rows<tool> of the row that sets `field`, which names an output of
// `tool` (names_output_of).
constexpr size_t output_place(Tool tool, std::optional<std::string_view> Options::*field) {
    size_t place = 0;
    for (const OptionRow& o : option_table) {
        if (o.tool != tool || !o.output) continue;
        if (o.text == field) break;
        place++;
    }
    return place;
}

// What ToolOutputs::get gives for a field that names no output of the tool, or of a tool
// that no row chooses, in a build that stops at its own message (get's, or the option
// table's): it stands for any output, so that the call adds no error of its own.
struct NoSuchOutput {
    template <class T>
    operator T&() const;
};

// The files a tool writes, `Output` being what an output is at each step: a ToolOutput as
// the command line names it, then the output the guard checked (CheckedOutput,
// guard/output_guard.hpp), which the tool is handed. One entry for each row of
// output_rows<tool>, in its order; none where the command line does not name it.
template <Tool tool, class Output>
struct ToolOutputs {
    std::array<std::optional<Output>, output_count(tool)> outputs{};

    // The output of the row that sets `field`: an Output where every run of the tool has it
    // (output_is_required), else a std::optional of one. A field without a row, or whose
    // row names no output of this tool, stops the build with one of the messages below;
    // the line before it names the field and the tool ("In instantiation of ... [with field
    // = &vorlanth::Options::wav; ... tool = vorlanth::Tool::sound ...]"), the line after it
    // the call ("required from here"). An output of a tool that no row chooses is none the
    // run can have: the option table's message stops the build (options.cpp), and get adds
    // none.
    template <std::optional<std::string_view> Options::*field>
    decltype(auto) get() {
        return output_of<field>(*this);
    }
    template <std::optional<std::string_view> Options::*field>
    decltype(auto) get() const {
        return output_of<field>(*this);
    }

private:
    template <std::optional<std::string_view> Options::*field, class Record>
    static decltype(auto) output_of(Record& record) {
        constexpr size_t row = row_setting(field);
        constexpr bool has_row = row < std::size(option_table);
        static_assert(has_row,
                      "no row of the option table (app/options.hpp) sets the field named above: the option needs its row");
        static_assert(!has_row || option_table[row].tool == tool,
                      "the row of the field named above (app/options.hpp) has another tool: give it this .tool");
        static_assert(!has_row || option_table[row].tool != tool || option_table[row].output,
                      "the row of the field named above (app/options.hpp) lacks `.output = true`: the guard "
                      "checks only the outputs that rows name, and hands the tool no other");
        if constexpr (!names_output_of(tool, field) || !chosen_by_a_row(tool)) {
            return NoSuchOutput{};
        } else {
            constexpr size_t place = output_place(tool, field);
            if constexpr (output_is_required(*output_rows<tool>[place])) return (*record.outputs[place]);
            else return (record.outputs[place]);
        }
    }
};

// The record of outputs of each tool at its Tool's place: the window game's (which writes
// only the user's files) and then one for each of window_less_tools.
inline constexpr size_t tool_count = 1 + std::size(window_less_tools);
static_assert(
    [] {
        for (Tool tool : window_less_tools)
            if (std::to_underlying(tool) >= tool_count) return false;
        return std::to_underlying(Tool::window) == 0;
    }(),
    "Tool's values are the places of RunOutputs: the window first, then one for each of window_less_tools");

template <class Output, size_t... place>
std::variant<ToolOutputs<static_cast<Tool>(place), Output>...> records_at(std::index_sequence<place...>);
template <class Output>
using RunOutputs = decltype(records_at<Output>(std::make_index_sequence<tool_count>()));

// The run's tool, as the record of the files it writes.
struct RunTool {
    RunOutputs<ToolOutput> outputs;
};

// The tool of the run: its record's place.
constexpr Tool tool_of(const RunTool& run) { return static_cast<Tool>(run.outputs.index()); }
constexpr bool is_window_less(const RunTool& run) { return tool_of(run) != Tool::window; }

// Calls `f` on each output of a tool's record that the command line names, in its order.
template <class Record, class F>
void each_output_of(Record& record, F&& f) {
    for (auto& output : record.outputs)
        if (output) f(*output);
}

// The same for the record of whichever tool the run is.
template <class Outputs, class F>
void each_output(Outputs& outputs, F&& f) {
    std::visit([&](auto& record) { each_output_of(record, f); }, outputs);
}

// The run's outputs with each turned into a `To` by `f`, called in the order of each_output.
template <class To, class... Records, class F>
RunOutputs<To> outputs_turned(const std::variant<Records...>& outputs, F&& f) {
    return std::visit(
        [&]<Tool tool, class From>(const ToolOutputs<tool, From>& record) -> RunOutputs<To> {
            ToolOutputs<tool, To> turned;
            for (size_t i = 0; i < record.outputs.size(); ++i)
                if (record.outputs[i]) turned.outputs[i].emplace(f(*record.outputs[i]));
            return turned;
        },
        outputs);
}

// The run's tool: the one the command line asks for, else the window game. A command line
// that names an output twice, gives a path option an empty value (names_a_path: an output,
// --import, --data or --pack), asks for two tools, or asks for an output the run would not
// write (--hashes or --wav in a window run, --wav beside a scripted run, --shot beside
// --sound, anything beside --color-swatch, an import the swatch would end the run before)
// is refused before any work: BadOptions, with a line in `problem` naming the option
// ("vorlanth: --shot is given twice: one file an output", "vorlanth: --data is given an
// empty path"), both options ("vorlanth: --gallery cannot go with --map: one tool a run"),
// or the option and the ones it needs ("vorlanth: --hashes goes only with --script,
// --script-two or --shot"). Main prints the line and ends with status 2, as for any
// command line it cannot take.
Result<RunTool> choose_tool(const Options& options, Problem& problem);

}
