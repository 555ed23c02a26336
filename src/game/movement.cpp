/*
 * Moves a player through one step from his buttons and the map cells around him. update_player
 * fixes the order: crouch, jump or stroke, walk, vertical motion, then coins, head, feet and
 * sides, and last pits and the fire button. Each stage works on the position and speed the one
 * before it left in the Player, so a head hit that stops his rise lets the feet be tested in the
 * same step. The cell tests for head, feet and sides go through read_cell, which settles what
 * counts outside the map. The jump bands supply the gravities that he keeps while in the air.
 */
#include "game/movement.hpp"

#include "base/invariant.hpp"
#include "game/blocks.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "game/level_end.hpp"
#include "game/lifts.hpp"
#include "game/lives.hpp"
#include "game/object_table.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <cstdlib>

namespace vorlanth::game {

namespace {

// Cells are 16 pixels square. The player's box is 16 wide and 32 high with its top left at x, y,
// so his feet are at y + 32 and his middle at x + 8.
constexpr int64_t cell_size = 16;

// +1 for right, -1 for left.
constexpr int64_t sign_of(Side s) { return s == Side::right ? 1 : -1; }

// A press: held now and not in his previous step.
bool pressed(const Player& p, Buttons buttons, Buttons bit) { return holds(buttons, bit) && !holds(p.last_buttons, bit); }

// Whether vx is moving and points away from the side.
bool moves_away_from(Fixed vx, Side side) { return vx != 0 && (vx > 0) != (side == Side::right); }

// The body is the lower half of the box when small or crouching: the rows above it.
int64_t body_top(const Player& p) { return p.power == Power::small || p.crouching ? 16 : 0; }

// Small and crouching share one inset, in water too; only a big, upright player has a different
// one for swimming.
int64_t head_inset(const params::PlayerParams& params, const Player& p, bool water) {
    if (p.power == Power::small || p.crouching) return params.head_inset.small;
    return water ? params.head_inset.big_swimming : params.head_inset.big;
}

const pack::Tile& tile_zero(const pack::Pack& pack) {
    // The static tile gives the returned reference something lasting to point at when the pack has
    // no tiles.
    static const pack::Tile none{};
    return pack.tiles.empty() ? none : pack.tiles[0];
}

// The stroke band by his position.
const params::JumpBand& stroke_band(const Game& game, const pack::Pack& pack, const Player& p) {
    const auto& params = pack.params.player;
    return current_at(game, pack, whole_pixels(p.x)) != nullptr ? params.current_stroke : params.stroke;
}

// The gravities are copied into the player, so a later change of his speed in the air does not
// alter the arc he began.
void take_band_gravities(Player& p, const params::JumpBand& band) {
    p.held_gravity = fraction_to_fixed(band.held_gravity);
    p.fall_gravity = fraction_to_fixed(band.fall_gravity);
}

// He leaves the floor: in the air with the gravities of his fall band; vy kept.
void start_falling(const Game& game, const pack::Pack& pack, Player& p) {
    p.on_ground = false;
    p.jump_held = false;
    take_band_gravities(p, fall_band(game, pack, p));
}

// The first link of the level that continues a pit of the current area.
std::optional<uint16_t> fall_link(const Game& game, const pack::Pack& pack) {
    // The result is an index into the level's links, which the transition stores. Without such a
    // link a pit is deadly.
    const auto& links = current_level(game, pack).links;
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].area == game.area && links[i].fall) return static_cast<uint16_t>(i);
    return std::nullopt;
}

// A pack without sound never holds up the loss of a life; with sound, it waits until the sequencer
// reports its track done.
bool sound_waits(const Game& game, const pack::Pack& pack) { return pack.sound.has_value() && !game.sequencer.track_done; }

bool is_pressing_mode(PlayerMode m) { return m == PlayerMode::play || m == PlayerMode::lead_in; }

