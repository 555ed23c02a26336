#pragma once
// The pose stage: how every player and object is drawn after a step. It writes the look
// record of each player and object (which pose, which of its pictures, mirrored, behind
// the tiles, glowing, blinking, with an overlaid picture) and the animation counters kept
// beside it; drawing only reads them.
#include "game/look.hpp"
#include "pack/pose.hpp"

#include <cstdint>

namespace vorlanth::pack {
struct Pack;
struct Area;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// The number of pictures of a pose in an area's look set: 1 when the pack has no looks or
// the pose is absent or has no pictures.
uint32_t count_pose_pictures(const pack::Pack& pack, uint16_t look_set, PoseId pose);

// An object's look showing `pose`: when `previous` shows that pose its counters go on
// (pose_frames and picture_frames + 1), else it restarts (everything cleared, visible,
// that pose). Then `frame` = counter modulo the pose's picture count.
ObjectLook set_pose(const pack::Pack& pack, uint16_t look_set, const ObjectLook& previous, PoseId pose,
                    uint32_t counter);

// A player's look showing `pose`: kept with pose_frames and picture_frames + 1 when
// `previous` shows it, else restarted (everything cleared, visible, frame 0).
PlayerLook set_player_pose(const PlayerLook& previous, PoseId pose);

// The regular choice of a player's pose (walking, skidding, swimming, crouching, standing,
// jumping) and its animation, from `previous`.
PlayerLook select_player_pose(const pack::Area& area, const pack::Pack& pack, const Player& player,
                              const PlayerLook& previous, bool big);

// Players in index order, then objects in table order, get their look.
void update_poses(Game& game, const pack::Pack& pack);

}
