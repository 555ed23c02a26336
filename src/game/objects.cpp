#include "game/objects.hpp"

#include "base/message.hpp"
#include "game/blocks.hpp"
#include "game/boss.hpp"
#include "game/enemies.hpp"
#include "game/fire.hpp"
#include "game/game.hpp"
#include "game/level_end.hpp"
#include "game/lifts.hpp"
#include "game/water.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

Object* spawn_object(Game& game, const Object& object) {
    const uint32_t serial = game.next_serial++;
    if (game.object_count >= max_objects) {
        print_message(objects_full_warning);
        return nullptr;
    }
    Object& slot = game.objects[game.object_count++];
    slot = object;
    slot.serial = serial;
    return &slot;
}

void remove_object(Game& game, size_t slot) {
    if (slot >= game.object_count) return;
    for (size_t i = slot + 1; i < game.object_count; ++i) game.objects[i - 1] = game.objects[i];
    --game.object_count;
}

namespace {

// A removed enemy's placement: done when it was beaten or lies flat, else gone.
void settle_placement(Game& game, const Object& object) {
    const EnemyPart* enemy = enemy_part(object);
    if (enemy == nullptr || !enemy->placement || *enemy->placement >= max_placements) return;
    const Walker* walker = payload_as<Walker>(object);
    const bool done = enemy->beaten || (walker != nullptr && walker->flat.has_value());
    game.placement_fates[*enemy->placement] = done ? PlacementFate::done : PlacementFate::gone;
    game.placement_rearm.reset(*enemy->placement);
}

bool is_grow_hurt_or_dying(const Player& p) {
    if (const auto* m = mode_as<GrowMode>(p)) return m->frames > 1;
    if (const auto* m = mode_as<HurtMode>(p)) return m->frames > 1;
    if (const auto* m = mode_as<DyingMode>(p)) return m->frames > 1;
    return false;
}

bool in_goal_or_castle(const Player& p) {
    const PlayerMode m = mode_of(p);
    return m == PlayerMode::goal || m == PlayerMode::castle;
}

}

void remove_gone_objects(Game& game) {
    // One pass that keeps the survivors in order: the same as removing each gone object
    // in turn.
    size_t kept = 0;
    for (size_t i = 0; i < game.object_count; ++i) {
        Object& object = game.objects[i];
        if (object.gone) {
            settle_placement(game, object);
            continue;
        }
        if (kept != i) game.objects[kept] = object;
        ++kept;
    }
    game.object_count = static_cast<uint16_t>(kept);
}

bool is_object_frozen(const Game& game, const Object& object) {
    if (game.player_count == 0) return false;

    // The level's end: in the castle mode everything waits but a boss that no longer fights.
    const Player* ending = nullptr;
    if (in_goal_or_castle(game.players[0])) ending = &game.players[0];
    else if (game.player_count >= 2 && in_goal_or_castle(game.players[1])) ending = &game.players[1];
    if (ending != nullptr && mode_of(*ending) == PlayerMode::castle) {
        const Boss* boss = payload_as<Boss>(object);
        return boss == nullptr || boss->defeat == BossDefeat::fighting;
    }

    // A player who grows, is hurt or dies makes the world wait.
    bool waits = false;
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        const Player& p = game.players[i];
        if (p.presence == Presence::in_play && is_grow_hurt_or_dying(p)) waits = true;
    }
    if (!waits) return false;
    const ObjectKind kind = kind_of(object);
    if (kind == ObjectKind::item) return payload_as<Item>(object)->out_steps.has_value();
    return kind >= ObjectKind::walker && kind <= ObjectKind::firework;
}

void update_objects(Game& game, const pack::Pack& pack, size_t first_slot, uint8_t player, bool fireballs_only) {
    run_update_pass(game, pack, first_slot, player, fireballs_only, update_object_kind);
}

void run_update_pass(Game& game, const pack::Pack& pack, size_t first_slot, uint8_t player, bool fireballs_only,
                     ObjectUpdate update) {
    for (size_t slot = first_slot; slot < game.object_count; ++slot) {
        Object& object = game.objects[slot];
        if (object.gone) continue;
        const Fireball* fireball = payload_as<Fireball>(object);
        if (fireballs_only ? fireball == nullptr || fireball->owner != player : fireball != nullptr) continue;
        if (is_object_frozen(game, object)) continue;
        if (object.age == 0 && is_first_step_kind(kind_of(object))) {
            object.age = 1;
            continue;
        }
        update(game, pack, object);
        object.age = saturating_increment(object.age);
    }
}

void update_object_kind(Game& game, const pack::Pack& pack, Object& object) {
    switch (kind_of(object)) {
    case ObjectKind::bounce: update_bounce(game, pack, object); break;
    case ObjectKind::block_coin: update_block_coin(game, pack, object); break;
    case ObjectKind::fragment: update_fragment(game, pack, object); break;
    case ObjectKind::popup: update_popup(game, pack, object); break;
    case ObjectKind::coin_popup: update_coin_popup(game, pack, object); break;
    case ObjectKind::item: update_item(game, pack, object); break;
    case ObjectKind::fireball: update_fireball(game, pack, object); break;
    case ObjectKind::walker: update_walker(game, pack, object); break;
    case ObjectKind::shell_walker: update_shell_walker(game, pack, object); break;
    case ObjectKind::pipe_lurker: update_pipe_lurker(game, pack, object); break;
    case ObjectKind::lift: update_lift(game, pack, object); break;
    case ObjectKind::spring: update_spring(game, pack, object); break;
    case ObjectKind::spin_bar: update_spin_bar(game, pack, object); break;
    case ObjectKind::boss: update_boss(game, pack, object); break;
    case ObjectKind::boss_flame: update_boss_flame(game, pack, object); break;
    case ObjectKind::lob: update_lob(game, pack, object); break;
    case ObjectKind::lobber: update_lobber(game, pack, object); break;
    case ObjectKind::cannon: update_cannon(game, pack, object); break;
    case ObjectKind::bullet: update_bullet(game, pack, object); break;
    case ObjectKind::lava_jumper: update_lava_jumper(game, pack, object); break;
    case ObjectKind::leaping_fish: update_leaping_fish(game, pack, object); break;
    case ObjectKind::drifter: update_drifter(game, pack, object); break;
    case ObjectKind::prickler: update_prickler(game, pack, object); break;
    case ObjectKind::fish: update_fish(game, pack, object); break;
    case ObjectKind::pulsing_swimmer: update_pulsing_swimmer(game, pack, object); break;
    case ObjectKind::flag: update_flag(game, pack, object); break;
    case ObjectKind::castle_flag: update_castle_flag(game, pack, object); break;
    case ObjectKind::firework: update_firework(game, pack, object); break;
    case ObjectKind::climbing_vine: update_climbing_vine(game, pack, object); break;
    // Moved by the level end, not by a pass: the pass only counts their age.
    case ObjectKind::bridge:
    case ObjectKind::end_figure:
    case ObjectKind::pole_points:
        break;
    }
}

void prepare_objects(Game& game, const pack::Pack& pack) {
    const int64_t bottom = int64_t{game.rows} * 16 + pack.params.enemies.gone_below;
    for (Object& object : live_objects(game)) {
        object.prev_x = object.x;
        object.prev_y = object.y;
        if (is_enemy(object) && kind_of(object) != ObjectKind::lava_jumper && whole_pixels(object.y) >= bottom)
            object.gone = true;
    }
}

}