// Takes the coins that his body touches.
void take_touched_coins(Game& game, const pack::Pack& pack, const Player& p) {
    const auto& params = pack.params.player;
    const int64_t h = body_top(p);
    // With a side_spacing of 8, a small player (h = 16) has both side heights at 24, while a big
    // one (h = 0) has 8 and 24. The min keeps the upper point from sinking below the lower one.
    const int64_t lower_y = 32 - params.side_spacing;
    const int64_t upper_y = std::min(h + params.side_spacing, lower_y);
    const int64_t left = params.side_inset;
    const int64_t right = 15 - params.side_inset;
    const BodyPoint points[] = {
        {params.foot_inset, 32, Side::left}, {15 - params.foot_inset, 32, Side::right},
        {left, lower_y, Side::left},         {right, lower_y, Side::right},
        {8, h + head_inset(params, p, in_water_area(game, pack)), Side::left},
        {left, upper_y, Side::left},         {right, upper_y, Side::right},
    };
    const int64_t x = whole_pixels(p.x);
    const int64_t y = whole_pixels(p.y);
    // The points are ordered so that the first four, feet and lower sides, are enough when the top
    // of his body is above the map; the head and upper sides are then left out.
    const size_t count = y + h >= 0 ? 7 : 4;
    for (size_t i = 0; i < count; ++i) {
        const int64_t column = floor_div(x + points[i].dx, cell_size);
        const int64_t row = floor_div(y + points[i].dy, cell_size);
        if (!in_map(game, column, row)) continue;
        // The cell is read afresh for each point, so what take_coin_cell did for one point is seen
        // by the next when both lie in the same cell.
        const uint16_t tile = game.cells[cell_index(game, column, row)];
        if (tile == no_tile || tile >= pack.tiles.size() || pack.tiles[tile].kind != pack::TileKind::coin) continue;
        take_coin_cell(game, pack, column, row);
    }
}

// Kinds that react to a head hit.
constexpr bool is_reacting_kind(pack::TileKind k) {
    using enum pack::TileKind;
    return k == brick || k == question || k == hidden;
}
// Kinds that only bounce a rising head down.
constexpr bool is_bonk_kind(pack::TileKind k) {
    using enum pack::TileKind;
    return k == solid || k == used || k == spring;
}

// His head rising into a cell. Gives whether he still rises.
bool meet_head(Game& game, const pack::Pack& pack, Player& p) {
    const auto& params = pack.params.player;
    const int64_t h = body_top(p);
    const int64_t y = whole_pixels(p.y);
    // A body top above the map has no cell to hit, so he goes on rising.
    if (y + h < 0) return true;
    const int64_t head_x = whole_pixels(p.x) + 8;
    const int64_t head_y = y + h + head_inset(params, p, in_water_area(game, pack));
    // Only a head that is at most head_reach into the cell from its bottom meets it.
    if (cell_size - floor_mod(head_y, cell_size) <= params.head_reach) {
        const pack::Tile tile = read_cell(game, pack, p, head_x, head_y);
        const Fixed bonk = fraction_to_fixed(params.bonk_speed);
        if (is_reacting_kind(tile.kind)) {
            const int64_t column = floor_div(head_x, cell_size);
            const int64_t row = floor_div(head_y, cell_size);
            // A cell whose block is already bouncing must not react a second time; the hit only
            // turns his speed and makes the bump sound event.
            const bool bouncing = std::ranges::any_of(live_objects(game), [&](const Object& o) {
                const Bounce* b = payload_as<Bounce>(o);
                return b != nullptr && !o.gone && b->column == column && b->row == row;
            });
            // Shortly after a bump he is just sent back with the bonk speed: no event is set and
            // the block does not react.
            if (p.since_bump <= params.bump_cooldown) {
                p.vy = bonk;
            } else if (bouncing) {
                p.vy = bonk;
                set_event(game.events, Event::bump);
            } else {
                react_block_from_below(game, pack, p, column, row);
            }
        } else if (is_bonk_kind(tile.kind)) {
            p.vy = bonk;
            set_event(game.events, Event::bump);
        }
    }
    // The speed is read after the hit, so a bonk that ended the rise makes update_player go on to
    // the feet in this same step.
    return p.vy < 0;
}

// Whether a sideways push out of a wall on `side` applies (not while he moves away from it);
// when it does he moves side_push away from that side and stops.
void push_off(Player& p, const params::PlayerParams& params, Side side) {
    // A player standing still does not count as moving away, so he is pushed too. For a wall on
    // the right sign_of gives 1 and x falls by side_push; on the left it rises.
    if (moves_away_from(p.vx, side)) return;
    p.x -= sign_of(side) * from_pixels(params.side_push);
    p.vx = 0;
    p.pushed = true;
}

