#pragma once
// Contacts between players and objects, placements, and the ground enemies (walkers,
// shell walkers, pipe lurkers, pricklers).
#include "base/shapes.hpp"

#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}
namespace vorlanth::params {
struct PlayerParams;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// Enemies that meet each other turn or are knocked by shells; then every enemy's contact
// record is renewed.
void collide_enemies(Game& game, const pack::Pack& pack);
// Placements of the area that enter the spawn window come to life.
void spawn_placements(Game& game, const pack::Pack& pack);
// The fates of the area's placements at its load (the camera and view just set); flags
// and castle flags are made at once.
void set_placement_fates_at_load(Game& game, const pack::Pack& pack);
// An object standing on a bumped block is bumped from below by the player who hit it:
// walkers and lobbers are beaten and knocked off, shell walkers turned over (a moving shell
// only hops), pricklers knocked, items hop away from him; other kinds stay as they are.
void bump_object_from_below(Game& game, const pack::Pack& pack, Object& object, uint8_t player);
// The enemy rises `rise` pixels at once and hops off sideways, away from the player.
void knock_object(Game& game, const pack::Pack& pack, const Player& player, Object& enemy, int64_t rise);
// Whether two boxes, each placed at a whole-pixel position, overlap (their ends exclusive).
bool boxes_overlap(Point a, const Box& box_a, Point b, const Box& box_b);
// A player's hit box: small while his power is small (while growing, the power he grew
// from), else crouching when he crouches, else big.
const Box& player_box(const params::PlayerParams& params, const Player& player);
// The kinds' updates.
void update_walker(Game& game, const pack::Pack& pack, Object& object);
void update_shell_walker(Game& game, const pack::Pack& pack, Object& object);
void update_pipe_lurker(Game& game, const pack::Pack& pack, Object& object);
void update_prickler(Game& game, const pack::Pack& pack, Object& object);

}
