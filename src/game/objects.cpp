/*
 * Steps the objects of the table, one update each per pass. prepare_objects saves the positions at
 * the start of the stage; run_update_pass then walks the slots, leaves out what the pass does not
 * take, calls the update and counts the object's age. The update is a function pointer, so the
 * filter, freeze and age rules stay the same whichever one is passed. An object marked gone keeps
 * its slot until remove_gone_objects runs, which is why the pass has to skip it.
 */
#include "game/objects.hpp"

#include "game/blocks.hpp"
#include "game/boss.hpp"
#include "game/enemies.hpp"
#include "game/fire.hpp"
#include "game/game.hpp"
#include "game/level_end.hpp"
#include "game/lifts.hpp"
#include "game/object_table.hpp"
#include "game/water.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

void update_objects(Game& game, const pack::Pack& pack, size_t first_slot, uint8_t player, ObjectPass pass) {
    run_update_pass(game, pack, first_slot, player, pass, update_object_kind);
}

void run_update_pass(Game& game, const pack::Pack& pack, size_t first_slot, uint8_t player, ObjectPass pass,
                     ObjectUpdate update) {
    const bool fireballs_only = pass == ObjectPass::fireballs_of_player;
    for (size_t slot = first_slot; slot < game.object_count; ++slot) {
        Object& object = game.objects[slot];
        if (object.gone) continue;
        const Fireball* fireball = payload_as<Fireball>(object);
        // In the fireball pass a non-fireball and another player's fireball are both skipped; in
        // the other pass every fireball is. The null test comes first, so owner is read only from
        // a real payload.
        if (fireballs_only ? fireball == nullptr || fireball->owner != player : fireball != nullptr) continue;
        // A frozen object skips the age count as well, so its age goes on from where it stopped.
        if (is_object_frozen(game, object)) continue;
        // Such a kind spends its first unfrozen pass only going from age 0 to 1; its update is
        // first called on the next one.
        if (object.age == 0 && is_first_step_kind(kind_of(object))) {
            object.age = 1;
            continue;
        }
        update(game, pack, object);
        // The update sees the age before this pass is counted. Saturating keeps a long-lived
        // object from wrapping to 0, where the first-step rule would skip its update again.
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
    // With 15 rows and a gone_below of 32, bottom is 240 + 32 = 272, and an enemy whose
    // whole-pixel y is 272 is already gone.
    const int64_t bottom = int64_t{game.rows} * 16 + pack.params.enemies.gone_below;
    for (Object& object : live_objects(game)) {
        object.prev_x = object.x;
        object.prev_y = object.y;
        if (is_enemy(object) && kind_of(object) != ObjectKind::lava_jumper && whole_pixels(object.y) >= bottom)
            object.gone = true;
    }
}

}