// How the step continues after the feet: went_on still tests the sides, skip_sides leaves them
// out, and done ends update_player at once, without pits or the fire button.
enum class Landing { went_on, skip_sides, done };

// Landing on the cell found under a foot.
Landing land_on_cell(Game& game, const pack::Pack& pack, Player& p, const pack::Tile& tile, int64_t column,
                     int64_t row, Buttons buttons) {
    const bool play = mode_of(p) == PlayerMode::play;
    if (play && tile.mark == pack::TileMark::axe) {
        land_on_axe(game, pack, p, column, row);
        return Landing::done;
    }
    const int64_t top = row * cell_size;
    if (play && tile.kind == pack::TileKind::spring) {
        // The first entry of the ride is applied here already, so the SpringMode starts with 1 as
        // its second value. An empty ride table counts as an offset of 0.
        const auto& ride = pack.params.objects.spring_ride;
        const int64_t first_dy = ride.empty() ? 0 : ride.front().dy;
        p.y = from_pixels(top - 32 + pack.params.objects.spring_catch_dy + first_dy);
        p.vy = 0;
        p.on_ground = true;
        p.jump_held = false;
        // The column is kept in the mode because read_cell compares it to hide a ridden spring
        // from the other players.
        p.mode = SpringMode{column, 1, false};
        return Landing::skip_sides;
    }
    // The feet are 32 below y, so this puts them exactly on the cell's top: row 10 starts at 160
    // and gives y = 128.
    p.y = from_pixels(top - 32);
    p.vy = 0;
    p.on_ground = true;
    p.jump_held = false;
    p.combo = 0;
    if (play && holds(buttons, button_down)) enter_pipe_below(game, pack, p);
    return Landing::went_on;
}

// Side pipes, grips and walls, for each side point in order; the first one met ends it.
void meet_sides(Game& game, const pack::Pack& pack, Player& p, PlayerMove& move) {
    const auto& params = pack.params.player;
    const PlayerMode mode = mode_of(p);
    // The pipe comes before the side points, because the wall test below would otherwise push him
    // off before he could enter.
    if (is_pressing_mode(mode) && enter_side_pipe(game, pack, p)) return;
    const SidePoints sides = side_points(params, p);
    for (size_t i = 0; i < sides.count; ++i) {
        const BodyPoint& point = sides.points[i];
        const int64_t x = whole_pixels(p.x) + point.dx;
        const int64_t y = whole_pixels(p.y) + point.dy;
        const pack::Tile tile = read_cell(game, pack, p, x, y);
        if (mode == PlayerMode::play) {
            if (!p.climb && grip_vine(game, pack, p, x, y)) return;
            // The grip depends on where his own left edge lies within a cell, not on the side
            // point: x = 105 gives 9, which must lie between grip_from and grip_to, both included.
            const int64_t within = floor_mod(whole_pixels(p.x), cell_size);
            if (tile.kind == pack::TileKind::pole && within >= params.grip_from && within <= params.grip_to) {
                grip_pole(game, pack, p, floor_to_multiple(x, cell_size));
                return;
            }
        }
        bool wall = is_standing_kind(tile.kind);
        // The door stops him like a wall only in goal mode, and at_door tells the caller that he
        // got there. In other modes the tile's kind alone decides.
        if (mode == PlayerMode::goal && tile.mark == pack::TileMark::castle_door) {
            move.at_door = true;
            wall = true;
        }
        if (!wall) continue;
        // The wall is noted even when push_off does nothing because he is already moving away from
        // it.
        p.wall = point.side;
        push_off(p, params, point.side);
        return;
    }
}

