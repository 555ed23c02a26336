#pragma once
// Reading an area file: the strict typed reading of its ZON text into an `Area`, and the
// whole area step of a load (read, decode the grid, apply the area rules).
#include "base/error.hpp"
#include "pack/area.hpp"
#include "pack/pack_zon.hpp"
#include "base/problem.hpp"
#include "zon/diagnostic.hpp"
#include "zon/tree.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace vorlanth::pack {

// The typed reading of an area file's root value. WrongType when the root is neither a
// record literal nor .{}; ParseZon with the diagnostic filled.
Status parse_area(const zon::Document& doc, zon::NodeIndex root, Area& out, zon::Diagnostic& diag);

// Reads an area file from its text. A ZON problem (a root that is no record gives
// "expected struct") is stored as "<file>: <line>:<col>: error: <message>\n" and gives
// BadPack.
Result<Area> read_area(std::string_view file, std::string_view text, Problem& problem);

// One area of a load: read the file, decode its rows into `grid`, then the area rules.
// `max_colours` holds the largest colour of each tile (find_tile_max_colours) and
// `repeat_group` is flow.repeat_group of params.zon.
Result<Area> load_area(std::string_view file, std::string_view text, std::span<const Tile> tiles,
                       std::span<const uint8_t> max_colours, uint32_t repeat_group, Problem& problem);

}
