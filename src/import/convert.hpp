#pragma once
// The conversion of the whole image into the member files of a pack, in memory: the rules
// of play, the tiles, every area that the image's level table and the areas' links reach,
// the figures, the texts, the sound and last pack.zon with the levels built here.
//
// The levels come from the image's level table: each world owns a run of table entries,
// each entry is an area; areas that start with a lead-in (start code above 5) lead on to
// the next entry, and the first other area closes the level. A level's links are found by
// walking from its areas along the links of each area reached, converting each target area
// once per world and first-level flag.
#include "base/error.hpp"
#include "import/areas.hpp"
#include "import/output.hpp"
#include "import/rom.hpp"
#include "pack/pack_zon.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorlanth::import {

// The level table: the index of each world's first entry, and the entries.
inline constexpr size_t world_first_entries = 7364;
inline constexpr size_t level_entries = 7372;
inline constexpr size_t level_entry_count = 36;
inline constexpr size_t world_count = 8;
// A world has at most four levels: the midpoint table holds two levels a byte, two bytes
// a world.
inline constexpr uint16_t max_levels_a_world = 4;

// Whether a link entering `target` at `entry_x` holds the camera: an odd number of the
// camera-hold spans that the target's camera-stop objects give contain entry_x.
bool link_holds_camera(RomBytes rom, const ImportedArea& target, int64_t entry_x);

// The world loop over the level table: converts every entry's area and builds the levels.
Result<std::vector<pack::Level>> build_levels(ConversionContext& context);

// The whole pack: "params.zon", "tiles.png", the area files, "looks.zon", "figures.png",
// "texts.zon", "font.png", "sound.zon" and "pack.zon", in this order. CannotImport when a
// test of the image fails, or another step's error unchanged. Memory that runs out in any
// step throws std::bad_alloc up to the import (import_rom), which gives OutOfMemory.
Result<MemberFiles> convert_rom(RomBytes rom, std::string_view pack_name);

}
