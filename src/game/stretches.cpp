#include "game/stretches.hpp"

#include "base/invariant.hpp"
#include "game/game.hpp"
#include "game/object_table.hpp"
#include "game/placements.hpp"
#include "pack/pack.hpp"

#include <algorithm>

namespace vorlanth::game {

namespace {

// A player stands on the ground at the checkpoint's height.
bool checkpoint_hit(const Game& game, const CheckpointState& checkpoint) {
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        const Player& p = game.players[i];
        if (is_up(p) && p.on_ground && whole_pixels(p.y) == checkpoint.y) return true;
    }
    return false;
}

// Widens the map from `columns` to `columns` + n in place: row by row from the bottom and
// each row right to left, every new cell is written after the old cells it could overwrite
// have been read. Columns from `first` to `first` + n - 1 are the copy, filled from the
// area's own cells. The seen bits are indexed like the cells and move with them (a judged
// cell is not judged again, and a cell of the copy is judged afresh).
void widen_map(Game& game, const pack::Area& area, int64_t first, int64_t n) {
    const int64_t old_columns = game.columns;
    const int64_t new_columns = old_columns + n;
    const pack::AreaGrid& grid = area.grid;
    for (int64_t row = game.rows - 1; row >= 0; --row) {
        for (int64_t j = new_columns - 1; j >= 0; --j) {
            const size_t to = static_cast<size_t>(row * new_columns + j);
            if (j >= first && j < first + n) {
                const int64_t own = area_x(game, 16 * j) / 16;
                uint16_t tile = 0;
                if (own >= 0 && own < grid.column_count) {
                    const size_t at = static_cast<size_t>(row) * grid.column_count + static_cast<size_t>(own);
                    if (at < grid.cells.size()) tile = grid.cells[at];
                }
                game.cells[to] = tile;
                game.cell_marks[to] = 0;
                game.seen.reset(to);
            } else {
                const int64_t old_j = j < first ? j : j - n;
                const size_t from = static_cast<size_t>(row * old_columns + old_j);
                game.cells[to] = game.cells[from];
                game.cell_marks[to] = game.cell_marks[from];
                game.seen.set(to, game.seen.test(from));
            }
        }
    }
    game.columns = static_cast<uint16_t>(new_columns);
}

// What is kept by map cell follows its cell when the columns from `first` on move n to the
// right: the timers of blocks that give several coins, the bricks being broken and the
// bouncing blocks (else a block right of the copy would start a fresh coin period while a
// stale entry held a slot, and a brick or a bounce would act on another cell).
void move_cell_tables(Game& game, int64_t first, int64_t n) {
    AreaState& state = game.area_state;
    for (size_t i = 0; i < state.coin_timer_count; ++i)
        if (state.coin_timers[i].column >= first) state.coin_timers[i].column += n;
    for (size_t i = 0; i < state.bump_count; ++i)
        if (state.bumps[i].column >= first) state.bumps[i].column += n;
    for (size_t slot = 0; slot < game.object_count; ++slot)
        if (Bounce* bounce = payload_as<Bounce>(game.objects[slot]); bounce != nullptr && bounce->column >= first)
            bounce->column += n;
}

void move_objects(Game& game, int64_t to, int64_t length) {
    for (size_t slot = game.object_count; slot-- > 0;) {
        Object& object = game.objects[slot];
        if (rules_of(kind_of(object)).leaves_at_stretch) {
            settle_placement(game, object);
            remove_object(game, slot);
        } else if (whole_pixels(object.x) >= to) {
            object.x += from_pixels(length);
            object.prev_x += from_pixels(length);
        }
    }
}

}

int64_t area_x(const Game& game, int64_t x) {
    for (size_t i = std::min<size_t>(game.area_state.stretch_count, max_stretches); i-- > 0;) {
        const Stretch& s = game.area_state.stretches[i];
        if (x >= s.end + s.length) x -= s.length;
        else if (x >= s.end) x = x - s.end + s.start;
    }
    return x;
}

namespace {

// Puts in the stretch of the checkpoint at `index`: its section is copied in again right
// after it, fresh from the area's own cells. A stretch the map cannot hold, or one more
// than the table holds, keeps its warning for the shell and changes nothing.
void put_in_stretch(Game& game, const pack::Pack& pack, size_t index) {
    AreaState& state = game.area_state;
    VORLANTH_ASSERT(index < state.checkpoint_count);
    const pack::Area& area = current_area(game, pack);
    const int64_t from = state.checkpoints[index].from;
    const int64_t to = state.checkpoints[index].to;
    const int64_t length = to - from;
    const int64_t n = length / 16;
    // The columns are a 16-bit count, so a map of one row holds 65,535 of them at most.
    const int64_t columns = int64_t{game.columns} + n;
    if (columns * game.rows > int64_t{max_cells} || columns > 0xFFFF || to / 16 > game.columns) {
        warn(game.warnings, Warning::stretch_too_long);
        return;
    }
    if (state.stretch_count >= max_stretches) {
        warn(game.warnings, Warning::stretches_full);
        return;
    }
    state.stretches[state.stretch_count++] = Stretch{to, length, from};
    widen_map(game, area, to / 16, n);
    move_cell_tables(game, to / 16, n);
    state.group_count = 0;
    state.group_missed = false;

    for (size_t i = 0; i < state.checkpoint_count; ++i) {
        CheckpointState& c = state.checkpoints[i];
        if (c.trigger_x < from) continue;
        if (c.trigger_x < to) c.passed = false;
        c.trigger_x += length;
        c.from += length;
        c.to += length;
    }
    move_objects(game, to, length);
    shift_placements_for_stretch(game, pack, from, to);
}

}

void check_stretches(Game& game, const pack::Pack& pack) {
    AreaState& state = game.area_state;
    if (state.checkpoint_count == 0) return;
    const bool grouped = current_area(game, pack).grouped_checks;
    const uint32_t group = pack.params.flow.repeat_group;
    for (size_t i = 0; i < state.checkpoint_count; ++i) {
        CheckpointState& c = state.checkpoints[i];
        if (c.passed || game.camera.x < c.trigger_x) continue;
        c.passed = true;
        c.hit = checkpoint_hit(game, c);
        if (!grouped) {
            if (!c.hit) put_in_stretch(game, pack, i);
            continue;
        }
        ++state.group_count;
        if (!state.group_missed) state.group_missed = !c.hit;
        if (state.group_count >= group) {
            const bool missed = state.group_missed;
            state.group_count = 0;
            state.group_missed = false;
            if (missed) put_in_stretch(game, pack, i);
        }
    }
}

}
