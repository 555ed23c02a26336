#pragma once
// Lifts, springs, spin bars and climbing vines.
#include "game/buttons.hpp"

#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// A side point of a player in the play mode who does not climb, at (x, y) in whole pixels,
// may grip a vine there; gives whether he gripped it (his side checks end).
bool grip_vine(Game& game, const pack::Pack& pack, Player& player, int64_t x, int64_t y);
// The climbing step, in place of his update while he climbs.
void step_climbing(Game& game, const pack::Pack& pack, Player& player, Buttons buttons);
// The kinds' updates.
void update_lift(Game& game, const pack::Pack& pack, Object& object);
void update_spring(Game& game, const pack::Pack& pack, Object& object);
void update_spin_bar(Game& game, const pack::Pack& pack, Object& object);
void update_climbing_vine(Game& game, const pack::Pack& pack, Object& object);

}
