#include "app/tool.hpp"

#include "app/messages.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace vorlanth {

namespace {

// The options of the tools: the tools in the order in which they win, and each one's options
// in the table's order.
constexpr size_t tool_row_count =
    static_cast<size_t>(std::ranges::count_if(option_table, [](const OptionRow& o) { return o.tool != Tool::window; }));
constexpr std::array<const OptionRow*, tool_row_count> tool_rows = [] {
    std::array<const OptionRow*, tool_row_count> rows{};
    size_t n = 0;
    for (Tool tool : window_less_tools)
        for (const OptionRow& o : option_table)
            if (o.tool == tool) rows[n++] = &o;
    return rows;
}();

// "--a", "--a or --b", "--a, --b or --c": the options that make a run `tool`.
std::string options_choosing(Tool tool) {
    std::vector<std::string_view> names;
    for (const OptionRow& o : option_table)
        if (o.tool == tool && o.chooses) names.push_back(o.name);
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// The row of the text option that sets `field`, found by the build: a field no row sets
// stops it, with the field on the line before the message.
template <std::optional<std::string_view> Options::*field>
const OptionRow& row_of() {
    constexpr size_t row = row_setting(field);
    static_assert(row < std::size(option_table),
                  "no row of the option table (app/options.hpp) sets the field named above: the option needs its row");
    return option_table[row];
}

// The record of outputs of `tool` (its place in RunOutputs), with each output the command
// line names.
template <size_t place>
RunOutputs<ToolOutput> record_named_at(const Options& options) {
    constexpr Tool tool = static_cast<Tool>(place);
    ToolOutputs<tool, ToolOutput> record;
    for (size_t i = 0; i < output_rows<tool>.size(); ++i) {
        const OptionRow& row = *output_rows<tool>[i];
        if (options.*row.text) record.outputs[i] = ToolOutput{*(options.*row.text), row.opened_at_start};
    }
    return record;
}

template <size_t... place>
RunOutputs<ToolOutput> record_named(Tool tool, const Options& options, std::index_sequence<place...>) {
    constexpr std::array makers{&record_named_at<place>...};
    return makers[std::to_underlying(tool)](options);
}

// The same for the tool a command line chose: a required output (output_is_required) is
// the option that chose the tool, and so is given.
RunOutputs<ToolOutput> record_named(Tool tool, const Options& options) {
    return record_named(tool, options, std::make_index_sequence<tool_count>());
}

}

Result<RunTool> choose_tool(const Options& options, Problem& problem) {
    if (options.output_twice) return stop(problem, output_twice_line(*options.output_twice), Error::BadOptions);
    for (const OptionRow& o : option_table) {
        if (names_a_path(o) && options.*o.text && (options.*o.text)->empty())
            return stop(problem, empty_path_line(o.name), Error::BadOptions);
    }
    // The first option that chooses a tool wins.
    const OptionRow* chosen = nullptr;
    for (const OptionRow* o : tool_rows) {
        if (o->chooses && options.*o->text) {
            chosen = o;
            break;
        }
    }
    for (const OptionRow* o : tool_rows) {
        if (!(options.*o->text)) continue;
        if (!chosen) return stop(problem, needs_tool_line(o->name, options_choosing(o->tool)), Error::BadOptions);
        if (o->tool != chosen->tool) return stop(problem, one_tool_line(o->name, chosen->name), Error::BadOptions);
    }
    if (!chosen) return RunTool{};
    // The swatch ends the run before an import would be done.
    if (chosen->tool == Tool::color_swatch && options.import_path)
        return stop(problem, one_tool_line(row_of<&Options::import_path>().name, chosen->name), Error::BadOptions);
    return RunTool{record_named(chosen->tool, options)};
}

}
