#pragma once
// The rules on pack.zon's tiles and on the pictures the pack takes from the tile sheet:
// the format number and tile 0; every tile's graphic and what tiles give; the rope
// picture and each area's coin_left graphic and pulley lifts against the palettes.
#include "base/error.hpp"
#include "pack/area.hpp"
#include "pack/members.hpp"
#include "pack/pack_zon.hpp"
#include "pack/sheet.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace vorlanth::pack {

// The number of 16 x 16 graphics on a tile sheet, whole cells only.
uint64_t graphic_count(const Sheet& sheet);

// The largest pixel value in the top 8 rows of a graphic's cell: the part of the rope
// picture that is drawn. The graphic must be on the sheet.
uint8_t find_rope_max_colour(const Sheet& sheet, uint16_t graphic);

// Right after pack.zon is read: format 1, and tile 0 of kind empty.
Status check_pack_format(const PackSource& source, const PackRecord& record);

// After the tile sheet is loaded: every tile's graphic but tile 0's lies on the sheet;
// only bricks, question blocks and hidden blocks give something; and a tile of kind
// `used` exists when any tile gives something.
Status check_tiles(const PackSource& source, const PackRecord& record, const Sheet& sheet);

// After the level rules: the rope picture lies on the sheet; each area's coin_left
// graphic lies on the sheet and fits the palettes of its coin tiles; an area with pulley
// lifts needs the rope picture, and every palette of it must hold its colours. `areas`
// are the pack's areas with their grids, in the order of the record's `areas`.
Status check_rope_and_coins(const PackSource& source, const PackRecord& record, const Sheet& sheet,
                            std::span<const Area> areas);

}
