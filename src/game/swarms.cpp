/*
 * Runs an area's swarms: on each call, send_swarms starts those whose start the edge right of the
 * view has reached, stops those whose end it has reached, and lets each active one count down to
 * its next object. A swarm's SwarmState carries its countdown and step from call to call and is
 * reset when the swarm starts. The started bit stays set after the active bit is cleared, so a
 * stopped swarm does not start again here. stop_swarms_for_castle ends them all and cuts the
 * object table down to bosses and bridges.
 */
#include "game/camera.hpp"
#include "base/invariant.hpp"
#include "game/game.hpp"
#include "game/object_table.hpp"
#include "game/placements.hpp"
#include "game/water.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <cstdlib>

namespace vorlanth::game {

namespace {

// Looks at each live object, not just at what this swarm sent, so the caps and one-at-a-time rules
// below also count objects of that kind from elsewhere unless keep rules them out.
template <class T, class Keep>
size_t count_objects(const Game& game, Keep keep) {
    size_t n = 0;
    for (const Object& o : live_objects(game))
        if (const T* p = payload_as<T>(o); p != nullptr && keep(*p)) ++n;
    return n;
}

// The countdown after a send: a value of a wider sum kept in the counter's range.
uint32_t clamp_count(int64_t v) {
    // Without the clamp a sum of -3 would be cast to 4294967293 and the swarm would practically
    // never send again; here it becomes 0.
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, UINT32_MAX));
}

// Where a swarm's object enters: just right of the view.
struct SendPoint {
    int64_t x = 0;     // the send point
    int64_t edge = 0;  // the start edge: swarms at or left of it start (or stop)
};

SendPoint send_point(const Game& game, const pack::Pack& pack) {
    const ViewWindow view = compute_view_window(game, pack);
    // The edge moves in steps of 16 pixels while the send point follows the view exactly: a last
    // column of 1000 with a margin of 30 gives 1030, rounded down to 1024.
    return {last_column(view) + pack.params.swarms.swarm_entry,
            floor_to_multiple(last_column(view) + pack.params.enemies.spawn_margin, 16)};
}

// The countdown is reloaded and then lowered in the same call, so with 60 frames the turns come
// exactly 60 calls apart. It is reloaded before the cap is tested: when too many fish swim, the
// turn is lost rather than put off.
void send_fish(Game& game, const pack::Pack& pack, SwarmState& state, int64_t x) {
    const auto& water = pack.params.water;
    if (state.countdown == 0) {
        state.countdown = water.fish_swarm_frames;
        const size_t swimming = count_objects<Fish>(game, [](const Fish& f) { return !f.bobs; });
        if (swimming < water.fish_swarm_cap) {
            Fraction share{0, 1};
            if (current_level(game, pack).slow_share) share = *current_level(game, pack).slow_share;
            // The number is drawn even when the level has no slow share. With a share of 1/4, a
            // remainder of 0 makes the fish slow and 1, 2 or 3 make it fast; the test of share.d
            // keeps the remainder from dividing by zero.
            const uint64_t out = next_random(game.random);
            const bool slow = share.n > 0 && share.d > 0 && out % static_cast<uint64_t>(share.d) < static_cast<uint64_t>(share.n);
            const int64_t y = entry_at(water.swarm_heights,
                                       draw_index(game.random, draw::swarm_height, x, water.swarm_heights.size()));
            Object fish;
            fish.x = from_pixels(x);
            fish.y = from_pixels(y);
            fish.dx = -fraction_to_fixed(slow ? water.fish_speed.slow : water.fish_speed.fast);
            fish.payload = Fish{.enemy = {}, .fast = !slow, .bob_up = true, .bob_centre = y};
            spawn_object(game, fish);
        }
    }
    state.countdown = saturating_decrement(state.countdown);
}

