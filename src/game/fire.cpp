// The players' fireballs, cannons and their bullets, lobbers with their lobs, and
// drifters with their eggs.
#include "game/fire.hpp"

#include "game/boss.hpp"
#include "game/camera.hpp"
#include "game/enemies.hpp"
#include "game/game.hpp"
#include "game/motion.hpp"
#include "game/object_table.hpp"
#include "game/placements.hpp"
#include "game/random.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>

namespace vorlanth::game {

namespace {

using params::EnemyKind;

std::span<Player> players_of(Game& game) {
    return {game.players.data(), std::min<size_t>(game.player_count, max_players)};
}

Point whole_position(const Object& object) { return {whole_pixels(object.x), whole_pixels(object.y)}; }

// Whether a half of the boss at x lies within the view, where a fireball can hit it.
bool half_in_view(const ViewWindow& view, int64_t x) { return x < view.x + view.width && x + 16 > view.x; }

// Wholly within the view sideways: x at least its left edge, x + 16 at most its last column.
bool wholly_in_view(const ViewWindow& view, int64_t x) { return x >= view.x && x + 16 <= last_column(view); }

// The points a fireball pays for the kinds it beats; none for the kinds it only bursts on.
std::optional<uint32_t> fireball_points(const pack::Pack& pack, const Object& enemy) {
    const auto points = rules_of(kind_of(enemy)).fireball_points;
    if (points == nullptr) return std::nullopt;
    if (const ShellWalker* shell = payload_as<ShellWalker>(enemy); shell != nullptr && shell->armored) return std::nullopt;
    return pack.params.enemies.defeat_points.*points;
}

// Whether a fireball can hit this object: an enemy other than the boss, not beaten, not a
// flat walker, past its first step and wholly within the view.
bool fireball_target(const ViewWindow& view, const Object& object) {
    const EnemyPart* enemy = enemy_part(object);
    if (enemy == nullptr || kind_of(object) == ObjectKind::boss || object.gone || enemy->beaten || object.age == 0)
        return false;
    if (const Walker* walker = payload_as<Walker>(object); walker != nullptr && walker->flat) return false;
    return wholly_in_view(view, whole_pixels(object.x));
}

// The fireball's hit test over the objects in slot order; true when it hit something.
bool fireball_hits(Game& game, const pack::Pack& pack, const Object& fireball, uint8_t owner) {
    const auto& boxes = pack.params.boxes;
    const ViewWindow view = compute_view_window(game, pack);
    const Point at = whole_position(fireball);
    for (Object& object : live_objects(game)) {
        if (object.gone) continue;
        if (const Boss* boss = payload_as<Boss>(object)) {
            if (object.age == 0 || boss->defeat != BossDefeat::fighting) continue;
            const Point front = whole_position(object);
            const Point offset = pack.params.castle.boss_rear;
            const Point rear{front.x + (boss->facing_left ? offset.x : -offset.x), front.y + offset.y};
            const bool hit = (half_in_view(view, front.x) && boxes_overlap(at, boxes.fireball, front, boxes.boss_half)) ||
                             (half_in_view(view, rear.x) && boxes_overlap(at, boxes.fireball, rear, boxes.boss_half));
            if (!hit) continue;
            hit_boss(game, pack, object);
            return true;
        }
        if (!fireball_target(view, object)) continue;
        if (!boxes_overlap(at, boxes.fireball, whole_position(object), object_box(boxes, kind_of(object)))) continue;
        if (const std::optional<uint32_t> points = fireball_points(pack, object)) {
            enemy_part(object)->beaten = true;
            knock_object(game, pack, game.players[owner < max_players ? owner : 0], object,
                         pack.params.enemies.defeat_hop.rise);
            set_event(game.events, Event::fireball_defeat);
            spawn_points_popup(game, object, *points);
            if (kind_of(object) == ObjectKind::pipe_lurker) object.gone = true;
        }
        return true;
    }
    return false;
}

size_t count_cannon_bullets(const Game& game) {
    size_t n = 0;
    for (const Object& o : live_objects(game))
        if (const Bullet* b = payload_as<Bullet>(o); b != nullptr && !b->swarm && !o.gone) ++n;
    return n;
}

size_t count_live_pricklers(const Game& game) {
    size_t n = 0;
    for (const Object& o : live_objects(game))
        if (const Prickler* p = payload_as<Prickler>(o); p != nullptr && !p->enemy.beaten && !o.gone) ++n;
    return n;
}

// Whether a player who is up stands closer than the distance across to x (whole pixels).
bool player_near(Game& game, int64_t x, int64_t distance) {
    for (const Player& p : players_of(game))
        if (is_up(p) && std::abs(whole_pixels(p.x) - x) < distance) return true;
    return false;
}

// A speed's size pointing toward the player: rightward when the object is left of him.
Fixed toward(const Player& player, const Object& object, Fixed speed) {
    const Fixed size = std::abs(speed);
    return object.x < player.x ? size : -size;
}

// A stomped bullet drops straight down.
void drop_bullet(const pack::Pack& pack, Object& object, const Bullet& bullet) {
    const params::Fall& drop = bullet.swarm ? pack.params.bullets.fly_bullet_drop : pack.params.bullets.bullet_drop;
    object.y += object.dy;
    object.dy = std::min(object.dy + fraction_to_fixed(drop.gravity), fraction_to_fixed(drop.max));
}

// Whether a jump may pass through blocks the long way.
enum class LongPass : uint8_t { no, allowed };

// A lobber starts a jump with the given speed; the long pass through blocks may come only
// in a hard run, when the jump allows it and the chance says so.
void start_lobber_jump(Game& game, const pack::Pack& pack, Object& object, Lobber& lobber, const Fraction& speed,
                       LongPass long_pass) {
    const auto& lobbers = pack.params.lobbers;
    const int64_t x = whole_pixels(object.x);
    lobber.jump_wait = draw_in_range(game.random, draw::lobber_jump_wait, x, lobbers.lobber_jump.from,
                                     std::max(lobbers.lobber_jump.from, lobbers.lobber_jump.to));
    lobber.pass_through = lobbers.jump_through;
    if (is_hard_run(game, pack) && long_pass == LongPass::allowed &&
        draw_chance(game.random, draw::lobber_long_pass, x, lobbers.long_pass_chance))
        lobber.pass_through = lobbers.hard_jump_through;
    lobber.enemy.on_ground = false;
    object.dy = fraction_to_fixed(speed);
}

// A lobber on the ground chooses its jump by its height.
void choose_lobber_jump(Game& game, const pack::Pack& pack, Object& object, Lobber& lobber) {
    const auto& lobbers = pack.params.lobbers;
    const int64_t y = whole_pixels(object.y);
    if (y > lobbers.lobber_levels.high_below) {
        start_lobber_jump(game, pack, object, lobber, lobbers.jump_high, LongPass::no);
    } else if (y < lobbers.lobber_levels.low_above) {
        start_lobber_jump(game, pack, object, lobber, lobbers.jump_low, LongPass::allowed);
    } else {
        const bool high = draw_chance(game.random, draw::lobber_high_jump, whole_pixels(object.x),
                                      lobbers.lobber_high_chance);
        start_lobber_jump(game, pack, object, lobber, high ? lobbers.jump_high : lobbers.jump_low, LongPass::no);
    }
}

// The lobber's ground test: while it passes up through blocks it stands nowhere; at the end
// of the pass it is set on the cell its foot is in, if that cell is solid.
void ground_lobber(Game& game, const pack::Pack& pack, Object& object, Lobber& lobber) {
    if (lobber.pass_through == 0) {
        lobber.enemy.on_ground = land_object(game, pack, object);
        return;
    }
    --lobber.pass_through;
    lobber.enemy.on_ground = false;
    if (lobber.pass_through > 0) return;
    const Point foot = pack.params.items.object_points.foot;
    const int64_t fx = whole_pixels(object.x) + foot.x;
    const int64_t fy = whole_pixels(object.y) + foot.y;
    if (whole_pixels(object.y) < pack.params.enemies.enemy_sink_y &&
        is_solid_for_objects(read_cell_kind(game, pack, object, fx, fy))) {
        object.y = from_pixels(floor_to_multiple(fy, 16) - foot.y);
        object.dy = 0;
        lobber.enemy.on_ground = true;
        return;
    }
    lobber.enemy.on_ground = land_object(game, pack, object);
}

bool facing_wall(const Game& game, const pack::Pack& pack, const Object& object) {
    const auto& points = pack.params.items.object_points;
    const Point side = object.dx >= 0 ? points.right : points.left;
    return is_solid_for_objects(
        read_cell_kind(game, pack, object, whole_pixels(object.x) + side.x, whole_pixels(object.y) + side.y));
}

void throw_lob(Game& game, const pack::Pack& pack, const Object& lobber) {
    const Point hold = pack.params.lobbers.lob_hold;
    Object lob;
    lob.x = lobber.x + from_pixels(hold.x);
    lob.y = lobber.y + from_pixels(hold.y);
    lob.payload = Lob{.thrower = lobber.serial, .hold_dx = hold.x, .hold_dy = hold.y, .held = true, .touching = {}};
    spawn_object(game, lob);
}

Object* find_by_serial(Game& game, uint32_t serial) {
    for (Object& o : live_objects(game))
        if (o.serial == serial) return &o;
    return nullptr;
}

// The lob is gone once it leaves the throwing range of the view or the area's height.
void keep_lob_in_range(const Game& game, const pack::Pack& pack, Object& lob) {
    const auto& lobbers = pack.params.lobbers;
    const ViewWindow view = compute_view_window(game, pack);
    const int64_t x = whole_pixels(lob.x);
    const int64_t y = whole_pixels(lob.y);
    const bool inside = x > view.x && x <= view.x + view.width - 256 + lobbers.throw_view &&
                        y < int64_t{game.rows} * 16 - lobbers.lob_out_below &&
                        y > -pack.params.camera.status_height - lobbers.lob_out_above;
    if (!inside) lob.gone = true;
}

// Whether the thrown lob touches the player now.
bool lob_touches(const Game& game, const pack::Pack& pack, const Object& lob, const Player& player) {
    const auto& boxes = pack.params.boxes;
    if (!keep_in_view(game, pack, lob, boxes.lob.w)) return false;
    if (!is_up(player) || player.no_control || mode_of(player) != PlayerMode::play || player.invincible_left > 0)
        return false;
    const Point at{whole_pixels(player.x), whole_pixels(player.y)};
    return boxes_overlap(at, player_box(pack.params.player, player), whole_position(lob), boxes.lob);
}

// The first active drifter swarm of the area.
std::optional<size_t> active_drifter_swarm(const Game& game, const pack::Pack& pack) {
    const auto& swarms = current_area(game, pack).swarms;
    for (size_t i = 0; i < swarms.size() && i < max_swarms; ++i)
        if (swarms[i].kind == pack::SwarmKind::drifter && game.swarms.active.test(i)) return i;
    return std::nullopt;
}

Fixed drift_speed(const Game& game, const pack::Pack& pack, const Object& object, Drifter& drifter,
                  const Player& target) {
    const auto& drifters = pack.params.drifters;
    if (drifter.leaving) return -fraction_to_fixed(drifters.drift_leave);
    const int64_t x = whole_pixels(object.x);
    const int64_t target_x = whole_pixels(target.x);
    if (drifter.turned && x > target_x - drifters.drift_turn) return -fraction_to_fixed(drifters.drift_base);
    drifter.turned = false;
    if (x >= target_x + drifters.drift_turn) {
        drifter.turned = true;
        return -fraction_to_fixed(drifters.drift_base);
    }
    // It follows him rightward, faster while the view scrolls with him.
    const int64_t scrolled = game.camera.scrolled;
    if (target.vx == 0 || scrolled == 0) return fraction_to_fixed(drifters.drift_base);
    if (scrolled >= drifters.drift_fast_scroll && std::abs(target.vx) >= fraction_to_fixed(drifters.drift_fast_speed))
        return fraction_to_fixed(drifters.drift_fast);
    return fraction_to_fixed(drifters.drift_scroll);
}

void drop_egg(Game& game, const pack::Pack& pack, const Object& drifter) {
    const auto& drifters = pack.params.drifters;
    Prickler egg;
    egg.egg = true;
    Object o = make_object(whole_pixels(drifter.x), whole_pixels(drifter.y) - drifters.egg_dy, egg);
    o.dy = fraction_to_fixed(drifters.egg.speed);
    spawn_object(game, o);
}

}

void update_fireball(Game& game, const pack::Pack& pack, Object& object) {
    Fireball& fireball = *payload_as<Fireball>(object);
    const auto& power = pack.params.power;
    if (fireball.burst) {
        if (*fireball.burst == 0) object.gone = true;
        else --*fireball.burst;
        return;
    }

    const Fixed rose = object.dy;
    object.x += object.dx;
    object.y += object.dy;
    object.dy = std::min(object.dy + fraction_to_fixed(power.fireball.gravity), fraction_to_fixed(power.fireball.max));

    if (fireball_hits(game, pack, object, fireball.owner)) {
        fireball.burst = power.explosion_frames;
        return;
    }

    const Point point = power.fireball_point;
    const int64_t px = whole_pixels(object.x) + point.x;
    const int64_t py = whole_pixels(object.y) + point.y;
    if (!is_solid_for_objects(read_cell_kind(game, pack, object, px, py))) {
        fireball.bounced = false;
    } else if (rose < 0 || fireball.bounced) {
        fireball.burst = power.explosion_frames;
        set_event(game.events, Event::fireball_burst);
        return;
    } else {
        object.y = from_pixels(floor_to_multiple(py, 16) - point.y);
        object.dy = fraction_to_fixed(power.fireball.bounce);
        fireball.bounced = true;
    }
    if (!keep_in_view(game, pack, object, 8)) object.gone = true;
}

void update_cannon(Game& game, const pack::Pack& pack, Object& object) {
    Cannon& cannon = *payload_as<Cannon>(object);
    bool shoots = cannon.wait == 0;
    if (object.age > 0 && cannon.wait > 0) {
        --cannon.wait;
        shoots = cannon.wait == 0;
    }
    if (!shoots) return;

    const auto& bullets = pack.params.bullets;
    const ViewWindow view = compute_view_window(game, pack);
    const int64_t x = whole_pixels(object.x);
    if (x <= last_column(view) && x > view.x - bullets.shot_left && !player_near(game, x, bullets.cannon_near) &&
        count_cannon_bullets(game) < bullets.bullet_cap) {
        Object bullet = make_object(0, 0, Bullet{});
        bullet.x = object.x;
        bullet.y = object.y;
        bullet.dx = toward(find_target_player(game, object.x), object, fraction_to_fixed(bullets.bullet_speed));
        spawn_object(game, bullet);
    }
    // Shot or not, the next wait is drawn.
    const params::Range waits = is_hard_run(game, pack) ? bullets.hard_cannon_waits : bullets.cannon_waits;
    cannon.wait = draw_in_range(game.random, draw::cannon_wait, x, waits.from, std::max(waits.from, waits.to));
}

void update_bullet(Game& game, const pack::Pack& pack, Object& object) {
    Bullet& bullet = *payload_as<Bullet>(object);
    const auto& enemies = pack.params.enemies;
    if (bullet.stomped) {
        drop_bullet(pack, object, bullet);
        return;
    }
    if (bullet.enemy.beaten) {
        fall_object(pack, object);
        return;
    }
    if (!bullet.swarm && object.age == 1) set_event(game.events, Event::cannon_shot);
    for (Player& player : players_of(game)) {
        switch (classify_touch(game, pack, player, object, EnemyKind::bullet)) {
        case TouchClass::none: break;
        case TouchClass::stomp:
            stomp_object(game, pack, player, object, EnemyKind::bullet, enemies.stomp_points.bullet);
            bullet.stomped = true;
            drop_bullet(pack, object, bullet);
            return;
        case TouchClass::hurt: hurt_player(game, pack, player); break;
        case TouchClass::invincible:
            beat_by_invincible(game, pack, player, object, enemies.defeat_points.bullet);
            return;
        }
    }
    object.x += object.dx;
    despawn_by_view(game, pack, object, enemies.despawn.bullet);
}

void update_lobber(Game& game, const pack::Pack& pack, Object& object) {
    Lobber& lobber = *payload_as<Lobber>(object);
    const auto& lobbers = pack.params.lobbers;
    const auto& enemies = pack.params.enemies;
    lobber.lifetime = saturating_increment(lobber.lifetime);
    if (lobber.enemy.beaten) {
        fall_object(pack, object);
        return;
    }
    for (Player& player : players_of(game)) {
        switch (classify_touch(game, pack, player, object, EnemyKind::lobber)) {
        case TouchClass::none: break;
        case TouchClass::stomp:
            stomp_object(game, pack, player, object, EnemyKind::lobber, enemies.stomp_points.lobber);
            lobber.enemy.beaten = true;
            fall_object(pack, object);
            return;
        case TouchClass::hurt: hurt_player(game, pack, player); break;
        case TouchClass::invincible:
            beat_by_invincible(game, pack, player, object, enemies.defeat_points.lobber);
            return;
        }
    }

    // Facing and pace: after a while it chases a target on its left.
    const bool hard = is_hard_run(game, pack);
    const Player& target = find_target_player(game, object.x);
    lobber.facing_left = target.x < object.x;
    const uint32_t chase_after = hard ? lobbers.hard_chase_frames : lobbers.chase_frames;
    if (lobber.lifetime >= chase_after && target.x < object.x) {
        object.dx = fraction_to_fixed(lobbers.chase_speed);
    } else {
        const Fixed pace = fraction_to_fixed(lobbers.pace_speed);
        const bool back = lobbers.pace_frames > 0 && (lobber.lifetime / lobbers.pace_frames) % 2 == 1;
        object.dx = back ? -pace : pace;
    }

    const bool was_on_ground = lobber.enemy.on_ground;
    ground_lobber(game, pack, object, lobber);
    if (lobber.enemy.beaten) return;  // it stood on a bouncing block and was knocked off

    if (lobber.enemy.on_ground && !was_on_ground && facing_wall(game, pack, object)) {
        // Landed against a wall: up at once.
        start_lobber_jump(game, pack, object, lobber, lobbers.jump_high, LongPass::no);
    } else if (lobber.jump_wait == 0 && lobber.enemy.on_ground) {
        choose_lobber_jump(game, pack, object, lobber);
    } else {
        if (lobber.jump_wait > 0) --lobber.jump_wait;
        const int64_t x = whole_pixels(object.x);
        if (x > game.camera.x && x <= game.camera.x + lobbers.throw_view) {
            if (lobber.throw_wait > 0) {
                --lobber.throw_wait;
            } else {
                if (draw_chance(game.random, draw::lobber_throw, x, lobbers.throw_chance)) throw_lob(game, pack, object);
                lobber.throw_wait = std::max<uint32_t>(hard ? lobbers.hard_throw_frames : lobbers.throw_frames, 1) - 1;
            }
        }
    }

    object.x += object.dx;
    fall_enemy(pack, object);
    despawn_by_view(game, pack, object, enemies.despawn.lobber);
}

void update_lob(Game& game, const pack::Pack& pack, Object& object) {
    Lob& lob = *payload_as<Lob>(object);
    const auto& lobbers = pack.params.lobbers;
    if (lob.held) {
        const Object* thrower = find_by_serial(game, lob.thrower);
        if (thrower == nullptr) {
            object.gone = true;
            return;
        }
        object.x = thrower->x + from_pixels(lob.hold_dx);
        object.y = thrower->y + from_pixels(lob.hold_dy);
        if (uint64_t{object.age} + 1 >= lobbers.lob_hold_frames) {
            lob.held = false;
            object.x = from_pixels(whole_pixels(object.x));
            object.y = from_pixels(whole_pixels(object.y));
            bool left = thrower->dx < 0;
            if (const Boss* boss = payload_as<Boss>(*thrower)) left = boss->facing_left;
            else if (const Lobber* by = payload_as<Lobber>(*thrower)) left = by->facing_left;
            const Fixed speed = fraction_to_fixed(lobbers.lob_speed);
            object.dx = left ? -speed : speed;
            object.dy = fraction_to_fixed(lobbers.lob_rise);
        }
        keep_lob_in_range(game, pack, object);
        return;
    }

    object.x += object.dx;
    object.y += object.dy;
    object.dy = std::min(object.dy + fraction_to_fixed(lobbers.lob_gravity), fraction_to_fixed(lobbers.lob_max));
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        Player& player = game.players[i];
        const bool touch = lob_touches(game, pack, object, player);
        if (touch && !lob.touching[i]) {
            object.dx = -object.dx;
            hurt_player(game, pack, player);
        }
        lob.touching[i] = touch;
    }
    keep_lob_in_range(game, pack, object);
}

