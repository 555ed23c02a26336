#pragma once
// The files the tools make for the user (a picture, a sound, a list of hashes): each is
// written whole or not at all.
//
// The bytes go to a temporary beside the destination (fs::create_temporary: a link is
// followed to the file it names, which keeps its mode and owner), renamed over the
// destination only when every byte is written and the file is closed without an error.
// (It is not flushed to the disk first, unlike the user's own files: a tool's output can
// be made again, and a flush costs --map a quarter of its time.) A failed or unfinished
// output is removed and leaves an older file of that name as it was; the temporary also
// goes when the process ends early, by std::exit or by a signal (base/unfinished.hpp). A
// destination that is a named pipe or a device (/dev/stdout, say) is written straight,
// since it cannot be replaced; a folder is refused with IsDir before anything is written.
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/placing.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::fs {

struct OutputFile {
    Temporary temporary;  // its file is the destination itself when written straight
    bool straight = false;
    std::vector<unsigned char> buffer;  // bytes not yet handed to the system
};

// Starts an output for `path` (relative to the current folder). The errors are the
// system's for making the temporary (AccessDenied in a read-only folder, say), or IsDir.
Result<OutputFile> create_output(std::string_view path);

// Whether create_output would start an output for `path` now, with its error when it would
// not (a folder that is not there, IsDir, AccessDenied, ...): the temporary is made and
// removed at once. A pipe or a device there passes unopened.
Status check_output(std::string_view path);

// Adds bytes; they are handed to the system in blocks of 64 KiB.
Status write_output(OutputFile& out, std::span<const unsigned char> bytes);
Status write_output(OutputFile& out, std::string_view text);

// Writes what is left, closes the file and puts it in place over the destination
// (finish_outputs of one). On any failure the temporary is removed and the destination
// keeps what it held.
Status finish_output(OutputFile& out);

// Finishes the outputs of one run as one: each is written out and closed first, and only
// when all of them are whole are they put in place together (place_temporaries, with the
// signals held), so that a run that fails leaves every destination as it held and one that
// ends well leaves all of them new. On failure `failed` is the index of the output whose
// error is returned, and every temporary is removed, but for an old file that could not be
// swapped back: an output's `temporary.left` says what its destination holds then. At most
// most_placed_together outputs.
Status finish_outputs(std::span<OutputFile* const> outputs, size_t& failed);

// Removes the temporary; the destination keeps what it held.
void abandon_output(OutputFile& out);

}
