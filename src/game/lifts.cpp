// Lifts, springs, spin bars, climbing vines and climbing.
#include "game/lifts.hpp"

#include "base/invariant.hpp"
#include "game/camera.hpp"
#include "game/enemies.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "game/level_end.hpp"
#include "game/blocks.hpp"
#include "game/motion.hpp"
#include "game/movement.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <cstdlib>

namespace vorlanth::game {

namespace {

// Runs the things a player rides, climbs or is struck by, and his own movement while he hangs on a
// vine. Gripping a vine fills the player's climb state; the climbing step then moves him directly
// until it lets him go or he reaches the ground, and it empties that state. A lift's update first
// finds its riders, then moves the lift, and last carries the riders by its whole-pixel move, so
// the order of these steps matters. Positions are held in fixed point, but contact is tested in
// whole pixels.
constexpr int64_t cell_size = 16;

// Whether a point lies on a vine: a climbable cell, or a grown vine object covering it
// (with `grip`, only one grown far enough to be gripped).
bool find_vine(const Game& game, const pack::Pack& pack, int64_t x, int64_t y, bool grip) {
    // Floor division keeps cells left of or above the origin apart from cell 0: x = 37 gives
    // column 2, x = -1 gives column -1.
    const int64_t column = floor_div(x, cell_size);
    const int64_t row = floor_div(y, cell_size);
    uint16_t tile = 0;
    if (in_map(game, column, row)) tile = game.cells[cell_index(game, column, row)];
    // An emptied cell hides a grown vine object that covers it. The arrival in step_climbing uses
    // this to clear the vine's cell at ground height.
    if (tile == no_tile) return false;
    if (tile < pack.tiles.size()) {
        const pack::TileKind kind = pack.tiles[tile].kind;
        if (kind == pack::TileKind::climbable) return true;
        if (is_standing_kind(kind)) return false;
    }
    // A grown vine counts strictly between its top row and its base row. With base_y 160 and
    // height 40 the top is in row 7 and the base in row 10, so rows 8 and 9 can be climbed.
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
    // The points are tried in their stored order and the first one on a vine decides. Its x is
    // rounded down to the cell, so a point at x = 37 gives the edge 32.
    const SidePoints sides = side_points(pack.params.player, player, TopAboveMap::inside);
    for (size_t i = 0; i < sides.count; ++i) {
        const int64_t px = whole_pixels(player.x) + sides.points[i].dx;
        if (find_vine(game, pack, px, whole_pixels(y) + sides.points[i].dy, grip)) return floor_to_multiple(px, cell_size);
    }
    return std::nullopt;
}

// Tests where his x falls inside its 16-pixel cell, with both limits included: x = 37 is at 5. A
// hanging player is tested again on later steps, so hang_dx must leave him inside these limits on
// both sides or he drops.
bool within_grip(const params::PlayerParams& params, const Player& player) {
    const int64_t within = floor_mod(whole_pixels(player.x), cell_size);
    return within >= params.grip_from && within <= params.grip_to;
}

// He hangs beside the vine whose cell starts at `edge`, on the side he faces away from.
void hang(const params::PlayerParams& params, Player& player, int64_t edge) {
    // With edge 32 and a hang_dx of 7 he would be at 39 facing left and at 25 facing right.
    // Setting x from the edge, not adding to it, keeps him from drifting when this runs step after
    // step.
    player.x = from_pixels(player.facing == Side::left ? edge + params.hang_dx : edge - params.hang_dx);
}

// He lets go of the vine and drops with the band of speed 0 (in water the stroke band).
void let_go(const Game& game, const pack::Pack& pack, Player& player) {
    // The speed is cleared before fall_band is given the player, so the band is chosen for a
    // standing start. The climb state goes last; a reference into it must not be used after this
    // returns.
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
    // Gripping asks for more than climbing on: the vine object must have reached vine_grip_height.
    // On failure the player is left untouched, so the caller can go on with his other side checks.
    if (!within_grip(params, player) || !find_vine(game, pack, x, y, true)) return false;
    const int64_t edge = floor_to_multiple(x, cell_size);
    const ViewWindow window = compute_view_window(game, pack);
    // Near the left edge of the view he is turned left before hang runs, because facing left
    // places him to the right of the vine's edge and so further into the view.
    if (whole_pixels(player.x) - window.x < params.grip_edge) player.facing = Side::left;
    hang(params, player, edge);
    player.y = floor_fixed(player.y);
    player.on_ground = false;
    player.jump_held = false;
    player.crouching = false;
    player.vx = 0;
    player.vy = 0;
    // The starting wait keeps a direction that is still held from the jump onto the vine from
    // turning into a side step at once. Letting go of the direction clears the wait early.
    player.climb = Climb{params.grip_step_wait, false, std::nullopt};
    return true;
}

// Needs player.climb to hold a value. After the two automatic climbs, the order is up or down,
// then the side step, then a fresh check that he still reaches a vine from where he ended up.
void step_climbing(Game& game, const pack::Pack& pack, Player& player, Buttons buttons) {
    const auto& params = pack.params.player;
    const auto& flow = pack.params.flow;
    Climb& climb = *player.climb;
    const Fixed up = fraction_to_fixed(params.climb_up);
    // The position is changed directly in this function; vy just records the climb speed of this
    // step and is 0 when he hangs still.
    player.vy = 0;
    climb.step_wait = saturating_decrement(climb.step_wait);

    // Out of the top of the area: he climbs on by himself into the vine link.
    if (climb.out_of_link) {
        player.y += up;
        player.vy = up;
        // He must pass vine_out_y before the link is looked up. Until then the buttons have no
        // effect, since out_of_link returns before they are read.
        if (whole_pixels(player.y) >= params.vine_out_y) return;
        if (const std::optional<uint16_t> link = find_link(game, pack, whole_pixels(player.x) + params.foot_inset)) {
            hold_other_players(game, player);
            // step_transition counts these frames down and loads the link's area when they reach
            // 0. The vine_link kind makes that area be entered as a climb.
            game.transition_frames = flow.area_change_frames;
            game.transition = Transition{TransitionKind::vine_link, *link};
        }
        return;
    }

    // Arriving through a vine link: he climbs up the vine once it has grown, then steps off.
    const std::optional<VineArrival> arrival = climb.arrival;
    // The arrival was copied out of the climb state because let_go may empty that state further
    // down, while the entry position is still needed at the end.
    if (arrival) {
        if (whole_pixels(player.y) >= flow.vine_arrive_y) {
            // The vine in the arrival column must be full before he moves; until then he waits in
            // place. The first vine found in that column settles it, whether full or not.
            for (const Object& o : live_objects(game)) {
                const ClimbingVine* vine = payload_as<ClimbingVine>(o);
                if (vine == nullptr || whole_pixels(o.x) != arrival->vine_column * cell_size) continue;
                if (vine->full) {
                    player.y += up;
                    player.vy = up;
                    // Empties the vine's cell at ground height, so find_vine no longer answers
                    // there. Repeating it on later steps changes nothing.
                    const int64_t row = floor_div(flow.vine_ground_y, cell_size);
                    if (in_map(game, arrival->vine_column, row))
                        game.cells[cell_index(game, arrival->vine_column, row)] = no_tile;
                }
                break;
            }
            return;
        }
        // High enough now: the real buttons are replaced by right, so the ordinary side steps
        // below take him off the vine.
        buttons = button_right;
    } else if (holds(buttons, button_up) && !holds(buttons, button_down)) {
        // The new height is tested before it is taken, so he stops at the vine's top instead of
        // climbing past it. The shorter test without grip is enough here.
        const Fixed y = player.y + up;
        if (find_vine_at_side(game, pack, player, y, false)) {
            player.y = y;
            player.vy = up;
            // The flag takes effect on the next step; the side step and the vine check below still
            // run for this one.
            if (whole_pixels(y) < params.vine_exit_y) climb.out_of_link = true;
        }
    } else if (holds(buttons, button_down) && !holds(buttons, button_up)) {
        // Going down is not tested against the vine first. If he slides below its end, the check
        // at the bottom of this function lets him drop.
        const Fixed down = fraction_to_fixed(params.climb_down);
        player.y += down;
        player.vy = down;
        const int64_t x = whole_pixels(player.x);
        // The row just below his 32-pixel frame. At y = 146 it is 178, in the cell row that starts
        // at 176; if that cell can be stood on, y is rounded down to 144 and his feet rest exactly
        // on 176.
        const int64_t feet = whole_pixels(player.y) + 32;
        if (is_standing_kind(read_cell(game, pack, player, x + params.foot_inset, feet).kind) ||
            is_standing_kind(read_cell(game, pack, player, x + 15 - params.foot_inset, feet).kind)) {
            // Resetting the climb state ends the life of the climb reference, so the function has
            // to return here.
            player.y = from_pixels(floor_to_multiple(whole_pixels(player.y), cell_size));
            player.vy = 0;
            player.on_ground = true;
            player.climb.reset();
            return;
        }
    }

    // Side steps: round the vine toward the side he faces, off it the other way.
    const bool left = holds(buttons, button_left);
    // Neither direction, or both, clears the wait, so a fresh press acts at once. A direction kept
    // held repeats after side_step_frames.
    const bool right = holds(buttons, button_right);
    if (left == right) {
        climb.step_wait = 0;
    } else if (climb.step_wait == 0) {
        // Facing right he hangs left of the vine. Holding right moves him by side_step_round and
        // turns him left, so hang then sets him on the vine's other side. Holding left moves him
        // by side_step_out, away from the vine, and he drops if the check below finds none.
        const Side held = right ? Side::right : Side::left;
        const int64_t step = held == player.facing ? params.side_step_round : params.side_step_out;
        player.x += from_pixels(held == Side::right ? step : -step);
        player.facing = held == Side::right ? Side::left : Side::right;
        climb.step_wait = params.side_step_frames;
    }
    // This must come after the side step, since that may have carried him out of reach. The
    // stricter grip test applies here, so a vine object that is too short does not hold him.
    const std::optional<int64_t> edge = within_grip(params, player) ? find_vine_at_side(game, pack, player, player.y, true)
                                                                    : std::nullopt;
    if (edge) hang(params, player, *edge);
    else let_go(game, pack, player);

    // Until he is vine_leave_x past the entry position the arrival stays set, and run_clock does
    // not count him as free. He may already have let go, so the climb state is checked again
    // before it is used.
    if (arrival) {
        if (whole_pixels(player.x) < arrival->entry_x + flow.vine_leave_x) return;
        player.facing = Side::right;
        if (player.climb) player.climb->arrival.reset();
    }
}

void update_climbing_vine(Game& game, const pack::Pack& pack, Object& object) {
    const auto& objects = pack.params.objects;
    ClimbingVine& vine = std::get<ClimbingVine>(object.payload);
    // The event is raised on the first update alone: steps is counted with saturation and so does
    // not wrap back to 0.
    if (vine.steps == 0) set_event(game.events, Event::vine_grows);
    const std::string& grow = objects.vine_grow;
    // The growth string is read as a repeating list of byte amounts: with 4 entries, step 6 uses
    // entry 2. The unsigned cast keeps large bytes positive, and an empty list gives 0 instead of
    // a division by zero.
    const int64_t step = grow.empty() ? 0 : static_cast<uint8_t>(grow[vine.steps % grow.size()]);
    vine.height = std::min(vine.height + step, objects.vine_height);
    vine.steps = saturating_increment(vine.steps);
    // Equality is enough because the height was just capped at exactly vine_height. The base stays
    // put while the top rises: base_y 160 and height 40 put y at 120.
    vine.full = vine.height == objects.vine_height;
    object.y = from_pixels(vine.base_y - vine.height);
}

void update_spring(Game& game, const pack::Pack& pack, Object& object) {
    Spring& spring = std::get<Spring>(object.payload);
    // The spring returns to rest first, so it needs no separate step for the moment its rider
    // leaves.
    spring.segment = 0;
    spring.picture = 0;
    object.y = spring.home_y;

    const int64_t column = floor_div(whole_pixels(object.x), cell_size);
    const SpringMode* ride = nullptr;
    // The rider is found through his mode's column, not by touch. If two players ride, the first
    // in player order sets the picture and depth.
    for (size_t i = 0; i < game.player_count && i < max_players && ride == nullptr; ++i) {
        const Player& p = game.players[i];
        const SpringMode* m = mode_as<SpringMode>(p);
        if (m != nullptr && m->column == column && p.presence == Presence::in_play && !p.fallen) ride = m;
    }
    const auto& steps = pack.params.objects.spring_ride;
    if (ride == nullptr || steps.empty()) return;
    // Step lengths are summed until they cover the ride's frame count. With lengths 2, 3 and 4,
    // frames 3 to 5 pick index 1; past frame 9 the last step stays.
    size_t index = steps.size() - 1;
    uint64_t total = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        total += steps[i].frames;
        if (ride->frames <= total) {
            index = i;
            break;
        }
    }
    // Segment 0 means at rest, so the steps count from 1. The depth is added to home_y and not to
    // the current y, so it does not build up.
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
    // The bar turns while its centre is within the view's columns, but the touch test below runs
    // either way.
    if (bar_x > window.x && bar_x <= last_column(window)) bar.angle += bar.turn_speed;
    if (bars.spin_steps == 0 || bars.spin_positions.empty()) return;

