#include "game/boss.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

// Hooks of the engine step and the object kinds whose behaviour is still to be written
// here; until then each does nothing.

void update_boss(Game&, const pack::Pack&, Object&) {}

void update_boss_flame(Game&, const pack::Pack&, Object&) {}

}
