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

}
