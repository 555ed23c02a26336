#pragma once
// One update's button bits of a player, as the engine steps with them and the menus read
// them; the bindings that make them from keys and pads are play/controls.hpp.
#include <cstddef>
#include <cstdint>

namespace vorlanth {

// One update's buttons of one player.
using Buttons = uint8_t;
inline constexpr Buttons button_left = 0x01;
inline constexpr Buttons button_right = 0x02;
inline constexpr Buttons button_up = 0x04;
inline constexpr Buttons button_down = 0x08;
inline constexpr Buttons button_jump = 0x10;
inline constexpr Buttons button_run = 0x20;
inline constexpr Buttons button_start = 0x40;

// Whether the buttons hold the button bit.
inline constexpr bool holds(Buttons buttons, Buttons bit) { return (buttons & bit) != 0; }

// One player's buttons from an update's word of both: player one's in the low byte,
// player two's in the high byte.
inline constexpr Buttons buttons_of(uint16_t buttons, size_t player) {
    return static_cast<Buttons>(player == 0 ? buttons & 0xFF : buttons >> 8);
}

}
