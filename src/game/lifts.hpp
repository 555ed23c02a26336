#pragma once
// Lifts, springs, spin bars and climbing vines.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// The kinds' updates.
void update_lift(Game& game, const pack::Pack& pack, Object& object);
void update_spring(Game& game, const pack::Pack& pack, Object& object);
void update_spin_bar(Game& game, const pack::Pack& pack, Object& object);
void update_climbing_vine(Game& game, const pack::Pack& pack, Object& object);

}
