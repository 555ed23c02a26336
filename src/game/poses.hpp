#pragma once
// The pose stage: how every player and object is drawn after a step. It writes the look
// record of each player and object (which pose, which of its pictures, mirrored, behind
// the tiles, glowing, blinking, with an overlaid picture) and the animation counters kept
// beside it; drawing only reads them.
#include "game/look.hpp"
#include "pack/pose.hpp"

#include <cstdint>

namespace vorlanth::pack {
struct Pack;
struct Area;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// Players in index order, then objects in table order, get their look.
void update_poses(Game& game, const pack::Pack& pack);

}
