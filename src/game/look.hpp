#pragma once
// How a figure is drawn: the look record that the engine's pose stage writes for every
// player and object, with the animation counters kept beside it. Drawing only reads it.
#include "pack/pose.hpp"

#include <cstdint>
#include <optional>

namespace vorlanth::game {

using pack::PoseId;

struct LookRecord {
    PoseId pose = PoseId::player_small_stand;  // the main pose
    uint16_t frame = 0;         // which of the pose's pictures (modulo their number)
    bool mirror = false;
    bool behind = false;        // every picture goes in the pass behind the tiles
    uint8_t glow_phase = 0;     // which of the area's glow palettes, when `glow`
    bool glow = false;
    bool fire = false;          // player colours become the looks' fire colours
    bool visible = false;       // false: nothing is drawn and no box stands in
    bool second = false;        // a second pose is drawn
    PoseId second_pose = PoseId::player_small_stand;
    uint16_t second_frame = 0;
    int64_t second_dx = 0;      // pixels from the figure's position
    int64_t second_dy = 0;
    bool third = false;         // a third pose is drawn
    PoseId third_pose = PoseId::player_small_stand;
    uint16_t third_frame = 0;
    uint16_t third_rows = 0;    // only this many top rows of the third picture
    bool operator==(const LookRecord&) const = default;
};
template <class V>
constexpr void state_fields(V& v, const LookRecord& r) {
    v.field("pose", r.pose);
    v.field("frame", r.frame);
    v.field("mirror", r.mirror);
    v.field("behind", r.behind);
    v.field("glow_phase", r.glow_phase);
    v.field("glow", r.glow);
    v.field("fire", r.fire);
    v.field("visible", r.visible);
    v.field("second", r.second);
    v.field("second_pose", r.second_pose);
    v.field("second_frame", r.second_frame);
    v.field("second_dx", r.second_dx);
    v.field("second_dy", r.second_dy);
    v.field("third", r.third);
    v.field("third_pose", r.third_pose);
    v.field("third_frame", r.third_frame);
    v.field("third_rows", r.third_rows);
}

// A player's look with its counters. The initial look is all zero but `pose_frames` 1.
struct PlayerLook {
    LookRecord record;
    uint32_t pose_frames = 1;     // steps the current pose has been shown (0 in its first step)
    uint32_t picture_frames = 0;  // steps since the picture last changed
    uint32_t picture_step = 0;    // steps each picture lasts, latched at a picture change
    uint32_t throw_frames = 0;    // steps the throw overlay has left
    uint8_t phase = 0;            // 0, 1 or 2: a mark of the animation rules
    bool operator==(const PlayerLook&) const = default;
};
template <class V>
constexpr void state_fields(V& v, const PlayerLook& r) {
    v.field("record", r.record);
    v.field("pose_frames", r.pose_frames);
    v.field("picture_frames", r.picture_frames);
    v.field("picture_step", r.picture_step);
    v.field("throw_frames", r.throw_frames);
    v.field("phase", r.phase);
}

// An object's look, absent for kinds drawn without one, with its counters (of which only
// `pose_frames` and `picture_frames` move). A spawned object's look is empty.
struct ObjectLook {
    std::optional<LookRecord> record;
    uint32_t pose_frames = 0;
    uint32_t picture_frames = 0;
    uint32_t picture_step = 0;
    uint8_t phase = 0;
    uint32_t fourth_counter = 0;
    bool operator==(const ObjectLook&) const = default;
};
template <class V>
constexpr void state_fields(V& v, const ObjectLook& r) {
    v.field("record", r.record);
    v.field("pose_frames", r.pose_frames);
    v.field("picture_frames", r.picture_frames);
    v.field("picture_step", r.picture_step);
    v.field("phase", r.phase);
    v.field("fourth_counter", r.fourth_counter);
}

}
