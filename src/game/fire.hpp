#pragma once
// Fireballs, cannons and bullets, lobbers, lobs and drifters.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// The kinds' updates.
void update_fireball(Game& game, const pack::Pack& pack, Object& object);
void update_cannon(Game& game, const pack::Pack& pack, Object& object);
void update_bullet(Game& game, const pack::Pack& pack, Object& object);
void update_lobber(Game& game, const pack::Pack& pack, Object& object);
void update_lob(Game& game, const pack::Pack& pack, Object& object);
void update_drifter(Game& game, const pack::Pack& pack, Object& object);

}
