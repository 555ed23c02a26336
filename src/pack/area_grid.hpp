#pragma once
// The tile grid of an area: its `rows`, two hexadecimal digits a cell, decoded into 16-bit
// tile numbers, each cell held to the tiles of pack.zon and the area's palettes.
#include "base/error.hpp"
#include "pack/area.hpp"
#include "pack/pack_zon.hpp"
#include "base/problem.hpp"
#include "pack/sheet.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorlanth::pack {

inline constexpr uint64_t max_area_rows = 65535;
inline constexpr uint64_t max_area_columns = 65535;
inline constexpr uint64_t max_area_cells = 65536;

// The largest pixel value (index 0 counts too) in the top `rows` rows of the 16-pixel-wide
// cell of `graphic` on the tile sheet; rows below the sheet's bottom are skipped; 0 for a
// sheet narrower than 16.
uint8_t find_cell_max_colour(const Sheet& sheet, uint16_t graphic, uint32_t rows);

// The same over the whole 16 x 16 cell.
inline uint8_t find_graphic_max_colour(const Sheet& sheet, uint16_t graphic) {
    return find_cell_max_colour(sheet, graphic, 16);
}

// The largest colour of every tile's graphic, by tile number; made once per load.
std::vector<uint8_t> find_tile_max_colours(const Sheet& sheet, std::span<const Tile> tiles);

// Decodes the area's `rows` into its grid. `max_colours` holds the largest colour of each
// tile (find_tile_max_colours). The first problem is stored as "<file>: <problem>" and
// gives BadPack.
Result<AreaGrid> decode_area_grid(std::string_view file, const Area& area, std::span<const Tile> tiles,
                                  std::span<const uint8_t> max_colours, Problem& problem);

}