    // The fraction of the angle is dropped for choosing a position. Floor modulo also serves bars
    // turning backwards: with 32 steps a whole angle of -1 gives 31.
    const int64_t turn = floor_mod(whole_pixels(bar.angle), bars.spin_steps);
    VORLANTH_ASSERT(static_cast<size_t>(turn) < bars.spin_positions.size());   // the params' rules: a list per step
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
        // Limits the bar's own ball count to the positions listed for this turn, so the loop
        // cannot read past the list.
        const size_t count = std::min<size_t>(bar.balls, balls.size());
        for (size_t b = 0; b < count; ++b) {
            const int64_t ball_x = bar_x + balls[b].x;
            const int64_t ball_y = bar_y + balls[b].y;
            // Both reaches are strict: with a ball_reach of 6 a distance of 5 touches and 6 does
            // not. One of his heights within reach is enough.
            if (std::abs(ball_x + 4 - aim) >= bars.ball_reach) continue;
            const bool reaches = std::ranges::any_of(
                heights, [&](int64_t h) { return std::abs(ball_y - (y + h)) < bars.ball_reach; });
            if (!reaches) continue;
            hurt_player(game, pack, p);
            // One touching ball is enough; leaving the loop keeps neighbouring balls from hurting
            // him again in the same step.
            break;
        }
    }
}

