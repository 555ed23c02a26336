#pragma once
// Checkpoints and stretches: a missed checkpoint makes a section of the area come again by
// widening the level map in place, and everything right of the section moves along.
#include <cstddef>
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;

// An x of the current map (whole pixels) in the area's own coordinates, undoing the
// stretches put in, newest first.
int64_t area_x(const Game& game, int64_t x);

// Checkpoints that the camera passed are judged and stretches put in.
void check_stretches(Game& game, const pack::Pack& pack);

}
