#pragma once
// Water and lava: air bubbles, swarms, fish, pulsing swimmers, leaping fish and lava
// jumpers. The bubbles are in bubbles.cpp, the swarms in swarms.cpp and the kinds in
// water.cpp.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// The players' air bubbles, in an area with water: a first bubble at the area's start or
// when he comes back, then one after each drawn wait; they rise by drawn shares and burst
// at looks.bubble_top. Only the bubble generator draws.
void update_bubbles(Game& game, const pack::Pack& pack);
// Appends a bubble behind the player's head unless he has 8; gives its x either way.
int64_t add_bubble(const pack::Pack& pack, Player& player);

// The area's swarms start when the view's right edge reaches them, stop at their end and
// send their objects from the right of the view.
void send_swarms(Game& game, const pack::Pack& pack);
// The first step of the castle mode: every swarm stops and every object but bosses and
// bridges leaves the table (a placed enemy's placement is done).
void stop_swarms_for_castle(Game& game);

// A boss flame flying left (faster in a hard run) toward target_y, spawned through the
// object table (a full table leaves it out; positions are whole pixels); sets the flame
// event.
Object* spawn_boss_flame(Game& game, const pack::Pack& pack, int64_t x, int64_t y, int64_t target_y);

// The kinds' updates.
void update_fish(Game& game, const pack::Pack& pack, Object& object);
void update_pulsing_swimmer(Game& game, const pack::Pack& pack, Object& object);
void update_leaping_fish(Game& game, const pack::Pack& pack, Object& object);
void update_lava_jumper(Game& game, const pack::Pack& pack, Object& object);

}