// A countdown of 1 or 0 means it is time to send, so a drawn wait of 30 gives 29 calls that just
// count and a send on the 30th.
void send_leaping_fish(Game& game, const pack::Pack& pack, SwarmState& state) {
    const auto& leap = pack.params.leaping_fish;
    if (state.countdown > 1) {
        --state.countdown;
        return;
    }
    // The next wait is drawn before the cap is tested, so a swarm at its cap waits a full turn
    // before it looks again.
    state.countdown = draw_from_list(game.random, draw::leap_wait, 0, leap.leap_waits);
    const uint32_t cap = is_hard_run(game, pack) ? leap.hard_leap_cap : leap.leap_cap;
    if (count_objects<LeapingFish>(game, [](const LeapingFish&) { return true; }) >= cap) return;

    // An index out of range falls back to the first player, which keeps the array access within
    // bounds.
    const Player& player = game.players[game.camera.followed < max_players ? game.camera.followed : 0];
    const int64_t px = whole_pixels(player.x);
    const int64_t offset =
        entry_at(leap.leap_offsets, draw_index(game.random, draw::leap_offset, px, leap.leap_offsets.size()));
    const bool right = draw_chance(game.random, draw::leap_side, px, leap.leap_right_chance);
    // Three speed lists serve a player who stands, moves slower than leap_fast_from, or moves at
    // that speed or faster; the direction he moves in does not matter.
    const bool standing = player.vx == 0;
    const std::vector<Fraction>& speeds = standing ? leap.leap_speeds.standing
                                          : std::abs(player.vx) < fraction_to_fixed(leap.leap_fast_from)
                                              ? leap.leap_speeds.slower
                                              : leap.leap_speeds.faster;
    const size_t pick = draw_index(game.random, draw::leap_speed, px, speeds.size());
    const Fixed speed = fraction_to_fixed(entry_at(speeds, pick));

    Object fish;
    fish.x = from_pixels(right ? px + offset : px - offset);
    fish.y = from_pixels(leap.leap_start);
    // Only beside a standing player does the side change the direction. With the player at 200, an
    // offset of 40 and a speed of 2, a fish on the right starts at 240 with dx -2; if he moves, it
    // keeps the listed sign and gets 2.
    fish.dx = standing && right ? -speed : speed;
    fish.dy = fraction_to_fixed(leap.leap.speed);
    fish.payload = LeapingFish{};
    spawn_object(game, fish);
}

// What the swarms send is spawned through the object table with the fields of its kind (a
// full table leaves it out); positions are whole pixels. A bullet flies across the view at
// bullets.fly_bullet_speed, marked as a swarm's.
Object* spawn_swarm_bullet(Game& game, const pack::Pack& pack, int64_t x, int64_t y) {
    Object bullet;
    bullet.x = from_pixels(x);
    bullet.y = from_pixels(y);
    // The sign is taken from the table as it is, unlike the fish and flame speeds, which are
    // negated before use.
    bullet.dx = fraction_to_fixed(pack.params.bullets.fly_bullet_speed);
    bullet.payload = Bullet{.enemy = {}, .swarm = true};
    return spawn_object(game, bullet);
}

// While an earlier swarm bullet lives, the countdown stays at 0 and each call tries again, so the
// next bullet comes as soon as that one is gone. The reload is therefore left to the end, after a
// send.
void send_bullet(Game& game, const pack::Pack& pack, SwarmState& state, int64_t x) {
    const auto& bullets = pack.params.bullets;
    const uint32_t was = state.countdown;
    state.countdown = saturating_decrement(was);
    if (was > 1) return;
    if (count_objects<Bullet>(game, [](const Bullet& b) { return b.swarm; }) > 0) return;
    const int64_t y =
        entry_at(bullets.bullet_heights, draw_index(game.random, draw::swarm_height, x, bullets.bullet_heights.size()));
    spawn_swarm_bullet(game, pack, x, y);
    set_event(game.events, Event::bullet_in);
    state.countdown = bullets.fly_bullet_frames;
}

// Gives false when a boss has come, which stops the swarm for good.
bool send_flame(Game& game, const pack::Pack& pack, SwarmState& state, int64_t x) {
    for (const Object& o : live_objects(game))
        if (kind_of(o) == ObjectKind::boss && !o.gone) return false;
    if (state.countdown == 0) {
        const auto& castle = pack.params.castle;
        const int64_t y = draw_from_table(game.random, castle.flame_heights);
        // The same height is passed as start and as target, so the flame has no height to make up.
        spawn_boss_flame(game, pack, x, y, y);
        const int64_t less = is_hard_run(game, pack) ? pack.params.swarms.hard_swarm_less : 0;
        // The gap follows a repeating pattern: an entry of 100 with a swarm gap of 32 and 16 less
        // in a hard run gives 116. The sum is signed and may fall below zero, hence the clamp.
        state.countdown = clamp_count(int64_t{entry_at(castle.flame_pattern, state.step)} +
                                      pack.params.swarms.flame_swarm_gap - less);
        state.step = static_cast<uint32_t>((size_t{state.step} + 1) % castle.flame_pattern.size());
    }
    state.countdown = saturating_decrement(state.countdown);
    return true;
}

