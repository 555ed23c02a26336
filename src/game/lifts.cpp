// Springs, spin bars, climbing vines and climbing.
#include "game/lifts.hpp"

#include "game/camera.hpp"
#include "game/enemies.hpp"
#include "game/game.hpp"
#include "game/level_end.hpp"
#include "game/movement.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <cstdlib>

namespace vorlanth::game {

namespace {

constexpr int64_t cell_size = 16;

bool holds(Buttons buttons, Buttons bit) { return (buttons & bit) != 0; }

// Whether a point lies on a vine: a climbable cell, or a grown vine object covering it
// (with `grip`, only one grown far enough to be gripped).
bool find_vine(const Game& game, const pack::Pack& pack, int64_t x, int64_t y, bool grip) {
    const int64_t column = floor_div(x, cell_size);
    const int64_t row = floor_div(y, cell_size);
    uint16_t tile = 0;
    if (in_map(game, column, row)) tile = game.cells[cell_index(game, column, row)];
    if (tile == no_tile) return false;
    if (tile < pack.tiles.size()) {
        const pack::TileKind kind = pack.tiles[tile].kind;
        if (kind == pack::TileKind::climbable) return true;
        if (is_standing_kind(kind)) return false;
    }
    for (const Object& o : live_objects(game)) {
        const ClimbingVine* vine = payload_as<ClimbingVine>(o);
        if (vine == nullptr || o.gone || whole_pixels(o.x) != column * cell_size) continue;
        if (row <= floor_div(vine->base_y - vine->height, cell_size) || row >= floor_div(vine->base_y, cell_size)) continue;
        if (grip && vine->height < pack.params.objects.vine_grip_height) continue;
        return true;
    }
    return false;
}

// The left edge of the cell of his first side point (at height y) that lies on a vine.
std::optional<int64_t> find_vine_at_side(const Game& game, const pack::Pack& pack, const Player& player, Fixed y,
                                         bool grip) {
    const SidePoints sides = side_points(pack.params.player, player, true);
    for (size_t i = 0; i < sides.count; ++i) {
        const int64_t px = whole_pixels(player.x) + sides.points[i].dx;
        if (find_vine(game, pack, px, whole_pixels(y) + sides.points[i].dy, grip)) return floor_to_multiple(px, cell_size);
    }
    return std::nullopt;
}

bool within_grip(const params::PlayerParams& params, const Player& player) {
    const int64_t within = floor_mod(whole_pixels(player.x), cell_size);
    return within >= params.grip_from && within <= params.grip_to;
}

// He hangs beside the vine whose cell starts at `edge`, on the side he faces away from.
void hang(const params::PlayerParams& params, Player& player, int64_t edge) {
    player.x = from_pixels(player.facing == Side::left ? edge + params.hang_dx : edge - params.hang_dx);
}

// He lets go of the vine and drops with the band of speed 0 (in water the stroke band).
void let_go(const Game& game, const pack::Pack& pack, Player& player) {
    player.vx = 0;
    player.on_ground = false;
    player.jump_held = false;
    const params::JumpBand band = fall_band(game, pack, player);
    player.held_gravity = fraction_to_fixed(band.held_gravity);
    player.fall_gravity = fraction_to_fixed(band.fall_gravity);
    player.climb.reset();
}

}

bool grip_vine(Game& game, const pack::Pack& pack, Player& player, int64_t x, int64_t y) {
    const auto& params = pack.params.player;
    if (!within_grip(params, player) || !find_vine(game, pack, x, y, true)) return false;
    const int64_t edge = floor_to_multiple(x, cell_size);
    const ViewWindow window = compute_view_window(game, pack);
    if (whole_pixels(player.x) - window.x < params.grip_edge) player.facing = Side::left;
    hang(params, player, edge);
    player.y = floor_fixed(player.y);
    player.on_ground = false;
    player.jump_held = false;
    player.crouching = false;
    player.vx = 0;
    player.vy = 0;
    player.climb = Climb{params.grip_step_wait, false, std::nullopt};
    return true;
}

void step_climbing(Game& game, const pack::Pack& pack, Player& player, Buttons buttons) {
    const auto& params = pack.params.player;
    const auto& flow = pack.params.flow;
    Climb& climb = *player.climb;
    const Fixed up = fraction_to_fixed(params.climb_up);
    player.vy = 0;
    climb.step_wait = saturating_decrement(climb.step_wait);

    // Out of the top of the area: he climbs on by himself into the vine link.
    if (climb.out_of_link) {
        player.y += up;
        player.vy = up;
        if (whole_pixels(player.y) >= params.vine_out_y) return;
        if (const std::optional<uint16_t> link = find_link(game, pack, whole_pixels(player.x) + params.foot_inset)) {
            hold_other_players(game, player);
            game.transition_frames = flow.area_change_frames;
            game.transition = Transition{TransitionKind::vine_link, *link};
        }
        return;
    }

    // Arriving through a vine link: he climbs up the vine once it has grown, then steps off.
    const std::optional<VineArrival> arrival = climb.arrival;
    if (arrival) {
        if (whole_pixels(player.y) >= flow.vine_arrive_y) {
            for (const Object& o : live_objects(game)) {
                const ClimbingVine* vine = payload_as<ClimbingVine>(o);
                if (vine == nullptr || whole_pixels(o.x) != arrival->vine_column * cell_size) continue;
                if (vine->full) {
                    player.y += up;
                    player.vy = up;
                    const int64_t row = floor_div(flow.vine_ground_y, cell_size);
                    if (in_map(game, arrival->vine_column, row))
                        game.cells[cell_index(game, arrival->vine_column, row)] = no_tile;
                }
                break;
            }
            return;
        }
        buttons = button_right;
    } else if (holds(buttons, button_up) && !holds(buttons, button_down)) {
        const Fixed y = player.y + up;
        if (find_vine_at_side(game, pack, player, y, false)) {
            player.y = y;
            player.vy = up;
            if (whole_pixels(y) < params.vine_exit_y) climb.out_of_link = true;
        }
    } else if (holds(buttons, button_down) && !holds(buttons, button_up)) {
        const Fixed down = fraction_to_fixed(params.climb_down);
        player.y += down;
        player.vy = down;
        const int64_t x = whole_pixels(player.x);
        const int64_t feet = whole_pixels(player.y) + 32;
        if (is_standing_kind(read_cell(game, pack, player, x + params.foot_inset, feet).kind) ||
            is_standing_kind(read_cell(game, pack, player, x + 15 - params.foot_inset, feet).kind)) {
            player.y = from_pixels(floor_to_multiple(whole_pixels(player.y), cell_size));
            player.vy = 0;
            player.on_ground = true;
            player.climb.reset();
            return;
        }
    }

    // Side steps: round the vine toward the side he faces, off it the other way.
    const bool left = holds(buttons, button_left);
    const bool right = holds(buttons, button_right);
    if (left == right) {
        climb.step_wait = 0;
    } else if (climb.step_wait == 0) {
        const Side held = right ? Side::right : Side::left;
        const int64_t step = held == player.facing ? params.side_step_round : params.side_step_out;
        player.x += from_pixels(held == Side::right ? step : -step);
        player.facing = held == Side::right ? Side::left : Side::right;
        climb.step_wait = params.side_step_frames;
    }
    const std::optional<int64_t> edge = within_grip(params, player) ? find_vine_at_side(game, pack, player, player.y, true)
                                                                    : std::nullopt;
    if (edge) hang(params, player, *edge);
    else let_go(game, pack, player);

    if (arrival) {
        if (whole_pixels(player.x) < arrival->entry_x + flow.vine_leave_x) return;
        player.facing = Side::right;
        if (player.climb) player.climb->arrival.reset();
    }
}

void update_climbing_vine(Game& game, const pack::Pack& pack, Object& object) {
    const auto& objects = pack.params.objects;
    ClimbingVine& vine = std::get<ClimbingVine>(object.payload);
    if (vine.steps == 0) set_event(game.events, Event::vine_grows);
    const std::string& grow = objects.vine_grow;
    const int64_t step = grow.empty() ? 0 : static_cast<uint8_t>(grow[vine.steps % grow.size()]);
    vine.height = std::min(vine.height + step, objects.vine_height);
    vine.steps = saturating_increment(vine.steps);
    vine.full = vine.height == objects.vine_height;
    object.y = from_pixels(vine.base_y - vine.height);
}

void update_spring(Game& game, const pack::Pack& pack, Object& object) {
    Spring& spring = std::get<Spring>(object.payload);
    spring.segment = 0;
    spring.picture = 0;
    object.y = spring.home_y;

    const int64_t column = floor_div(whole_pixels(object.x), cell_size);
    const SpringMode* ride = nullptr;
    for (size_t i = 0; i < game.player_count && i < max_players && ride == nullptr; ++i) {
        const Player& p = game.players[i];
        const SpringMode* m = mode_as<SpringMode>(p);
        if (m != nullptr && m->column == column && p.presence == Presence::in_play && !p.fallen) ride = m;
    }
    const auto& steps = pack.params.objects.spring_ride;
    if (ride == nullptr || steps.empty()) return;
    size_t index = steps.size() - 1;
    uint64_t total = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        total += steps[i].frames;
        if (ride->frames <= total) {
            index = i;
            break;
        }
    }
    spring.segment = static_cast<uint32_t>(index + 1);
    spring.picture = steps[index].picture;
    object.y = spring.home_y + from_pixels(steps[index].depth);
}

