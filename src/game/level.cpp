#include "game/level.hpp"

#include "game/enemies.hpp"
#include "game/game.hpp"
#include "game/object_table.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <vector>

namespace vorlanth::game {

namespace {

struct Arrival {
    int64_t x = 0;
    int64_t y = 0;
};

Arrival arrival_point(const pack::Pack& pack, const pack::Area& area, int64_t x, EntryKind entry) {
    const auto& flow = pack.params.flow;
    switch (entry) {
    case EntryKind::start: return {area.start.x + x, area.start.y};
    case EntryKind::walk_in: return {flow.pipe_entry_x + x, area.start.y};
    case EntryKind::rise: return {flow.pipe_exit_x + x, flow.pipe_exit_y};
    case EntryKind::fall: return {flow.fall_exit_x + x, flow.fall_exit_y};
    case EntryKind::vine: return {flow.vine_entry.x + x, flow.vine_entry.y};
    }
    return {};
}

// The whole per-area reset of a player: everything as in the template but his power, his
// out order, his last buttons and his speed at the start of the last step.
void reset_player(Player& p, Arrival at) {
    Player fresh;
    fresh.power = p.power;
    fresh.out_order = p.out_order;
    fresh.last_buttons = p.last_buttons;
    fresh.start_vx = p.start_vx;
    fresh.x = from_pixels(at.x);
    fresh.y = from_pixels(at.y);
    p = fresh;
}

bool has_bridge_mark(const pack::Pack& pack, uint16_t tile) {
    return tile < pack.tiles.size() && pack.tiles[tile].mark == pack::TileMark::bridge;
}

// The first run of bridge cells, row by row from the top, each row from the left, becomes
// the area's one bridge object.
void spawn_bridge(Game& game, const pack::Pack& pack) {
    for (int64_t row = 0; row < game.rows; ++row) {
        for (int64_t column = 0; column < game.columns; ++column) {
            if (!has_bridge_mark(pack, game.cells[cell_index(game, column, row)])) continue;
            uint32_t pieces = 0;
            while (column + pieces < game.columns && has_bridge_mark(pack, game.cells[cell_index(game, column + pieces, row)]))
                ++pieces;
            spawn_object(game, make_object(column * 16, row * 16, Bridge{BridgeState::standing, pieces}));
            return;
        }
    }
}

}

void start_new_game(Game& game, const pack::Pack& pack, uint16_t level, const NewGame& how) {
    // A level beyond the pack's levels starts the game at its first level.
    if (level >= pack.levels.size()) level = 0;
    clear_game(game, how);
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) game.players[i].presence = Presence::in_play;
    game.lives = pack.params.flow.start_lives;
    game.bonus_block = true;
    game.level = level;
    game.midpoint_reached = false;
    enter_level(game, pack, LevelEntry::anew);
}

void enter_level(Game& game, const pack::Pack& pack, LevelEntry how) {
    game.time_up = false;
    if (how == LevelEntry::after_lost_life) {
        for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
            Player& p = game.players[i];
            if (p.presence != Presence::falling_through && p.presence != Presence::held) p.power = Power::small;
        }
    }

    const pack::Level& level = current_level(game, pack);
    uint16_t area = 0;
    int64_t x = 0;
    if (game.midpoint_reached) {
        area = level.areas.back();
        x = level.midpoint.value_or(0);
    } else {
        area = level.areas.front();
        // After a lost life a lead-in area is skipped: the level begins where its link leads.
        if (how == LevelEntry::after_lost_life && pack.areas[area].lead_in) {
            const auto link = std::find_if(level.links.begin(), level.links.end(),
                                           [&](const pack::Link& l) { return l.area == area; });
            if (link != level.links.end()) {
                area = link->to;
                x = link->entry_x;
            }
        }
    }
    load_area(game, pack, area, x, EntryKind::start, CameraHold::free);
}

void load_area(Game& game, const pack::Pack& pack, uint16_t area_index, int64_t x, EntryKind entry, CameraHold camera) {
    const pack::Area& area = pack.areas[area_index];

    // The map.
    game.area = area_index;
    game.rows = area.grid.row_count;
    game.columns = area.grid.column_count;
    const size_t cells = std::min({area.grid.cells.size(), size_t{game.rows} * game.columns, max_cells});
    std::copy_n(area.grid.cells.begin(), cells, game.cells.begin());
    std::fill_n(game.cell_marks.begin(), cells, uint16_t{0});

    // What belongs to the area left behind.
    clear_area_state(game);
    game.area_loaded = true;

    // The camera starts at the entry's scroll position, inside the area.
    const int64_t camera_x = clamp_camera_x(x, game.columns);
    const bool held = camera == CameraHold::held;
    game.camera = Camera{.x = camera_x, .held = held, .holds_view = held, .low_x = camera_x};
    const Camera& cam = game.camera;

    // The players arrive.
    const Arrival at = arrival_point(pack, area, x, entry);
    const auto arriving = [&](auto&& each) {
        for (size_t i = 0; i < game.player_count && i < max_players; ++i)
            if (game.players[i].presence != Presence::out) each(game.players[i]);
    };
    arriving([&](Player& p) {
        reset_player(p, at);
        switch (entry) {
        case EntryKind::start:
            p.still_frames = pack.params.flow.start_still;
            if (area.lead_in) p.mode = LeadInMode{};
            break;
        case EntryKind::walk_in:
        case EntryKind::fall:
            p.still_frames = pack.params.flow.start_still;
            break;
        case EntryKind::rise:
            p.mode = PipeMode{PipeRise{}};
            break;
        case EntryKind::vine:
            p.climb = Climb{0, false, VineArrival{x, floor_div(at.x + 8, 16)}};
            break;
        }
    });

    switch (entry) {
    case EntryKind::rise:
        break;
    case EntryKind::vine: {
        const int64_t vine_y = pack.params.flow.vine_entry.y;
        spawn_object(game, make_object(floor_to_multiple(at.x + 8, 16), vine_y, ClimbingVine{vine_y, 0, 0, false}));
        break;
    }
    case EntryKind::start:
    case EntryKind::walk_in:
    case EntryKind::fall:
        // The level's clock starts with its first area proper.
        if (entry == EntryKind::start && !area.lead_in && game.level < pack.levels.size()) {
            const auto clock = current_level(game, pack).clock;
            if (clock) game.clock = uint32_t{*clock} + 1;
            else game.clock.reset();
        }
        arriving([&](Player& p) {
            land_player(game, pack, p);
            p.no_control = !p.on_ground && at.y < pack.params.player.air_control_y;
        });
        break;
    }

    // The area's checkpoints, those the camera starts past passed.
    AreaState& state = game.area_state;
    for (const pack::Checkpoint& c : area.checkpoints) {
        if (state.checkpoint_count == max_checkpoints) break;
        state.checkpoints[state.checkpoint_count++] = {c.trigger_x, c.y, c.from, c.to, c.to <= cam.x, false};
    }

    // Bubbles, also of a player who is out.
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        game.players[i].bubbles.fill(Bubble{});
        game.players[i].bubble_count = 0;
    }

    // A swarm that begins left of the camera never starts.
    for (size_t i = 0; i < area.swarms.size() && i < max_swarms; ++i)
        if (area.swarms[i].from < cam.x) game.swarms.started.set(i);

    spawn_bridge(game, pack);
    set_placement_fates_at_load(game, pack);
}

bool in_water_area(const Game& game, const pack::Pack& pack) {
    return game.area < pack.areas.size() && current_area(game, pack).water;
}

}
