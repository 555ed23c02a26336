#pragma once
// The play step: once per update, either the open menu screen runs (cursor, options,
// actions, binding capture; a paused game under it ticks its sound) or one engine step
// runs, with the level progress kept (levels reached, best times, the continue point and
// the beaten flag). The result tells the shell what to carry out.
#include "game/buttons.hpp"
#include "play/menu.hpp"
#include "play/play.hpp"

#include <cstdint>

namespace vorlanth::play {

// One update's input, filled by the shell.
struct PlayInput {
    Buttons one = 0;
    Buttons two = 0;
    bool escape = false;        // Escape was pressed since the last update
    bool capture_pad = false;   // the captured input is a pad button, else a key
    uint8_t capture_code = 0;   // its index in the key table or the pad-button table
    bool captured = false;      // a key (never Escape) or pad button was pressed
};

// What the shell carries out after a step; all false unless set.
struct PlayResult {
    bool quit = false;                       // end the window loop
    OptionKind option = OptionKind::view;    // which option changed
    bool option_changed = false;             // apply `option`
    bool players_changed = false;            // the player count changed: re-apply the view
    bool open_dialog = false;                // open the file dialog for a ROM image
    bool game_stepped = false;               // apply the step's sound commands
    bool reset_synth = false;                // silence the synthesiser
    bool operator==(const PlayResult&) const = default;
};

PlayResult step_play(Play& play, const PlayInput& input);

}
