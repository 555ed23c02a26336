#pragma once
// A tool's output at a path, found as the program's guard finds its outputs: the program
// hands its tools only outputs the guard checked, and a test of a tool alone makes its own.
#include "app/tools/output_guard.hpp"
#include "app/tool.hpp"
#include "base/output_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace vorlanth::testing {

inline fs::OutputTarget target_at(const std::string& path) {
    Result<fs::OutputTarget> target = fs::find_output_target(path);
    EXPECT_TRUE(target) << path << ": " << error_name(target.error());
    return target ? std::move(*target) : fs::OutputTarget{};
}

// `path` must outlive the output, which names it in its messages.
inline CheckedOutput output_at(const std::string& path) { return {.path = path, .target = target_at(path)}; }

// The outputs that `options` ask for, checked as the program checks them (with no data
// folder). The options must outlive them.
inline CheckedOutputs checked_outputs(const Options& options) {
    Problem problem;
    const Result<RunTool> tool = choose_tool(options, problem);
    EXPECT_TRUE(tool) << problem.text;
    if (!tool) return {};
    Result<CheckedOutputs> checked = check_outputs(*tool, inputs_before_work(options, nullptr), problem);
    EXPECT_TRUE(checked) << problem.text;
    return checked ? std::move(*checked) : CheckedOutputs{};
}

// The same for a scripted run: its shot and hash file (none for a run that is no scripted run).
inline ScriptOutputs<CheckedOutput> script_outputs(const Options& options) {
    CheckedOutputs checked = checked_outputs(options);
    if (auto* script = std::get_if<ScriptOutputs<CheckedOutput>>(&checked)) return std::move(*script);
    return {};
}

}