namespace {

// Returns a reference into the loaded parameters. Wide is the fallback after the switch.
const Box& lift_box(const params::BoxParams& boxes, LiftWidth width) {
    switch (width) {
    case LiftWidth::small: return boxes.lift_small;
    case LiftWidth::narrow: return boxes.lift_narrow;
    case LiftWidth::wide: break;
    }
    return boxes.lift_wide;
}

// The whole-pixel row of a lift's top.
int64_t lift_top(const pack::Pack& pack, const Object& object) {
    const Lift& lift = std::get<Lift>(object.payload);
    return whole_pixels(object.y) + lift_box(pack.params.boxes, lift.width).y;
}

bool has_rider(const Object& object) {
    const Lift& lift = std::get<Lift>(object.payload);
    return lift.riders[0] || lift.riders[1];
}

// A lift pushes him out of its side: his wall is the side where the lift is.
void push_player(const pack::Pack& pack, Player& player, Side toward) {
    // `toward` is the way he is pushed, so the wall is on the opposite side. If he already moves
    // that way he keeps his speed and place; standing still counts as not moving away.
    player.wall = toward == Side::left ? Side::right : Side::left;
    const bool moving_away = player.vx != 0 && (player.vx > 0) == (toward == Side::right);
    if (moving_away) return;
    const int64_t push = pack.params.player.side_push;
    player.x += from_pixels(toward == Side::right ? push : -push);
    player.vx = 0;
    player.pushed = true;
}

// A player meets the lift: he stands on it, bumps his head on it or is pushed off its side.
void meet_lift(Game& game, const pack::Pack& pack, Object& object, size_t index) {
    // Tries standing first, then the head, then the sides. Someone falling who is too deep for
    // lift_feet goes on to the side tests, and if no limit is met nothing happens to him.
    const auto& objects = pack.params.objects;
    Player& p = game.players[index];
    Lift& lift = std::get<Lift>(object.payload);
    const PlayerMode mode = mode_of(p);
    if (p.presence != Presence::in_play || mode == PlayerMode::dying || p.fallen || p.no_control ||
        mode == PlayerMode::pipe || mode == PlayerMode::lead_in || mode == PlayerMode::goal ||
        mode == PlayerMode::castle)
        return;
    const int64_t y = whole_pixels(p.y);
    if (y + 31 < -pack.params.camera.status_height || y >= objects.lift_meet_bottom) return;

    const Box& his = player_box(pack.params.player, p);
    const Box& box = lift_box(pack.params.boxes, lift.width);
    const Point at{whole_pixels(p.x), y};
    const Point lift_at{whole_pixels(object.x), whole_pixels(object.y)};
    if (!boxes_overlap(at, his, lift_at, box)) return;
    const int64_t top = lift_at.y + box.y;
    const int64_t his_top = at.y + his.y;
    const int64_t his_last = his_top + his.h - 1;
    if (his_last < top) return;

    if (p.vy >= 0 && his_last - top < objects.lift_feet) {
        // His last box row is put on the lift's top row, not above it: top 100 with his.y 8 and
        // his.h 24 gives y = 69, whose last row is 100. That shared row lets the next step find
        // him as a rider again.
        p.y = from_pixels(top - his.y - his.h + 1);
        p.vy = 0;
        p.on_ground = true;
        p.jump_held = false;
        p.combo = 0;
        lift.riders[index] = true;
        return;
    }
    // Rising into the underside starts a jump at the bonk speed. The band is left empty outside
    // water, and in water it depends on whether a current covers his x.
    const int64_t lift_last = top + box.h - 1;
    if (p.vy < 0 && lift_last - his_top < objects.lift_head) {
        std::optional<params::JumpBand> band;
        if (in_water_area(game, pack))
            band = current_at(game, pack, at.x) != nullptr ? pack.params.player.current_stroke : pack.params.player.stroke;
        start_player_jump(p, pack.params, band, fraction_to_fixed(objects.lift_bonk_speed));
        return;
    }
    const int64_t his_left = at.x + his.x;
    const int64_t his_right = his_left + his.w;
    const int64_t lift_left = lift_at.x + box.x;
    const int64_t lift_right = lift_left + box.w;
    // The overlap on each side is compared with its own limit. With his right edge at 105 and the
    // lift's left at 100, the overlap is 5, and he is pushed left if that is below
    // lift_side.right.
    if (his_right - lift_left < objects.lift_side.right) push_player(pack, p, Side::left);
    else if (lift_right - his_left < objects.lift_side.left) push_player(pack, p, Side::right);
}

// Each rider moves with the lift's whole-pixel move of this step.
void carry_riders(Game& game, Object& object) {
    // Differences of whole pixels are used, not the exact move: from 10.75 to 11.25 riders move 1
    // pixel, as the lift does on screen, and keep their own fraction.
    const Lift& lift = std::get<Lift>(object.payload);
    const int64_t dx = whole_pixels(object.x) - whole_pixels(object.prev_x);
    const int64_t dy = whole_pixels(object.y) - whole_pixels(object.prev_y);
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        if (!lift.riders[i]) continue;
        Player& p = game.players[i];
        p.x += from_pixels(dx);
        p.y += from_pixels(dy);
        p.carried = saturating_add(p.carried, dx);
    }
}

