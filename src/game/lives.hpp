#pragma once
// Transitions, lives, the level clock and the midpoint.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Player;

// One step of a running transition: it counts down, chooses the screen and at its end
// carries out the transition. A start press on the game over screen ends the wait at
// once. `buttons`: player one's in the low byte.
void step_transition(Game& game, const pack::Pack& pack, uint16_t buttons);

// A death that ends the level has run its course: once every such death of the step is
// counted, the lives fall and the level is retried, or the game is over.
void lose_life(Game& game, const pack::Pack& pack, Player& player);

// Sets midpoint_reached once the camera reached the level's midpoint in its last area.
void check_midpoint(Game& game, const pack::Pack& pack);

// The level clock counts; when it has run out, the players are killed.
void run_clock(Game& game, const pack::Pack& pack);

// The clock has run out: every player still up (or falling through a pit while no
// transition runs) dies, and the game notes that the time is up.
void kill_at_time_up(Game& game, const pack::Pack& pack);

}
