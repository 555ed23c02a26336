#include "game/player.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

// Hooks of the engine step whose behaviour is still to be written here; until then each
// does nothing.

void run_player_stage(Game&, const pack::Pack&, uint16_t) {}

void settle_deaths(Game&, const pack::Pack&) {}

void land_player(Game&, const pack::Pack&, Player&) {}

}
