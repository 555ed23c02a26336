// The run's tool, decided once from the command line with the files it writes: what the
// hand-over runs, whether the run opens the window, and which outputs are checked.
#include "app/tool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {
namespace {

TEST(Tool, EachCommandLineRunsOneToolAndWritesItsOutputs) {
    struct Case {
        std::vector<std::string_view> args;
        Tool tool;
        std::vector<std::string_view> outputs;  // the hash file, open from the start, marked "+"
    };
    const Case cases[] = {
        {{}, Tool::window, {}},
        {{"--frames", "5", "--players", "2", "--data", "d"}, Tool::window, {}},
        {{"--color-swatch", "c.png", "1", "--data", "d", "--pack", "p"}, Tool::color_swatch, {"c.png"}},
        {{"--map", "m.png", "--area", "2"}, Tool::map, {"m.png"}},
        {{"--sound", "coin"}, Tool::sound, {}},
        {{"--wav", "w.wav", "--sound", "coin", "--frames", "9"}, Tool::sound, {"w.wav"}},
        {{"--gallery", "g.png"}, Tool::gallery, {"g.png"}},
        {{"--script", "r1"}, Tool::script, {}},
        {{"--script-two", "r1"}, Tool::script, {}},
        {{"--shot", "s.png"}, Tool::script, {"s.png"}},
        {{"--hashes", "h.txt", "--script", "r1", "--shot", "s.png"}, Tool::script, {"s.png", "+h.txt"}},
        // An import is done first, then the one tool runs.
        {{"--import", "game.nes", "--map", "m.png"}, Tool::map, {"m.png"}},
        {{"--import", "game.nes", "--script", "r1", "--hashes", "h.txt"}, Tool::script, {"+h.txt"}},
        {{"--import", "game.nes"}, Tool::window, {}},
        // A repeated option that is no output is one option: its last value counts.
        {{"--map", "a.png", "--data", "d", "--pack", "p", "--data", "e", "--pack", "q"}, Tool::map, {"a.png"}},
        {{"--sound", "coin", "--sound", "jump_small", "--wav", "w.wav"}, Tool::sound, {"w.wav"}},
    };
    for (const Case& c : cases) {
        const std::optional<Options> options = parse_options(c.args);
        ASSERT_TRUE(options);
        Problem problem;
        const Result<RunTool> run = choose_tool(*options, problem);
        const std::string what = c.args.empty() ? "no options" : std::string(c.args[0]);
        ASSERT_TRUE(run) << what << ": " << problem.text;
        EXPECT_EQ(tool_of(*run), c.tool) << what;
        std::vector<std::string> outputs;
        each_output(run->outputs,
                    [&](const ToolOutput& o) { outputs.push_back((o.opened_at_start ? "+" : "") + std::string(o.path)); });
        EXPECT_EQ(outputs, std::vector<std::string>(c.outputs.begin(), c.outputs.end())) << what;
        EXPECT_EQ(is_window_less(*run), c.tool != Tool::window) << what;
        EXPECT_FALSE(problem.set) << what;
    }
}

}
}
