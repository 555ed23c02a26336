#pragma once
// The object table: spawning, removal and the frozen rule. The table is in spawn order;
// passes, searches and contact tests go in slot order, so an older object acts first.
#include <cstddef>

namespace vorlanth::game {

struct Game;
struct Object;

// Appends a copy of the template with the next serial number and gives the new object.
// With 256 objects in the table it keeps the warning for the shell and gives null; the
// serial number stays used.
Object* spawn_object(Game& game, const Object& object);

// Removes the object at the slot; the later ones move down, keeping their order.
void remove_object(Game& game, size_t slot);

// Settles the placement of an enemy that leaves the table: done when it was beaten or is
// a flat walker, else gone; its re-arm bit is cleared. Any other object has none.
void settle_placement(Game& game, const Object& object);

// Removes every gone object, keeping the order of the others, and settles the placement
// of each one removed.
void remove_gone_objects(Game& game);

// Whether the object sits out the current pass while the world waits.
bool is_object_frozen(const Game& game, const Object& object);

}