// A fireball from his hand, unless he has as many in flight as he may.
void throw_fireball(Game& game, const pack::Pack& pack, Player& player) {
    const auto& power = pack.params.power;
    // The player must be an element of the game's table, as his index marks the fireball as his
    // and is what the count below goes by.
    const uint8_t owner = static_cast<uint8_t>(get_player_index(game, player));
    const auto thrown = std::ranges::count_if(live_objects(game), [&](const Object& o) {
        const Fireball* f = payload_as<Fireball>(o);
        return f != nullptr && f->owner == owner;
    });
    // The count does not look at the gone flag, so a fireball still in the table takes up a place
    // until it is removed.
    if (thrown >= power.max_fireballs) return;
    player.threw = true;
    set_event(game.events, Event::fireball);
    Object fireball = make_object(0, 0, Fireball{.owner = owner, .bounced = false, .burst = {}});
    fireball.x = player.x + from_pixels(power.fireball.dx);
    fireball.y = player.y;
    const Fixed speed = fraction_to_fixed(power.fireball.speed);
    // The throw follows the way he faces, which can differ from the way he moves while he skids.
    fireball.dx = player.facing == Side::left ? -speed : speed;
    fireball.dy = fraction_to_fixed(power.fireball.down_speed);
    spawn_object(game, fireball);
}

// Pits, and the fire button.
void meet_pits_and_fire(Game& game, const pack::Pack& pack, Player& p, Buttons buttons) {
    const auto& power = pack.params.power;
    const PlayerMode mode = mode_of(p);
    if (!is_pressing_mode(mode)) return;
    const int64_t y = whole_pixels(p.y);
    if (p.presence != Presence::leaving) {
        const std::optional<uint16_t> link = fall_link(game, pack);
        // The fallen flag makes this happen once per fall. What the pit means is settled here, at
        // pit_y; the consequence follows in later steps or further down, once he is deep enough.
        if (!p.fallen && y >= power.pit_y) {
            if (p.presence == Presence::in_play && mode != PlayerMode::dying) take_out_order(game, p);
            p.fallen = true;
            if (link) p.presence = Presence::falling_through;
            else p.death = DeathState::died;
        }
        // While a transition is already counting down, neither a new one is started nor a life
        // taken; the test is made again in each step.
        if (p.fallen && game.transition_frames == 0) {
            if (p.presence == Presence::falling_through) {
                // A fall through a linked pit starts the area change at death_depth, while a
                // deadly fall waits for fall_depth and for the sound.
                if (y >= power.death_depth && link) {
                    end_player_effects(game, p);
                    game.transition_frames = saturating_decrement(pack.params.flow.area_change_frames);
                    game.transition = Transition{TransitionKind::link, *link};
                    game.in_transition = true;
                }
            } else if (y >= power.fall_depth && !sound_waits(game, pack)) {
                lose_life(game, pack, p);
            }
        }
    } else if (p.fallen && y >= power.fall_depth) {
        // A leaving player takes no part in links or lives; he just drops out once his fall is
        // deep enough.
        drop_out(game, p);
    }

    if (pressed(p, buttons, button_run) && mode == PlayerMode::play && !p.fallen && p.power == Power::fire &&
        !p.crouching && !p.climb)
        throw_fireball(game, pack, p);
}

}

// The tile comes back as a copy, so the caller may keep it after the map changes. Outside the map
// he meets tile 0, and a no_tile cell is a solid wall for him.
pack::Tile read_cell(const Game& game, const pack::Pack& pack, const Player& player, int64_t x, int64_t y) {
    const int64_t column = floor_div(x, cell_size);
    const int64_t row = floor_div(y, cell_size);
    if (!in_map(game, column, row)) return tile_zero(pack);
    const uint16_t number = game.cells[cell_index(game, column, row)];
    if (number == no_tile) return pack::Tile{.kind = pack::TileKind::solid};
    VORLANTH_ASSERT(number < pack.tiles.size());   // the area loader refuses a cell beyond the tiles
    const pack::Tile& tile = pack.tiles[number];
    if (tile.kind == pack::TileKind::spring) {
        // A spring that another player rides is not there for this one.
        for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
            const Player& rider = game.players[i];
            // Riders are told apart by address, so the caller must pass the player from the game's
            // own table; with a copy, a rider would find his own spring missing.
            if (&rider == &player) continue;
            const SpringMode* ride = mode_as<SpringMode>(rider);
            if (ride != nullptr && ride->column == column && rider.presence == Presence::in_play && !rider.fallen)
                return tile_zero(pack);
        }
    }
    return tile;
}

