#pragma once
// Contacts between players and objects, placements, and the ground enemies (walkers,
// shell walkers, pipe lurkers, pricklers).
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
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
// An object standing on a bounce is bumped from below by the bounce's player.
void bump_object_from_below(Game& game, const pack::Pack& pack, Object& object, uint8_t player);
// The kinds' updates.
void update_walker(Game& game, const pack::Pack& pack, Object& object);
void update_shell_walker(Game& game, const pack::Pack& pack, Object& object);
void update_pipe_lurker(Game& game, const pack::Pack& pack, Object& object);
void update_prickler(Game& game, const pack::Pack& pack, Object& object);

}
