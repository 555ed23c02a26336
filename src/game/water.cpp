#include "game/water.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

// Hooks of the engine step and the object kinds whose behaviour is still to be written
// here; until then each does nothing.

void update_fish(Game&, const pack::Pack&, Object&) {}

void update_pulsing_swimmer(Game&, const pack::Pack&, Object&) {}

void update_leaping_fish(Game&, const pack::Pack&, Object&) {}

void update_lava_jumper(Game&, const pack::Pack&, Object&) {}

}