SidePoints side_points(const params::PlayerParams& params, const Player& player, TopAboveMap top) {
    const int64_t h = body_top(player);
    const int64_t lower = 32 - params.side_spacing;
    const int64_t upper = std::min(h + params.side_spacing, lower);
    const int64_t left = params.side_inset;
    const int64_t right = 15 - params.side_inset;
    const bool top_above = top == TopAboveMap::outside && whole_pixels(player.y) + h < 0;
    SidePoints s;
    // When both heights coincide, as for a small player with a side_spacing of 8 (24 and 24), one
    // point a side is enough. The same pair serves when the caller asks for it and the top of his
    // body is above the map.
    if (upper == lower || top_above) {
        s.points[0] = {left, lower, Side::left};
        s.points[1] = {right, lower, Side::right};
        s.count = 2;
    } else {
        // Left comes before right, and meet_sides stops at the first hit, so between two walls the
        // left one decides.
        s.points[0] = {left, upper, Side::left};
        s.points[1] = {left, lower, Side::left};
        s.points[2] = {right, upper, Side::right};
        s.points[3] = {right, lower, Side::right};
        s.count = 4;
    }
    return s;
}

const pack::Current* current_at(const Game& game, const pack::Pack& pack, int64_t x) {
    for (const pack::Current& c : current_area(game, pack).currents)
        if (c.from <= x && x <= c.to) return &c;
    return nullptr;
}

namespace {

// The band of a jump at this horizontal speed: as many as the speed thresholds it reaches.
params::JumpBand find_jump_band(const params::Params& params, Fixed vx) {
    const auto& bands = params.player.jump_bands;
    if (bands.empty()) return {};
    const Fixed speed = std::abs(vx);
    size_t reached = 0;
    for (const Fraction& threshold : params.player.band_speed)
        if (speed >= fraction_to_fixed(threshold)) ++reached;
    // Reaching two thresholds picks the third band, index 2. The min holds a speed past every
    // threshold to the last band when there are fewer bands than the count asks for.
    return bands[std::min(reached, bands.size() - 1)];
}

}

params::JumpBand fall_band(const Game& game, const pack::Pack& pack, const Player& player) {
    if (in_water_area(game, pack)) return stroke_band(game, pack, player);
    return find_jump_band(pack.params, player.vx);
}

void start_player_jump(Player& player, const params::Params& params, std::optional<params::JumpBand> band, Fixed vy) {
    player.on_ground = false;
    player.vy = vy;
    // With jump_held off, update_player uses fall_gravity from the start, so holding the button
    // does not lengthen this jump.
    player.jump_held = false;
    take_band_gravities(player, band ? *band : find_jump_band(params, player.vx));
}

void land_player(Game& game, const pack::Pack& pack, Player& player) {
    const auto& params = pack.params.player;
    const int64_t x = whole_pixels(player.x);
    const int64_t y = whole_pixels(player.y);
    const auto floor_at = [&](int64_t dx) {
        if (y < -32) return false;
        return is_standing_kind(read_cell(game, pack, player, x + dx, y + 32).kind);
    };
    // As 32 is a multiple of 16, y and the feet lie equally deep in their cells. With y = 100 the
    // depth is 4; if land_depth allows it, y becomes 96 and the feet stand at 128.
    if ((floor_at(params.foot_inset) || floor_at(15 - params.foot_inset)) && floor_mod(y, cell_size) <= params.land_depth) {
        player.y = from_pixels(floor_to_multiple(y, cell_size));
        player.vy = 0;
        player.on_ground = true;
        return;
    }
    // No floor, or too deep in it: he starts to fall from rest with the gravities of his fall
    // band.
    take_band_gravities(player, fall_band(game, pack, player));
    player.on_ground = false;
    player.vy = 0;
    player.jump_held = false;
}

