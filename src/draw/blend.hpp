#pragma once
// Blending between updates: the drawable state before the last update (Snapshot) and how
// far the next update has come (Blend). The view blends the camera, the figures blend the
// objects and the players; every position is blended as old + ((new - old) x fraction >> 16).
#include "game/game.hpp"
#include "pack/pack.hpp"

#include <array>
#include <cstdint>

namespace vorlanth::draw {

struct SnapshotObject {
    int64_t x = 0;  // 16.16
    int64_t y = 0;
    uint32_t serial = 0;
};

struct Snapshot {
    int64_t view_offset = 0;                              // camera offset (x - margin), whole pixels
    std::array<std::array<int64_t, 2>, 2> players{};      // x and y of players one and two, 16.16
    std::array<SnapshotObject, game::max_objects> objects{};
    uint64_t object_count = 0;
    uint16_t area = 0;
};

struct Blend {
    const Snapshot* snapshot = nullptr;  // the state before the last update
    uint32_t fraction = 0;               // elapsed part of the next update, in 1/65536
    bool on = false;
};

// Draws every position as it is now.
inline constexpr Blend no_blend{};

// The drawable state of the game now; the shell takes it right before every update.
Snapshot snapshot_game(const game::Game& game, const pack::Pack& pack);

// old + ((new - old) x fraction >> 16), rounding towards minus infinity.
int64_t blend_value(int64_t old_value, int64_t new_value, uint32_t fraction);

// Whether positions are blended in this frame: blending is on, no area was loaded in the
// last update, and the snapshot belongs to the current area.
bool blends(const Blend& blend, const game::Game& game);

// The camera offset (x - margin of the view window), whole pixels.
int64_t camera_offset(const game::Game& game, const pack::Pack& pack);

}
