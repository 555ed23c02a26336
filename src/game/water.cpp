#include "game/water.hpp"

#include "game/enemies.hpp"
#include "game/game.hpp"
#include "game/motion.hpp"
#include "game/placements.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <span>
#include <string>

namespace vorlanth::game {

namespace {

using params::EnemyKind;

std::span<Player> players_of(Game& game) {
    return {game.players.data(), std::min<size_t>(game.player_count, max_players)};
}

// y += dy, then dy grows by the fall's gravity up to its top speed.
template <class FallOrArc>
void fall_by(Object& object, const FallOrArc& fall) {
    object.y += object.dy;
    object.dy = std::min(object.dy + fraction_to_fixed(fall.gravity), fraction_to_fixed(fall.max));
}

// The element of a step cycle for the count of frames so far (0 for an empty cycle, which
// the loader refuses).
int64_t cycle_step(const std::string& cycle, uint32_t count) {
    if (cycle.empty()) return 0;
    return static_cast<unsigned char>(cycle[count % cycle.size()]);
}

// The swimmers cannot be stomped: any touch hurts, but an invincible player beats them.
// Gives true when it was beaten, which ends its update.
bool touch_swimmer(Game& game, const pack::Pack& pack, Object& object, EnemyKind kind) {
    for (Player& player : players_of(game)) {
        switch (classify_touch(game, pack, player, object, kind)) {
        case TouchClass::none: break;
        case TouchClass::stomp:
        case TouchClass::hurt: hurt_player(game, pack, player); break;
        case TouchClass::invincible:
            beat_by_invincible(game, pack, player, object, pack.params.enemies.defeat_points.fish);
            return true;
        }
    }
    return false;
}

// One pulse step of a swimmer that is not sinking: the pulse speeds up to its top, slows
// back to nothing and then the swimmer sinks. Gives the pixels to move (0 when the pulse
// ends).
int64_t pulse_step(const params::WaterParams& water, PulsingSwimmer& swimmer) {
    if (water.pulse_frames > 0 && swimmer.clock % water.pulse_frames == 0)
        swimmer.pulse += swimmer.pulse_falling ? -water.pulse_step : water.pulse_step;
    if (swimmer.pulse >= water.pulse_max) swimmer.pulse_falling = true;
    if (swimmer.pulse_falling && swimmer.pulse <= 0) {
        swimmer.pulse = 0;
        swimmer.pulse_falling = false;
        swimmer.sinking = true;
        swimmer.sink_steps = 1;
        return 0;
    }
    return swimmer.pulse;
}

}

void update_fish(Game& game, const pack::Pack& pack, Object& object) {
    Fish& fish = std::get<Fish>(object.payload);
    if (fish.enemy.beaten) {
        fall_object(pack, object);
        return;
    }
    if (touch_swimmer(game, pack, object, EnemyKind::fish)) return;
    const auto& water = pack.params.water;
    object.x += object.dx;
    if (fish.bobs) {
        if (fish.bob_wait > 0) {
            --fish.bob_wait;
        } else {
            object.y += fish.bob_up ? -fixed_one : fixed_one;
            fish.bob_wait = water.bob_frames > 0 ? water.bob_frames - 1 : 0;
            const int64_t y = whole_pixels(object.y);
            if (y == fish.bob_centre - water.bob_span || y == fish.bob_centre + water.bob_span) fish.bob_up = !fish.bob_up;
        }
    }
    despawn_by_view(game, pack, object, pack.params.enemies.despawn.fish);
}

void update_pulsing_swimmer(Game& game, const pack::Pack& pack, Object& object) {
    PulsingSwimmer& swimmer = std::get<PulsingSwimmer>(object.payload);
    const auto& water = pack.params.water;
    swimmer.clock = saturating_increment(swimmer.clock);
    if (swimmer.enemy.beaten) {
        fall_object(pack, object);
        return;
    }
    if (touch_swimmer(game, pack, object, EnemyKind::pulsing_swimmer)) return;

    const Player& target = find_target_player(game, object.x);
    const params::Chance& turn = is_hard_run(game, pack) ? water.hard_turn_chance : water.turn_chance;
    if (draw_chance(game.random, draw::swimmer_turn, whole_pixels(object.x), turn)) swimmer.facing_left = target.x < object.x;

    if (swimmer.sinking) {
        // It sinks at least sink_frames steps, and on while the player is far below it.
        if (swimmer.sink_steps < water.sink_frames || whole_pixels(target.y) - whole_pixels(object.y) > water.sink_above) {
            swimmer.sink_steps = saturating_increment(swimmer.sink_steps);
            object.y += from_pixels(cycle_step(water.swimmer_sink, swimmer.clock));
        } else {
            swimmer.sinking = false;
        }
    } else if (const int64_t px = pulse_step(water, swimmer); px != 0) {
        object.y -= from_pixels(px);
        object.x += from_pixels(swimmer.facing_left ? -px : px);
    }

    if (whole_pixels(object.y) < water.swimmer_top) object.y = from_pixels(water.swimmer_top);
    despawn_by_view(game, pack, object, pack.params.enemies.despawn.fish);
}

void update_leaping_fish(Game& game, const pack::Pack& pack, Object& object) {
    LeapingFish& fish = std::get<LeapingFish>(object.payload);
    const auto& leap = pack.params.leaping_fish;
    if (fish.stomped) {
        fall_by(object, leap.leap_drop);
        return;
    }
    if (fish.enemy.beaten) {
        fall_object(pack, object);
        return;
    }
    for (Player& player : players_of(game)) {
        switch (classify_touch(game, pack, player, object, EnemyKind::leaping_fish)) {
        case TouchClass::none: break;
        case TouchClass::stomp:
            stomp_object(game, pack, player, object, EnemyKind::leaping_fish, pack.params.enemies.stomp_points.leaping_fish);
            fish.stomped = true;
            fall_by(object, leap.leap_drop);
            return;
        case TouchClass::hurt: hurt_player(game, pack, player); break;
        case TouchClass::invincible:
            beat_by_invincible(game, pack, player, object, pack.params.enemies.defeat_points.leaping_fish);
            return;
        }
    }
    // It leaves only by falling below the level.
    object.x += object.dx;
    fall_by(object, leap.leap);
}

void update_lava_jumper(Game& game, const pack::Pack& pack, Object& object) {
    LavaJumper& jumper = std::get<LavaJumper>(object.payload);
    const auto& lava = pack.params.lava_jumpers;
    const auto& enemies = pack.params.enemies;
    for (Player& player : players_of(game)) {
        switch (classify_touch(game, pack, player, object, EnemyKind::lava_jumper)) {
        case TouchClass::none: break;
        case TouchClass::stomp:
        case TouchClass::hurt: hurt_player(game, pack, player); break;
        case TouchClass::invincible:
            // Knocked off but not beaten: it comes back at its next leap.
            knock_object(game, pack, player, object, enemies.defeat_hop.rise);
            set_event(game.events, Event::invincible_defeat);
            spawn_points_popup(game, object, enemies.defeat_points.lava_jumper);
            break;
        }
    }
    const uint32_t was = jumper.wait;
    jumper.wait = saturating_decrement(was);
    if (was <= 1) {
        const int64_t x = whole_pixels(object.x);
        jumper.wait = draw_from_list(game.random, draw::lava_wait, x, lava.lava_waits);
        // The random part is drawn in 16.16 units over its whole range.
        const uint32_t most = static_cast<uint32_t>(std::clamp<Fixed>(fraction_to_fixed(lava.lava_speed_rand), 0, UINT32_MAX));
        object.y = from_pixels(lava.lava_start);
        object.dx = 0;
        object.dy = fraction_to_fixed(lava.lava_speed) + draw_in_range(game.random, draw::lava_speed, x, 0, most);
    }
    object.x += object.dx;
    fall_by(object, lava.lava_fall);
    despawn_by_view(game, pack, object, enemies.despawn.lava_jumper);
}

}