// Despite its name this changes the player: it picks the speed limit and acceleration, then
// applies them to vx, facing and heading.
void get_walk_limits(Player& p, const params::PlayerParams& params, std::optional<Side> input, WalkConditions c) {
    const Fixed speed = std::abs(p.vx);
    Fixed limit = fraction_to_fixed(params.walk_limit);
    if (c.lead_in) limit = fraction_to_fixed(params.auto_walk_limit);
    else if (c.running) limit = fraction_to_fixed(params.run_limit);
    else if (c.on_ground && c.water) limit = fraction_to_fixed(params.water_walk_limit);

    Fixed accel = fraction_to_fixed(params.fast_walk_accel);
    if (c.running) accel = fraction_to_fixed(params.run_accel);
    else if (speed < fraction_to_fixed(params.fast_walk_speed) && !c.kept_run) accel = fraction_to_fixed(params.walk_accel);

    // In the air outside water he cannot turn round; a press the other way only changes his speed.
    if ((c.on_ground || c.swimming) && input) {
        p.facing = *input;
        // Slow enough, a press the other way turns him at once.
        if (*input != p.heading && speed < fraction_to_fixed(params.turn_speed)) {
            p.vx = 0;
            p.heading = *input;
        }
    }
    // Moving against the way he faces: the skid.
    if (p.heading != p.facing) accel *= params.skid_factor;

    if (input && !c.pushing) {
        const int64_t s = sign_of(*input);
        // A speed above the limit drops to it at once: 30 with an acceleration of 2 and a limit of
        // 24 gives 24. Against his heading no limit applies, and 10 to the right with 4 to the
        // left gives 6.
        if (*input == p.heading) p.vx = s * std::min(std::abs(p.vx) + accel, limit);
        else p.vx += s * accel;
    } else if (c.on_ground || c.pushing) {
        if (p.vx > 0) p.vx = std::max<Fixed>(p.vx - accel, 0);
        else if (p.vx < 0) p.vx = std::min<Fixed>(p.vx + accel, 0);
    }
    // At speed 0 the heading stays as it was, so matching and skidding still have a direction to
    // compare with.
    if (p.vx > 0) p.heading = Side::right;
    else if (p.vx < 0) p.heading = Side::left;
}

std::optional<Side> walk_player(const Game& game, const pack::Pack& pack, Player& p, Buttons buttons, Footing footing) {
    const bool airborne = footing == Footing::air;
    const auto& params = pack.params.player;
    const bool water = in_water_area(game, pack);
    std::optional<Side> input;
    const bool left = holds(buttons, button_left);
    const bool right = holds(buttons, button_right);
    // Left and right together cancel out, and down on the ground cancels both, so he slides to a
    // stop.
    if (left != right) input = right ? Side::right : Side::left;
    if (holds(buttons, button_down) && !airborne) input.reset();

    const bool matching = input && *input == p.heading;
    p.since_run = saturating_increment(p.since_run);
    // Taken before the update below, so a run remembered in this step counts from the next one.
    const bool kept_run = p.kept_run;
    const Fixed speed = std::abs(p.vx);
    bool running = false;
    if (airborne) {
        running = speed >= fraction_to_fixed(params.air_run_speed);
    } else {
        const bool run_held = holds(buttons, button_run);
        if (matching && run_held) p.since_run = 0;
        // With a run_linger of 10, the first step after letting go reads since_run as 1, and he
        // goes on running for 10 steps in all.
        running = matching && !water && (run_held || p.since_run <= params.run_linger);
        if (speed >= fraction_to_fixed(params.remember_run_speed)) p.kept_run = true;
        else if (matching) p.kept_run = false;
    }
    const bool pushing = input && p.last_wall && *input == *p.last_wall;
    get_walk_limits(p, params, input,
                    {.running = running,
                     .water = water,
                     .pushing = pushing,
                     .on_ground = !airborne,
                     .swimming = water && airborne,
                     .kept_run = kept_run,
                     .lead_in = mode_of(p) == PlayerMode::lead_in});
    return input;
}

