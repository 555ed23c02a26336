#pragma once
// The record of params.zon: every physics, scoring and timing value of the rules, in 22
// sections. Every field is required (no defaults in the file) except the `left` and
// `right` of a Despawn, which are none when left out.
//
// Each record lists its fields once, in declaration order, with zon_fields. That order is
// part of the format: it is the order of the reader's "supported: " note, the order in
// which a missing field is looked for and the order in which the parameter checker walks
// the record. A file may write the fields in any order.
//
// Units: positions and distances (i64) are whole pixels, x to the right and y downwards,
// so a negative vertical speed rises; counts (u32) are frames, points or plain numbers;
// speeds are Fractions in pixels per frame, gravities Fractions in pixels per frame per
// frame. A step cycle is a list of u8 pixel steps, one per frame, started over after its
// last; it is held as a std::string of its bytes, so a file may write it as a string.
//
// Member names are the field names of the file, except `Spin::long_` (field "long").
//
// The sections' records are in the headers below, a few sections each.
#include "params/blocks.hpp"
#include "params/enemies.hpp"
#include "params/level.hpp"
#include "params/looks.hpp"
#include "params/objects.hpp"
#include "params/player.hpp"
#include "params/shapes.hpp"

namespace vorlanth::params {

// The whole file: its sections in their order.
struct Params {
    PlayerParams player;
    CameraParams camera;
    BlockParams blocks;
    ItemParams items;
    PowerParams power;
    EnemyParams enemies;
    ObjectParams objects;
    SpinBarParams spin_bars;
    GoalParams goal;
    CastleParams castle;
    SwarmParams swarms;
    LobberParams lobbers;
    BulletParams bullets;
    DrifterParams drifters;
    LavaJumperParams lava_jumpers;
    LeapingFishParams leaping_fish;
    WaterParams water;
    BoxParams boxes;
    FlowParams flow;
    TwoPlayerParams two_players;
    LookParams looks;
    SoundParams sound;
    bool operator==(const Params&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Params& r) {
    v.required("player", r.player);
    v.required("camera", r.camera);
    v.required("blocks", r.blocks);
    v.required("items", r.items);
    v.required("power", r.power);
    v.required("enemies", r.enemies);
    v.required("objects", r.objects);
    v.required("spin_bars", r.spin_bars);
    v.required("goal", r.goal);
    v.required("castle", r.castle);
    v.required("swarms", r.swarms);
    v.required("lobbers", r.lobbers);
    v.required("bullets", r.bullets);
    v.required("drifters", r.drifters);
    v.required("lava_jumpers", r.lava_jumpers);
    v.required("leaping_fish", r.leaping_fish);
    v.required("water", r.water);
    v.required("boxes", r.boxes);
    v.required("flow", r.flow);
    v.required("two_players", r.two_players);
    v.required("looks", r.looks);
    v.required("sound", r.sound);
}

}
