#pragma once
// A whole synthetic image, preset "image": every step's preset together, with the level
// table, the end scene and the level values of two worlds. See whole_image.cpp for its
// areas and levels.
#include "import/areas.hpp"
#include "rom_image.hpp"

#include <cstdint>

namespace vorlanth::import::testing {

// The areas of the whole image.
inline constexpr AreaRef lead_in_area{2, 0};  // a lead-in with its exit at x 112
inline constexpr AreaRef main_area{1, 0};     // a pipe down to the bonus room
inline constexpr AreaRef bonus_area{2, 1};    // camera holds, a link back up
inline constexpr AreaRef castle_area{3, 0};   // camera holds, the boss
inline constexpr AreaRef water_area{0, 0};    // a fish swarm
inline constexpr AreaRef filler_area{2, 2};   // a lead-in without an exit

// The level values of the whole image.
inline constexpr uint8_t image_final_world = 1;

}
