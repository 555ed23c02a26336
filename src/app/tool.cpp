#include "app/tool.hpp"

#include "app/messages.hpp"

#include <string>

namespace vorlanth {

namespace {

// "--a", "--a or --b", "--a, --b or --c": the options that make a run `tool`.
std::string options_choosing(Tool tool) {
    std::vector<std::string_view> names;
    for (const TextOption& o : text_options())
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
    for (const TextOption& o : text_options())
        if (o.field == field) return o.name;
    return {};
}

}

Result<RunTool> choose_tool(const Options& options, Problem& problem) {
    if (options.output_twice) return stop(problem, output_twice_line(*options.output_twice), Error::BadOptions);
    // The first option of the table that chooses a tool wins.
    const TextOption* chosen = nullptr;
    for (const TextOption& o : text_options()) {
        if (o.chooses && options.*o.field) {
            chosen = &o;
            break;
        }
    }
    RunTool run;
    if (chosen) run.tool = chosen->tool;
    for (const TextOption& o : text_options()) {
        if (o.tool == Tool::window || !(options.*o.field)) continue;
        if (!chosen) return stop(problem, needs_tool_line(o.name, options_choosing(o.tool)), Error::BadOptions);
        if (o.tool != chosen->tool) return stop(problem, one_tool_line(o.name, chosen->name), Error::BadOptions);
        if (o.output) run.outputs.push_back({.option = o.field, .path = *(options.*o.field), .opened_at_start = o.opened_at_start});
    }
    // The swatch ends the run before an import would be done.
    if (run.tool == Tool::color_swatch && options.import_path)
        return stop(problem, one_tool_line(option_name(&Options::import_path), chosen->name), Error::BadOptions);
    return run;
}

}
