#pragma once
// Loading a whole pack, member by member in a fixed order, each record held to its own
// rules and to the members read before it. The first problem stops the load: its text is
// stored in the source's problem slot and the load gives BadPack. A load that runs out of
// memory gives OutOfMemory and stores nothing.
#include "base/error.hpp"
#include "pack/members.hpp"
#include "pack/pack.hpp"


namespace vorlanth::pack {

Result<Pack> load_pack(const PackSource& source);

}