void lift_despawn(const Game& game, const pack::Pack& pack, Object& object) {
    despawn_by_view(game, pack, object, pack.params.enemies.despawn.lift);
    if (std::get<Lift>(object.payload).lift_type == LiftType::pulley && lift_top(pack, object) >= pack.params.objects.pulley_gone)
        object.gone = true;
}

// Marks the rope above a pulley lift whose top moved from `old_top` to `new_top`, in half
// cells of 8 pixels: down, the rope shows; up, the backdrop covers it.
void mark_rope(Game& game, const pack::Pack& pack, const Object& object, int64_t old_top, int64_t new_top) {
    if (old_top == new_top) return;
    const Box& box = lift_box(pack.params.boxes, std::get<Lift>(object.payload).width);
    // The rope's column is the one below the middle of the lift's box: x 40 with box.x 0 and width
    // 48 gives 64, column 4.
    const int64_t column = floor_div(whole_pixels(object.x) + box.x + box.w / 2, cell_size);
    const int64_t old_half = floor_div(old_top, 8);
    const int64_t new_half = floor_div(new_top, 8);
    int64_t from = 0;
    int64_t to = 0;
    uint16_t value = 0;
    if (new_top > old_top) {
        // Moving down from 20 to 35 goes from half 2 to half 4 and marks 3 and 4. Within one half,
        // that half is marked again.
        from = old_half == new_half ? new_half : old_half + 1;
        to = new_half;
        value = 2;
    } else {
        // The reverse of the way down: from 35 up to 20 covers halves 3 and 4, the same ones that
        // were shown. The half holding the new top is left alone.
        from = new_half + 1;
        to = old_half == new_half ? new_half + 1 : old_half;
        value = 1;
    }
    for (int64_t half = from; half <= to; ++half) {
        const int64_t row = floor_div(half, 2);
        if (!in_map(game, column, row)) continue;
        uint16_t& marks = game.cell_marks[cell_index(game, column, row)];
        // Each cell keeps two bits for its upper half and two for its lower one. Half 3 is the
        // lower half of row 1, so its bits sit at shift 2; the old value is cleared before the new
        // one is put in.
        const int shift = floor_mod(half, 2) == 0 ? 0 : 2;
        marks = static_cast<uint16_t>((marks & ~(3u << shift)) | (value << shift));
    }
}

