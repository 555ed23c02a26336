/*
 * Drives the boss and the flames it breathes, from state kept in each object's payload. While the
 * boss fights, update_boss tests the players' touch, settles which way it faces, then runs walk,
 * hop, throw_lob and breathe on that result. An invincible touch or enough calls of hit_boss set
 * its defeat, after which its updates run only fall_out. breathe spawns a flame, and
 * update_boss_flame then moves it toward its target height.
 */
#include "game/boss.hpp"

#include "base/invariant.hpp"
#include "game/enemies.hpp"
#include "game/game.hpp"
#include "game/motion.hpp"
#include "game/object_table.hpp"
#include "game/placements.hpp"
#include "game/random.hpp"
#include "game/water.hpp"
#include "pack/pack.hpp"

#include <algorithm>

namespace vorlanth::game {

namespace {

// A walking step, every castle.boss_step updates while the mouth is closed.
void walk(Game& game, const pack::Pack& pack, Object& object, Boss& boss, bool turned) {
    const auto& castle = pack.params.castle;
    if (boss.step_timer > 0) {
        --boss.step_timer;
        return;
    }
    // The reload is one less because the update that finds 0 takes the step: with boss_step 4 the
    // timer runs 3, 2, 1, 0 and every fourth update steps. It restarts before the mouth test, so a
    // step due while the mouth is open is dropped, not delayed.
    boss.step_timer = saturating_decrement(castle.boss_step);
    if (boss.mouth != 0) return;

    const int64_t before = whole_pixels(object.x);
    if (before == boss.home_x || boss.passed_home)
        boss.range = entry_at(castle.boss_ranges,
                              draw_index(game.random, draw::boss_range, before, castle.boss_ranges.size()));
    // Turned toward a player, it follows him no further than `chase` right of home.
    if (!(turned && before - boss.home_x >= boss.chase)) object.x += from_pixels(boss.step);
    const int64_t after = whole_pixels(object.x);
    // True when a step jumps over home, such as 99 to 101 with home at 100, so that the next step
    // draws a new range. Landing exactly on home is caught by the comparison with home_x instead.
    boss.passed_home = before != boss.home_x && after != boss.home_x && (before < boss.home_x) != (after < boss.home_x);
    // The range ends turn it round only while it faces left; facing right, it keeps the fast step
    // update_boss gave it.
    if (boss.facing_left) {
        if (after - boss.home_x >= boss.range) boss.step = -castle.boss_slow_step;
        else if (boss.home_x - after >= boss.range) boss.step = castle.boss_slow_step;
    }
}

// Hops with its own gravity and lands on its floor; after a wait it hops again. Gives
// whether it was hopping when the update began.
bool hop(Game& game, const pack::Pack& pack, Object& object, Boss& boss) {
    const auto& hop = pack.params.castle.boss_hop;
    const bool was_hopping = boss.hopping;
    if (was_hopping) {
        boss.hop_frames = saturating_increment(boss.hop_frames);
        object.y += object.dy;
        object.dy = std::min(object.dy + fraction_to_fixed(hop.gravity), fraction_to_fixed(hop.max));
        if (whole_pixels(object.y) >= boss.home_y) {
            object.y = from_pixels(boss.home_y);
            object.dy = 0;
            boss.hopping = false;
            const auto& waits = pack.params.castle.boss_waits;
            boss.wait = entry_at(waits, draw_index(game.random, draw::boss_wait, whole_pixels(object.x), waits.size()));
        }
    }
    // Not an else: the landing update already spends one of the wait just drawn, so a wait of 1
    // hops again at once.
    if (!boss.hopping) {
        boss.wait = saturating_decrement(boss.wait);
        if (boss.wait == 0) {
            object.y -= from_pixels(hop.rise);
            object.dy = fraction_to_fixed(hop.speed);
            boss.hopping = true;
            boss.hop_frames = 0;
        }
    }
    return was_hopping;
}

// In the air it may throw a lob held over its head.
void throw_lob(Game& game, const pack::Pack& pack, const Object& object, const Boss& boss) {
    const auto& castle = pack.params.castle;
    // Zero turns lobs off and keeps the modulo from dividing by zero. With 8, hop frames 8, 16 and
    // 24 may throw.
    if (castle.boss_lob_frames == 0 || boss.hop_frames % castle.boss_lob_frames != 0) return;
    if (!current_level(game, pack).boss_lobs) return;
    if (!draw_chance(game.random, draw::boss_lob, whole_pixels(object.x), castle.boss_lob_chance)) return;
    const Point hold = castle.boss_lob_hold;
    Object lob;
    lob.x = object.x + from_pixels(hold.x);
    lob.y = object.y + from_pixels(hold.y);
    lob.payload = Lob{object.serial, hold.x, hold.y, true, {}};
    spawn_object(game, lob);
}

// The mouth opens when the flame timer has run out, and the flame comes when it closes.
void breathe(Game& game, const pack::Pack& pack, const Object& object, Boss& boss) {
    const auto& castle = pack.params.castle;
    if (boss.mouth > 0) {
        --boss.mouth;
        if (boss.mouth == 0) {
            const uint32_t pattern = entry_at(castle.flame_pattern, boss.flame_index);
            const uint32_t less = is_hard_run(game, pack) ? castle.hard_flame_less : 0;
            // Compared first because the values are unsigned: 20 less 30 must give 0, not wrap.
            // The decrement below also runs in this update, so a timer of 40 leaves here as 39
            // and, if nothing resets it, the mouth opens 40 updates after the flame.
            boss.flame_timer = pattern > less ? pattern - less : 0;
            boss.flame_index = static_cast<uint32_t>((size_t{boss.flame_index} + 1) % castle.flame_pattern.size());
            const int64_t target_y = draw_from_table(game.random, castle.flame_heights);
            spawn_boss_flame(game, pack, whole_pixels(object.x) + castle.flame_offset.x,
                             whole_pixels(object.y) + castle.flame_offset.y, target_y);
        }
    } else if (boss.flame_timer == 0) {
        boss.mouth = castle.mouth_frames;
    }
    boss.flame_timer = saturating_decrement(boss.flame_timer);
}

// Moves a beaten boss: a turning one falls as fall_object has it, a falling one by its own gravity
// until its y reaches castle.boss_gone.
void fall_out(const pack::Pack& pack, Object& object, Boss& boss) {
    const auto& castle = pack.params.castle;
    if (boss.defeat == BossDefeat::turning) {
        fall_object(pack, object);
        return;
    }
    if (whole_pixels(object.y) >= castle.boss_gone) {
        object.gone = true;
        return;
    }
    object.y += object.dy;
    object.dy = std::min(object.dy + fraction_to_fixed(castle.boss_fall.gravity), fraction_to_fixed(castle.boss_fall.max));
}

}

void update_boss(Game& game, const pack::Pack& pack, Object& object) {
    Boss* boss_payload = payload_as<Boss>(object);
    if (boss_payload == nullptr) return;
    Boss& boss = *boss_payload;
    const auto& castle = pack.params.castle;
    if (boss.defeat != BossDefeat::fighting) {
        fall_out(pack, object, boss);
        return;
    }

    // Players: an invincible one beats it at a touch, any other is hurt.
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        Player& player = game.players[i];
        if (!test_player_touch(game, pack, player, object)) continue;
        // This defeat always falls, whatever figure the level names, and leaves object.dy as it
        // was. Returning skips the remaining players and all movement for this update.
        if (player.invincible_left > 0) {
            boss.enemy.beaten = true;
            boss.defeat = BossDefeat::falling;
            set_event(game.events, Event::invincible_defeat);
            set_event(game.events, Event::boss_falls);
            spawn_points_popup(game, object, castle.boss_points);
            return;
        }
        hurt_player(game, pack, player);
    }

