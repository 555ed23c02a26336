#pragma once
// Transitions, lives, the level clock and the midpoint.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// One step of a running transition: it counts down, chooses the screen and at its end
// carries out the transition.
void step_transition(Game& game, const pack::Pack& pack);
// Sets midpoint_reached once the camera reached the level's midpoint in its last area.
void check_midpoint(Game& game, const pack::Pack& pack);
// The level clock counts; when it has run out, the players are killed.
void run_clock(Game& game, const pack::Pack& pack);

}