// Sets a pulley lift with its top at y.
void set_top(const pack::Pack& pack, Object& object, int64_t top) {
    // The inverse of lift_top: the box offset is taken off again, and any fraction of a pixel is
    // dropped.
    const Box& box = lift_box(pack.params.boxes, std::get<Lift>(object.payload).width);
    object.y = from_pixels(top - box.y);
}

void break_rope(Game& game, const pack::Pack& pack, Object& lead, Object* partner) {
    for (Object* o : {&lead, partner}) {
        if (o == nullptr) continue;
        std::get<Lift>(o->payload).rope = RopeState::broken;
        // Clearing the speed makes both lifts start their fall from rest; update_lift then adds
        // the rope_break gravity to each separately.
        o->dy = 0;
    }
    // Points are given once for the pair, shown at the lead if it is ridden and otherwise at a
    // ridden partner.
    Object* ridden = has_rider(lead) ? &lead : partner != nullptr && has_rider(*partner) ? partner : nullptr;
    if (ridden != nullptr) spawn_popup(game, ridden->x, ridden->y, PopupPoints{pack.params.objects.rope_break_points});
}

// Moves both lifts of a pair from the lead's update. The lead's dy is the speed of the whole pair:
// positive lowers the lead and raises the partner. The partner can be absent, so it is checked
// before each use.
void move_pulley(Game& game, const pack::Pack& pack, Object& lead) {
    const auto& objects = pack.params.objects;
    const Lift& lead_lift = std::get<Lift>(lead.payload);
    Object* partner = nullptr;
    for (Object& o : live_objects(game)) {
        const Lift* l = payload_as<Lift>(o);
        if (&o != &lead && !o.gone && l != nullptr && l->pair && l->pair == lead_lift.pair) {
            partner = &o;
            break;
        }
    }
    // A lift at the upper limit breaks the rope if the other one is ridden. Otherwise it is set to
    // its rest height and the pair stops.
    if (lift_top(pack, lead) <= objects.pulley_top) {
        if (partner != nullptr && has_rider(*partner)) return break_rope(game, pack, lead, partner);
        set_top(pack, lead, objects.pulley_rest);
        lead.dy = 0;
    }
    if (partner != nullptr && lift_top(pack, *partner) <= objects.pulley_top) {
        if (has_rider(lead)) return break_rope(game, pack, lead, partner);
        set_top(pack, *partner, objects.pulley_rest);
        lead.dy = 0;
    }

    const int64_t lead_top = lift_top(pack, lead);
    lead.y += lead.dy;
    // The lead's move in whole pixels is what the partner gets in reverse, so rounding cannot pull
    // their heights apart: a lead going from 100 to 103 takes a partner from 80 to 77.
    const int64_t moved = lift_top(pack, lead) - lead_top;
    mark_rope(game, pack, lead, lead_top, lift_top(pack, lead));
    carry_riders(game, lead);
    lift_despawn(game, pack, lead);
    if (partner != nullptr) {
        const int64_t partner_top = lift_top(pack, *partner);
        partner->y -= from_pixels(moved);
        mark_rope(game, pack, *partner, partner_top, lift_top(pack, *partner));
        carry_riders(game, *partner);
        lift_despawn(game, pack, *partner);
    }

    const Fixed pull = fraction_to_fixed(objects.pulley_pull);
    const Fixed max = fraction_to_fixed(objects.pulley_max);
    const bool on_lead = has_rider(lead);
    const bool on_partner = partner != nullptr && has_rider(*partner);
    // This speed is used on the next step, since the move is already done. A rider on one side
    // alone speeds the pair up to pulley_max.
    if (on_lead && !on_partner) {
        lead.dy = std::min(lead.dy + pull, max);
    } else if (on_partner && !on_lead) {
        lead.dy = std::max(lead.dy - pull, -max);
    } else {
        // Balanced or empty, the pair slows down. The limit at 0 stops the pull from reversing it:
        // at speed 5 with a pull of 2 it goes 3, 1, 0, or sooner once below pulley_stop.
        if (lead.dy > 0) lead.dy = std::max<Fixed>(lead.dy - pull, 0);
        else if (lead.dy < 0) lead.dy = std::min<Fixed>(lead.dy + pull, 0);
        if (std::abs(lead.dy) < fraction_to_fixed(objects.pulley_stop)) lead.dy = 0;
    }
}

}

