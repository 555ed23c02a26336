#include "game/enemies.hpp"

#include "game/blocks.hpp"
#include "game/game.hpp"
#include "pack/pack.hpp"

#include <cstdlib>

namespace vorlanth::game {

namespace {

bool in_water_area(const Game& game, const pack::Pack& pack) {
    return game.area < pack.areas.size() && pack.areas[game.area].water;
}

// A speed's size pointing away from the player: leftward when the object is left of him.
Fixed away_from(const Player& player, const Object& object, Fixed speed) {
    const Fixed size = std::abs(speed);
    return object.x < player.x ? -size : size;
}

// The hop of an item or a moving shell on a bumped block.
void hop_off_block(const Game& game, const pack::Pack& pack, Object& object) {
    const auto& hop = pack.params.items.item_hop;
    object.y -= from_pixels(hop.rise);
    object.dy = fraction_to_fixed(in_water_area(game, pack) ? hop.water_speed : hop.speed);
}

void bump_popup(Game& game, const Object& object, uint32_t points) {
    spawn_popup(game, object.x, object.y, PopupPoints{points});
}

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

void knock_object(Game& game, const pack::Pack& pack, const Player& player, Object& enemy, int64_t rise) {
    const auto& hop = pack.params.enemies.defeat_hop;
    enemy.y -= from_pixels(rise);
    enemy.dy = fraction_to_fixed(in_water_area(game, pack) ? hop.water_speed : hop.speed);
    enemy.dx = away_from(player, enemy, fraction_to_fixed(hop.side_speed));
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
        bump_popup(game, object, enemies.bump_points);
    } else if (ShellWalker* shell = payload_as<ShellWalker>(object)) {
        if (shell->shell == ShellState::moving) {
            hop_off_block(game, pack, object);
            object.dx = away_from(by, object, object.dx);
            return;
        }
        knock_object(game, pack, by, object, enemies.defeat_hop.rise);
        bump_popup(game, object, enemies.bump_points);
        shell->shell = ShellState::knocked;
        shell->legs = false;
        shell->upside_down = true;
        shell->flight = Flight::none;
        shell->rest = 0;
    } else if (Lobber* lobber = payload_as<Lobber>(object)) {
        lobber->enemy.beaten = true;
        knock_object(game, pack, by, object, enemies.defeat_hop.rise);
        set_event(game.events, Event::kick);
        bump_popup(game, object, enemies.defeat_points.lobber);
        object.dy = fraction_to_fixed(enemies.bump_lobber_hop);
    } else if (Prickler* prickler = payload_as<Prickler>(object)) {
        knock_object(game, pack, by, object, enemies.defeat_hop.rise);
        bump_popup(game, object, enemies.bump_points);
        prickler->egg = false;
        prickler->bumped = true;
    }
}

// Hooks of the engine step and the object kinds whose behaviour is still to be written
// here; until then each does nothing.

void collide_enemies(Game&, const pack::Pack&) {}

void spawn_placements(Game&, const pack::Pack&) {}

void set_placement_fates_at_load(Game&, const pack::Pack&) {}

void update_walker(Game&, const pack::Pack&, Object&) {}

void update_shell_walker(Game&, const pack::Pack&, Object&) {}

void update_pipe_lurker(Game&, const pack::Pack&, Object&) {}

void update_prickler(Game&, const pack::Pack&, Object&) {}

}
