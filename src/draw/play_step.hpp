#pragma once
// The play step: what the shell runs once per update. With the menu closed it runs one
// engine step, turns an Escape press into a pause, keeps the level progress (levels
// reached, best times, the continue point, the beaten flag) and opens the PAUSED menu when
// the game pauses and the title menu when the game ends after the last level.
//
// The menu screens themselves (items, cursor, options, binding capture) are not built
// yet: with the menu open, a step only remembers the held buttons and, under a PAUSED
// menu, lets the paused game tick.
#include "game/buttons.hpp"

#include <cstdint>

namespace vorlanth::game {
struct Play;
}

namespace vorlanth::draw {

// One update's input.
struct PlayInput {
    Buttons one = 0;            // player one's buttons
    Buttons two = 0;            // player two's
    bool escape = false;        // Escape was pressed since the last update
    bool capture_pad = false;   // the captured input is a pad button, else a key
    uint8_t capture_code = 0;   // its index in the key table or the pad table
    bool captured = false;      // a key or pad button was pressed since the last update
};

// What the shell is to do after the step; all false unless set.
struct PlayResult {
    bool quit = false;
    uint8_t option = 0;            // which option changed, 0 to 10
    bool option_changed = false;
    bool players_changed = false;
    bool open_dialog = false;
    bool game_stepped = false;     // apply the step's sound words
    bool reset_synth = false;      // silence the synthesiser
    bool operator==(const PlayResult&) const = default;
};

PlayResult step_play(game::Play& play, const PlayInput& input);

}
