#include "game/lives.hpp"

#include "base/invariant.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "game/step.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

namespace {

// Players below the player count.
std::span<Player> taking_part(Game& game) {
    return {game.players.data(), std::min<size_t>(game.player_count, max_players)};
}

// The level to go on from after a game over: the nearest level at or before the current
// one, down to index 1, that is a continue point; else the first level.
uint16_t continue_level(const Game& game, const pack::Pack& pack) {
    for (uint16_t i = game.level; i >= 1; --i)
        if (i < pack.levels.size() && pack.levels[i].continue_point) return i;
    return 0;
}

// How the players leave by a link: through it, or up a vine.
enum class LinkWay : uint8_t { through, vine };

void carry_out_link(Game& game, const pack::Pack& pack, LinkWay way) {
    const pack::Level& level = current_level(game, pack);
    VORLANTH_ASSERT(game.transition.link < level.links.size());
    const pack::Link& link = level.links[game.transition.link];
    EntryKind entry = EntryKind::walk_in;
    if (way == LinkWay::vine) entry = EntryKind::vine;
    else if (link.area < pack.areas.size() && pack.areas[link.area].lead_in) entry = EntryKind::start;
    else if (link.fall) entry = EntryKind::fall;
    else if (link.rises) entry = EntryKind::rise;
    load_area(game, pack, link.to, link.entry_x, entry, camera_hold_of(link.holds_camera));
}

// The game goes on at the continue level with new lives and no score; coins and the
// expert run stay.
void carry_out_game_over(Game& game, const pack::Pack& pack) {
    const auto& flow = pack.params.flow;
    game.lives = flow.start_lives;
    game.score = 0;
    game.time_up = false;
    for (Player& p : taking_part(game)) {
        p.power = Power::small;
        p.presence = Presence::in_play;
    }
    game.level = continue_level(game, pack);
    game.midpoint_reached = false;
    game.transition_frames = flow.area_change_frames + flow.screen_frames;
    game.transition = Transition{TransitionKind::enter_level, 0};
}

void carry_out(Game& game, const pack::Pack& pack) {
    switch (game.transition.kind) {
    case TransitionKind::enter_level: enter_level(game, pack, LevelEntry::anew); break;
    case TransitionKind::retry_level: enter_level(game, pack, LevelEntry::after_lost_life); break;
    case TransitionKind::link: carry_out_link(game, pack, LinkWay::through); break;
    case TransitionKind::vine_link: carry_out_link(game, pack, LinkWay::vine); break;
    case TransitionKind::game_over: carry_out_game_over(game, pack); break;
    }
}

// The conditions of `free` as they stand now.
bool free_now(const Player& p) {
    return mode_of(p) == PlayerMode::play && p.still_frames == 0 && !p.no_control && !p.fallen &&
           !(p.climb && p.climb->arrival);
}

// Growing, hurt or dying past the mode's first frame: the world stands still.
bool stops_clock(const Player& p) {
    if (p.presence != Presence::in_play) return false;
    if (const auto* m = mode_as<GrowMode>(p)) return m->frames > 1;
    if (const auto* m = mode_as<HurtMode>(p)) return m->frames > 1;
    if (const auto* m = mode_as<DyingMode>(p)) return m->frames > 1;
    return false;
}

}

void step_transition(Game& game, const pack::Pack& pack, uint16_t buttons) {
    const auto& flow = pack.params.flow;
    game.in_transition = true;
    const uint32_t f = --game.transition_frames;

    switch (game.transition.kind) {
    case TransitionKind::game_over:
        if (f < flow.game_over_frames) {
            game.screen = GameScreen::game_over;
            if (f + 1 == flow.game_over_frames) game.events = event_mask({Event::game_over});
            if (start_pressed(game, buttons)) game.transition_frames = 0;
        } else if (game.time_up && f < flow.game_over_frames + flow.screen_frames) {
            game.screen = GameScreen::time_up;
        }
        break;
    case TransitionKind::enter_level:
    case TransitionKind::retry_level:
        if (f < flow.screen_frames)
            game.screen = GameScreen::lives;
        else if (game.transition.kind == TransitionKind::retry_level && game.time_up && f < 2 * flow.screen_frames)
            game.screen = GameScreen::time_up;
        break;
    case TransitionKind::link:
    case TransitionKind::vine_link:
        break;
    }

    if (game.transition_frames == 0) carry_out(game, pack);
}

void lose_life(Game& game, const pack::Pack& pack, Player& player) {
    const auto& flow = pack.params.flow;
    player.death_counted = true;

    // Both players' deaths that end the level are counted together, once the last is.
    uint32_t deaths = 0;
    for (const Player& p : taking_part(game)) {
        if (p.death != DeathState::ends_level) continue;
        if (!p.death_counted) return;
        ++deaths;
    }

    const bool none_left = game.lives <= deaths;
    game.lives = none_left ? 0 : game.lives - deaths;
    // Without the classic lives there is no game over: the level is retried with none left.
    const bool game_over = none_left && game.classic_lives;
    game.transition_frames = flow.death_change_frames + (game_over ? flow.game_over_frames : flow.screen_frames) +
                             (game.time_up ? flow.screen_frames : 0);
    game.transition = Transition{game_over ? TransitionKind::game_over : TransitionKind::retry_level, 0};
}

void check_midpoint(Game& game, const pack::Pack& pack) {
    const pack::Level& level = current_level(game, pack);
    if (!level.midpoint || level.areas.empty() || game.area != level.areas.back()) return;

    // The camera's x in the area's own coordinates, undoing the stretches newest first.
    int64_t x = game.camera.x;
    for (size_t i = std::min<size_t>(game.area_state.stretch_count, max_stretches); i-- > 0;) {
        const Stretch& s = game.area_state.stretches[i];
        if (x >= s.end + s.length) x -= s.length;
        else if (x >= s.end) x = x - s.end + s.start;
    }
    if (x >= *level.midpoint) game.midpoint_reached = true;
}

void run_clock(Game& game, const pack::Pack& pack) {
    if (!game.clock || game.player_count == 0) return;
    const auto& flow = pack.params.flow;
    const auto players = taking_part(game);

    for (const Player& p : players)
        if (stops_clock(p)) return;
    // The clock runs while someone who could be touched at the start of the step is free
    // to play, or has just fallen into a pit out of free play.
    bool runs = false;
    for (const Player& p : players) {
        if (p.touchable && (free_now(p) || (p.fallen && p.free))) {
            runs = true;
            break;
        }
    }
    if (!runs) return;

    if (game.clock_tick) {
        *game.clock_tick = saturating_decrement(*game.clock_tick);
        if (*game.clock_tick > 0) return;
    }
    game.clock_tick = flow.clock_frames;
    if (*game.clock > 0) {
        if (*game.clock == flow.hurry_at) set_event(game.events, Event::hurry);
        --*game.clock;
    } else {
        kill_at_time_up(game, pack);
    }
}

void kill_at_time_up(Game& game, const pack::Pack& pack) {
    const auto& power = pack.params.power;
    bool up_to_now = false;
    for (Player& p : taking_part(game)) {
        if (p.presence == Presence::falling_through && game.transition_frames == 0) {
            p.presence = Presence::in_play;
            p.death = DeathState::died;
            up_to_now = true;
        } else if (is_up(p)) {
            p.out_order = ++game.out_counter;
            p.mode = DyingMode{1};
            p.vx = 0;
            p.vy = fraction_to_fixed(power.death_speed);
            p.climb.reset();
            p.death = DeathState::died;
            up_to_now = true;
        }
    }
    if (up_to_now) game.time_up = true;
}

}
