// Pipes and links: finding the link of a place, holding the other players while one
// leaves, the three ways into a pipe and the pipe mode's step.
#include "game/level_end.hpp"

#include "base/invariant.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "game/movement.hpp"
#include "game/player.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

namespace {

constexpr int64_t cell_size = 16;

// The mark of the map cell under a whole-pixel point; cells outside the map, without a
// tile or beyond the pack's tiles carry none.
pack::TileMark mark_at(const Game& game, const pack::Pack& pack, int64_t x, int64_t y) {
    const int64_t column = floor_div(x, cell_size);
    const int64_t row = floor_div(y, cell_size);
    if (!in_map(game, column, row)) return pack::TileMark::none;
    const uint16_t tile = game.cells[cell_index(game, column, row)];
    if (tile == no_tile) return pack::TileMark::none;
    VORLANTH_ASSERT(tile < pack.tiles.size());   // the area loader refuses a cell beyond the tiles
    return pack.tiles[tile].mark;
}

// The first level of the pack in this world.
std::optional<uint16_t> first_level_of_world(const pack::Pack& pack, uint16_t world) {
    for (size_t i = 0; i < pack.levels.size(); ++i)
        if (pack.levels[i].world == world) return static_cast<uint16_t>(i);
    return std::nullopt;
}

void start_down(Game& game, Player& player, uint16_t link, std::optional<uint16_t> warp_level) {
    set_event(game.events, Event::pipe);
    if (warp_level) set_event(game.events, Event::music_ends);
    player.vx = 0;
    player.mode = PipeMode{PipeDown{1, link, warp_level}};
    hold_other_players(game, player);
}

}

std::optional<uint16_t> find_link(const Game& game, const pack::Pack& pack, int64_t x) {
    // Back to the area's own columns, undoing the stretches newest first.
    for (size_t i = std::min<size_t>(game.area_state.stretch_count, max_stretches); i-- > 0;) {
        const Stretch& s = game.area_state.stretches[i];
        if (x >= s.end + s.length) x -= s.length;
        else if (x >= s.end) x = x - s.end + s.start;
    }
    const auto& links = current_level(game, pack).links;
    std::optional<uint16_t> found;
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].area == game.area && links[i].from <= x) found = static_cast<uint16_t>(i);
    return found;
}

void hold_other_players(Game& game, const Player& player) {
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        Player& other = game.players[i];
        if (&other == &player || other.presence == Presence::out) continue;
        if (other.presence == Presence::leaving || other.death != DeathState::alive) other.power = Power::small;
        take_out_order(game, other);
        end_player_effects(game, other);
        other.presence = Presence::held;
        other.death = DeathState::alive;
    }
}

void enter_pipe_below(Game& game, const pack::Pack& pack, Player& player) {
    const auto& params = pack.params.player;
    const int64_t left_x = whole_pixels(player.x) + params.foot_inset;
    const int64_t right_x = whole_pixels(player.x) + 15 - params.foot_inset;
    const int64_t feet_y = whole_pixels(player.y) + 32;
    if (mark_at(game, pack, left_x, feet_y) != pack::TileMark::pipe_left ||
        mark_at(game, pack, right_x, feet_y) != pack::TileMark::pipe_right)
        return;

    // A warp pipe of the area's warp zone takes him to another world, or nowhere.
    if (game.area < pack.areas.size()) {
        if (const auto& zone = current_area(game, pack).warp_zone; zone && !zone->pipes.empty()) {
            const int64_t pipe_x = floor_to_multiple(left_x, cell_size);
            for (const pack::WarpPipe& pipe : zone->pipes) {
                if (pipe.x != pipe_x) continue;
                const std::optional<uint16_t> level = pipe.world ? first_level_of_world(pack, *pipe.world) : std::nullopt;
                if (level) start_down(game, player, 0, level);
                return;
            }
        }
    }

    if (const std::optional<uint16_t> link = find_link(game, pack, left_x)) start_down(game, player, *link, std::nullopt);
}

bool enter_side_pipe(Game& game, const pack::Pack& pack, Player& player) {
    if (!player.on_ground || player.facing != Side::right) return false;
    const SidePoints sides = side_points(pack.params.player, player);
    for (size_t i = 0; i < sides.count; ++i) {
        const BodyPoint& point = sides.points[i];
        if (mark_at(game, pack, whole_pixels(player.x) + point.dx, whole_pixels(player.y) + point.dy) !=
            pack::TileMark::mouth)
            continue;
        const std::optional<uint16_t> link =
            find_link(game, pack, whole_pixels(player.x) + pack.params.player.foot_inset);
        if (!link) continue;
        set_event(game.events, Event::pipe);
        player.mode = PipeMode{PipeSide{1, *link}};
        hold_other_players(game, player);
        return true;
    }
    return false;
}

void step_pipe_mode(Game& game, const pack::Pack& pack, Player& player) {
    const auto& flow = pack.params.flow;
    PipeMode& pipe = std::get<PipeMode>(player.mode);
    const int64_t old_x = whole_pixels(player.x);

    if (PipeDown* down = std::get_if<PipeDown>(&pipe.way)) {
        down->frames = saturating_increment(down->frames);
        player.y += fraction_to_fixed(flow.pipe_down);
        if (down->frames == flow.pipe_down_frames) {
            if (down->warp_level) {
                game.bonus_block = true;
                game.level = *down->warp_level;
                game.midpoint_reached = false;
                game.transition_frames = flow.area_change_frames + flow.screen_frames;
                game.transition = Transition{TransitionKind::enter_level, 0};
            } else {
                game.transition_frames = flow.area_change_frames;
                game.transition = Transition{TransitionKind::link, down->link};
            }
        }
    } else if (PipeSide* side = std::get_if<PipeSide>(&pipe.way)) {
        side->frames = saturating_increment(side->frames);
        // He walks on to the next column edge, then stands.
        if (floor_mod(old_x, cell_size) != 0) {
            player.vx = fraction_to_fixed(flow.pipe_walk);
            get_walk_limits(player, pack.params.player, Side::right,
                            {.running = false,
                             .water = in_water_area(game, pack),
                             .pushing = false,
                             .on_ground = true,
                             .swimming = false,
                             .kept_run = false,
                             .lead_in = false});
            player.x += player.vx;
            const int64_t column = floor_div(whole_pixels(player.x), cell_size);
            if (column != floor_div(old_x, cell_size)) {
                player.x = from_pixels(column * cell_size);
                player.vx = 0;
            }
        }
        // The link was found in the current level's links when he entered the pipe.
        VORLANTH_ASSERT(side->link < current_level(game, pack).links.size());
        const std::optional<uint32_t> change = current_level(game, pack).links[side->link].change_frames;
        if (change && side->frames == *change) {
            game.transition_frames = flow.area_change_frames;
            game.transition = Transition{TransitionKind::link, side->link};
        }
    } else {
        if (game.frames_in_area != 0) player.y += fraction_to_fixed(flow.pipe_rise.speed);
        if (whole_pixels(player.y) < flow.pipe_rise.to) {
            // Out of the pipe he is in the air: the area load left him without gravity,
            // so he takes that of a fall and settles on the pipe's top.
            player.mode = PlayMode{};
            const params::JumpBand band = fall_band(game, pack, player);
            player.held_gravity = fraction_to_fixed(band.held_gravity);
            player.fall_gravity = fraction_to_fixed(band.fall_gravity);
            player.on_ground = false;
            player.jump_held = false;
        }
    }

    // The camera takes his move itself, whoever it follows.
    scroll_camera(game, pack, old_x, whole_pixels(player.x) - old_x);
}

}