void update_drifter(Game& game, const pack::Pack& pack, Object& object) {
    Drifter& drifter = *payload_as<Drifter>(object);
    const auto& enemies = pack.params.enemies;
    const auto& drifters = pack.params.drifters;
    if (drifter.enemy.beaten) {
        fall_object(pack, object);
        return;
    }
    for (Player& player : players_of(game)) {
        switch (classify_touch(game, pack, player, object, EnemyKind::drifter)) {
        case TouchClass::none: break;
        case TouchClass::stomp:
            stomp_object(game, pack, player, object, EnemyKind::drifter, enemies.stomp_points.drifter);
            drifter.enemy.beaten = true;
            fall_object(pack, object);
            return;
        case TouchClass::hurt: hurt_player(game, pack, player); break;
        case TouchClass::invincible:
            beat_by_invincible(game, pack, player, object, enemies.defeat_points.drifter);
            return;
        }
    }

    const std::optional<size_t> swarm = active_drifter_swarm(game, pack);
    if (!swarm && !drifter.leaving) {
        // It leaves for good: its placement is done, and no longer tied to it, so that the
        // sweep does not mark it gone and bring it back.
        drifter.leaving = true;
        if (drifter.enemy.placement && *drifter.enemy.placement < max_placements) {
            game.area_state.placement_fates[*drifter.enemy.placement] = PlacementFate::done;
            game.area_state.placement_rearm.reset(*drifter.enemy.placement);
        }
        drifter.enemy.placement.reset();
    }

    const Player& target = find_target_player(game, object.x);
    object.dx = drift_speed(game, pack, object, drifter, target);
    object.x += object.dx;

    if (swarm) {
        SwarmState& state = game.swarms.state[*swarm];
        drifter.aiming = state.countdown < pack.params.looks.drifter_aim_look;
        if (state.countdown == 0) {
            if (whole_pixels(target.y) < drifters.egg_high) {
                state.countdown = drifters.egg_frames;
            } else if (count_live_pricklers(game) < drifters.prickler_cap) {
                drop_egg(game, pack, object);
                state.countdown = drifters.egg_frames;
            }
        }
    } else {
        drifter.aiming = false;
    }
    despawn_by_view(game, pack, object, enemies.despawn.drifter);
}

}
