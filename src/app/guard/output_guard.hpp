#pragma once
// The files a run writes (a tool's outputs) are found and checked once, before any work,
// and written where they were checked: the guard hands each tool its outputs with the
// folder each lands in held open, so that no change of links between the check and the
// write can move an output onto another file. A tool writes only what it is handed here,
// each output in its place in the tool's record of outputs (tool.hpp): the guard alone
// holds the key that finds an output's place (fs::OutputKey), and the file layer's other
// writers take keys that no tool holds (fs::WriteKey).
//
// An output is refused when it would replace what the run reads (the ROM image, a script,
// a member of the pack) or what the game keeps in its data folder (settings.zon, the
// progress files and the copies kept of them, wherever links put them), when two outputs
// are one file, or when it cannot be written.
#include "app/guard/output_rules.hpp"
#include "app/options.hpp"
#include "app/tool.hpp"
#include "base/data_folder.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/output_file.hpp"
#include "base/paths.hpp"
#include "base/problem.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {

// The inputs known before any work: the ROM image and the script files where they exist,
// the pack folder an import replaces, and the data folder's own files, whether they are
// there yet or not: settings.zon, saves/builtin.zon and every saves/packs/<pack>.zon, with
// the copies kept of each, and where one of them is a symbolic link, the file it leads to
// and the copies kept beside it. The data folder is the one the run holds (none: the run
// has no data folder), looked at through its handle. Every path is followed through the
// run's `names`, as the outputs are. It costs a look at each of these and one listing of
// saves/packs, whatever else the data folder holds.
RunInputs inputs_before_work(const Options& options, const DataFolder* data, fs::Lookups& names);

// An output of the run, checked: its path as the command line gave it (for the messages),
// where it is written, and where that is as the check found it (for the checks against the
// inputs found later). The tools are handed these, in their records of RunOutputs.
struct CheckedOutput {
    std::string_view path;
    fs::OutputTarget target;
    OutputPlace place;
};

using CheckedOutputs = RunOutputs<CheckedOutput>;

// The run's outputs found and checked, before any work: what each is, found once, and then
// judged by the guard's rules (first_refusal, output_rules.hpp), in this order:
// - one that is an input: "vorlanth: cannot write <path>: SameAsInput";
// - one that is the file of an earlier output, by the same name or another (a hard or a
//   symbolic link): "... SameAsOutput"; a pipe, a device or a socket, written straight,
//   may take more than one;
// - one that cannot be written, in the order the run would meet it (the hash file, open
//   from the start, before the shot): a folder that is not there or not writable, a folder
//   in the file's place, a file made read-only, a socket the process has not open
//   ("... <ErrorName>").
// Each output's path is followed through the run's `names`, which the data folder and the
// inputs were looked up through. The line goes into `problem`, and the error is returned.
// Each output is handed over in its tool's record as it was named.
Result<CheckedOutputs> check_outputs(const RunTool& run, const RunInputs& inputs, fs::Lookups& names,
                                     Problem& problem);

// Refuses the first output that is one of `inputs` ("vorlanth: cannot write <path>:
// SameAsInput"), judged by where the check found it, with no new look: for the inputs the
// run finds after the check (the members of the loaded pack).
Status refuse_outputs_over_inputs(const CheckedOutputs& checked, const RunInputs& inputs, Problem& problem);

}
