#pragma once
// A small world for the enemy tests: 64 columns of flat ground (its top at y 192, so a
// player stands at y 160 and an enemy, whose foot point is its bottom row, at y 177), with
// a wall of two cells at columns 20 and 40, and helpers to put enemies and players where a
// test wants them.
#include "game/enemies.hpp"
#include "game/fixture.hpp"
#include "game/object_table.hpp"
#include "game/objects.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vorlanth::game::testing {

inline constexpr int64_t ground_y = 192;
inline constexpr int64_t enemy_y = ground_y - 15;
inline constexpr int64_t player_y = ground_y - 32;

inline pack::Pack enemy_pack() {
    const std::string empty(64, '.');
    std::string wall = empty;
    wall[20] = '#';
    wall[40] = '#';
    const std::string ground(64, '#');
    return one_area_pack({empty, empty, empty, empty, empty, empty, empty, empty, empty, empty, wall, wall,
                          ground, ground});
}

// A session on the enemy world whose players stand still on the ground at x 200 and 240,
// with the level's own objects cleared and the step's events reset.
inline std::unique_ptr<Session> enemy_session(pack::Pack pack = enemy_pack(), uint8_t players = 1,
                                              bool expert = false) {
    auto s = start_session(std::move(pack), players, expert);
    Game& g = *s->game;
    for (size_t i = 0; i < players; ++i) {
        Player& p = g.players[i];
        p.x = from_pixels(200 + 40 * static_cast<int64_t>(i));
        p.y = from_pixels(player_y);
        p.vx = 0;
        p.vy = 0;
        p.on_ground = true;
        p.no_control = false;
    }
    g.object_count = 0;
    g.events.reset();
    return s;
}

// Puts an object into the table as one that has already had its first step.
template <class T>
Object& put(Game& g, int64_t x, int64_t y, T payload, Fixed dx = 0) {
    Object o = make_object(x, y, std::move(payload));
    o.dx = dx;
    o.prev_x = o.x;
    o.prev_y = o.y;
    o.age = 1;
    Object* made = spawn_object(g, o);
    if (made == nullptr) throw std::runtime_error("the object table is full");
    return *made;
}

// The popups in the table, in slot order.
inline std::vector<PopupContent> popups(const Game& g) {
    std::vector<PopupContent> found;
    for (const Object& o : live_objects(g))
        if (const Popup* p = payload_as<Popup>(o)) found.push_back(p->content);
    return found;
}

inline PopupContent points(uint32_t n) { return PopupPoints{n}; }
inline PopupContent extra_life() { return PopupExtraLife{}; }

inline Fixed fx(Fraction f) { return fraction_to_fixed(f); }

}
