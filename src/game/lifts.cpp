#include "game/lifts.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

// Hooks of the engine step and the object kinds whose behaviour is still to be written
// here; until then each does nothing.

void update_lift(Game&, const pack::Pack&, Object&) {}

void update_spring(Game&, const pack::Pack&, Object&) {}

void update_spin_bar(Game&, const pack::Pack&, Object&) {}

void update_climbing_vine(Game&, const pack::Pack&, Object&) {}

bool grip_vine(Game&, const pack::Pack&, Player&, int64_t, int64_t) { return false; }

void step_climbing(Game&, const pack::Pack&, Player&, Buttons) {}

}
