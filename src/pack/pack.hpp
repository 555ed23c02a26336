#pragma once
// The loaded pack: everything the game, the drawing and the sound read, built by load_pack
// and read-only afterwards.
#include "pack/area.hpp"
#include "pack/looks.hpp"
#include "pack/pack_zon.hpp"
#include "pack/sample.hpp"
#include "pack/sheet.hpp"
#include "pack/texts.hpp"
#include "params/params.hpp"
#include "sound/bank.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlanth::pack {

struct Pack {
    std::string name;                  // pack.zon's name
    Sheet tile_sheet;
    std::vector<Tile> tiles;           // a tile's number is its index
    std::vector<Area> areas;           // an area's number is its index; each with its grid
    std::vector<Level> levels;
    params::Params params;
    std::optional<Looks> looks;        // absent when pack.zon names no looks
    Sheet figure_sheet;                // empty without looks
    std::optional<Texts> texts;        // absent when pack.zon names no texts
    std::optional<sound::SoundBank> sound;  // absent when pack.zon names no sound
    std::vector<Sample> samples;       // one per name of the bank's samples; empty without sound
    Sheet font_sheet;                  // empty without texts
    std::optional<uint16_t> rope_picture;
    std::optional<Expert> expert;      // present when the pack has an expert run
    bool operator==(const Pack&) const = default;
};

}