void update_lift(Game& game, const pack::Pack& pack, Object& object) {
    const auto& objects = pack.params.objects;
    Lift& lift = std::get<Lift>(object.payload);
    // Riders are found anew on each update, before the kinds move. This includes a pulley lift
    // that is not the lead, whose riders the lead reads in move_pulley.
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        lift.riders[i] = false;
        meet_lift(game, pack, object, i);
    }
    // On its first step a lift can be stood on but does not move.
    if (object.age == 0) return;

    bool carries = true;
    switch (lift.lift_type) {
    case LiftType::endless: {
        object.y += fraction_to_fixed(lift.down ? objects.endless_speed.down : objects.endless_speed.up);
        // The fraction is carried across the jump between the loop's ends, so the wrap does not
        // disturb the lift's speed. Riders are not carried then, or they would be thrown the whole
        // loop with it.
        const Fixed fraction = object.y - floor_fixed(object.y);
        const int64_t y = whole_pixels(object.y);
        if (y < objects.loop_top) {
            object.y = from_pixels(objects.loop_bottom) + fraction;
            carries = false;
        } else if (y > objects.loop_bottom) {
            object.y = from_pixels(objects.loop_top) + fraction;
            carries = false;
        }
        break;
    }
    case LiftType::swinging: {
        const Fixed pull = fraction_to_fixed(objects.swing_pull);
        const Fixed max = fraction_to_fixed(objects.swing_max);
        // Above home the pull is downward, otherwise upward. The old speed moves the lift before
        // the pull changes it, so it swings through home and back.
        const Fixed toward = object.y < lift.home_y ? pull : -pull;
        object.y += object.dy;
        object.dy = std::clamp(object.dy + toward, -max, max);
        break;
    }
    case LiftType::swaying:
        object.dx = sway_speed(lift.sway_count, lift.sway_phase, objects.lift_sway_first, objects.lift_sway_frames,
                               fraction_to_fixed(objects.lift_sway_step), fraction_to_fixed(objects.lift_sway));
        object.x += object.dx;
        break;
    case LiftType::falling:
        // It sinks while ridden. When the rider leaves, it stays where it is and loses its speed,
        // so the next ride begins slowly again.
        if (has_rider(object)) {
            object.y += object.dy;
            object.dy = std::min(object.dy + fraction_to_fixed(objects.fall_lift.gravity),
                                 fraction_to_fixed(objects.fall_lift.max));
        } else {
            object.dy = 0;
        }
        break;
    case LiftType::cloud:
        // For this kind the rope state serves as a started mark. The first rider sets it, the lift
        // moves from the next step on, and it keeps moving after he leaves.
        if (lift.rope == RopeState::waiting) {
            if (has_rider(object)) lift.rope = RopeState::held;
        } else {
            object.x += fraction_to_fixed(objects.cloud_speed);
        }
        break;
    case LiftType::pulley:
        // With the rope broken each lift falls alone and uses the shared carrying and despawning
        // below.
        if (lift.rope == RopeState::broken) {
            object.y += object.dy;
            object.dy = std::min(object.dy + fraction_to_fixed(objects.rope_break.gravity),
                                 fraction_to_fixed(objects.rope_break.max));
            break;
        }
        // Returns without the shared end because move_pulley has already carried the riders and
        // despawned both lifts; going on would move the riders twice.
        if (lift.lead) move_pulley(game, pack, object);
        return;
    }
    if (carries) carry_riders(game, object);
    lift_despawn(game, pack, object);
}

}
