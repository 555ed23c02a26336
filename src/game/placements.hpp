#pragma once
// Placements: what each of the area's placements yields in the current run, the object it
// makes, and bringing it to life. The per-placement state (fates, re-arm bits, shifts)
// lives in the Game; the engine step runs the spawn window (spawn_placements) and the area
// load sets the fates (set_placement_fates_at_load), both declared in enemies.hpp.
#include "game/object.hpp"
#include "pack/placement.hpp"

#include <cstddef>
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;

// The run plays with the hard values: the expert run, or a level marked hard.
bool is_hard_run(const Game& game, const pack::Pack& pack);

// The placement's values in this run: the hard x and narrowness with the hard values, the
// stretches' shift added to x, and in the expert run of a pack that asks for armored
// walkers a walker read as an armored shell walker. `index` must be below the area's
// placement count.
pack::Placement read_placement(const Game& game, const pack::Pack& pack, size_t index);

// Spawns the object of a placement at x (whole pixels) and its own y; null when the table
// is full. Flags and castle flags make their plain objects.
Object* make_placement_object(Game& game, const pack::Pack& pack, const pack::Placement& values, int64_t x);

// The placements' part of a stretch from `from` to `to` (pixels of the map before it was
// put in): live placements become gone (but cannons and end figures), those at or right of
// `from` move right by the length, and those inside the stretch wait to come again in the
// copy (a hard_only one only with the hard values).
void shift_placements_for_stretch(Game& game, const pack::Pack& pack, int64_t from, int64_t to);

}
