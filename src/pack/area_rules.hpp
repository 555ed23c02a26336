#pragma once
// The rules an area is held to right after its grid is decoded: the start lies in the area,
// the placements are few enough, suit their kinds and stand where the game can reach them,
// pulley lifts come in pairs, and swarms, currents, the glow, the warp zone, checkpoints
// and camera holds lie in the area and are well formed. A position that the area does not
// bound (a centre, a hard X, the warp zone's text) keeps within what the engine can hold.
#include "base/error.hpp"
#include "pack/area.hpp"
#include "base/problem.hpp"

#include <cstdint>
#include <string_view>

namespace vorlanth::pack {

inline constexpr size_t max_placements = 512;
inline constexpr size_t max_swarms = 64;

// Applies the area rules in their order; the first that fails stores
// "<file>: <problem>" in the problem slot and gives BadPack. `repeat_group` is
// flow.repeat_group of params.zon, the number of checkpoints in one group.
Status check_area_rules(std::string_view file, const Area& area, uint16_t row_count,
                        uint16_t column_count, uint32_t repeat_group, Problem& problem);

}
