#pragma once
// Map cells and tile graphics: a cell's tile in its area palette, with the palette's
// colour cycling (glow), the coin left in a cell and the halves that the pulley lifts
// cover with the backdrop and the rope.
#include "draw/target.hpp"
#include "pack/pack.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace vorlanth::draw {

// The level map as drawing reads it: tile numbers and their marks row by row, the cell of
// (column c, row r) at r * columns + c. 0xFFFF is no tile.
struct CellMap {
    std::span<const uint16_t> cells{};
    std::span<const uint16_t> marks{};
    uint16_t rows = 0;
    uint16_t columns = 0;
};

inline constexpr uint16_t no_tile = 0xFFFF;

// The bits of a cell's mark word.
inline constexpr uint16_t mark_half_mask = 0x3;   // bits 0-1 the upper half, 2-3 the lower
inline constexpr uint16_t mark_half_rope = 2;      // covered with the backdrop and the rope
inline constexpr uint16_t mark_coin_left = 0x10;  // the area's coin_left graphic is drawn over it
inline constexpr int mark_coin_palette_shift = 5;

// The colours to draw area palette `palette` with at `frame`: the palette itself, or, when
// the area's glow cycles a colour of it, a copy in `buffer` with that colour replaced.
// Empty when the area has no such palette.
std::span<const uint32_t> apply_glow(const pack::Area& area, size_t palette, uint32_t frame,
                                     std::array<uint32_t, 16>& buffer);

// Draws the top `rows` rows (16, or 8 for a half cell) of tile-sheet graphic `graphic` at
// (x, y) in area palette `palette`. Sheet value 0 is transparent; a value the palette
// does not hold is skipped.
void draw_tile_graphic(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area,
                       uint32_t graphic, size_t palette, int64_t x, int64_t y, int rows, uint32_t frame);

// Draws map cell (column, row) at (x, y): its tile's graphic (none for tile 0 or no tile),
// the coin left in it, and the halves covered with the backdrop and the rope. A cell
// outside the map draws nothing.
void draw_cell(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area, const CellMap& map,
               int64_t column, int64_t row, int64_t x, int64_t y, uint32_t frame);

// Draws the cells of columns [first_column, end_column) in every row of the map, cell
// (c, r) at (16 * c - offset_x, top + 16 * r): the pixels that draw_cell gives each of
// them. With a memo in the target, a graphic wholly inside it is copied from the memo.
void draw_cells(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area, const CellMap& map,
                int64_t first_column, int64_t end_column, int64_t offset_x, int64_t top, uint32_t frame);

}
