#pragma once
// Loading a whole pack, member by member in a fixed order, each record held to its own
// rules and to the members read before it. The first problem stops the load: its text is
// stored in the source's problem slot and the load gives BadPack. A load that runs out of
// memory gives OutOfMemory and stores nothing.
#include "base/error.hpp"
#include "pack/members.hpp"
#include "pack/pack.hpp"

#include <span>
#include <string>
#include <string_view>

namespace vorlanth::pack {

Result<Pack> load_pack(const PackSource& source);

// What the command line's pack step needs: the built-in pack (`builtin`, e.g.
// pack_files_of(builtin::members())) when `folder` is empty, otherwise the pack in that
// folder (relative to the current folder). On failure it
// prints the shell's message and gives the exit status 1:
//     "vorlanth: cannot open <folder>: <ErrorName>"
//     "vorlanth: the pack is broken: <problem>"
// and for any other error "vorlanth: <ErrorName>".
struct CliPack {
    std::optional<Pack> pack;
    int exit_status = 0;  // 0 when the pack loaded
};
CliPack load_pack_for_cli(std::string_view folder, std::span<const PackFile> builtin);

}
