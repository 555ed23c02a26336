/*
 * Moves the one or two players of the Game through one engine step. run_player_stage first writes
 * a start-of-step summary for each player, then steps them in index order, so the second can still
 * see where the first one began. step_player ages the counters, lets growing and hurt run out, and
 * hands over to the step of the current mode. Camera moves are followed at once with one player,
 * but collected and followed after both with two. settle_deaths turns a death into leaving or
 * ending the level, and later stages choose by that presence and death state who moves and who
 * waits.
 */
#include "game/player.hpp"

#include "game/game.hpp"
#include "game/level.hpp"
#include "game/level_end.hpp"
#include "game/lifts.hpp"
#include "game/lives.hpp"
#include "game/movement.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vorlanth::game {

namespace {

// His box keeps the size of the power he grows from until the growing ends.
bool has_small_box(const Player& p) {
    if (const GrowMode* grow = mode_as<GrowMode>(p)) return grow->from == Power::small;
    return p.power == Power::small;
}

// Only a player in the view holds the world still: one who dropped out, waits or is held
// keeps his last mode (often dying) and must not stop the other for good.
bool freezes_world(const Player& p, const params::PowerParams& power) {
    if (p.presence != Presence::in_play && p.presence != Presence::leaving) return false;
    if (mode_of(p) == PlayerMode::dying) return true;
    // Example with hurt_freeze 3: the summary sees frames 0, 1 and 2 as frozen while step_player
    // counts them to 1, 2 and 3. In the fourth step it sees 3, which no longer freezes, and
    // step_player counts to 4 and lets him play on, so he and the world start again in the same
    // step. Growing pairs its < here with the <= there in the same way.
    if (const HurtMode* hurt = mode_as<HurtMode>(p)) return hurt->frames < power.hurt_freeze;
    if (const GrowMode* grow = mode_as<GrowMode>(p))
        return grow->frames < (p.power == Power::fire ? power.fire_frames : power.grow_frames);
    return false;
}

// Copies what others may ask about him during the pass, so that a player stepped later reads where
// this one stood before the step and not a half-moved state.
void write_summary(Player& p, const params::PowerParams& power) {
    const PlayerMode mode = mode_of(p);
    const int64_t y = whole_pixels(p.y);
    p.start_x = whole_pixels(p.x);
    p.start_y = p.y;
    p.start_top = y + (has_small_box(p) || p.crouching ? 16 : 0);
    p.start_bottom = y + 32;
    p.start_facing = p.facing;
    p.touchable = is_up(p);
    // Relies on the order of PlayerMode: everything after dying (pipe, lead_in, goal, spring,
    // sprung, castle) counts as scripted. A new mode must be put on the right side of dying.
    p.scripted = mode > PlayerMode::dying;
    p.start_climbing = p.climb.has_value();
    p.on_spring = mode == PlayerMode::spring;
    p.free = mode == PlayerMode::play && p.still_frames == 0 && !p.no_control && !p.fallen &&
             !(p.climb && p.climb->arrival);
    p.start_on_ground = p.on_ground;
    p.freezes_world = freezes_world(p, power);
    // Cleared here and not in step_player, because a player who waits or is held back by a freeze
    // is not stepped and would keep the old flags.
    p.came_back = false;
    p.pushed = false;
}

// A pack without sound never waits; otherwise the sequencer's track has to be done first.
bool sound_waits(const Game& game, const pack::Pack& pack) { return pack.sound.has_value() && !game.sequencer.track_done; }

// What the camera and the view edges do with a move of the play mode, the sprung step or
// the goal walk.
struct MoveOut {
    PlayerMove& move;
    bool alone;  // one player: the camera follows at once
};

// Adds the pixels a lift carried him to the move and stores it for the caller. With one player the
// camera follows right here, so that apply_view_edges, called afterwards, works with the new view;
// with two, run_player_stage follows once both moves are stored.
void hand_to_camera(Game& game, const pack::Pack& pack, MoveOut out, size_t index, PlayerMove move, int64_t carried) {
    move.dx += carried;
    out.move = move;
    if (out.alone && index == 0) {
        const PlayerMove moves[2] = {move, {}};
        follow_players(game, pack, moves);
    }
}

// Keeps him inside the view window; gives whether he was pinned at its left edge.
bool apply_view_edges(const Game& game, const pack::Pack& pack, Player& p) {
    const ViewWindow w = compute_view_window(game, pack);
    const int64_t x = whole_pixels(p.x);
    if (x < w.x) {
        p.x = from_pixels(w.x);
        // Speed is kept while he presses away from the edge, so he can leave it without starting
        // from rest; the right edge does the same with left.
        if (p.input != Side::right) p.vx = 0;
        return true;
    }
    // In a view 256 wide the widths cancel and the limit is w.x + hold_right; a view of 320 moves
    // it 64 pixels further right.
    const int64_t right = w.x + w.width + pack.params.camera.hold_right - 256;
    if (x > right) {
        p.x = from_pixels(right);
        if (p.input != Side::left) p.vx = 0;
    }
    return false;
}

// Whether the cell under a body point, moved sideways by `shift` pixels, is of a standing kind. A
// shift tests a place he has not moved to yet.
bool in_standing_cell(const Game& game, const pack::Pack& pack, const Player& p, const BodyPoint& point, int64_t shift) {
    const pack::Tile tile =
        read_cell(game, pack, p, whole_pixels(p.x) + point.dx + shift, whole_pixels(p.y) + point.dy);
    return is_standing_kind(tile.kind);
}

// Landing on the other player's head: he bounces off it.
void land_on_other(Game& game, const pack::Pack& pack, Player& p, const Player& other) {
    if (mode_of(p) != PlayerMode::play || p.still_frames != 0 || p.no_control || p.fallen || p.climb ||
        in_water_area(game, pack))
        return;
    // He must have moved down in this step, and be in the air or have been on the ground before it
    // already; one who has just landed on a floor in this step does not bounce.
    if (!(p.start_y < p.y) || !(!p.on_ground || p.was_on_ground)) return;
    if (!other.touchable || !is_up(other) || other.scripted || other.start_climbing) return;
    const int64_t bottom = whole_pixels(p.y) + 32;
    if (std::abs(whole_pixels(p.x) - whole_pixels(other.x)) >= 16) return;
    // His feet must have crossed the other's head in this step: above it at the start, at or below
    // it now, and no deeper than land_depth. The head height comes from the summary, so it is the
    // one from before the other's own move.
    if (!(p.start_bottom < other.start_top) || bottom < other.start_top) return;
    if (bottom - other.start_top > pack.params.player.land_depth) return;
    p.y = from_pixels(other.start_top - 32);
    p.vy = fraction_to_fixed(pack.params.enemies.stomp_bounce);
    p.bounced = true;
    set_event(game.events, Event::stomp);
}

// A current pulls him towards its middle, and down.
void pull_by_current(const Game& game, const pack::Pack& pack, Player& p) {
    const auto& water = pack.params.water;
    const int64_t x = whole_pixels(p.x);
    const pack::Current* current = current_at(game, pack, x);
    if (current == nullptr) {
        // Outside a current the cycle goes back to its start, so each entry begins with the first
        // byte of current_side.
        p.current_step = 0;
        return;
    }
    const std::string& cycle = water.current_side;
    const int64_t size = cycle.empty() ? 0 : static_cast<uint8_t>(cycle[p.current_step % cycle.size()]);
    // Compares doubled values so that a middle between two pixels needs no rounding: from 100 to
    // 201 gives 301, so x 150 (300) is pulled right and x 151 (302) left. Exactly in the middle he
    // is pulled right.
    const Side side = current->from + current->to < 2 * x ? Side::left : Side::right;
    const int64_t pull = side == Side::right ? size : -size;
    p.current_step = saturating_increment(p.current_step);
    const SidePoints sides = side_points(pack.params.player, p, TopAboveMap::inside);
    bool blocked = false;
    for (size_t i = 0; i < sides.count; ++i)
        if (sides.points[i].side == side && in_standing_cell(game, pack, p, sides.points[i], pull)) blocked = true;
    // A wall stops only the sideways pull; the downward one below goes on.
    if (!blocked) p.x += from_pixels(pull);
    p.y += p.vy;
    p.vy = std::min(p.vy + fraction_to_fixed(water.current_pull), fraction_to_fixed(water.current_max));
}

// The play and lead-in modes around update_player.
void step_play_mode(Game& game, const pack::Pack& pack, Player& p, Buttons buttons, MoveOut out, int64_t carried) {
    const auto& params = pack.params.player;
    const size_t index = get_player_index(game, p);

    if (p.still_frames > 0) {
        // A still frame ends the step here: no move, no camera, no view edges and no current.
        --p.still_frames;
        p.held_still = true;
        return;
    }

    PlayerMove move;
    bool to_camera = true;
    if (p.no_control) {
        // Without control he moves with no buttons until he is low enough. The step that gives
        // control back does not move him; his buttons count from the next one.
        if (whole_pixels(p.y) >= params.air_control_y) {
            p.no_control = false;
            p.held_still = true;
            return;
        }
        move = update_player(game, pack, p, 0);
    } else {
        // His buttons: in water only inside the swimming band; in the lead-in right alone.
        const int64_t y = whole_pixels(p.y);
        if (in_water_area(game, pack) && !(y >= -pack.params.camera.status_height && y < params.swim_floor)) buttons = 0;
        // Comes after the water check on purpose: the lead-in walks right even where swimming
        // would have taken the buttons away.
        if (mode_of(p) == PlayerMode::lead_in) buttons = button_right;
        if (p.climb) {
            step_climbing(game, pack, p, buttons);
            return;
        }
        if (p.fallen) {
            p.vx = 0;
            buttons = 0;
            // The camera does not follow a fall into a pit, and the view edges do not hold him
            // either.
            to_camera = false;
        }
        move = update_player(game, pack, p, buttons);
    }

    bool pinned = false;
    if (to_camera) {
        hand_to_camera(game, pack, out, index, move, carried);
        if (!p.held_still) pinned = apply_view_edges(game, pack, p);
    }

    // Two players: squeezed out between the view's edge and a wall, or landing on the other.
    if (game.player_count >= 2) {
        const Player& other = game.players[1 - index];
        if (is_up(other) && p.presence == Presence::in_play) {
            if (mode_of(p) == PlayerMode::dying) return;
            if (!p.fallen) {
                const SidePoints sides = side_points(params, p);
                bool walled = false;
                for (size_t i = 0; i < sides.count; ++i) walled = walled || in_standing_cell(game, pack, p, sides.points[i], 0);
                // Only the left edge counts as pinned, since apply_view_edges gives false at the
                // right one. No life is taken for being squeezed out.
                if (pinned && walled) {
                    // Must come before presence changes: take_out_order does nothing for a player
                    // who is no longer up.
                    take_out_order(game, p);
                    end_player_effects(game, p);
                    p.presence = Presence::waiting;
                    p.power = Power::small;
                    p.back_wait = 1;
                    return;
                }
                land_on_other(game, pack, p, other);
            }
        }
    }

    // Asked after the move, with the mode and climb he has now; the lead-in is left out, so a
    // current does not disturb it.
    if (mode_of(p) == PlayerMode::play && !p.climb) pull_by_current(game, pack, p);
}

void step_dying(Game& game, const pack::Pack& pack, Player& p) {
    const auto& power = pack.params.power;
    DyingMode& dying = std::get<DyingMode>(p.mode);
    dying.frames = saturating_increment(dying.frames);
    // With a death_pause of 10 he hangs still for ten steps and first moves in the eleventh.
    if (dying.frames > power.death_pause) {
        p.y += p.vy;
        p.vy = std::min(p.vy + fraction_to_fixed(power.death_gravity), fraction_to_fixed(pack.params.player.max_fall));
    }
    if (whole_pixels(p.y) < power.death_depth) return;
    // A leaving player drops out at once, his life having been taken in settle_deaths. Otherwise
    // the life is lost here, but not before a running transition and the sound are over; until
    // then this is asked again each step.
    if (p.presence == Presence::leaving) drop_out(game, p);
    else if (game.transition_frames == 0 && !sound_waits(game, pack)) lose_life(game, pack, p);
}

// Riding a spring down and up, then the launch.
void step_spring(const Game& game, const pack::Pack& pack, Player& p, Buttons buttons) {
    const auto& objects = pack.params.objects;
    walk_player(game, pack, p, buttons, Footing::ground);
    const bool press = holds(buttons, button_jump) && !holds(p.last_buttons, button_jump);
    SpringMode& ride = std::get<SpringMode>(p.mode);
    ride.frames = saturating_increment(ride.frames);
    const auto& steps = objects.spring_ride;
    if (steps.empty()) return;
    uint64_t total = 0;
    const params::SpringRideStep* entry = &steps.back();
    for (const params::SpringRideStep& s : steps) {
        total += s.frames;
        // Finds the entry whose span holds this frame, counted from 1. With spans of 2 and 3
        // frames, frames 1 and 2 use the first entry and 3 to 5 the second; frame 5 also reaches
        // the sum and launches him.
        if (total >= ride.frames) {
            entry = &s;
            break;
        }
    }
    // Only a fresh press during an entry that allows it counts, and it is remembered until the
    // launch.
    if (press && entry->boost) ride.boost = true;
    p.y += from_pixels(entry->dy);
    uint64_t all = 0;
    for (const params::SpringRideStep& s : steps) all += s.frames;
    if (ride.frames < all) return;
    p.vy = fraction_to_fixed(ride.boost ? objects.spring_boost_speed : objects.spring_speed);
    p.held_gravity = fraction_to_fixed(objects.spring_gravity);
    // Both gravities are made equal, so holding or releasing jump does not change the height of
    // the launch.
    p.fall_gravity = p.held_gravity;
    p.on_ground = false;
    // Replaces the variant that `ride` points into, so ride must not be used after this.
    p.mode = SprungMode{};
}

void step_player(Game& game, const pack::Pack& pack, Player& p, Buttons buttons, MoveOut out) {
    const auto& power = pack.params.power;
    const size_t index = get_player_index(game, p);

    p.jumped = false;
    p.threw = false;
    p.input.reset();
    p.held_still = false;
    p.bounced = false;
    // Taken and cleared at once, so a lift's pixels count for one step only, even when the mode
    // below has no use for them.
    const int64_t carried = p.carried;
    p.carried = 0;
    p.start_vx = p.vx;
    p.was_on_ground = p.on_ground;
    p.since_stroke = saturating_increment(p.since_stroke);
    p.since_bump = saturating_increment(p.since_bump);
    // Runs before the growing and hurt checks, so both timers also go down while he is held.
    p.hurt_left = saturating_decrement(p.hurt_left);
    p.invincible_left = saturating_decrement(p.invincible_left);
    p.last_wall = p.wall;
    p.wall.reset();

    // Growing and being hurt hold him; when their time has passed he plays on in this step.
    if (GrowMode* grow = mode_as<GrowMode>(p)) {
        grow->frames = saturating_increment(grow->frames);
        if (grow->frames <= (p.power == Power::fire ? power.fire_frames : power.grow_frames)) return;
        p.mode = PlayMode{};
    } else if (HurtMode* hurt = mode_as<HurtMode>(p)) {
        hurt->frames = saturating_increment(hurt->frames);
        if (hurt->frames <= power.hurt_freeze) return;
        p.mode = PlayMode{};
    }

    switch (mode_of(p)) {
    case PlayerMode::play:
    case PlayerMode::lead_in:
        step_play_mode(game, pack, p, buttons, out, carried);
        return;
    case PlayerMode::dying:
        step_dying(game, pack, p);
        return;
    case PlayerMode::pipe:
        step_pipe_mode(game, pack, p);
        return;
    case PlayerMode::goal: {
        PlayerMove move;
        if (!step_goal_mode(game, pack, p, move)) return;
        if (move.moved) hand_to_camera(game, pack, out, index, move, carried);
        apply_view_edges(game, pack, p);
        return;
    }
    case PlayerMode::castle:
        step_castle_mode(game, pack, p);
        return;
    case PlayerMode::spring:
        step_spring(game, pack, p, buttons);
        return;
    case PlayerMode::sprung: {
        p.input = walk_player(game, pack, p, buttons, Footing::ground);
        PlayerMove move{.old_x = whole_pixels(p.x), .dx = 0, .moved = true, .at_door = false};
        p.x += p.vx;
        // The difference of two whole-pixel positions, not the whole pixels of vx, so that
        // fractions adding up over several steps reach the camera.
        move.dx = whole_pixels(p.x) - move.old_x;
        p.mode = PlayMode{};
        hand_to_camera(game, pack, out, index, move, carried);
        apply_view_edges(game, pack, p);
        return;
    }
    case PlayerMode::grow:
    case PlayerMode::hurt:
        return;
    }
}

// Whether a waiting player may come back beside this one.
bool can_take_back(const Game& game, const pack::Pack& pack, const Player& other) {
    const PlayerMode mode = mode_of(other);
    // `free` was written while he was in play mode, but a first player has already been stepped
    // when the second one asks, so by now he may have started growing or been hurt; both are still
    // accepted.
    return other.touchable && other.free && !other.start_climbing && other.presence == Presence::in_play &&
           !other.fallen && (mode == PlayerMode::play || mode == PlayerMode::grow || mode == PlayerMode::hurt) &&
           (in_water_area(game, pack) || other.start_on_ground);
}

// He comes back small and blinking at the other player's feet.
void come_back(Game& game, const pack::Pack& pack, Player& p, const Player& other) {
    // Starts from a fresh record, which also clears the dying mode, the fall and the wait that the
    // old one may still hold.
    Player back;
    back.x = from_pixels(other.start_x);
    back.y = from_pixels(other.start_bottom - 32);
    back.facing = other.start_facing;
    back.heading = other.start_facing;
    back.hurt_left = pack.params.power.hurt_frames;
    back.power = Power::small;
    back.came_back = true;
    p = back;
    land_player(game, pack, p);
    set_event(game.events, Event::power_up);
}

}

