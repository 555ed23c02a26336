// The ground enemies: walkers, shell walkers (plain, hopping and flying), pipe lurkers and
// pricklers.
#include "game/enemies.hpp"
#include "game/game.hpp"
#include "game/motion.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vorlanth::game {

namespace {

using params::EnemyKind;

// A speed's size pointing toward the player: rightward when the object is left of him.
Fixed toward(const Player& player, const Object& object, Fixed speed) {
    // The sign of the given speed is dropped, so callers can pass the object's current dx to turn
    // it without changing its pace: an object at 100 with dx -3 and a player at 140 gets 3. At
    // equal x it goes left.
    const Fixed size = std::abs(speed);
    return object.x < player.x ? size : -size;
}

// A speed's size pointing away from the player: leftward when the object is left of him.
Fixed away_from(const Player& player, const Object& object, Fixed speed) {
    // At equal x the object goes right, the opposite of toward, so the two never give the same
    // direction for a nonzero speed.
    const Fixed size = std::abs(speed);
    return object.x < player.x ? -size : size;
}

// The element of a step cycle for the count of frames so far (0 for an empty cycle, which
// the loader refuses).
int64_t cycle_step(const std::string& cycle, uint32_t count) {
    if (cycle.empty()) return 0;
    // The count wraps, so 6 in a cycle of four bytes reads element 2. The cast keeps bytes above
    // 127 from turning negative where char is signed.
    return static_cast<unsigned char>(cycle[count % cycle.size()]);
}

std::span<Player> players_of(Game& game) {
    // The count is capped so that the span cannot reach past the player array.
    return {game.players.data(), std::min<size_t>(game.player_count, max_players)};
}

// The kind follows the flight alone, so a shell that rests or slides is classified as whatever its
// flight says, a plain shell walker once its wings are gone.
EnemyKind touch_kind(const ShellWalker& shell) {
    switch (shell.flight) {
    case Flight::none: return EnemyKind::shell_walker;
    case Flight::hop: return EnemyKind::hopping_shell_walker;
    case Flight::horizontal: case Flight::vertical: return EnemyKind::flying_shell_walker;
    }
    return EnemyKind::shell_walker;
}

bool in_shell(const ShellWalker& shell) {
    // In these two states a touch kicks the shell, whether it is classed as a stomp or a hurt. A
    // moving shell is left out: it hurts players and a stomp brings it to rest.
    return shell.shell == ShellState::resting || shell.shell == ShellState::knocked;
}

// The length of a shell's rest: the full rest when knocked over, else the run's.
uint32_t rest_length(const Game& game, const pack::Pack& pack, const ShellWalker& shell) {
    const auto& enemies = pack.params.enemies;
    // long_rest, set when a knocked shell lands and cleared by a stomp, keeps the full length even
    // in an expert run.
    return game.expert && !shell.long_rest ? enemies.expert_shell_rest : enemies.shell_rest;
}

// How the players' touches end a shell walker's update: true when it ends.
bool touch_shell_walker(Game& game, const pack::Pack& pack, Object& object, ShellWalker& shell) {
    // A break goes on to the next player and leaves the shell to move afterwards, while a return
    // of true skips the movement for this update. A change made for one player is already in force
    // when the next is tested.
    const auto& enemies = pack.params.enemies;
    for (Player& player : players_of(game)) {
        switch (classify_touch(game, pack, player, object, touch_kind(shell))) {
        case TouchClass::none: break;
        case TouchClass::stomp:
            if (in_shell(shell)) {
                kick_shell(game, pack, player, object);
                break;
            }
            stomp_combo(game, pack, player, object);
            // Without wings, a walking or sliding shell comes to rest at once. The rest count
            // starts from zero here because it may hold a value from an earlier rest.
            if (shell.flight == Flight::none) {
                shell.shell = ShellState::resting;
                shell.rest = 0;
                shell.long_rest = false;
                object.dx = 0;
                return true;
            }
            // The stomp takes its wings: it walks away from the stomper.
            if (shell.flight == Flight::vertical) shell.edge_turning = true;
            // The shell state is untouched, so from the next update walk_shell takes over and it
            // needs another stomp to go into its shell. One that flew up and down has also become
            // an edge turner by now.
            shell.flight = Flight::none;
            object.dx = away_from(player, object, fraction_to_fixed(enemies.unwinged_speed));
            object.dy = 0;
            return true;
        case TouchClass::hurt:
            if (in_shell(shell)) {
                kick_shell(game, pack, player, object);
                break;
            }
            // Only a plain walker turns on the player it hurts; a winged one keeps its course and
            // a sliding shell its direction.
            if (shell.shell == ShellState::walking && shell.flight == Flight::none)
                object.dx = toward(player, object, object.dx);
            hurt_player(game, pack, player);
            break;
        case TouchClass::invincible:
            beat_by_invincible(game, pack, player, object, enemies.defeat_points.shell_walker);
            return true;
        }
    }
    return false;
}

void walk_shell(Game& game, const pack::Pack& pack, Object& object, ShellWalker& shell) {
    // Must be read before land_object renews on_ground: the ledge test below needs both values to
    // tell a walker that has just left the ground from one already falling.
    const bool stood = shell.enemy.on_ground;
    shell.enemy.on_ground = land_object(game, pack, object);
    // An edge turner stays on its ledge; one that the landing bumped off a block hops away.
    if (shell.edge_turning && shell.shell == ShellState::walking && stood && !shell.enemy.on_ground &&
        whole_pixels(object.y) < pack.params.enemies.enemy_sink_y) {
        // Turned here, before the sideways step, so a walker that went over the edge with dx 1
        // takes its next step with -1, back toward the ledge. The limit of enemy_sink_y leaves one
        // that is already that low to fall.
        object.dx = -object.dx;
        object.dy = 0;
        shell.enemy.on_ground = true;
    }
    // The wall test comes before the step so that the step already uses the turned direction.
    turn_at_wall(game, pack, object);
    object.x += object.dx;
    fall_enemy(pack, object);
}

void hop_shell(Game& game, const pack::Pack& pack, Object& object) {
    const auto& enemies = pack.params.enemies;
    // Landing is not even tested until the fall is fast enough, so the hop just started is not
    // caught by the ground it leaves. Touching down gives no rest: the next hop starts in the same
    // call.
    if (object.dy >= fraction_to_fixed(enemies.hop_land_speed) && land_object(game, pack, object))
        object.dy = fraction_to_fixed(enemies.hop_speed);
    turn_at_wall(game, pack, object);
    object.x += object.dx;
    object.y += object.dy;
    // The height has already moved by the old speed; gravity counts from the next call. At dy 3.9,
    // gravity 0.2 and a top speed of 4, the sum of 4.1 is cut to 4.
    object.dy = std::min(object.dy + fraction_to_fixed(enemies.hop_gravity), fraction_to_fixed(enemies.enemy_max_fall));
}

// Sideways speed is worked out anew on each call, so a dx set elsewhere does not last, and neither
// ground nor walls are tested. The bob has two counters: with 64 calls between turns and a 1 pixel
// step each 4 calls, it moves 16 pixels one way, then 16 back. When both fall due together, the
// turn comes first and the step goes the new way.
void sway_shell(const pack::Pack& pack, Object& object, ShellWalker& shell) {
    const auto& enemies = pack.params.enemies;
    object.dx = sway_speed(shell.sway_count, shell.sway_phase, enemies.sway_frames, enemies.sway_frames,
                           fraction_to_fixed(enemies.sway_step), fraction_to_fixed(enemies.fly_sway));
    object.x += object.dx;
    if (++shell.bob_turn_count >= enemies.fly_bob_half) {
        shell.bob_turn_count = 0;
        shell.bob_down = !shell.bob_down;
    }
    if (++shell.bob_count >= enemies.fly_bob_frames) {
        shell.bob_count = 0;
        object.y += from_pixels(shell.bob_down ? enemies.fly_bob_px : -enemies.fly_bob_px);
    }
}

void fly_shell_up_and_down(const pack::Pack& pack, Object& object, const ShellWalker& shell) {
    const auto& enemies = pack.params.enemies;
    const Fixed pull = fraction_to_fixed(enemies.fly_pull);
    const Fixed max = fraction_to_fixed(enemies.fly_max);
    // The pull has the same size at any distance and points back to centre_y, so the shell
    // overshoots and swings. At 20 pixels below the centre with dy 0.5 and a pull of 0.1, it sinks
    // by 0.5 more and keeps 0.4.
    const Fixed toward_centre = object.y >= shell.centre_y ? -pull : pull;
    object.y += object.dy;
    object.dy = std::clamp(object.dy + toward_centre, -max, max);
}

void rest_shell(Game& game, const pack::Pack& pack, Object& object, ShellWalker& shell) {
    const auto& enemies = pack.params.enemies;
    shell.enemy.on_ground = land_object(game, pack, object);
    shell.rest = saturating_increment(shell.rest);
    const uint32_t length = rest_length(game, pack, shell);
    // The legs show during the last part of the rest: with a length of 200 and shell_legs of 50,
    // from count 150 on. The comparison before the subtraction keeps the unsigned difference from
    // wrapping.
    shell.legs = (length > shell.rest ? length - shell.rest : 0) <= enemies.shell_legs;
    if (shell.rest >= length) {
        // On waking, the shell walks off in this same call, toward the target player. The legs
        // must be cleared again because the line above has just set them, with nothing left to
        // wait.
        shell.shell = ShellState::walking;
        shell.legs = false;
        shell.rest = 0;
        shell.upside_down = false;
        const Fixed wake = fraction_to_fixed(game.expert ? enemies.expert_wake_speed : enemies.wake_speed);
        object.dx = toward(find_target_player(game, object.x), object, wake);
    }
    object.x += object.dx;
    fall_enemy(pack, object);
}

void move_shell(Game& game, const pack::Pack& pack, Object& object, ShellWalker& shell) {
    shell.enemy.on_ground = land_object(game, pack, object);
    if (turn_at_wall(game, pack, object)) set_event(game.events, Event::shell_wall);
    if (shell.enemy.on_ground) {
        object.x += object.dx;
    } else {
        // In the air each sideways step is shorter.
        const Fixed slow = std::abs(fraction_to_fixed(pack.params.enemies.shell_fall_slow));
        // The step shrinks toward zero on either side: with slow at 0.5, a dx of 3 moves 2.5 and
        // one of -3 moves -2.5. dx itself is unchanged, so the full pace returns on landing.
        object.x += object.dx - (object.dx < 0 ? -slow : slow);
    }
    fall_enemy(pack, object);
}

void fall_knocked_shell(Game& game, const pack::Pack& pack, Object& object, ShellWalker& shell) {
    // A shell knocked over while it stood has on_ground still set: it is renewed here, so
    // the shell falls until it lands instead of hanging where the knock left it.
    shell.enemy.on_ground = land_object(game, pack, object);
    // Until it lands, the sideways speed from the knock carries it on. Landing clears dx before
    // the step below, so it does not slide, and long_rest grants the full rest.
    if (shell.enemy.on_ground) {
        shell.shell = ShellState::resting;
        shell.rest = 0;
        shell.long_rest = true;
        object.dx = 0;
    }
    object.x += object.dx;
    fall_enemy(pack, object);
}

}

