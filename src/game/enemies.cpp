#include "game/enemies.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

// Hooks of the engine step and the object kinds whose behaviour is still to be written
// here; until then each does nothing.

void collide_enemies(Game&, const pack::Pack&) {}

void spawn_placements(Game&, const pack::Pack&) {}

void set_placement_fates_at_load(Game&, const pack::Pack&) {}

void bump_object_from_below(Game&, const pack::Pack&, Object&, uint8_t) {}

void update_walker(Game&, const pack::Pack&, Object&) {}

void update_shell_walker(Game&, const pack::Pack&, Object&) {}

void update_pipe_lurker(Game&, const pack::Pack&, Object&) {}

void update_prickler(Game&, const pack::Pack&, Object&) {}

}
