#include "game/lives.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

// Hooks of the engine step and the object kinds whose behaviour is still to be written
// here; until then each does nothing.

void step_transition(Game&, const pack::Pack&) {}

void check_midpoint(Game&, const pack::Pack&) {}

void run_clock(Game&, const pack::Pack&) {}

}
