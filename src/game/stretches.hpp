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

// Puts in the stretch of the checkpoint at `index`: its section is copied in again right
// after it, fresh from the area's own cells. A stretch the map cannot hold, or one more
// than the table holds, keeps its warning for the shell and changes nothing.
void put_in_stretch(Game& game, const pack::Pack& pack, size_t index);

}
