#include "app/tool.hpp"

#include "app/messages.hpp"

#include <algorithm>
#include <array>
#include <string>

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

// The name of the option that sets `field`.
std::string_view option_name(std::optional<std::string_view> Options::*field) {
    for (const OptionRow& o : option_table)
        if (o.text == field) return o.name;
    return {};
}

// Whether the file the option `field` names is open from the run's start.
bool opened_at_start(std::optional<std::string_view> Options::*field) {
    for (const OptionRow& o : option_table)
        if (o.text == field) return o.opened_at_start;
    return false;
}

}

Result<RunTool> choose_tool(const Options& options, Problem& problem) {
    if (options.output_twice) return stop(problem, output_twice_line(*options.output_twice), Error::BadOptions);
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
        return stop(problem, one_tool_line(option_name(&Options::import_path), chosen->name), Error::BadOptions);
    // A tool's required output is the option that chose it, given; an optional one is taken
    // where the command line gives it.
    const ToolOutput named{*(options.*chosen->text), chosen->opened_at_start};
    const auto given = [&](std::optional<std::string_view> Options::*field) -> std::optional<ToolOutput> {
        if (!(options.*field)) return std::nullopt;
        return ToolOutput{*(options.*field), opened_at_start(field)};
    };
    switch (chosen->tool) {
    case Tool::window: break;
    case Tool::color_swatch: return RunTool{chosen->tool, SwatchOutputs<ToolOutput>{named}};
    case Tool::map: return RunTool{chosen->tool, MapOutputs<ToolOutput>{named}};
    case Tool::sound: return RunTool{chosen->tool, SoundOutputs<ToolOutput>{given(&Options::wav)}};
    case Tool::gallery: return RunTool{chosen->tool, GalleryOutputs<ToolOutput>{named}};
    case Tool::script:
        return RunTool{chosen->tool, ScriptOutputs<ToolOutput>{given(&Options::shot), given(&Options::hashes)}};
    }
    return RunTool{};
}

}
