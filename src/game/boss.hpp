#pragma once
// The boss and its flames. The bridge and the end figure have no update of their own: the
// level end moves them.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;

// The kinds' updates.
void update_boss(Game& game, const pack::Pack& pack, Object& object);
void update_boss_flame(Game& game, const pack::Pack& pack, Object& object);

// A fireball hit the boss: its hit count rises, and at castle.boss_hits it is beaten (it
// turns into the level's defeat figure when the level names one, else it falls), with the
// events and a popup of castle.boss_points.
void hit_boss(Game& game, const pack::Pack& pack, Object& boss);

}
