#include "game/level_end.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

// Hooks of the engine step and the object kinds whose behaviour is still to be written
// here; until then each does nothing.

void run_castle_stage(Game&, const pack::Pack&, Player&) {}

void update_flag(Game&, const pack::Pack&, Object&) {}

void update_castle_flag(Game&, const pack::Pack&, Object&) {}

void update_firework(Game&, const pack::Pack&, Object&) {}

}
