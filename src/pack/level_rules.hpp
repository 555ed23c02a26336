#pragma once
// The rules that hold each level of pack.zon to the pack's areas: the areas it names
// exist, lead-in areas lead on, warps lead to worlds that exist, midpoint and end room lie
// in the last area, the slow share is an exact share, reached axes have an end room, the
// end messages fit their end, and every link leads from a reached area, in order, with
// change frames where a side pipe needs them.
#include "base/error.hpp"
#include "pack/area.hpp"
#include "pack/members.hpp"
#include "pack/pack_zon.hpp"

#include <cstdint>
#include <span>

namespace vorlanth::pack {

inline constexpr size_t max_end_message_lines = 32;

// True when a cell of the area's grid whose pixel X lies in [from, to) holds a tile whose
// mark is `mark`. False for an empty grid.
bool has_marked_tile_between(const Area& area, std::span<const Tile> tiles, TileMark mark, int64_t from, int64_t to);

// Holds every level to the areas (`areas`: the pack's areas with their grids, by number).
// The first problem of the first level that has one is stored; BadPack.
Status check_levels(const PackSource& source, const PackRecord& record, std::span<const Area> areas);

}