// A drifter that comes in turned, drifting back toward the player.
Object* spawn_swarm_drifter(Game& game, const pack::Pack& pack, int64_t x) {
    Object drifter;
    drifter.x = from_pixels(x);
    drifter.y = from_pixels(pack.params.drifters.drifter_y);
    drifter.payload = Drifter{.enemy = {}, .turned = true};
    return spawn_object(game, drifter);
}

void send_drifter(Game& game, const pack::Pack& pack, SwarmState& state, int64_t x) {
    const auto& drifters = pack.params.drifters;
    // The countdown runs on while an unbeaten drifter lives, but the step count stands still. Once
    // none is left, a return of 3 and egg frames of 100 put the new drifter on the third step, 200
    // calls after the first.
    if (count_objects<Drifter>(game, [](const Drifter& d) { return !d.enemy.beaten; }) > 0 || state.countdown > 0) {
        state.countdown = saturating_decrement(state.countdown);
        return;
    }
    // The countdown is the egg timer: a new drifter comes after drifter_return throw times.
    state.countdown = drifters.egg_frames;
    state.step = saturating_increment(state.step);
    if (state.step >= drifters.drifter_return) {
        state.step = 0;
        spawn_swarm_drifter(game, pack, x);
    }
    state.countdown = saturating_decrement(state.countdown);
}

}

// The speed is negated, so a positive table value flies left. The flame starts at y and carries
// target_y in its payload for its later updates.
Object* spawn_boss_flame(Game& game, const pack::Pack& pack, int64_t x, int64_t y, int64_t target_y) {
    const auto& castle = pack.params.castle;
    Object flame;
    flame.x = from_pixels(x);
    flame.y = from_pixels(y);
    flame.dx = -fraction_to_fixed(is_hard_run(game, pack) ? castle.hard_flame_speed : castle.flame_speed);
    flame.payload = BossFlame{.enemy = {}, .target_y = target_y};
    set_event(game.events, Event::flame);
    return spawn_object(game, flame);
}

void send_swarms(Game& game, const pack::Pack& pack) {
    const auto& swarms = current_area(game, pack).swarms;
    const SendPoint at = send_point(game, pack);
    const bool hard = is_hard_run(game, pack);
    // The bound of max_swarms matches the state slots and bits; swarms listed beyond it are
    // ignored.
    for (size_t i = 0; i < swarms.size() && i < max_swarms; ++i) {
        const pack::Swarm& swarm = swarms[i];
        SwarmState& state = game.swarms.state[i];
        if (!game.swarms.started[i] && swarm.from <= at.edge && (!swarm.hard_only || hard)) {
            game.swarms.started.set(i);
            game.swarms.active.set(i);
            state = SwarmState{};
        }
        // Tested after the start, so a swarm whose whole range is already behind the edge, say 320
        // to 640 with the edge at 656, is marked started and stopped in one call without sending.
        if (swarm.to && *swarm.to <= at.edge) game.swarms.active.reset(i);
        if (!game.swarms.active[i]) continue;
        switch (swarm.kind) {
        case pack::SwarmKind::fish: send_fish(game, pack, state, at.x); break;
        case pack::SwarmKind::leaping_fish: send_leaping_fish(game, pack, state); break;
        case pack::SwarmKind::flying_bullets: send_bullet(game, pack, state, at.x); break;
        case pack::SwarmKind::boss_flames:
            if (!send_flame(game, pack, state, at.x)) game.swarms.active.reset(i);
            break;
        case pack::SwarmKind::drifter: send_drifter(game, pack, state, at.x); break;
        }
    }
}

void stop_swarms_for_castle(Game& game) {
    game.swarms.active.reset();
    size_t kept = 0;
    for (size_t i = 0; i < game.object_count; ++i) {
        const Object& o = game.objects[i];
        const ObjectKind kind = kind_of(o);
        if (kind == ObjectKind::boss || kind == ObjectKind::bridge) {
            // Kept objects move down in place and stay in order; kept never exceeds i, so no
            // unread entry is overwritten. A boss at 3 and a bridge at 4 end up at 0 and 1, so
            // indices and pointers into the table from before the call no longer hold.
            if (kept != i) game.objects[kept] = o;
            ++kept;
            continue;
        }
        if (const EnemyPart* enemy = enemy_part(o); enemy != nullptr && enemy->placement && *enemy->placement < max_placements) {
            // A removed enemy that came from a placement has that placement marked done and its
            // rearm bit cleared, so the area state agrees with the emptied table.
            game.area_state.placement_fates[*enemy->placement] = PlacementFate::done;
            game.area_state.placement_rearm.reset(*enemy->placement);
        }
    }
    game.object_count = static_cast<uint16_t>(kept);
    game.bounce_count = 0;  // only bosses and bridges stay
}

}
