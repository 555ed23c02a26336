#pragma once
// Poses: what one figure shows in one situation, as a list of pictures of looks.zon shown
// in turn; the groups of poses of every figure; the popups that show awarded points; and
// PoseId, the number by which the engine, the drawing and the checks name a pose.
//
// Every single pose is an optional Pose. PoseId numbers 0 to 89 are the single poses of
// Poses in declaration order, depth first (a group's poses take consecutive numbers), so
// the numbering follows from the zon_fields descriptions below; 90 to 93 are the four
// poses of a look set (looks.hpp).
#include "zon/schema.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorlanth::pack {

// One pose: picture numbers (positions in Looks::pictures) in the order shown.
struct Pose {
    std::vector<uint16_t> pictures;
    uint16_t step = 0;  // updates each picture stays for time-animated figures; 0: the engine's own rules
    bool operator==(const Pose&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Pose& r) {
    v.required("pictures", r.pictures);
    v.field("step", r.step);
}

using OptionalPose = std::optional<Pose>;

// The poses of one player form (small or big).
struct PlayerFormPoses {
    OptionalPose stand, walk, skid, jump, swim, swim_kick, climb, crouch, throw_, defeated;
    bool operator==(const PlayerFormPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PlayerFormPoses& r) {
    v.field("stand", r.stand);
    v.field("walk", r.walk);
    v.field("skid", r.skid);
    v.field("jump", r.jump);
    v.field("swim", r.swim);
    v.field("swim_kick", r.swim_kick);
    v.field("climb", r.climb);
    v.field("crouch", r.crouch);
    v.field("throw", r.throw_);
    v.field("defeated", r.defeated);
}

struct PlayerPoses {
    PlayerFormPoses small, big;
    OptionalPose grow, shrink;  // the change between the forms
    bool operator==(const PlayerPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PlayerPoses& r) {
    v.field("small", r.small);
    v.field("big", r.big);
    v.field("grow", r.grow);
    v.field("shrink", r.shrink);
}

struct WalkerPoses {
    OptionalPose move, flat, defeated;
    bool operator==(const WalkerPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, WalkerPoses& r) {
    v.field("move", r.move);
    v.field("flat", r.flat);
    v.field("defeated", r.defeated);
}

// The poses of one kind of shell walker (plain, edge-turning, armored).
struct ShellWalkerKindPoses {
    OptionalPose move, shell, legs, upside_down, upside_down_legs;
    bool operator==(const ShellWalkerKindPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, ShellWalkerKindPoses& r) {
    v.field("move", r.move);
    v.field("shell", r.shell);
    v.field("legs", r.legs);
    v.field("upside_down", r.upside_down);
    v.field("upside_down_legs", r.upside_down_legs);
}

struct ShellWalkerPoses {
    ShellWalkerKindPoses plain, edge_turning, armored;
    OptionalPose hop, horizontal, vertical;  // the flying shell walkers, by flight
    bool operator==(const ShellWalkerPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, ShellWalkerPoses& r) {
    v.field("plain", r.plain);
    v.field("edge_turning", r.edge_turning);
    v.field("armored", r.armored);
    v.field("hop", r.hop);
    v.field("horizontal", r.horizontal);
    v.field("vertical", r.vertical);
}

struct PulsingSwimmerPoses {
    OptionalPose closed, open, defeated;
    bool operator==(const PulsingSwimmerPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PulsingSwimmerPoses& r) {
    v.field("closed", r.closed);
    v.field("open", r.open);
    v.field("defeated", r.defeated);
}

// Slow fish, fast fish and leaping fish.
struct MoveDefeatedPoses {
    OptionalPose move, defeated;
    bool operator==(const MoveDefeatedPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, MoveDefeatedPoses& r) {
    v.field("move", r.move);
    v.field("defeated", r.defeated);
}

struct DrifterPoses {
    OptionalPose move, throwing, defeated;
    bool operator==(const DrifterPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, DrifterPoses& r) {
    v.field("move", r.move);
    v.field("throwing", r.throwing);
    v.field("defeated", r.defeated);
}

struct PricklerPoses {
    OptionalPose egg, move, defeated;
    bool operator==(const PricklerPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PricklerPoses& r) {
    v.field("egg", r.egg);
    v.field("move", r.move);
    v.field("defeated", r.defeated);
}

struct LobberPoses {
    OptionalPose move, holding, defeated;
    bool operator==(const LobberPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LobberPoses& r) {
    v.field("move", r.move);
    v.field("holding", r.holding);
    v.field("defeated", r.defeated);
}

struct LavaJumperPoses {
    OptionalPose rising, falling;
    bool operator==(const LavaJumperPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LavaJumperPoses& r) {
    v.field("rising", r.rising);
    v.field("falling", r.falling);
}

// The boss is drawn as two figures, front and rear.
struct BossPoses {
    OptionalPose front, front_open, front_defeated, rear, rear_moved, rear_defeated;
    bool operator==(const BossPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, BossPoses& r) {
    v.field("front", r.front);
    v.field("front_open", r.front_open);
    v.field("front_defeated", r.front_defeated);
    v.field("rear", r.rear);
    v.field("rear_moved", r.rear_moved);
    v.field("rear_defeated", r.rear_defeated);
}

struct ItemPoses {
    OptionalPose grow, fire, invincibility, extra_life;
    bool operator==(const ItemPoses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, ItemPoses& r) {
    v.field("grow", r.grow);
    v.field("fire", r.fire);
    v.field("invincibility", r.invincibility);
    v.field("extra_life", r.extra_life);
}

// A picture that shows an award: points, or an extra life when `points` is absent.
struct PopupLook {
    std::optional<uint32_t> points;
    uint16_t picture = 0;
    bool operator==(const PopupLook&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PopupLook& r) {
    v.field("points", r.points);
    v.required("picture", r.picture);
}

// The field `poses` of looks.zon. Left out or written .{}: every pose absent, no popups.
struct Poses {
    PlayerPoses player;
    WalkerPoses walker;
    ShellWalkerPoses shell_walker;
    OptionalPose pipe_lurker;
    PulsingSwimmerPoses pulsing_swimmer;
    MoveDefeatedPoses fish_slow;
    MoveDefeatedPoses fish_fast;
    MoveDefeatedPoses leaping_fish;
    DrifterPoses drifter;
    PricklerPoses prickler;
    LobberPoses lobber;
    OptionalPose lob;
    LavaJumperPoses lava_jumper;
    OptionalPose bullet;
    BossPoses boss;
    OptionalPose flame;
    OptionalPose spring;
    ItemPoses items;
    OptionalPose coin;
    OptionalPose fireball;
    OptionalPose spin_ball;
    OptionalPose explosion;
    OptionalPose firework;
    OptionalPose fragment;
    OptionalPose flag;
    OptionalPose castle_flag;
    OptionalPose vine_top;
    OptionalPose vine_stalk;
    OptionalPose bubble;
    OptionalPose lives_figure;  // the figure of the lives screen; one picture when given
    std::vector<PopupLook> popups;       // every points popup and coin popup
    std::vector<PopupLook> pole_popups;  // the points of the goal pole
    bool operator==(const Poses&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Poses& r) {
    v.field("player", r.player);
    v.field("walker", r.walker);
    v.field("shell_walker", r.shell_walker);
    v.field("pipe_lurker", r.pipe_lurker);
    v.field("pulsing_swimmer", r.pulsing_swimmer);
    v.field("fish_slow", r.fish_slow);
    v.field("fish_fast", r.fish_fast);
    v.field("leaping_fish", r.leaping_fish);
    v.field("drifter", r.drifter);
    v.field("prickler", r.prickler);
    v.field("lobber", r.lobber);
    v.field("lob", r.lob);
    v.field("lava_jumper", r.lava_jumper);
    v.field("bullet", r.bullet);
    v.field("boss", r.boss);
    v.field("flame", r.flame);
    v.field("spring", r.spring);
    v.field("items", r.items);
    v.field("coin", r.coin);
    v.field("fireball", r.fireball);
    v.field("spin_ball", r.spin_ball);
    v.field("explosion", r.explosion);
    v.field("firework", r.firework);
    v.field("fragment", r.fragment);
    v.field("flag", r.flag);
    v.field("castle_flag", r.castle_flag);
    v.field("vine_top", r.vine_top);
    v.field("vine_stalk", r.vine_stalk);
    v.field("bubble", r.bubble);
    v.field("lives_figure", r.lives_figure);
    v.field("popups", r.popups);
    v.field("pole_popups", r.pole_popups);
}

// The number of a pose. 0 to 89: the single poses of Poses, depth first in declaration
// order; 90 to 93: the poses of the look set that the current area chooses.
enum class PoseId : uint8_t {
    player_small_stand, player_small_walk, player_small_skid, player_small_jump,
    player_small_swim, player_small_swim_kick, player_small_climb, player_small_crouch,
    player_small_throw, player_small_defeated,
    player_big_stand, player_big_walk, player_big_skid, player_big_jump,
    player_big_swim, player_big_swim_kick, player_big_climb, player_big_crouch,
    player_big_throw, player_big_defeated,
    player_grow, player_shrink,
    walker_move, walker_flat, walker_defeated,
    shell_walker_plain_move, shell_walker_plain_shell, shell_walker_plain_legs,
    shell_walker_plain_upside_down, shell_walker_plain_upside_down_legs,
    shell_walker_edge_turning_move, shell_walker_edge_turning_shell, shell_walker_edge_turning_legs,
    shell_walker_edge_turning_upside_down, shell_walker_edge_turning_upside_down_legs,
    shell_walker_armored_move, shell_walker_armored_shell, shell_walker_armored_legs,
    shell_walker_armored_upside_down, shell_walker_armored_upside_down_legs,
    shell_walker_hop, shell_walker_horizontal, shell_walker_vertical,
    pipe_lurker,
    pulsing_swimmer_closed, pulsing_swimmer_open, pulsing_swimmer_defeated,
    fish_slow_move, fish_slow_defeated, fish_fast_move, fish_fast_defeated,
    leaping_fish_move, leaping_fish_defeated,
    drifter_move, drifter_throwing, drifter_defeated,
    prickler_egg, prickler_move, prickler_defeated,
    lobber_move, lobber_holding, lobber_defeated,
    lob,
    lava_jumper_rising, lava_jumper_falling,
    bullet,
    boss_front, boss_front_open, boss_front_defeated, boss_rear, boss_rear_moved, boss_rear_defeated,
    flame, spring,
    items_grow, items_fire, items_invincibility, items_extra_life,
    coin, fireball, spin_ball, explosion, firework, fragment, flag, castle_flag,
    vine_top, vine_stalk, bubble, lives_figure,
    set_bumped, set_used, set_lift, set_end_figure,
};

inline constexpr size_t pose_id_count = 94;
inline constexpr size_t fixed_pose_count = 90;  // PoseIds below this are poses of Poses

// A pose of the look set the current area chooses (set_bumped .. set_end_figure).
constexpr bool is_set_pose(PoseId id) { return static_cast<size_t>(id) >= fixed_pose_count; }

// The name of every PoseId in number order: its path of field names joined with
// underscores, "set_" and the look-set field for the set poses.
extern const std::array<std::string_view, pose_id_count> pose_names;

std::string_view name_pose_id(PoseId id);

// Calls `each(pose)` with every single pose of `poses` in PoseId order (0 to 89). Walks
// the zon_fields descriptions, so the numbering cannot drift from the record.
template <class F>
struct SinglePoseWalk {
    F& each;
    template <class T>
    void field(std::string_view, T& value, zon::IntWidth = {}) { visit(value); }
    template <class T>
    void required(std::string_view, T& value, zon::IntWidth = {}) { visit(value); }
    template <class T>
    void visit(T& value) {
        if constexpr (std::is_same_v<T, OptionalPose>) each(value);
        else if constexpr (zon::Record<T>) zon_fields(*this, value);  // a group of poses
        // the popup lists hold no single poses
    }
};

template <class F>
void for_each_single_pose(const Poses& poses, F&& each) {
    SinglePoseWalk<F> walk{each};
    zon_fields(walk, const_cast<Poses&>(poses));
}

// The fixed pose `id` (below fixed_pose_count) of `poses`.
const OptionalPose& fixed_pose(const Poses& poses, PoseId id);

// The popup that shows `points`: the first entry whose points are given and equal; null
// when none does.
const PopupLook* find_points_popup(std::span<const PopupLook> popups, uint32_t points);
// The popup that shows an extra life: the first entry without points; null when none.
const PopupLook* find_extra_life_popup(std::span<const PopupLook> popups);

}
