#include "app/tool.hpp"

#include "app/messages.hpp"

#include <optional>
#include <string>

namespace vorlanth {

namespace {

// The options that ask for a tool or for one of its outputs, the one that wins first: the
// swatch ends the run before anything else, and of the others --map comes before --sound,
// --sound before --gallery, --gallery before a scripted run.
struct ToolOption {
    std::string_view name;
    std::optional<std::string_view> Options::*value;
    Tool tool;
    bool chooses;  // the option alone makes the run this tool (--hashes and --wav do not)
    bool output;   // its value is a file the tool writes
};
constexpr ToolOption tool_options[] = {
    {"--color-swatch", &Options::color_swatch_path, Tool::color_swatch, true, true},
    {"--map", &Options::map, Tool::map, true, true},
    {"--sound", &Options::sound_name, Tool::sound, true, false},
    {"--wav", &Options::wav, Tool::sound, false, true},
    {"--gallery", &Options::gallery, Tool::gallery, true, true},
    {"--script", &Options::script, Tool::script, true, false},
    {"--script-two", &Options::script_two, Tool::script, true, false},
    {"--shot", &Options::shot, Tool::script, true, true},
    {"--hashes", &Options::hashes, Tool::script, false, true},
};

// "--a", "--a or --b", "--a, --b or --c": the options that make a run `tool`.
std::string options_choosing(Tool tool) {
    std::vector<std::string_view> names;
    for (const ToolOption& o : tool_options)
        if (o.tool == tool && o.chooses) names.push_back(o.name);
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

}

Result<RunTool> choose_tool(const Options& options, Problem& problem) {
    const ToolOption* chosen = nullptr;
    for (const ToolOption& o : tool_options) {
        if (o.chooses && options.*o.value) {
            chosen = &o;
            break;
        }
    }
    RunTool run;
    if (chosen) run.tool = chosen->tool;
    for (const ToolOption& o : tool_options) {
        if (!(options.*o.value)) continue;
        if (!chosen) return stop(problem, needs_tool_line(o.name, options_choosing(o.tool)), Error::BadOptions);
        if (o.tool != chosen->tool) return stop(problem, one_tool_line(o.name, chosen->name), Error::BadOptions);
        if (o.output) run.outputs.push_back(*(options.*o.value));
    }
    // The swatch ends the run before an import would be done.
    if (run.tool == Tool::color_swatch && options.import_path)
        return stop(problem, one_tool_line("--import", chosen->name), Error::BadOptions);
    return run;
}

}