void update_walker(Game& game, const pack::Pack& pack, Object& object) {
    // The caller must pass an object with a Walker payload, as the pointer is used unchecked.
    // Beaten and flattened walkers leave early and touch no player.
    Walker& walker = *payload_as<Walker>(object);
    const auto& enemies = pack.params.enemies;
    if (walker.enemy.beaten) {
        fall_object(pack, object);
        return;
    }
    // A flattened walker only lies there until it is gone.
    if (walker.flat) {
        // The optional being set, even at 0, marks the walker as flat. A stomp sets 0, so with
        // flat_frames of 30 it is gone on the 30th update after the stomp.
        walker.flat = saturating_increment(*walker.flat);
        if (*walker.flat >= enemies.flat_frames) object.gone = true;
        return;
    }
    for (Player& player : players_of(game)) {
        switch (classify_touch(game, pack, player, object, EnemyKind::walker)) {
        case TouchClass::none: break;
        case TouchClass::stomp:
            stomp_combo(game, pack, player, object);
            walker.flat = 0;
            return;
        case TouchClass::hurt:
            // Turned before the movement below, so it heads for the touched player in this very
            // update; the other players are still tested.
            object.dx = toward(player, object, object.dx);
            hurt_player(game, pack, player);
            break;
        case TouchClass::invincible:
            beat_by_invincible(game, pack, player, object, enemies.defeat_points.walker);
            return;
        }
    }
    walker.enemy.on_ground = land_object(game, pack, object);
    turn_at_wall(game, pack, object);
    if (walker.enemy.beaten) return;  // it stood on a bouncing block and was knocked off
    object.x += object.dx;
    fall_enemy(pack, object);
    despawn_by_view(game, pack, object, enemies.despawn.walker);
}

