#pragma once
// The image's metatiles as the pack's tiles: metatile id N becomes tile N, whose graphic is
// cell N of the tile sheet. Each metatile is classified from the image's own tables (what
// it is, what it gives, which mark it carries) and drawn from the background patterns;
// one more row of the sheet holds the two coin pictures and the rope picture.
//
// Bytes of the image that the importer relies on are tested first; an image that fails
// one of the tests is refused with CannotImport rather than turned into a wrong pack.
#include "base/error.hpp"
#include "import/output.hpp"
#include "import/rom.hpp"
#include "pack/pack_zon.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorlanth::import {

// The tile sheet: 16 columns of 16 x 16 cells, rows 0 to 15 for the 256 metatiles and a
// 17th row for the extra pictures.
inline constexpr uint32_t tile_sheet_width = 256;
inline constexpr uint32_t tile_sheet_height = 272;
inline constexpr uint16_t first_coin_picture = 256;
inline constexpr uint16_t second_coin_picture = 257;
inline constexpr uint16_t rope_picture = 258;

// The metatile graphics table of each group (the top two bits of an id): four pattern
// numbers a metatile, top-left, bottom-left, top-right, bottom-right.
struct MetatileGroup {
    size_t table;    // file offset
    uint8_t count;   // metatiles in the group
};
inline constexpr MetatileGroup metatile_groups[4] = {{2848, 39}, {3004, 46}, {3188, 10}, {3228, 6}};

// What the metatile `id` is to the game, by the first of the image's rules that matches.
Result<pack::TileKind> classify_metatile(RomBytes rom, uint8_t id);

// Writes the 8 x 8 pixels of background pattern `pattern` into `sheet` (tile_sheet_width
// pixels a row) with its top-left pixel at index `at`. CannotImport when the pattern would
// not fit below `at`.
Status draw_background_tile(RomBytes rom, std::span<uint8_t> sheet, size_t at, uint8_t pattern);

struct TileTable {
    std::vector<pack::Tile> tiles;  // 256, indexed by metatile id
    std::vector<uint8_t> sheet;     // tile_sheet_width x tile_sheet_height colour numbers 0 to 3
};

// The tests, the 256 tiles and the sheet's pixels.
Result<TileTable> build_tile_table(RomBytes rom);

// The tile step of the conversion: builds the table, appends the sheet to `files` as
// "tiles.png" and gives the tiles.
Result<std::vector<pack::Tile>> convert_tiles(RomBytes rom, MemberFiles& files);

}
