#pragma once
// The engine step: advances the whole game world by one update.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;

// One update. `buttons` holds player one's Buttons in the low byte and player two's in
// the high byte.
void step_game(Game& game, const pack::Pack& pack, uint16_t buttons);

// A start press of player one, or of player two with two players: it toggles the pause
// and ends the wait of the game over screen.
bool start_pressed(const Game& game, uint16_t buttons);

}
