#pragma once
// Loading a whole pack, member by member in a fixed order, each record held to its own
// rules and to the members read before it. The first problem stops the load: its text is
// stored in the source's problem slot and the load gives BadPack. A load that runs out of
// memory gives OutOfMemory and stores nothing: every step below lets std::bad_alloc pass
// up to load_pack, the one place that catches it (base/out_of_memory.hpp), and a problem
// is stored only once its text is whole.
#include "base/error.hpp"
#include "pack/members.hpp"
#include "pack/pack.hpp"

#include <cstdint>

namespace vorlanth::pack {

// At most this many area files: areas are numbered in 16 bits wherever a pack names one.
inline constexpr uint64_t max_pack_areas = 65536;
// The areas of a pack hold at most this many cells together (64 areas of the largest
// size), counted once for every name in pack.zon's `areas`: an area file named many times
// is read once, but each entry keeps its own grid.
inline constexpr uint64_t max_pack_cells = uint64_t{1} << 22;

Result<Pack> load_pack(const PackSource& source);

}
