#include "game/fire.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

// Hooks of the engine step and the object kinds whose behaviour is still to be written
// here; until then each does nothing.

void update_fireball(Game&, const pack::Pack&, Object&) {}

void update_cannon(Game&, const pack::Pack&, Object&) {}

void update_bullet(Game&, const pack::Pack&, Object&) {}

void update_lobber(Game&, const pack::Pack&, Object&) {}

void update_lob(Game&, const pack::Pack&, Object&) {}

void update_drifter(Game&, const pack::Pack&, Object&) {}

}