void update_shell_walker(Game& game, const pack::Pack& pack, Object& object) {
    ShellWalker& shell = *payload_as<ShellWalker>(object);
    if (shell.enemy.beaten) {
        fall_object(pack, object);
        return;
    }
    // Touches come before the switch because they can change the shell's state, and the movement
    // below must follow the state they leave.
    if (touch_shell_walker(game, pack, object, shell)) return;
    switch (shell.shell) {
    case ShellState::walking:
        switch (shell.flight) {
        case Flight::none: walk_shell(game, pack, object, shell); break;
        case Flight::hop: hop_shell(game, pack, object); break;
        case Flight::horizontal: sway_shell(pack, object, shell); break;
        case Flight::vertical: fly_shell_up_and_down(pack, object, shell); break;
        }
        break;
    case ShellState::resting: rest_shell(game, pack, object, shell); break;
    case ShellState::moving: move_shell(game, pack, object, shell); break;
    case ShellState::knocked: fall_knocked_shell(game, pack, object, shell); break;
    }
    despawn_by_view(game, pack, object, pack.params.enemies.despawn.shell_walker);
}

void update_pipe_lurker(Game& game, const pack::Pack& pack, Object& object) {
    PipeLurker& lurker = *payload_as<PipeLurker>(object);
    const auto& enemies = pack.params.enemies;
    for (Player& player : players_of(game)) {
        switch (classify_touch(game, pack, player, object, EnemyKind::pipe_lurker)) {
        case TouchClass::none: break;
        // A stomp hurts the player just like any other touch.
        case TouchClass::stomp:
        case TouchClass::hurt: hurt_player(game, pack, player); break;
        case TouchClass::invincible:
            lurker.enemy.beaten = true;
            knock_object(game, pack, player, object, enemies.defeat_hop.rise);
            set_event(game.events, Event::invincible_defeat);
            spawn_points_popup(game, object, enemies.defeat_points.pipe_lurker);
            object.gone = true;
            return;
        }
    }

    // The phases run hidden, rising, up, sinking and back to hidden. Both waits share one counter
    // that starts at 1 when a move ends, so with lurker_rest of 60 the 60th call is the first that
    // can move it.
    if (lurker.phase == LurkerPhase::hidden || lurker.phase == LurkerPhase::up) {
        lurker.wait = saturating_increment(lurker.wait);
        if (lurker.wait <= enemies.lurker_rest) return;
        if (lurker.phase == LurkerPhase::up) {
            lurker.phase = LurkerPhase::sinking;
        } else {
            // It stays in its pipe while the target player stands near it.
            const Player& target = find_target_player(game, object.x);
            // The wait is not reset while a player is near, so the lurker rises on the first call
            // that finds the target at lurker_near pixels or farther. This is asked only before
            // rising; sinking goes ahead regardless.
            if (std::abs(whole_pixels(target.x) - whole_pixels(object.x)) < enemies.lurker_near) return;
            lurker.phase = LurkerPhase::rising;
        }
        lurker.rise_steps = 0;
        lurker.risen = 0;
    }

    // The call that ends the wait also takes the first step.
    const int64_t step = cycle_step(enemies.lurker_rise, lurker.rise_steps);
    object.y += from_pixels(lurker.phase == LurkerPhase::rising ? -step : step);
    lurker.rise_steps = saturating_increment(lurker.rise_steps);
    lurker.risen += step;
    // risen adds up step sizes in both directions, and both moves read the cycle from its start,
    // so sinking undoes exactly what rising did. Steps of 1 and 2 in turn with a rise of 6 take
    // four calls each way.
    if (lurker.risen >= enemies.lurker_rise_px) {
        lurker.phase = lurker.phase == LurkerPhase::rising ? LurkerPhase::up : LurkerPhase::hidden;
        lurker.wait = 1;
    }
    despawn_by_view(game, pack, object, enemies.despawn.pipe_lurker);
}

