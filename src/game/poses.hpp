#pragma once
// The pose stage: how every player and object is drawn after a step.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// Players in index order, then objects in table order, get their look.
void update_poses(Game& game, const pack::Pack& pack);

}