    // It faces left again every castle.boss_face_frames updates.
    if (boss.face_timer > 0) {
        --boss.face_timer;
    } else {
        boss.face_timer = saturating_decrement(castle.boss_face_frames);
        boss.facing_left = true;
    }

    // A player behind it: it turns to him and comes fast.
    bool turned = false;
    // Tested after the face timer so that a player behind overrides the turn to the left. In
    // mid-hop it does not turn to him.
    if (!boss.hopping && game.player_count > 0 &&
        whole_pixels(find_target_player(game, object.x).x) > whole_pixels(object.x)) {
        boss.facing_left = false;
        boss.step = castle.boss_fast_step;
        // Set again on every update with a player behind, so a value above 1 holds off the next
        // hop for as long as he stays there. The flame timer is held the same way, but an open
        // mouth is left to finish.
        boss.wait = castle.boss_turn_wait;
        if (boss.mouth == 0) boss.flame_timer = castle.boss_turn_flame;
        turned = true;
    }

    walk(game, pack, object, boss, turned);
    if (hop(game, pack, object, boss)) throw_lob(game, pack, object, boss);
    if (!current_level(game, pack).quiet_boss) breathe(game, pack, object, boss);

    // The feet stand still while the mouth is open, as walk does.
    if (boss.mouth == 0) {
        boss.feet_timer = saturating_decrement(boss.feet_timer);
        if (boss.feet_timer == 0) {
            boss.feet = !boss.feet;
            boss.feet_timer = castle.boss_feet.then;
        }
    }
}

void hit_boss(Game& game, const pack::Pack& pack, Object& object) {
    Boss* boss = payload_as<Boss>(object);
    if (boss == nullptr || boss->defeat != BossDefeat::fighting) return;
    const auto& castle = pack.params.castle;
    boss->hits = saturating_increment(boss->hits);
    // With boss_hits 5, four hits only count and the fifth beats it; the test above ignores hits
    // on a boss already beaten.
    if (boss->hits < castle.boss_hits) return;
    boss->enemy.beaten = true;
    boss->defeat = current_level(game, pack).defeat_figure ? BossDefeat::turning : BossDefeat::falling;
    object.dy = fraction_to_fixed(castle.boss_defeat_speed);
    set_event(game.events, Event::fireball_defeat);
    set_event(game.events, Event::boss_falls);
    spawn_points_popup(game, object, castle.boss_points);
}

// An invincible player's touch removes the flame, while hurting any other leaves it flying.
void update_boss_flame(Game& game, const pack::Pack& pack, Object& object) {
    BossFlame* flame = payload_as<BossFlame>(object);
    if (flame == nullptr) return;
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        Player& player = game.players[i];
        if (!test_player_touch(game, pack, player, object)) continue;
        if (player.invincible_left > 0) {
            object.gone = true;
            return;
        }
        hurt_player(game, pack, player);
    }
    const auto& castle = pack.params.castle;
    object.x += object.dx;
    const Fixed target = from_pixels(flame->target_y);
    const Fixed climb = fraction_to_fixed(castle.flame_climb);
    // min and max stop it exactly on the target: at 100 with a climb of 2 and a target of 101, it
    // goes to 101, not 102, so it never swings around the height.
    if (object.y < target) object.y = std::min(object.y + climb, target);
    else if (object.y > target) object.y = std::max(object.y - climb, target);
    despawn_by_view(game, pack, object, pack.params.enemies.despawn.flame);
}

}