void update_spin_bar(Game& game, const pack::Pack& pack, Object& object) {
    const auto& bars = pack.params.spin_bars;
    SpinBar& bar = std::get<SpinBar>(object.payload);
    const ViewWindow window = compute_view_window(game, pack);
    const int64_t bar_x = whole_pixels(object.x);
    const int64_t bar_y = whole_pixels(object.y);
    if (bar_x > window.x && bar_x <= last_column(window)) bar.angle += bar.turn_speed;
    if (bars.spin_steps == 0 || bars.spin_positions.empty()) return;

    const int64_t turn = floor_mod(whole_pixels(bar.angle), bars.spin_steps);
    if (static_cast<size_t>(turn) >= bars.spin_positions.size()) return;
    const std::vector<Point>& balls = bars.spin_positions[static_cast<size_t>(turn)];
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        Player& p = game.players[i];
        if (p.invincible_left != 0 || p.presence != Presence::in_play || p.fallen || p.no_control ||
            mode_of(p) != PlayerMode::play)
            continue;
        const std::vector<int64_t>& heights =
            p.power != Power::small && !p.crouching ? bars.spin_heights.big : bars.spin_heights.small;
        const int64_t aim = whole_pixels(p.x) + bars.spin_aim;
        const int64_t y = whole_pixels(p.y);
        const size_t count = std::min<size_t>(bar.balls, balls.size());
        for (size_t b = 0; b < count; ++b) {
            const int64_t ball_x = bar_x + balls[b].x;
            const int64_t ball_y = bar_y + balls[b].y;
            if (std::abs(ball_x + 4 - aim) >= bars.ball_reach) continue;
            const bool reaches = std::ranges::any_of(
                heights, [&](int64_t h) { return std::abs(ball_y - (y + h)) < bars.ball_reach; });
            if (!reaches) continue;
            hurt_player(game, pack, p);
            break;
        }
    }
}

// Lifts are still to be written here; until then a lift stands still.
void update_lift(Game&, const pack::Pack&, Object&) {}

}
