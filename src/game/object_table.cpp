/*
 * Keeps the game's object table as one packed array: new objects go on the end, and removal moves
 * the later ones down so that no holes are left. An object is first marked by its gone flag;
 * remove_gone_objects then drops it and passes its placement's fate on to the area state.
 * bounce_count equals the number of bounce objects in the table, so spawning and both kinds of
 * removal adjust it.
 */
#include "game/object_table.hpp"

#include "base/invariant.hpp"
#include "game/game.hpp"

namespace vorlanth::game {

Object* spawn_object(Game& game, const Object& object) {
    const uint32_t serial = game.next_serial++;
    if (game.object_count >= max_objects) {
        warn(game.warnings, Warning::objects_full);
        return nullptr;
    }
    Object& slot = game.objects[game.object_count++];
    slot = object;
    slot.serial = serial;
    if (kind_of(slot) == ObjectKind::bounce) ++game.bounce_count;
    return &slot;
}

void remove_object(Game& game, size_t slot) {
    VORLANTH_ASSERT(slot < game.object_count);
    if (kind_of(game.objects[slot]) == ObjectKind::bounce) --game.bounce_count;
    for (size_t i = slot + 1; i < game.object_count; ++i) game.objects[i - 1] = game.objects[i];
    --game.object_count;
}

void settle_placement(Game& game, const Object& object) {
    const EnemyPart* enemy = enemy_part(object);
    if (enemy == nullptr || !enemy->placement || *enemy->placement >= max_placements) return;
    const Walker* walker = payload_as<Walker>(object);
    // A flat walker counts as done even when beaten is not set. spawn_placements skips a done
    // placement, while a gone one may come back.
    const bool done = enemy->beaten || (walker != nullptr && walker->flat.has_value());
    game.area_state.placement_fates[*enemy->placement] = done ? PlacementFate::done : PlacementFate::gone;
    // With the bit cleared, a gone placement must first be found out of range by spawn_placements
    // before it can spawn again.
    game.area_state.placement_rearm.reset(*enemy->placement);
}

namespace {

bool is_grow_hurt_or_dying(const Player& p) {
    // At frames 0 or 1 the mode does not hold the world yet; the wait starts at 2.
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
            if (kind_of(object) == ObjectKind::bounce) --game.bounce_count;
            continue;
        }
        // kept never passes i, so copying down overwrites no object still to be read: with slot 1
        // of four gone, slot 2 goes to 1 and slot 3 to 2.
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
    switch (rules_of(kind_of(object)).world_wait) {
    case WorldWait::moves_on: return false;
    case WorldWait::stands_still: return true;
    // The payload pointer is used unchecked, so only a kind that carries an Item may have this
    // rule.
    case WorldWait::once_out_of_block: return payload_as<Item>(object)->out_steps.has_value();
    }
    return false;
}

}
