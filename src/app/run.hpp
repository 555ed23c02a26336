#pragma once
// The program's own main operation: from the command line to one tool or the window.
#include "app/options.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"
#include "base/files.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorlanth {

// The environment values the program reads.
struct Environment {
    std::optional<std::string> appdata;
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> home;
};

// The data folder: --data, else "vorlanth" under APPDATA; where APPDATA is not set, the
// platform's own place for application data ($XDG_DATA_HOME/vorlanth, else
// $HOME/.local/share/vorlanth). None when nothing names one. Empty values count as unset, and
// so does a relative XDG_DATA_HOME, which the XDG base directory rules call invalid.
std::optional<std::string> find_data_folder(const Options& options, const Environment& env);

// The pack a run plays: the built-in one (no folder) or an opened pack folder.
struct PackChoice {
    std::optional<std::string> folder_path;
    fs::Dir folder;
};

// Among the entries of a "packs" folder, the folder whose name sorts first by unsigned
// bytes; none when it holds no folder.
std::optional<std::string> first_pack_name(std::span<const fs::DirEntry> entries);

// Runs the program on the arguments after the program name. A command line it cannot
// take gives BadOptions; a run that stops with a message of its own leaves it in
// `problem`. The caller prints either, or else "vorlanth: <ErrorName>" for an error, after
// the warnings left in `problem`. Memory that runs out where no operation of the run
// catches it to go on without what it could not make gives OutOfMemory.
Status run_program(std::span<const std::string_view> args, const Environment& env, Problem& problem);

// The one place where the program ends, main's whole work: the standard streams the
// process was started without given /dev/null (fill_closed_standard_streams; where that
// cannot be opened or is not the null device, "vorlanth: cannot open /dev/null:
// <ErrorName>" and status 1, NoDevice for the latter), the
// environment read, with the relative paths of its XDG folders taken out first
// (remove_relative_xdg_paths), then run_program on the process's arguments and
// environment, then the warnings the run kept and has not shown, and the exit status: 0
// when the run went well, else 1 after the run's message (or "vorlanth: <ErrorName>"), or 2
// after the usage text for a command line it cannot take. Memory that runs out while the
// environment is read gives "vorlanth: failed to parse environment variables: OutOfMemory"
// and status 1; before the run or after it otherwise (the argument list, the last line),
// "vorlanth: OutOfMemory" and status 1.
int run_main(int argc, const char* const* argv);

}
