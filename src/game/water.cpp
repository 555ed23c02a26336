#include "game/water.hpp"

#include "game/game.hpp"
#include "game/motion.hpp"
#include "pack/pack.hpp"

#include <algorithm>

namespace vorlanth::game {

namespace {

// y += dy, then dy grows by the fall's gravity up to its top speed.
template <class FallOrArc>
void fall_by(Object& object, const FallOrArc& fall) {
    object.y += object.dy;
    object.dy = std::min(object.dy + fraction_to_fixed(fall.gravity), fraction_to_fixed(fall.max));
}

}

void update_fish(Game& game, const pack::Pack& pack, Object& object) {
    Fish& fish = std::get<Fish>(object.payload);
    if (fish.enemy.beaten) {
        fall_object(pack, object);
        return;
    }
    const auto& water = pack.params.water;
    object.x += object.dx;
    if (fish.bobs) {
        if (fish.bob_wait > 0) {
            --fish.bob_wait;
        } else {
            object.y += fish.bob_up ? -fixed_one : fixed_one;
            fish.bob_wait = water.bob_frames > 0 ? water.bob_frames - 1 : 0;
            const int64_t y = whole_pixels(object.y);
            if (y == fish.bob_centre - water.bob_span || y == fish.bob_centre + water.bob_span) fish.bob_up = !fish.bob_up;
        }
    }
    despawn_by_view(game, pack, object, pack.params.enemies.despawn.fish);
}

void update_pulsing_swimmer(Game&, const pack::Pack&, Object&) {}

void update_leaping_fish(Game&, const pack::Pack& pack, Object& object) {
    LeapingFish& fish = std::get<LeapingFish>(object.payload);
    const auto& leap = pack.params.leaping_fish;
    if (fish.stomped) {
        fall_by(object, leap.leap_drop);
        return;
    }
    if (fish.enemy.beaten) {
        fall_object(pack, object);
        return;
    }
    // It leaves only by falling below the level.
    object.x += object.dx;
    fall_by(object, leap.leap);
}

void update_lava_jumper(Game& game, const pack::Pack& pack, Object& object) {
    LavaJumper& jumper = std::get<LavaJumper>(object.payload);
    const auto& lava = pack.params.lava_jumpers;
    const uint32_t was = jumper.wait;
    jumper.wait = saturating_decrement(was);
    if (was <= 1) {
        const int64_t x = whole_pixels(object.x);
        jumper.wait = draw_from_list(game.random, draw::lava_wait, x, lava.lava_waits);
        // The random part is drawn in 16.16 units over its whole range.
        const uint32_t most = static_cast<uint32_t>(std::clamp<Fixed>(fraction_to_fixed(lava.lava_speed_rand), 0, UINT32_MAX));
        object.y = from_pixels(lava.lava_start);
        object.dx = 0;
        object.dy = fraction_to_fixed(lava.lava_speed) + draw_in_range(game.random, draw::lava_speed, x, 0, most);
    }
    object.x += object.dx;
    fall_by(object, lava.lava_fall);
    despawn_by_view(game, pack, object, pack.params.enemies.despawn.lava_jumper);
}

}
