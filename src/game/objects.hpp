#pragma once
// The object stage's passes: each object's kind update, run over the table in slot order
// (game/object_table.hpp), and the stage's start.
#include <cstddef>
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;

// The objects an update pass takes: the fireballs of one player, or every object but
// fireballs.
enum class ObjectPass : uint8_t { fireballs_of_player, all_but_fireballs };

// One update pass from `first_slot` over the objects `pass` takes (`player` names the
// player whose fireballs; the other pass leaves it unused). The count is read again before
// every slot, so objects spawned during the pass are reached by it.
void update_objects(Game& game, const pack::Pack& pack, size_t first_slot, uint8_t player, ObjectPass pass);

// The same pass with another update for the handled objects (update_objects passes
// update_object_kind).
using ObjectUpdate = void (*)(Game& game, const pack::Pack& pack, Object& object);
void run_update_pass(Game& game, const pack::Pack& pack, size_t first_slot, uint8_t player, ObjectPass pass,
                     ObjectUpdate update);

// The object's kind update.
void update_object_kind(Game& game, const pack::Pack& pack, Object& object);

// The start of the object stage: every object keeps its position as prev_x, prev_y, and
// every enemy but a lava jumper that is below the level by enemies.gone_below is gone.
void prepare_objects(Game& game, const pack::Pack& pack);

}
