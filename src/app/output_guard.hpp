#pragma once
// An output of a run that is also one of its inputs is refused before any work: writing it
// would replace what the run reads (the ROM image, a script, a member of the pack, the
// user's settings or progress) with a picture, a sound or hash lines. Files are compared
// by device and inode, so another name of the same file is caught too.
#include "app/options.hpp"
#include "app/tool.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/problem.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {

// What a run reads, as far as it is known at the time of the check.
struct RunInputs {
    std::vector<std::string> paths;              // files it reads where they exist
    std::vector<fs::FileId> read;                // files it has read (a pack folder's members)
    std::optional<std::string> imported_folder;  // the pack folder an import writes: its members
    std::optional<std::string> data_folder;      // the data folder: its own files, there or not
};

// The inputs known before any work: the ROM image, the script files, settings.zon and
// the progress file of the pack to be played when it is named (by --pack or --import),
// the folder an import writes, and the data folder's own files (settings.zon with the
// copies kept of it, and everything under saves/), whether they are there yet or not: an
// output written there would stand in the place of the user's file.
RunInputs inputs_before_work(const Options& options, const std::optional<std::string>& data_folder);

// Refuses the first output of the run's tool that is one of the inputs: "vorlanth: cannot
// write <path>: SameAsInput" in `problem`, and the error SameAsInput.
Status refuse_outputs_over_inputs(const RunTool& run, const RunInputs& inputs, Problem& problem);

// Refuses the first output of the run's tool that cannot be written, in the order the run
// would meet it (the hash file, open from the start, before the shot), before any work: a
// folder that is not there or not writable, a folder in the file's place, a file made
// read-only ("vorlanth: cannot write <path>: <ErrorName>" in `problem`, and that error).
Status refuse_unwritable_outputs(const RunTool& run, Problem& problem);

// Refuses the first output that names the file an earlier output writes, by the same name
// or another (a path to the same place, a hard or a symbolic link, whether the file exists
// yet or not): one of the two would replace the other. "vorlanth: cannot write <path>:
// SameAsOutput" in `problem`, and the error SameAsOutput. A pipe or a device, which is
// written straight, may take more than one.
Status refuse_outputs_on_one_file(const RunTool& run, Problem& problem);

}
