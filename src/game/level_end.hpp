#pragma once
// Pipes and links, and the level end: the goal pole's flag, the castle flag, fireworks,
// the castle stage and the next level.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// The castle stage for the first player in the goal or castle mode, when that mode is castle.
void run_castle_stage(Game& game, const pack::Pack& pack, Player& player);
// The kinds' updates.
void update_flag(Game& game, const pack::Pack& pack, Object& object);
void update_castle_flag(Game& game, const pack::Pack& pack, Object& object);
void update_firework(Game& game, const pack::Pack& pack, Object& object);

}
