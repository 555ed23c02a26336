#pragma once
// The live input of the window: the open gamepads and the keys held, read once an update
// into the players' buttons with their bindings. The button bits are the engine's
// (game/buttons.hpp); the tables and the binding records are play/controls.hpp.
#include "game/buttons.hpp"
#include "play/controls.hpp"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vorlanth {

// One open gamepad.
struct PadState {
    uint32_t id = 0;                 // SDL's instance id
    uint32_t held = 0;               // bit b: gamepad button b is held (b below 21)
    uint32_t pressed = 0;            // bit b: button b went down since the last update
    int16_t stick_x = 0;             // the left stick; negative is left
    int16_t stick_y = 0;             // negative is up
    bool serves_player_two = false;  // false: the pad serves player one
};

// The open gamepads in the order they arrived.
inline constexpr size_t max_pads = 8;
struct PadList {
    std::array<PadState, max_pads> pads{};
    size_t count = 0;
};

// The keys held in one update, by key-table index.
using HeldKeys = std::bitset<key_count>;

// The held-key set from SDL's keyboard state (one entry per scancode).
HeldKeys held_keys_from_state(std::span<const bool> state);

// The pads that count for a player: every pad (one player), or only those that serve
// player one or player two (two players share the pads).
enum class PadShare : uint8_t { every_pad, player_one, player_two };

// One player's buttons: an action's bit is set by one of its keys or, on a counted pad,
// one of its pad buttons held or pressed since the last update; a counted pad's left
// stick at 16384 or beyond sets the direction whatever the bindings say.
Buttons read_player_buttons(const BindingCodes& codes, const HeldKeys& held, std::span<const PadState> pads,
                            PadShare share);

// Both players' buttons, player one in the low byte: with one player every pad counts
// for him and player two has none; with two the pads are split between them.
uint16_t read_buttons(const std::array<BindingCodes, 2>& codes, const HeldKeys& held, const PadList& pads,
                      unsigned player_count);

// Lists a new pad (nothing when 8 are listed already or the pad is listed). False when
// it was not listed.
bool add_pad(PadList& pads, uint32_t id);
// Takes a pad off the list; the pads after it move up and keep their players.
void remove_pad(PadList& pads, uint32_t id);
// A button or axis event of a listed pad: buttons below 21, axis 0 (stick x) and 1
// (stick y); anything else is ignored.
enum class PadButton : uint8_t { released, held };
void set_pad_button(PadList& pads, uint32_t id, unsigned button, PadButton state);
// Marks a button of a listed pad pressed until the next update takes it.
void press_pad_button(PadList& pads, uint32_t id, unsigned button);
void set_pad_axis(PadList& pads, uint32_t id, unsigned axis, int16_t value);

}
