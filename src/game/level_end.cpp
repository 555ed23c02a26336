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

void enter_pipe_below(Game&, const pack::Pack&, Player&) {}

bool enter_side_pipe(Game&, const pack::Pack&, Player&) { return false; }

void step_pipe_mode(Game&, const pack::Pack&, Player&) {}

void grip_pole(Game&, const pack::Pack&, Player&, int64_t) {}

void land_on_axe(Game&, const pack::Pack&, Player&, int64_t, int64_t) {}

bool step_goal_mode(Game&, const pack::Pack&, Player&, PlayerMove&) { return false; }

void step_castle_mode(Game&, const pack::Pack&, Player&) {}

}
