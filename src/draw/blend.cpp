/*
 * Copies the positions needed for drawing out of the game, and mixes such a copy with the present
 * state for a frame that falls between two updates.
 */
#include "draw/blend.hpp"

#include "game/camera.hpp"

namespace vorlanth::draw {

int64_t camera_offset(const game::Game& game, const pack::Pack& pack) {
    const game::ViewWindow window = game::compute_view_window(game, pack);
    return window.x - window.margin;
}

Snapshot snapshot_game(const game::Game& game, const pack::Pack& pack) {
    Snapshot s;
    s.view_offset = camera_offset(game, pack);
    for (size_t i = 0; i < 2; ++i) s.players[i] = {game.players[i].x, game.players[i].y};
    s.object_count = std::min<uint64_t>(game.object_count, game::max_objects);
    for (size_t i = 0; i < s.object_count; ++i) {
        const game::Object& o = game.objects[i];
        s.objects[i] = SnapshotObject{.x = o.x, .y = o.y, .serial = o.serial};
    }
    s.area = game.area;
    return s;
}

int64_t blend_value(int64_t old_value, int64_t new_value, uint32_t fraction) {
    // Worked out wide, so that no distance can overflow; the result lies between the two.
    const __int128 step = (static_cast<__int128>(new_value) - old_value) * fraction;
    // From 10 to 20 at fraction 32768 the step is 327680 and adds 5; from 0 to -1 it is -32768,
    // which shifts to -1.
    return static_cast<int64_t>(old_value + (step >> 16));
}

bool blends(const Blend& blend, const game::Game& game) {
    // An area loaded again keeps its number, so comparing numbers alone would miss it.
    return blend.on && blend.snapshot != nullptr && !game.area_loaded && blend.snapshot->area == game.area;
}

}
