#pragma once
// Motion helpers that many object kinds share: reading the map under a point, landing,
// falling, turning at walls, leaving the view and the swaying speed of flyers and lifts.
#include "game/fixed.hpp"
#include "pack/pack_zon.hpp"
#include "params/params.hpp"

#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;

// Solid for objects: solid, brick, question, used and spring.
bool is_solid_for_objects(pack::TileKind kind);

// Whether a bounce that has bumped something lets this object through (walkers not flat,
// shell walkers, lobbers and pricklers neither beaten nor gone; grow and extra-life items
// out of their block).
bool is_bumpable(const Object& object);

// The kind of the cell under a whole-pixel point, as the object sees it.
pack::TileKind read_cell_kind(const Game& game, const pack::Pack& pack, const Object& object, int64_t x, int64_t y);

// Lands a falling object on a solid cell under its foot point; true when it landed.
bool land_object(Game& game, const pack::Pack& pack, Object& object);

// x += dx; y += dy; dy grows by the enemy gravity up to the enemy's fall speed.
void fall_object(const pack::Pack& pack, Object& object);

// As fall_object without the sideways move, for an enemy that is not on the ground.
void fall_enemy(const pack::Pack& pack, Object& object);

// Turns back (dx negated) when the side point facing its way is in a solid cell.
bool turn_at_wall(const Game& game, const pack::Pack& pack, Object& object);

// The object is gone once it is beyond the view's left edge by the despawn record's
// `left`, or beyond its last column by `right`.
void despawn_by_view(const Game& game, const pack::Pack& pack, Object& object, const params::Despawn& despawn);

// Whether the object, `margin` pixels big, is still inside the view and the area.
bool keep_in_view(const Game& game, const pack::Pack& pack, const Object& object, int64_t margin);

// The triangle-wave speed of flyers and swaying lifts: it ramps from 0 to `max` and back
// in steps of `step`, one step a period, first one way and then the other. `counter` and
// `phase` are kept in the object.
Fixed sway_speed(uint32_t& counter, uint32_t& phase, uint32_t first_period, uint32_t period, Fixed step, Fixed max);

}