void run_player_stage(Game& game, const pack::Pack& pack, uint16_t buttons) {
    const size_t count = std::min<size_t>(game.player_count, max_players);
    // Both flags need the summaries of all players, hence a loop of its own before anyone moves.
    bool anyone_freezes = false;
    bool ending_freezes = false;
    for (size_t i = 0; i < count; ++i) {
        Player& p = game.players[i];
        write_summary(p, pack.params.power);
        anyone_freezes = anyone_freezes || p.freezes_world;
        ending_freezes = ending_freezes || (p.freezes_world && p.death == DeathState::ends_level);
    }

    PlayerMove moves[2] = {};
    for (size_t i = 0; i < count; ++i) {
        Player& p = game.players[i];
        const Player* other = count == 2 ? &game.players[1 - i] : nullptr;
        const MoveOut out{moves[i], count == 1};
        switch (p.presence) {
        case Presence::in_play:
            // While the other player grows, is hurt or dies, he waits.
            if (other != nullptr && other->freezes_world && p.death != DeathState::ends_level) break;
            step_player(game, pack, p, buttons_of(buttons, i), out);
            break;
        case Presence::falling_through:
            if (count == 2 && ending_freezes) break;
            step_player(game, pack, p, buttons_of(buttons, i), out);
            break;
        case Presence::leaving:
            step_player(game, pack, p, buttons_of(buttons, i), out);
            break;
        case Presence::waiting:
            // A freeze also stops the waiting count. It starts at 1, so with back_frames 60 the
            // first chance comes in the 59th counted step; if the other cannot take him back then,
            // it is tried again each step.
            if (anyone_freezes) break;
            p.back_wait = saturating_increment(p.back_wait);
            if (p.back_wait >= pack.params.two_players.back_frames && other != nullptr && can_take_back(game, pack, *other))
                come_back(game, pack, p, *other);
            break;
        case Presence::held:
        case Presence::out:
            break;
        }
    }
    if (count == 2) follow_players(game, pack, moves);
}

