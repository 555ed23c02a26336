#include "game/poses.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

// Hooks of the engine step and the object kinds whose behaviour is still to be written
// here; until then each does nothing.

void update_poses(Game&, const pack::Pack&) {}

}
