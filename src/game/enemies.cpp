// Contacts between players and objects: hit boxes, the touch test and its classes, the
// reactions, the target player and the collision pass between enemies.
#include "game/enemies.hpp"

#include "game/blocks.hpp"
#include "game/camera.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "game/object_table.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstdlib>

namespace vorlanth::game {

namespace {

// A speed's size pointing away from the player: leftward when the object is left of him.
Fixed away_from(const Player& player, const Object& object, Fixed speed) {
    const Fixed size = std::abs(speed);
    return object.x < player.x ? -size : size;
}

Point whole_position(const Object& object) { return {whole_pixels(object.x), whole_pixels(object.y)}; }

bool contains(std::span<const params::EnemyKind> kinds, params::EnemyKind kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The hop of an item or a moving shell on a bumped block.
void hop_off_block(const Game& game, const pack::Pack& pack, Object& object) {
    const auto& hop = pack.params.items.item_hop;
    object.y -= from_pixels(hop.rise);
    object.dy = fraction_to_fixed(in_water_area(game, pack) ? hop.water_speed : hop.speed);
}

bool is_moving_shell(const Object& object) {
    const ShellWalker* s = payload_as<ShellWalker>(object);
    return s != nullptr && s->shell == ShellState::moving;
}

// The enemies that turn back when they meet another: walkers, shell walkers out of their
// shell and pricklers that are no longer eggs.
bool turns_at_enemies(const Object& object) {
    if (payload_as<Walker>(object) != nullptr) return true;
    if (const ShellWalker* s = payload_as<ShellWalker>(object)) return s->shell == ShellState::walking;
    if (const Prickler* p = payload_as<Prickler>(object)) return !p->egg;
    return false;
}

// Whether an enemy takes part in the collision pass: one of the kinds that can, but never a
// flat walker or a cannon's bullet.
bool meets_enemies(const Game& game, const ViewWindow& view, const Object& object) {
    const EnemyPart* enemy = enemy_part(object);
    if (enemy == nullptr || !rules_of(kind_of(object)).meets_enemies || enemy->beaten || object.gone || object.age == 0)
        return false;
    if (const Walker* walker = payload_as<Walker>(object); walker != nullptr && walker->flat) return false;
    if (const Bullet* bullet = payload_as<Bullet>(object); bullet != nullptr && !bullet->swarm) return false;
    const int64_t x = whole_pixels(object.prev_x);
    if (x < view.x || x + 16 > last_column(view)) return false;
    return !is_object_frozen(game, object);
}

// A set of object slots, visited in increasing order.
struct SlotSet {
    std::array<uint64_t, max_objects / 64> words{};

    void add_if(size_t slot, bool in) { words[slot / 64] |= uint64_t{in} << (slot % 64); }

    template <class Visit>
    void for_each(Visit visit) const {
        for (size_t w = 0; w < words.size(); ++w) {
            for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1)
                visit(w * 64 + static_cast<size_t>(std::countr_zero(bits)));
        }
    }
};

}

bool boxes_overlap(Point a, const Box& box_a, Point b, const Box& box_b) {
    const int64_t ax = a.x + box_a.x, ay = a.y + box_a.y;
    const int64_t bx = b.x + box_b.x, by = b.y + box_b.y;
    return ax < bx + box_b.w && bx < ax + box_a.w && ay < by + box_b.h && by < ay + box_a.h;
}

const Box& player_box(const params::PlayerParams& params, const Player& player) {
    const GrowMode* grow = mode_as<GrowMode>(player);
    const Power power = grow != nullptr ? grow->from : player.power;
    if (power == Power::small) return params.player_boxes.small;
    return player.crouching ? params.player_boxes.crouching : params.player_boxes.big;
}

const Box& object_box(const params::BoxParams& boxes, ObjectKind kind) { return boxes.*rules_of(kind).box; }

bool test_player_touch(Game& game, const pack::Pack& pack, Player& player, Object& enemy) {
    EnemyPart* part = enemy_part(enemy);
    if (part == nullptr) return false;
    const size_t index = get_player_index(game, player);

    const auto overlaps = [&] {
        if (enemy.age == 0) return false;
        const ViewWindow view = compute_view_window(game, pack);
        const int64_t x = whole_pixels(enemy.x);
        if (x < view.x || x + 16 > last_column(view)) return false;
        if (player.presence != Presence::in_play || mode_of(player) == PlayerMode::dying || player.fallen ||
            player.no_control)
            return false;
        switch (mode_of(player)) {
        case PlayerMode::pipe: case PlayerMode::lead_in: case PlayerMode::goal: case PlayerMode::castle: return false;
        default: break;
        }
        const Point at{whole_pixels(player.x), whole_pixels(player.y)};
        const Box& box = player_box(pack.params.player, player);
        const auto& boxes = pack.params.boxes;
        const Point front = whole_position(enemy);
        if (boxes_overlap(at, box, front, object_box(boxes, kind_of(enemy)))) return true;
        if (const Boss* boss = payload_as<Boss>(enemy)) {
            const Point rear_offset = pack.params.castle.boss_rear;
            const Point rear{front.x + (boss->facing_left ? rear_offset.x : -rear_offset.x), front.y + rear_offset.y};
            return boxes_overlap(at, box, rear, boxes.boss_half);
        }
        return false;
    };

    const bool now = overlaps();
    const bool before = part->touching[index];
    part->touching[index] = now;
    return now && !before;
}

TouchClass classify_touch(Game& game, const pack::Pack& pack, Player& player, Object& enemy, params::EnemyKind kind) {
    if (!test_player_touch(game, pack, player, enemy)) return TouchClass::none;
    if (player.invincible_left > 0) return TouchClass::invincible;
    if (in_water_area(game, pack)) return TouchClass::hurt;
    if (player.vy > 0 || player.bounced) return TouchClass::stomp;
    if (player.vy == 0) return TouchClass::hurt;
    // He rises: only the kinds that may be stomped rising, and only near their top.
    const auto& enemies = pack.params.enemies;
    if (!contains(enemies.stomp_rising, kind)) return TouchClass::hurt;
    const Box& box = player_box(pack.params.player, player);
    const int64_t last_row = whole_pixels(player.y) + box.y + box.h - 1;
    const int64_t box_top = whole_pixels(enemy.y) + object_box(pack.params.boxes, kind_of(enemy)).y;
    return last_row - box_top < enemies.stomp_reach ? TouchClass::stomp : TouchClass::hurt;
}

void hurt_player(Game& game, const pack::Pack& pack, Player& player) {
    if (player.hurt_left > 0 || player.invincible_left > 0 || mode_of(player) == PlayerMode::dying) return;
    const auto& power = pack.params.power;
    if (player.power != Power::small) {
        player.power = Power::small;
        player.crouching = false;
        player.hurt_left = power.hurt_frames;
        player.mode = HurtMode{1};
        set_event(game.events, Event::shrink);
        return;
    }
    if (player.presence == Presence::falling_through) {
        player.presence = Presence::in_play;
        player.death = DeathState::died;
        return;
    }
    take_out_order(game, player);
    player.mode = DyingMode{1};
    player.vx = 0;
    player.vy = fraction_to_fixed(power.death_speed);
    player.climb.reset();
    player.death = DeathState::died;
}

void spawn_points_popup(Game& game, const Object& at, uint32_t points) {
    spawn_popup(game, at.x, at.y, PopupPoints{points});
}

namespace {

// A points popup at the object's position showing list[index], or an extra life when the
// index is past the list's end.
void spawn_combo_popup(Game& game, const Object& object, std::span<const uint32_t> list, uint32_t index) {
    if (index < list.size()) spawn_points_popup(game, object, list[index]);
    else spawn_popup(game, object.x, object.y, PopupExtraLife{});
}

}

void stomp_combo(Game& game, const pack::Pack& pack, Player& player, const Object& enemy) {
    const auto& enemies = pack.params.enemies;
    set_event(game.events, Event::stomp);
    player.vy = fraction_to_fixed(enemies.stomp_bounce);
    spawn_combo_popup(game, enemy, enemies.combo_points, player.combo);
    player.combo = saturating_increment(player.combo);
}

void stomp_object(Game& game, const pack::Pack& pack, Player& player, Object& enemy, params::EnemyKind kind,
                  uint32_t points) {
    const auto& enemies = pack.params.enemies;
    set_event(game.events, Event::stomp);
    player.vy = fraction_to_fixed(contains(enemies.low_bounce, kind) ? enemies.stomp_bounce_low : enemies.stomp_bounce);
    spawn_points_popup(game, enemy, points);
    enemy.y -= from_pixels(enemies.defeat_hop.rise);
    enemy.dx = 0;
    enemy.dy = 0;
}

void kick_shell(Game& game, const pack::Pack& pack, const Player& player, Object& shell) {
    ShellWalker* s = payload_as<ShellWalker>(shell);
    if (s == nullptr) return;
    const auto& enemies = pack.params.enemies;
    set_event(game.events, Event::kick);
    const uint32_t rest = game.expert && !s->long_rest ? enemies.expert_shell_rest : enemies.shell_rest;
    const uint32_t left = rest > s->rest ? rest - s->rest : 0;
    const auto late = std::find_if(enemies.late_kick.begin(), enemies.late_kick.end(),
                                   [&](const params::LateKick& k) { return k.frames >= left; });
    if (late != enemies.late_kick.end()) spawn_points_popup(game, shell, late->points);
    else spawn_combo_popup(game, shell, enemies.kick_points, player.combo);
    s->shell = ShellState::moving;
    s->hits = 0;
    shell.dx = away_from(player, shell, fraction_to_fixed(enemies.shell_speed));
}

void knock_object(Game& game, const pack::Pack& pack, const Player& player, Object& enemy, int64_t rise) {
    const auto& hop = pack.params.enemies.defeat_hop;
    enemy.y -= from_pixels(rise);
    enemy.dy = fraction_to_fixed(in_water_area(game, pack) ? hop.water_speed : hop.speed);
    enemy.dx = away_from(player, enemy, fraction_to_fixed(hop.side_speed));
}

void beat_by_invincible(Game& game, const pack::Pack& pack, const Player& player, Object& enemy, uint32_t points) {
    if (EnemyPart* part = enemy_part(enemy)) part->beaten = true;
    knock_object(game, pack, player, enemy, pack.params.enemies.defeat_hop.rise);
    set_event(game.events, Event::invincible_defeat);
    spawn_points_popup(game, enemy, points);
}

namespace {

// A moving shell knocks the enemy off, away from the enemy's target player, paying the
// shell's own combo.
void shell_hits_object(Game& game, const pack::Pack& pack, Object& shell, Object& enemy) {
    const Player& target = find_target_player(game, enemy.x);
    if (EnemyPart* part = enemy_part(enemy)) part->beaten = true;
    knock_object(game, pack, target, enemy, pack.params.enemies.defeat_hop.rise);
    set_event(game.events, Event::shell_defeat);
    if (ShellWalker* s = payload_as<ShellWalker>(shell)) {
        spawn_combo_popup(game, enemy, pack.params.enemies.combo_points, s->hits);
        s->hits = saturating_increment(s->hits);
    }
}

}

void bump_object_from_below(Game& game, const pack::Pack& pack, Object& object, uint8_t player) {
    const Player& by = game.players[player < max_players ? player : 0];
    const auto& enemies = pack.params.enemies;
    if (payload_as<Item>(object) != nullptr) {
        hop_off_block(game, pack, object);
        object.dx = away_from(by, object, fraction_to_fixed(pack.params.items.item_speed));
    } else if (Walker* walker = payload_as<Walker>(object)) {
        walker->enemy.beaten = true;
        knock_object(game, pack, by, object, enemies.bump_walker_rise);
        set_event(game.events, Event::kick);
        spawn_points_popup(game, object, enemies.bump_points);
    } else if (ShellWalker* shell = payload_as<ShellWalker>(object)) {
        if (shell->shell == ShellState::moving) {
            hop_off_block(game, pack, object);
            object.dx = away_from(by, object, object.dx);
            return;
        }
        knock_object(game, pack, by, object, enemies.defeat_hop.rise);
        spawn_points_popup(game, object, enemies.bump_points);
        shell->shell = ShellState::knocked;
        shell->legs = false;
        shell->upside_down = true;
        shell->flight = Flight::none;
        shell->rest = 0;
    } else if (Lobber* lobber = payload_as<Lobber>(object)) {
        lobber->enemy.beaten = true;
        knock_object(game, pack, by, object, enemies.defeat_hop.rise);
        set_event(game.events, Event::kick);
        spawn_points_popup(game, object, enemies.defeat_points.lobber);
        object.dy = fraction_to_fixed(enemies.bump_lobber_hop);
    } else if (Prickler* prickler = payload_as<Prickler>(object)) {
        knock_object(game, pack, by, object, enemies.defeat_hop.rise);
        spawn_points_popup(game, object, enemies.bump_points);
        prickler->egg = false;
        prickler->bumped = true;
    }
}

Player& find_target_player(Game& game, Fixed x) {
    Player& one = game.players[0];
    if (game.player_count < 2) return one;
    Player& two = game.players[1];
    const bool one_up = is_up(one);
    const bool two_up = is_up(two);
    if (two_up) {
        const int64_t px = whole_pixels(x);
        if (!one_up || std::abs(whole_pixels(two.x) - px) < std::abs(whole_pixels(one.x) - px)) return two;
        return one;
    }
    if (one_up) return one;
    return two.out_order > one.out_order ? two : one;
}

void collide_enemies(Game& game, const pack::Pack& pack) {
    const ViewWindow view = compute_view_window(game, pack);
    const auto& boxes = pack.params.boxes;
    // Each taking part's box where it stood at the start of the update: the pass moves no
    // one there, so which pairs overlap is known before any of them meets. Its enemy part
    // is looked up once: the pass changes no object's kind and moves none in the table.
    struct Extent {
        int64_t left, right, top, bottom;
    };
    struct Taker {
        int64_t left;
        size_t slot;
    };
    std::array<EnemyPart*, max_objects> parts{};  // null for those not taking part
    std::array<Extent, max_objects> extents;
    std::array<const Box*, max_objects> box;
    std::array<Taker, max_objects> takers;
    size_t taker_count = 0;
    const size_t count = game.object_count;  // objects spawned by the pass take no part
    for (size_t i = 0; i < count; ++i) {
        Object& object = game.objects[i];
        if (!meets_enemies(game, view, object)) continue;
        parts[i] = enemy_part(object);
        box[i] = &object_box(boxes, kind_of(object));
        const int64_t x = whole_pixels(object.prev_x) + box[i]->x;
        const int64_t y = whole_pixels(object.prev_y) + box[i]->y;
        extents[i] = {x, x + box[i]->w, y, y + box[i]->h};
        takers[taker_count++] = {x, i};
    }

    // The pairs whose boxes overlap, found along the x axis: sorted by the left edge, an
    // enemy can overlap only those after it whose left edge is left of its right edge.
    // near[b] holds the earlier slots a that overlap slot b, so that the pairs below meet
    // in the order of a pass over every pair, b by b and a by a, while the many that
    // cannot touch cost nothing.
    std::sort(takers.begin(), takers.begin() + static_cast<ptrdiff_t>(taker_count),
              [](const Taker& i, const Taker& j) { return i.left < j.left; });
    std::array<SlotSet, max_objects> near{};
    for (size_t t = 0; t < taker_count; ++t) {
        const size_t i = takers[t].slot;
        const Extent& e = extents[i];
        for (size_t u = t + 1; u < taker_count && takers[u].left < e.right; ++u) {
            const size_t j = takers[u].slot;
            const Extent& f = extents[j];
            // Marked without a branch: whether two in a crowd overlap is hard to foresee.
            const bool overlap = e.left < f.right && e.top < f.bottom && f.top < e.bottom;
            near[std::max(i, j)].add_if(std::min(i, j), overlap);
        }
    }

    for (size_t b = 0; b < count; ++b) {
        if (parts[b] == nullptr) continue;
        near[b].for_each([&](size_t a) {
            Object& first = game.objects[a];
            Object& second = game.objects[b];
            // An enemy knocked off earlier in this pass meets nothing more: it is flying off
            // the level, so a walker it still overlaps must not turn it back mid-flight, and a
            // second shell must not beat it again and pay for it twice.
            if (parts[a]->beaten || parts[b]->beaten) return;
            const Box& box_a = *box[a];
            const Box& box_b = *box[b];
            // Two that met in the last pass where they stood then have already reacted.
            const auto& met_a = parts[a]->contact;
            const auto& met_b = parts[b]->contact;
            if (met_a && met_b && boxes_overlap({met_a->x, met_a->y}, box_a, {met_b->x, met_b->y}, box_b)) return;

            if (is_moving_shell(first)) {
                const bool both = is_moving_shell(second);
                shell_hits_object(game, pack, first, second);
                if (both) shell_hits_object(game, pack, second, first);
            } else if (is_moving_shell(second)) {
                shell_hits_object(game, pack, second, first);
            } else {
                if (turns_at_enemies(first)) first.dx = -first.dx;
                if (turns_at_enemies(second)) second.dx = -second.dx;
            }
        });
    }

    // Those taking part were not frozen at the start, and nothing in the pass freezes one.
    for (size_t i = 0; i < game.object_count; ++i) {
        Object& object = game.objects[i];
        if (parts[i] != nullptr) {
            parts[i]->contact = ContactPoint{whole_pixels(object.prev_x), whole_pixels(object.prev_y)};
            continue;
        }
        EnemyPart* part = enemy_part(object);
        if (part != nullptr && !is_object_frozen(game, object)) part->contact.reset();
    }
}

}
