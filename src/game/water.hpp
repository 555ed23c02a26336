#pragma once
// Water and lava: air bubbles, swarms, fish, pulsing swimmers, leaping fish and lava
// jumpers.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// The players' air bubbles, in an area with water.
void update_bubbles(Game& game, const pack::Pack& pack);
// The area's swarms send their objects.
void send_swarms(Game& game, const pack::Pack& pack);
// The kinds' updates.
void update_fish(Game& game, const pack::Pack& pack, Object& object);
void update_pulsing_swimmer(Game& game, const pack::Pack& pack, Object& object);
void update_leaping_fish(Game& game, const pack::Pack& pack, Object& object);
void update_lava_jumper(Game& game, const pack::Pack& pack, Object& object);

}