PlayerMove update_player(Game& game, const pack::Pack& pack, Player& p, Buttons buttons) {
    const auto& params = pack.params.player;
    const bool water = in_water_area(game, pack);
    const bool grounded = p.on_ground;
    PlayerMove move;
    move.moved = true;

    // 1. Crouch.
    if (p.on_ground) p.crouching = holds(buttons, button_down) && p.power != Power::small;

    // 2. A jump, or a stroke in water.
    if (pressed(p, buttons, button_jump)) {
        if (water) {
            // A new stroke is taken when he is not rising, or soon after the last one; a rise that
            // has gone on longer must end first.
            if (p.vy >= 0 || p.since_stroke < params.stroke_frames) {
                const params::JumpBand& band = stroke_band(game, pack, p);
                p.y = floor_fixed(p.y);
                // At the surface a stroke gives no lift.
                p.vy = whole_pixels(p.y) >= params.surface_y ? fraction_to_fixed(band.speed) : 0;
                take_band_gravities(p, band);
                p.jump_held = true;
                p.jumped = true;
                p.on_ground = false;
                p.since_stroke = 0;
                set_event(game.events, Event::stroke);
            }
        } else if (p.on_ground) {
            const params::JumpBand band = find_jump_band(pack.params, p.vx);
            p.y = floor_fixed(p.y);
            p.vy = fraction_to_fixed(band.speed);
            take_band_gravities(p, band);
            p.jump_held = true;
            p.jumped = true;
            p.on_ground = false;
            set_event(game.events, p.power == Power::small ? Event::jump_small : Event::jump_big);
        }
    }

    // 3. Walk.
    move.old_x = whole_pixels(p.x);
    // The grounded flag is from before the jump, and jumped covers a jump made just now, so the
    // take-off step already follows the air rules.
    p.input = walk_player(game, pack, p, buttons, !grounded || p.jumped ? Footing::air : Footing::ground);
    p.x += p.vx;
    // The difference is in whole pixels, so a move from 100.75 to 101.25 counts as 1. Later pushes
    // out of walls are not part of it.
    move.dx = whole_pixels(p.x) - move.old_x;

    // 4. Vertical motion; below the map's last row his cell tests stop.
    const int64_t map_bottom = int64_t{game.rows} * cell_size - 1;
    bool cells = true;
    if (p.on_ground) {
        // With 15 rows map_bottom is 239, so this holds from y = 207. Without cell tests nothing
        // can catch him, and he falls on into the pit.
        if (whole_pixels(p.y) + 32 >= map_bottom) {
            start_falling(game, pack, p);
            cells = false;
        }
    } else {
        // Once let go, or once the rise is over, the held gravity is lost until the next jump;
        // pressing again in the air does not bring it back.
        if (!(holds(buttons, button_jump) && p.vy < 0)) p.jump_held = false;
        Fixed gravity = p.jump_held ? p.held_gravity : p.fall_gravity;
        if (water && whole_pixels(p.y) < params.surface_y) gravity = fraction_to_fixed(params.surface_gravity);
        // He moves by the old speed before gravity changes it, so the first step of a jump covers
        // the full take-off speed.
        p.y += p.vy;
        p.vy = std::min(p.vy + gravity, fraction_to_fixed(params.max_fall));
        if (whole_pixels(p.y) + 32 >= map_bottom) cells = false;
    }

    if (cells) {
        // 5. Coins.
        take_touched_coins(game, pack, p);

        // 6. Head; 7. feet, unless he still rises.
        bool sides = true;
        // meet_head runs only while he rises, and it may end the rise; a player on the ground goes
        // straight to the feet.
        const bool rising = p.vy < 0 && meet_head(game, pack, p);
        if (!rising) {
            const int64_t x = whole_pixels(p.x);
            const int64_t y = whole_pixels(p.y);
            bool found = false;
            for (const int64_t dx : {params.foot_inset, 15 - params.foot_inset}) {
                const pack::Tile tile = read_cell(game, pack, p, x + dx, y + 32);
                if (!is_standing_kind(tile.kind)) continue;
                found = true;
                // With a land_depth of 4, y = 100 is 4 deep and lands, while y = 102 is 6 deep and
                // counts as hitting the block's side.
                if (floor_mod(y, cell_size) > params.land_depth) {
                    // A corner: pushed back instead of landing.
                    p.wall = p.heading;
                    if (!moves_away_from(p.vx, p.heading)) {
                        p.x -= sign_of(p.heading) * from_pixels(params.side_push);
                        p.vx = 0;
                        p.pushed = true;
                    }
                    if (p.on_ground) start_falling(game, pack, p);
                    // He has been pushed already; testing the sides too could move him a second
                    // time in one step.
                    sides = false;
                } else {
                    const Landing landing = land_on_cell(game, pack, p, tile, floor_div(x + dx, cell_size),
                                                         floor_div(y + 32, cell_size), buttons);
                    if (landing == Landing::done) return move;
                    sides = landing == Landing::went_on;
                }
                // The first foot with a floor decides for both, left before right.
                break;
            }
            if (!found && p.on_ground) start_falling(game, pack, p);
        }

        // 8. Sides.
        if (sides) meet_sides(game, pack, p, move);
    }

    // 9. Pits and the fire button.
    meet_pits_and_fire(game, pack, p, buttons);
    return move;
}

}
