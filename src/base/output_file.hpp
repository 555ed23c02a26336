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
//
// Where an output goes is found once, before any work (find_output_target), and it is
// written there: the folder it lands in is held open from then on, so that no change of
// links between the check and the write can move it elsewhere.
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/paths.hpp"
#include "base/placing.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlanth {
struct OutputGuardKeys;  // app/guard/output_guard.cpp
}

namespace vorlanth::fs {

// The right to find where an output lands, and so to make an output target: the output
// guard's (its constructor is the guard's alone), so that a tool does not, by mistake,
// write elsewhere than where the guard looked. scripts/check-source refuses any other
// source that names the guard's keys, and the build any library but the file layer's
// whose objects go round the layer by the system's own calls (scripts/check-objects).
class OutputKey {
    constexpr OutputKey() = default;
    friend vorlanth::OutputGuardKeys;
    friend vorlanth::testing::FileKeys;
};

class OutputTarget;

// An output under way: its bytes go to a temporary beside the destination, or straight to
// a pipe, a device or a socket. Only create_output starts one, at a target.
class OutputFile {
public:
    // The file it writes: a temporary, whose names are the lines' of an output not put in
    // place, or (written straight) the destination itself.
    const Temporary& temporary() const { return temporary_; }

private:
    OutputFile(Temporary temporary, bool straight) : temporary_(std::move(temporary)), straight_(straight) {}
    friend Result<OutputFile> create_output(OutputTarget& target);
    friend Status write_output(OutputFile& out, std::span<const unsigned char> bytes);
    friend Status finish_outputs(std::span<OutputFile* const> outputs, size_t& failed);

    Temporary temporary_;
    bool straight_ = false;
    std::vector<unsigned char> buffer_;  // bytes not yet handed to the system
};

// Where an output is to be written, as found before any work. A file lands in `landing`
// (its folder held open), where a temporary replaces what the landing found at its name,
// and nothing else. A pipe, a device or a socket is written straight: through a second
// handle of one the process has open already (standard output, say); else a named pipe or
// a device is the one the landing found, held by its place (not opened), and opened when
// the output starts, only if its name in `landing` still holds it. Made with the output
// guard's key, read by anyone, and written at by create_output alone.
class OutputTarget {
public:
    // `handle`: straight, and open in the process already.
    OutputTarget(OutputKey, Landing landing, Stamp found, bool straight, File handle)
        : landing_(std::move(landing)), found_(found), straight_(straight), handle_(std::move(handle)) {}
    const Landing& landing() const { return landing_; }
    const Stamp& found() const { return found_; }  // what the path led to (exists is false: nothing yet)
    bool straight() const { return straight_; }    // a pipe, a device or a socket
    // Straight and not open: the file found, held by its place only.
    const File& held() const { return landing_.found; }

private:
    friend Result<OutputFile> create_output(OutputTarget& target);

    Landing landing_;
    Stamp found_;
    bool straight_ = false;
    File handle_;
};

// Finds where an output given by `path` (relative to the current folder) lands, through
// the run's `names`: a link at its end is followed to the file it names, which keeps its
// place as the link's. Errors: IsDir for a folder, NoDevice for a socket the process does
// not have open (it cannot be opened by its name), and the system's for a path that leads
// nowhere (FileNotFound for a folder that is not there, NotDir, SymLinkLoop, AccessDenied,
// ...).
Result<OutputTarget> find_output_target(OutputKey key, Lookups& names, std::string_view path);

// The same file, by whatever name: one file in one folder, or one file by two names.
bool same_output_file(const OutputTarget& a, const OutputTarget& b);

// Whether an output could be started at `target` now, with its error when it could not
// (AccessDenied in a folder the process may not write, a file made read-only, IsDir, ...):
// a temporary is made and removed at once. A pipe, a device or a socket passes unopened.
Status check_output(const OutputTarget& target);

// Starts the output at `target`, which it takes over: a temporary in the target's folder,
// or the pipe, device or socket itself (opened now unless it was open: a named pipe waits
// for its reader, on the pipe found). Where the name no longer holds what was found there
// (a file, a named pipe or a device; or nothing), PathAlreadyExists, and what stands there
// is not opened.
Result<OutputFile> create_output(OutputTarget& target);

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

}
