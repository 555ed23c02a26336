#pragma once
// The object table: spawning, removal, the frozen rule and the update passes. The table
// is in spawn order; passes, searches and contact tests go in slot order, so an older
// object acts first.
#include <cstddef>
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;

// The warning of a spawn into a full table.
inline constexpr const char* objects_full_warning = "vorlanth: more objects at once than the engine holds: one left out\n";

// Appends a copy of the template with the next serial number and gives the new object.
// With 256 objects in the table it writes the warning to standard error and gives null;
// the serial number stays used.
Object* spawn_object(Game& game, const Object& object);

// Removes the object at the slot; the later ones move down, keeping their order.
void remove_object(Game& game, size_t slot);

// Removes every gone object, keeping the order of the others. A removed enemy's
// placement becomes done when it was beaten or is a flat walker, else gone; its re-arm
// bit is cleared.
void remove_gone_objects(Game& game);

// Whether the object sits out the current pass while the world waits.
bool is_object_frozen(const Game& game, const Object& object);

// One update pass from `first_slot`, over the fireballs of `player` (fireballs_only) or over
// every object but fireballs. The count is read again before every slot, so objects
// spawned during the pass are reached by it.
void update_objects(Game& game, const pack::Pack& pack, size_t first_slot, uint8_t player, bool fireballs_only);

// The same pass with another update for the handled objects (update_objects passes
// update_object_kind).
using ObjectUpdate = void (*)(Game& game, const pack::Pack& pack, Object& object);
void run_update_pass(Game& game, const pack::Pack& pack, size_t first_slot, uint8_t player, bool fireballs_only,
                     ObjectUpdate update);

// The object's kind update.
void update_object_kind(Game& game, const pack::Pack& pack, Object& object);

// The start of the object stage: every object keeps its position as prev_x, prev_y, and
// every enemy but a lava jumper that is below the level by enemies.gone_below is gone.
void prepare_objects(Game& game, const pack::Pack& pack);

}
