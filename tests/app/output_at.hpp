#pragma once
// A tool's outputs, checked by the program's guard: the program hands its tools only outputs
// the guard checked, and a test of a tool alone has the guard check its own.
#include "app/guard/output_guard.hpp"
#include "app/tool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace vorlanth::testing {

// The output at `path`, checked as the guard checks a run's outputs (with no data folder
// and no inputs). `path` must outlive the output, which names it in its messages.
inline Result<CheckedOutput> output_at(const std::string& path) {
    Problem problem;
    fs::Lookups names;
    Result<CheckedOutputs> checked =
        check_outputs(RunTool{ToolOutputs<Tool::map, ToolOutput>{{ToolOutput{path}}}}, RunInputs{}, names, problem);
    if (!checked) return fail(checked.error());
    return std::move(std::get<ToolOutputs<Tool::map, CheckedOutput>>(*checked).get<&Options::map>());
}

// The outputs that `options` ask for, checked as the program checks them (with no data
// folder). The options must outlive them.
inline CheckedOutputs checked_outputs(const Options& options) {
    Problem problem;
    const Result<RunTool> tool = choose_tool(options, problem);
    EXPECT_TRUE(tool) << problem.text;
    if (!tool) return {};
    fs::Lookups names;
    Result<CheckedOutputs> checked = check_outputs(*tool, inputs_before_work(options, nullptr, names), names, problem);
    EXPECT_TRUE(checked) << problem.text;
    return checked ? std::move(*checked) : CheckedOutputs{};
}

// The same for a scripted run: its shot and hash file (none for a run that is no scripted run).
inline ToolOutputs<Tool::script, CheckedOutput> script_outputs(const Options& options) {
    CheckedOutputs checked = checked_outputs(options);
    if (auto* script = std::get_if<ToolOutputs<Tool::script, CheckedOutput>>(&checked)) return std::move(*script);
    return {};
}

}
