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

// A place a path leads to, whether it is there yet or not: the deepest folder on its way
// that exists (after links), and the names after it. Two paths to one place give the same.
struct FilePlace {
    fs::FileId folder;
    std::vector<std::string> rest;
    bool operator==(const FilePlace&) const = default;
};

// A file the game writes, named in its folder, with the copies it keeps of it beside it.
struct OwnFile {
    FilePlace folder;
    std::string name;
};

// What a run reads, as far as it is known at the time of the check.
struct RunInputs {
    std::vector<std::string> paths;              // files it reads where they exist
    std::vector<fs::FileId> read;                // files it has read (a pack folder's members) or
                                                 // that are the game's (a file under saves/)
    std::optional<std::string> imported_folder;  // the pack folder an import writes: its members
    // The data folder's own files, there or not, where they really are: folders whose every
    // entry is the game's (saves/), and files with the copies kept beside them.
    std::vector<FilePlace> own_folders;
    std::vector<OwnFile> own_files;
};

// The inputs known before any work: the ROM image, the script files, settings.zon and
// the progress file of the pack to be played when it is named (by --pack or --import),
// the folder an import writes, and the data folder's own files, whether they are there yet
// or not: settings.zon with the copies kept of it, everything under saves/, and where
// settings.zon or a progress file is a symbolic link, the file it leads to and the copies
// kept beside that. An output written there would stand in the place of the user's file.
RunInputs inputs_before_work(const Options& options, const std::optional<std::string>& data_folder);

// Refuses the first output of the run's tool that is one of the inputs, by any path that
// leads to it (links to it or to a folder on its way, link chains, "..") and whether it is
// there yet or not: "vorlanth: cannot write <path>: SameAsInput" in `problem`, and the
// error SameAsInput.
Status refuse_outputs_over_inputs(const RunTool& run, const RunInputs& inputs, Problem& problem);

// Refuses the first output of the run's tool that cannot be written, in the order the run
// would meet it (the hash file, open from the start, before the shot), before any work: a
// folder that is not there or not writable, a folder in the file's place, a file made
// read-only ("vorlanth: cannot write <path>: <ErrorName>" in `problem`, and that error).
Status refuse_unwritable_outputs(const RunTool& run, Problem& problem);

// Refuses the first output that names the file an earlier output writes, by the same name
// or another (a path to the same place, a hard or a symbolic link, whether the file exists
// yet or not): one of the two would replace the other. "vorlanth: cannot write <path>:
// SameAsOutput" in `problem`, and the error SameAsOutput. A path that opens a pipe or a
// device (/dev/stdout on a pipe or a terminal), which is written straight, may take more
// than one.
Status refuse_outputs_on_one_file(const RunTool& run, Problem& problem);

}