// When both die in the same step nobody is up, so both get ends_level. run_player_stage lets such
// a player move in spite of the other's freeze; otherwise each would wait for the other for good.
void settle_deaths(Game& game, const pack::Pack&) {
    const size_t count = std::min<size_t>(game.player_count, max_players);
    bool died = false;
    bool someone_up = false;
    for (size_t i = 0; i < count; ++i) {
        const Player& p = game.players[i];
        died = died || p.death == DeathState::died;
        // A held player counts as up, though he is not moving, so the other's death does not end
        // the level for him.
        someone_up = someone_up || p.presence == Presence::held || is_up(p);
    }
    if (!died) return;
    for (size_t i = 0; i < count; ++i) {
        Player& p = game.players[i];
        if (p.death != DeathState::died) continue;
        if (someone_up && !game.time_up) {
            // The other plays on: this death costs its life now and he drops out.
            p.presence = Presence::leaving;
            p.death = DeathState::alive;
            end_player_effects(game, p);
            set_event(game.events, Event::shrink);
            const uint32_t lives = game.lives;
            game.lives = saturating_decrement(lives);
            // Looks at the lives before the loss: with 2 he goes down to 1 and may return, with 1
            // he goes down to 0 and stays out. Without classic lives he may always return.
            if (lives < 2 && game.classic_lives) p.no_return = true;
        } else {
            p.death = DeathState::ends_level;
            set_event(game.events, Event::death);
        }
    }
}

void end_player_effects(Game& game, Player& player) {
    player.invincible_left = 0;
    player.hurt_left = 0;
    const size_t index = get_player_index(game, player);
    for (Object& o : live_objects(game)) {
        const Fireball* f = payload_as<Fireball>(o);
        if (f != nullptr && f->owner == index) o.gone = true;
    }
}

// Compares addresses, so it needs a reference into game.players; a copy of the second player would
// give 0.
size_t get_player_index(const Game& game, const Player& player) { return &player == &game.players[1] ? 1 : 0; }

void take_out_order(Game& game, Player& player) {
    if (!is_up(player)) return;
    game.out_counter = saturating_increment(game.out_counter);
    player.out_order = game.out_counter;
}

void drop_out(Game& game, Player& player) {
    end_player_effects(game, player);
    // Leaves the mode as it is, often dying; come_back replaces the whole record later.
    player.presence = player.no_return ? Presence::out : Presence::waiting;
    player.power = Power::small;
    player.back_wait = 1;
}

}
