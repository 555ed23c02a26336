#pragma once
// The boss, its flames, checkpoints and stretches.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// Checkpoints that the camera passed are judged and stretches put in.
void check_stretches(Game& game, const pack::Pack& pack);
// The kinds' updates.
void update_boss(Game& game, const pack::Pack& pack, Object& object);
void update_boss_flame(Game& game, const pack::Pack& pack, Object& object);

}
