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

// The row of the text option that sets `field`, found by the build (a field no row sets
// does not build).
consteval const OptionRow& row_of(std::optional<std::string_view> Options::*field) {
    for (const OptionRow& o : option_table)
        if (o.text == field) return o;
    throw "no row of the option table sets this field";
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
        return stop(problem, one_tool_line(row_of(&Options::import_path).name, chosen->name), Error::BadOptions);
    // A tool's required output is the option that chose it, given; an optional one is taken
    // where the command line gives it.
    const ToolOutput named{*(options.*chosen->text), chosen->opened_at_start};
    const auto given = [&](const OptionRow& row) -> std::optional<ToolOutput> {
        if (!(options.*row.text)) return std::nullopt;
        return ToolOutput{*(options.*row.text), row.opened_at_start};
    };
    switch (chosen->tool) {
    case Tool::window: break;
    case Tool::color_swatch: return RunTool{chosen->tool, SwatchOutputs<ToolOutput>{named}};
    case Tool::map: return RunTool{chosen->tool, MapOutputs<ToolOutput>{named}};
    case Tool::sound: return RunTool{chosen->tool, SoundOutputs<ToolOutput>{given(row_of(&Options::wav))}};
    case Tool::gallery: return RunTool{chosen->tool, GalleryOutputs<ToolOutput>{named}};
    case Tool::script:
        return RunTool{chosen->tool,
                       ScriptOutputs<ToolOutput>{given(row_of(&Options::shot)), given(row_of(&Options::hashes))}};
    }
    return RunTool{};
}

}
