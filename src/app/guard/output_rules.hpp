#pragma once
// The output guard's rules: which output of a run is refused, and why, judged from what the
// guard's looks found (output_guard.hpp gathers it once, through the file layer). The rules
// look at no file themselves: they compare what was found, so each can be tried on facts
// alone, without a disk.
#include "base/error.hpp"
#include "base/files.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {

// Names the game reads, writes or keeps in one folder, the folder known by where it really
// is.
struct OwnNames {
    enum class Kind : unsigned char {
        exactly,         // the name itself (a folder the game makes: saves, saves/packs)
        with_copies,     // a file with the copies kept of it (fs::is_kept_name)
        progress_files,  // every "<pack>.zon" with its copies (saves/packs)
        every_name,      // the folder an import replaces whole
    };
    fs::FileId folder;
    std::string name;  // exactly, with_copies: the name
    Kind kind = Kind::exactly;
};

// What a run reads or keeps, as far as it is known at the time of a check.
struct RunInputs {
    std::vector<fs::FileId> read;  // files it reads or keeps, by any of their names
    std::vector<OwnNames> own;     // names of its own in the folders they are in
};

// Whether `name` is a pack's progress file in saves/packs: "<pack>.zon", the pack's name
// not empty.
bool is_progress_file_name(std::string_view name);

// Where an output lands, or where what stands in the way of one stands, as it was found.
struct OutputPlace {
    // The folder its name is in. None for a pipe, a device or a socket, written straight,
    // which is no name of the game's, and for a folder in the way that its path names by
    // its form (".."): these are only the file they are.
    std::optional<fs::FileId> folder;
    std::string name;
    // The names of which `name` is the file itself or a copy the game keeps of it, the name
    // itself first: "x.zon.bad.2" is x.zon.bad.2 and a copy of x.zon.
    std::vector<std::string> copy_of;
    // The file that stands at the name; none where nothing does.
    std::optional<fs::FileId> file;
};

// What the guard found of one output of the run.
struct OutputFacts {
    // Where it lands. Where it cannot be found: where the folder it names stands (IsDir), or
    // the first file its path takes for a folder (NotDir); none for another cause.
    std::optional<OutputPlace> place;
    // An earlier output of the run that is its file, by the same name or another; never a
    // pipe, a device or a socket, which may take more than one.
    std::optional<size_t> same_file_as;
    // Whether it can be written, or why not: the error its look met, or a trial
    // temporary's in its folder. None while it is not known: no trial is made for a run that
    // is refused before it.
    std::optional<Status> writable;
    bool opened_at_start = false;  // open from the run's start (the hash file)
};

// Whether an output at `place` would replace one of `inputs`: the file there is one the run
// reads or keeps, by any name, or the name is one of the game's own in that folder.
bool is_input(const OutputPlace& place, const RunInputs& inputs);

// An output refused: its place among the run's outputs, and the cause.
struct Refusal {
    size_t output = 0;
    Error cause = Error::Unexpected;
};

// The output the run refuses first, none where every one can be written. In this order,
// each over the outputs in the order given:
// - one whose place is an input: SameAsInput, whatever else would stop it;
// - one that is the file of an earlier one: SameAsOutput;
// - one that cannot be written, with its cause: those open from the run's start first,
//   the order the run would meet them in; one whose writing is not known yet is not refused.
std::optional<Refusal> first_refusal(std::span<const OutputFacts> outputs, const RunInputs& inputs);

}
