#pragma once
// What the process puts right as it starts, before anything else runs: its standard streams
// and its environment, as every part of the program and every library it loads takes them.
#include "base/error.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vorlanth {

// Gives each of the standard streams (descriptors 0, 1 and 2) that the process was started
// without /dev/null. The system gives a new descriptor the lowest free number, so without
// this a folder or file the program opens would take a closed stream's number: a message
// would land in it, and a path through /dev/stdout or /proc/self/fd/1 would lead to it. The
// stand-in is opened against the stream's use (output for input, input for the others), so
// that the stream itself still fails every read or write as a closed one does (EBADF); a
// path through it opens /dev/null anew. Called first, before anything is opened. The error
// of the open where /dev/null cannot be opened, and NoDevice where what is there is not the
// null device (a link, a named pipe, a file, a folder, another device), which is opened
// without waiting and not kept.
Status fill_closed_standard_streams();

// Notes the descriptors the process was started with (called once the standard streams are
// filled, so that they are among them), as /proc/self/fd lists them: a path through
// /proc/self/fd/N (/dev/fd/N, /dev/stdout) then names what the shell handed the program,
// never a folder or a file the run opened itself, which took a number the shell left free.
// Where /proc cannot be read, nothing is noted, and no such path can be walked anyway.
void note_descriptors_at_start();
// Whether the process was started with `descriptor` open; true for every one where none was
// noted (a test program).
bool open_at_start(int descriptor);

// The XDG base-directory variables: a folder each, or a list of folders separated by ':'.
struct XdgVariable {
    const char* name;
    bool list = false;
};
inline constexpr XdgVariable xdg_variables[] = {
    {"XDG_DATA_HOME"},  {"XDG_CONFIG_HOME"},      {"XDG_STATE_HOME"},         {"XDG_CACHE_HOME"},
    {"XDG_RUNTIME_DIR"}, {"XDG_DATA_DIRS", true}, {"XDG_CONFIG_DIRS", true},
};

// What an XDG base-directory variable holding `value` is to hold once the paths in it that
// are not absolute (an empty one too) are taken out: none where there are none, so it stays
// as it is; else a list's absolute entries in their order, or an empty text where nothing is
// left, and the variable goes (the XDG rules read an empty value as an unset one). A list's
// absolute entries stay: the rules ignore the invalid entry alone, and a library may find
// its files through the others.
std::optional<std::string> without_relative_paths(std::string_view value, bool list);

// Takes the paths that are not absolute out of the process's own XDG base-directory
// variables (without_relative_paths), removing a variable where none is left. The rules call
// such a path invalid, and the game ignores one; a library it loads (the graphics driver's
// shader cache under SDL, say) would take it from the current folder. Called before any
// library is loaded. Memory that runs out as a list is written anew throws std::bad_alloc,
// the variable as it was.
void remove_relative_xdg_paths();

}
