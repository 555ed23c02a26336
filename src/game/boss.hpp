#pragma once
// The boss and its flames.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// The kinds' updates.
void update_boss(Game& game, const pack::Pack& pack, Object& object);
void update_boss_flame(Game& game, const pack::Pack& pack, Object& object);

}