void update_prickler(Game& game, const pack::Pack& pack, Object& object) {
    Prickler& prickler = *payload_as<Prickler>(object);
    const auto& enemies = pack.params.enemies;
    if (prickler.enemy.beaten) {
        fall_object(pack, object);
        return;
    }
    for (Player& player : players_of(game)) {
        switch (classify_touch(game, pack, player, object, EnemyKind::prickler)) {
        case TouchClass::none: break;
        case TouchClass::hurt:
            // An egg keeps its sideways speed and picks its direction on landing.
            if (!prickler.egg) object.dx = toward(player, object, object.dx);
            hurt_player(game, pack, player);
            break;
        case TouchClass::stomp: hurt_player(game, pack, player); break;
        case TouchClass::invincible:
            beat_by_invincible(game, pack, player, object, enemies.defeat_points.prickler);
            return;
        }
    }

    prickler.enemy.on_ground = land_object(game, pack, object);
    bool landed_from_bump = false;
    if (prickler.enemy.on_ground && (prickler.egg || prickler.bumped)) {
        // Remembered before the flag is cleared, because the step further down depends on it.
        // Landing turns an egg into a walking prickler and sends either one toward the target
        // player.
        landed_from_bump = prickler.bumped;
        prickler.egg = false;
        prickler.bumped = false;
        object.dx = toward(find_target_player(game, object.x), object, fraction_to_fixed(enemies.walk_speed));
    }
    if (prickler.egg) {
        const auto& egg = pack.params.drifters.egg;
        // An egg still in the air moves straight down with its own gravity and top speed; its dx
        // is not applied.
        object.y += object.dy;
        object.dy = std::min(object.dy + fraction_to_fixed(egg.gravity), fraction_to_fixed(egg.max));
        despawn_by_view(game, pack, object, enemies.despawn.egg);
        return;
    }
    turn_at_wall(game, pack, object);
    // One that lands from a bump stands still for this update and walks from the next, while a
    // hatched egg steps at once.
    if (!landed_from_bump) object.x += object.dx;
    fall_enemy(pack, object);
    despawn_by_view(game, pack, object, enemies.despawn.prickler);
}

}
