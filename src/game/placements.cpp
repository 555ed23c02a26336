/*
 * Brings an area's placements to life as the view reaches them and remembers in area_state what
 * became of each. set_placement_fates_at_load gives the starting fates; spawn_placements then
 * scans the list, and a spawn turns a waiting or re-armed gone placement into live, or into done
 * for a group. settle_placement closes the circle when an enemy leaves the table. Fates, shifts
 * and re-arm bits share the placement's index, and values are taken through read_placement so that
 * the run's changes and the stretches are in them.
 */
#include "game/placements.hpp"

#include "game/camera.hpp"
#include "game/enemies.hpp"
#include "game/game.hpp"
#include "game/object_table.hpp"
#include "game/random.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <cstdlib>

namespace vorlanth::game {

namespace {

using pack::PlacementKind;

size_t placement_count(const Game& game, const pack::Pack& pack) {
    // Fates, shifts and re-arm bits are indexed below max_placements, so placements past that
    // limit never spawn.
    return std::min(current_area(game, pack).placements.size(), max_placements);
}

bool level_is_hard(const Game& game, const pack::Pack& pack) {
    return current_level(game, pack).hard;
}

// The walk speed of walkers and wingless shell walkers in this run.
Fixed walk_speed(const Game& game, const pack::Pack& pack) {
    const auto& enemies = pack.params.enemies;
    return fraction_to_fixed(game.expert ? enemies.expert_walk_speed : enemies.walk_speed);
}

// A drifter placement waits while a drifter swarm of the area has started.
bool drifter_swarm_started(const Game& game, const pack::Pack& pack) {
    const auto& swarms = current_area(game, pack).swarms;
    for (size_t i = 0; i < swarms.size() && i < max_swarms; ++i)
        if (swarms[i].kind == pack::SwarmKind::drifter && game.swarms.started.test(i)) return true;
    return false;
}

// The object of a placement at x; a cannon draws its first wait from the play generator.
Object make_object_of(Game& game, const pack::Pack& pack, const pack::Placement& values, int64_t x) {
    const auto& params = pack.params;
    const int64_t y = values.y;
    switch (values.kind) {
    case PlacementKind::walker: {
        Object o = make_object(x, y, Walker{});
        o.dx = walk_speed(game, pack);
        return o;
    }
    case PlacementKind::shell_walker: {
        ShellWalker s;
        s.edge_turning = values.edge_turning;
        s.armored = values.armored;
        s.flight = values.flight;
        if (values.centre_y) s.centre_y = from_pixels(*values.centre_y);
        Object o = make_object(x, y, s);
        switch (values.flight) {
        case Flight::horizontal: case Flight::vertical: o.dx = 0; break;
        case Flight::hop: o.dx = fraction_to_fixed(params.enemies.hopper_walk_speed); break;
        case Flight::none: o.dx = walk_speed(game, pack); break;
        }
        return o;
    }
    case PlacementKind::pipe_lurker: {
        PipeLurker lurker;
        lurker.wait = params.enemies.lurker_rest;
        lurker.phase = LurkerPhase::hidden;
        return make_object(x + 8, y + params.enemies.lurker_body_dy, lurker);
    }
    case PlacementKind::pulsing_swimmer: {
        PulsingSwimmer swimmer;
        swimmer.facing_left = true;
        return make_object(x, y, swimmer);
    }
    case PlacementKind::fish: {
        Fish fish;
        fish.bob_centre = y;
        fish.fast = values.fast;
        fish.bobs = true;
        fish.bob_up = true;
        Object o = make_object(x, y, fish);
        o.dx = -fraction_to_fixed(values.fast ? params.water.fish_speed.fast : params.water.fish_speed.slow);
        return o;
    }
    case PlacementKind::lobber: return make_object(x, y, Lobber{});
    case PlacementKind::drifter: {
        Drifter drifter;
        drifter.turned = true;
        return make_object(x, y, drifter);
    }
    case PlacementKind::lava_jumper: {
        LavaJumper jumper;
        jumper.wait = params.lava_jumpers.lava_first;
        return make_object(x, params.lava_jumpers.lava_start, jumper);
    }
    case PlacementKind::cannon: {
        const params::Range waits = is_hard_run(game, pack) ? params.bullets.hard_cannon_waits : params.bullets.cannon_waits;
        return make_object(x, y, Cannon{draw_in_range(game.random, draw::cannon_wait, x, waits.from, waits.to)});
    }
    case PlacementKind::spin_bar: {
        const auto& spin = params.spin_bars.spin;
        SpinBar bar;
        // long_bar wins over fast: a bar with both set gets the long speed.
        Fixed turn = fraction_to_fixed(values.long_bar ? spin.long_ : values.fast ? spin.fast : spin.slow);
        bar.turn_speed = values.counter_clockwise ? -turn : turn;
        bar.balls = values.long_bar ? spin.long_balls : spin.balls;
        bar.angle = 0;
        return make_object(x + params.spin_bars.spin_first.x, y + params.spin_bars.spin_first.y, bar);
    }
    case PlacementKind::boss: {
        const auto& castle = params.castle;
        Boss boss;
        boss.home_x = x;
        // The boss stands 16 pixels above the placement's y, and home_y has to agree with that: a
        // y of 144 gives 128 for both.
        boss.home_y = y - 16;
        boss.chase = values.chase.value_or(0);
        boss.step = castle.boss_fast_step;
        boss.step_timer = castle.boss_step;
        boss.wait = castle.boss_first_wait;
        boss.flame_timer = castle.flame_first;
        boss.feet_timer = castle.boss_feet.first;
        boss.facing_left = true;
        return make_object(x, y - 16, boss);
    }
    case PlacementKind::end_figure: return make_object(x, y, EndFigure{});
    case PlacementKind::lift: {
        Lift lift;
        lift.home_y = from_pixels(values.centre_y.value_or(y));
        lift.lift_type = values.type.value_or(LiftType::endless);
        // small wins over narrow, so the hard_narrow change made in read_placement has no effect
        // on a small lift.
        lift.width = values.small ? LiftWidth::small : values.narrow ? LiftWidth::narrow : LiftWidth::wide;
        lift.down = values.down;
        lift.lead = values.lead;
        lift.pair = values.pair;
        lift.rope = lift.lift_type == LiftType::cloud ? RopeState::waiting : RopeState::held;
        return make_object(x, y, lift);
    }
    case PlacementKind::spring: {
        Spring spring;
        spring.home_y = from_pixels(y);
        return make_object(x, y, spring);
    }
    case PlacementKind::flag: return make_object(x, y, Flag{});
    case PlacementKind::castle_flag: return make_object(x, y, CastleFlag{});
    }
    return make_object(x, y, EndFigure{});
}

}

bool is_hard_run(const Game& game, const pack::Pack& pack) { return game.expert || level_is_hard(game, pack); }

namespace {

// Whether the placement can come to life in this run: a hard_only placement only with the
// hard values.
bool placement_in_run(const Game& game, const pack::Pack& pack, const pack::Placement& placement) {
    return !placement.hard_only || is_hard_run(game, pack);
}

}

pack::Placement read_placement(const Game& game, const pack::Pack& pack, size_t index) {
    pack::Placement values = current_area(game, pack).placements[index];
    const bool hard = is_hard_run(game, pack);
    // hard_x replaces x before the shift is added, so both runs follow the stretches: with x 100,
    // hard_x 140 and a shift of 64, the result is 164 or, in a hard run, 204.
    if (values.hard_x && hard) values.x = *values.hard_x;
    values.x += game.area_state.placement_shift[index];
    values.narrow = values.narrow || (hard && values.hard_narrow);
    // The kind changes here and not at the spawn, so callers that choose by kind already see a
    // shell walker. Flight and edge_turning keep the placement's values.
    if (game.expert && pack.expert && pack.expert->armored_walkers && values.kind == PlacementKind::walker) {
        values.kind = PlacementKind::shell_walker;
        values.armored = true;
    }
    return values;
}

Object* make_placement_object(Game& game, const pack::Pack& pack, const pack::Placement& values, int64_t x) {
    return spawn_object(game, make_object_of(game, pack, values, x));
}

namespace {

// Brings the placement at `index` to life with its values: one object that remembers its
// placement, or a group of `count` objects from the view's right edge on. A full table
// leaves the fate as it was, so it is tried again.
void spawn_placement(Game& game, const pack::Pack& pack, const pack::Placement& values, size_t index) {
    // The flags are made by set_placement_fates_at_load. A stretch can set one waiting again, and
    // this return keeps it from being spawned a second time.
    if (values.kind == PlacementKind::flag || values.kind == PlacementKind::castle_flag) return;
    if (values.kind == PlacementKind::drifter && drifter_swarm_started(game, pack)) return;

    if (values.count <= 1) {
        Object* object = make_placement_object(game, pack, values, values.x);
        if (object == nullptr) return;
        // This index is how settle_placement later finds the fate to set. An object without an
        // EnemyPart has no such link, so its removal leaves the fate live.
        if (EnemyPart* enemy = enemy_part(*object)) enemy->placement = static_cast<uint16_t>(index);
        game.area_state.placement_fates[index] = PlacementFate::live;
        game.area_state.placement_rearm.reset(index);
        return;
    }

    // A group comes in a row from the view's right edge; none of it comes back.
    const int64_t right = last_column(compute_view_window(game, pack));
    // A count of 3 with a gap of 24 and a last column of 255 gives 255, 279 and 303. These objects
    // get no placement index, so their removal does not change the fate.
    for (int64_t i = 0; i < values.count; ++i)
        make_placement_object(game, pack, values, right + i * pack.params.enemies.group_gap);
    game.area_state.placement_fates[index] = PlacementFate::done;
}

}

void spawn_placements(Game& game, const pack::Pack& pack) {
    const ViewWindow view = compute_view_window(game, pack);
    const int64_t margin = pack.params.enemies.spawn_margin;
    // Both sides of the test are rounded down to 16, so it goes by cells: with a last column of
    // 255 and a margin of 48, right is 288, so x 303 may spawn and x 304 may not.
    const int64_t right = floor_to_multiple(saturating_add(last_column(view), margin), 16);
    const int64_t left = saturating_sub(view.x, margin);

    const size_t count = placement_count(game, pack);
    for (size_t i = 0; i < count; ++i) {
        const PlacementFate fate = game.area_state.placement_fates[i];
        if (fate != PlacementFate::waiting && fate != PlacementFate::gone) continue;
        const pack::Placement values = read_placement(game, pack, i);
        const bool beyond_right = floor_to_multiple(values.x, 16) > right;
        if (fate == PlacementFate::waiting) {
            // A waiting placement has no left limit: one the view has already passed still spawns.
            if (!beyond_right) spawn_placement(game, pack, values, i);
        } else if (beyond_right || values.x < left) {
            // A gone enemy must be out of range in one scan before it can return in a later one,
            // so it does not reappear in view right after it left.
            game.area_state.placement_rearm.set(i);
        } else if (game.area_state.placement_rearm.test(i)) {
            spawn_placement(game, pack, values, i);
        }
    }
}

void set_placement_fates_at_load(Game& game, const pack::Pack& pack) {
    const int64_t view_left = compute_view_window(game, pack).x;
    const size_t count = placement_count(game, pack);
    for (size_t i = 0; i < count; ++i) {
        const pack::Placement values = read_placement(game, pack, i);
        PlacementFate& fate = game.area_state.placement_fates[i];
        // done is the starting value, so a placement that no case below sets waiting is left alone
        // by spawn_placements.
        fate = PlacementFate::done;
        switch (values.kind) {
        case PlacementKind::pipe_lurker:
            // At x 100 a lurker waits as long as view_left is below 132, so one already in the
            // view at load comes up as well.
            if (view_left < values.x + 32 && placement_in_run(game, pack, values)) fate = PlacementFate::waiting;
            break;
        case PlacementKind::flag:
        case PlacementKind::castle_flag:
            // The fate stays done, as the flag is put into the table at once.
            make_placement_object(game, pack, values, values.x);
            break;
        default:
            // With the camera at 0, x 256 waits and x 255 is done: what lies inside the first 256
            // pixels at load is not spawned.
            if (values.x >= game.camera.x + 256 && placement_in_run(game, pack, values)) fate = PlacementFate::waiting;
            break;
        }
    }
}

void shift_placements_for_stretch(Game& game, const pack::Pack& pack, int64_t from, int64_t to) {
    const int64_t length = to - from;
    const size_t count = placement_count(game, pack);
    for (size_t i = 0; i < count; ++i) {
        // Read before the shift is added below, so values.x is still the old position, which from
        // and to refer to.
        const pack::Placement values = read_placement(game, pack, i);
        // Live becomes gone wherever the placement lies, even left of from, so this has to stand
        // before the early continue.
        if (game.area_state.placement_fates[i] == PlacementFate::live && values.kind != PlacementKind::cannon &&
            values.kind != PlacementKind::end_figure)
            game.area_state.placement_fates[i] = PlacementFate::gone;
        if (values.x < from) continue;
        game.area_state.placement_shift[i] += length;
        // With from 320 and to 480, a placement at 400 moves to 560 and waits anew, even if it was
        // done; one at 500 moves to 660 and keeps the fate it has by now.
        if (values.x < to && placement_in_run(game, pack, values)) {
            game.area_state.placement_fates[i] = PlacementFate::waiting;
            game.area_state.placement_rearm.reset(i);
        }
    }
}

}
