#include "game/sound_stage.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

// Hooks of the engine step and the object kinds whose behaviour is still to be written
// here; until then each does nothing.

void run_sound_stage(Game&, const pack::Pack&) {}

void pause_sound(Game&, const pack::Pack&) {}

void step_paused_sound(Game&, const pack::Pack&) {}

}
