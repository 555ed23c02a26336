#include "game/motion.hpp"

#include "base/invariant.hpp"
#include "game/camera.hpp"
#include "game/enemies.hpp"
#include "game/game.hpp"
#include "pack/pack.hpp"

#include <algorithm>

namespace vorlanth::game {

bool is_solid_for_objects(pack::TileKind kind) {
    using pack::TileKind;
    return kind == TileKind::solid || kind == TileKind::brick || kind == TileKind::question ||
           kind == TileKind::used || kind == TileKind::spring;
}

bool is_bumpable(const Object& object) {
    if (object.gone) return false;
    if (const Item* item = payload_as<Item>(object))
        return (item->item_type == ItemType::grow || item->item_type == ItemType::extra_life) &&
               item->out_steps.has_value();
    if (const Walker* walker = payload_as<Walker>(object)) return !walker->flat && !walker->enemy.beaten;
    if (const ShellWalker* s = payload_as<ShellWalker>(object)) return !s->enemy.beaten;
    if (const Lobber* l = payload_as<Lobber>(object)) return !l->enemy.beaten;
    if (const Prickler* p = payload_as<Prickler>(object)) return !p->enemy.beaten;
    return false;
}

namespace {

// Whether any live object is a bounce, from the count the object table keeps (checked
// against the table where asserts are on), so that the searches below are skipped while
// no block bounces: a crowd would otherwise search the whole table for every landing.
bool any_bounce(const Game& game) {
    VORLANTH_ASSERT(game.bounce_count == std::ranges::count_if(live_objects(game), [](const Object& o) {
                        return kind_of(o) == ObjectKind::bounce;
                    }));
    return game.bounce_count > 0;
}

// The first bounce object (gone or not) in the cell, or null.
const Bounce* bounce_in_cell(const Game& game, int64_t column, int64_t row) {
    if (!any_bounce(game)) return nullptr;
    for (const Object& o : live_objects(game))
        if (const Bounce* b = payload_as<Bounce>(o); b != nullptr && b->column == column && b->row == row) return b;
    return nullptr;
}

}

pack::TileKind read_cell_kind(const Game& game, const pack::Pack& pack, const Object& object, int64_t x, int64_t y) {
    using pack::TileKind;
    if (is_enemy(object) && whole_pixels(object.y) >= pack.params.enemies.enemy_sink_y) return TileKind::empty;
    const int64_t column = floor_div(x, 16);
    const int64_t row = floor_div(y, 16);
    if (pack.params.blocks.bounce_opens && is_bumpable(object)) {
        if (const Bounce* b = bounce_in_cell(game, column, row); b != nullptr && b->bumped) return TileKind::empty;
    }
    // Outside the map a point reads as tile 0, which is always empty.
    if (!in_map(game, column, row)) return TileKind::empty;
    const uint16_t tile = game.cells[cell_index(game, column, row)];
    if (tile == no_tile) return TileKind::solid;
    VORLANTH_ASSERT(tile < pack.tiles.size());   // the area loader refuses a cell beyond the tiles
    return pack.tiles[tile].kind;
}

bool land_object(Game& game, const pack::Pack& pack, Object& object) {
    if (object.dy < 0) return false;
    const Point foot = pack.params.items.object_points.foot;
    const int64_t fx = whole_pixels(object.x) + foot.x;
    const int64_t fy = whole_pixels(object.y) + foot.y;
    if (!is_solid_for_objects(read_cell_kind(game, pack, object, fx, fy))) return false;
    if (floor_mod(fy, 16) > pack.params.items.object_land_depth) return false;

    // A bounce that has not bumped anything yet bumps the first such object standing on it.
    if (any_bounce(game) && is_bumpable(object)) {
        const int64_t column = floor_div(fx, 16);
        const int64_t row = floor_div(fy, 16);
        for (Object& o : live_objects(game)) {
            Bounce* b = payload_as<Bounce>(o);
            if (b == nullptr || o.gone || b->bumped || b->column != column || b->row != row) continue;
            b->bumped = true;
            bump_object_from_below(game, pack, object, b->player);
            return false;
        }
    }

    object.y = from_pixels(floor_to_multiple(fy, 16) - foot.y);
    object.dy = 0;
    return true;
}

namespace {

void fall_by_enemy_gravity(const pack::Pack& pack, Object& object) {
    object.y += object.dy;
    object.dy = std::min(object.dy + fraction_to_fixed(pack.params.enemies.enemy_gravity),
                         fraction_to_fixed(pack.params.enemies.enemy_max_fall));
}

}

void fall_object(const pack::Pack& pack, Object& object) {
    object.x += object.dx;
    fall_by_enemy_gravity(pack, object);
}

void fall_enemy(const pack::Pack& pack, Object& object) {
    const EnemyPart* enemy = enemy_part(object);
    if (enemy != nullptr && enemy->on_ground) return;
    fall_by_enemy_gravity(pack, object);
}

bool turn_at_wall(const Game& game, const pack::Pack& pack, Object& object) {
    const auto& points = pack.params.items.object_points;
    const Point side = object.dx >= 0 ? points.right : points.left;
    const int64_t x = whole_pixels(object.x) + side.x;
    const int64_t y = whole_pixels(object.y) + side.y;
    if (!is_solid_for_objects(read_cell_kind(game, pack, object, x, y))) return false;
    object.dx = -object.dx;
    return true;
}

void despawn_by_view(const Game& game, const pack::Pack& pack, Object& object, const params::Despawn& despawn) {
    // The despawn sides have no bound, so the edges are taken with saturating sums.
    const ViewWindow view = compute_view_window(game, pack);
    const int64_t x = whole_pixels(object.x);
    if (despawn.left && x < saturating_sub(view.x, *despawn.left)) object.gone = true;
    if (despawn.right && x > saturating_add(last_column(view), *despawn.right)) object.gone = true;
}

bool keep_in_view(const Game& game, const pack::Pack& pack, const Object& object, int64_t margin) {
    const ViewWindow view = compute_view_window(game, pack);
    const int64_t x = whole_pixels(object.x);
    const int64_t y = whole_pixels(object.y);
    return x >= view.x && x + margin <= last_column(view) && y >= -pack.params.camera.status_height &&
           y + margin <= int64_t{game.rows} * 16;
}

Fixed sway_speed(uint32_t& counter, uint32_t& phase, uint32_t first_period, uint32_t period, Fixed step, Fixed max) {
    ++counter;
    if (counter >= (phase == 0 ? first_period : period)) {
        ++phase;
        counter = 0;
    }
    // The loader holds both sway users to a step above 0 and a top speed of at least one
    // step; without them the speed stays 0.
    if (step <= 0 || max < step) return 0;
    const int64_t n = max / step;
    int64_t m = int64_t{phase} % (2 * n);
    if (m > n) m = 2 * n - m;
    const bool first_way = (int64_t{phase} / (2 * n)) % 2 == 0;
    return first_way ? -step * m : step * m;
}

}
