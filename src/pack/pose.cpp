/*
 * Resolves pose numbers and looks up popups. A PoseId serves as a plain index into two tables: the
 * names, written out by hand, and byte offsets, measured by walking a probe record once. A fixed
 * pose is then found by adding its offset to the address of the caller's record. The popup lookups
 * are separate linear searches that return pointers into the caller's list.
 */
#include "pack/pose.hpp"

namespace vorlanth::pack {

// The position is the PoseId, so entries must follow the enum's order: the two player forms take 0
// to 19, which puts "player_grow" at 20. A missing entry still compiles and leaves an empty name
// at the end.
const std::array<std::string_view, pose_id_count> pose_names{
    "player_small_stand", "player_small_walk", "player_small_skid", "player_small_jump",
    "player_small_swim", "player_small_swim_kick", "player_small_climb", "player_small_crouch",
    "player_small_throw", "player_small_defeated",
    "player_big_stand", "player_big_walk", "player_big_skid", "player_big_jump",
    "player_big_swim", "player_big_swim_kick", "player_big_climb", "player_big_crouch",
    "player_big_throw", "player_big_defeated",
    "player_grow", "player_shrink",
    "walker_move", "walker_flat", "walker_defeated",
    "shell_walker_plain_move", "shell_walker_plain_shell", "shell_walker_plain_legs",
    "shell_walker_plain_upside_down", "shell_walker_plain_upside_down_legs",
    "shell_walker_edge_turning_move", "shell_walker_edge_turning_shell", "shell_walker_edge_turning_legs",
    "shell_walker_edge_turning_upside_down", "shell_walker_edge_turning_upside_down_legs",
    "shell_walker_armored_move", "shell_walker_armored_shell", "shell_walker_armored_legs",
    "shell_walker_armored_upside_down", "shell_walker_armored_upside_down_legs",
    "shell_walker_hop", "shell_walker_horizontal", "shell_walker_vertical",
    "pipe_lurker",
    "pulsing_swimmer_closed", "pulsing_swimmer_open", "pulsing_swimmer_defeated",
    "fish_slow_move", "fish_slow_defeated", "fish_fast_move", "fish_fast_defeated",
    "leaping_fish_move", "leaping_fish_defeated",
    "drifter_move", "drifter_throwing", "drifter_defeated",
    "prickler_egg", "prickler_move", "prickler_defeated",
    "lobber_move", "lobber_holding", "lobber_defeated",
    "lob",
    "lava_jumper_rising", "lava_jumper_falling",
    "bullet",
    "boss_front", "boss_front_open", "boss_front_defeated", "boss_rear", "boss_rear_moved", "boss_rear_defeated",
    "flame", "spring",
    "items_grow", "items_fire", "items_invincibility", "items_extra_life",
    "coin", "fireball", "spin_ball", "explosion", "firework", "fragment", "flag", "castle_flag",
    "vine_top", "vine_stalk", "bubble", "lives_figure",
    "set_bumped", "set_used", "set_lift", "set_end_figure",
};

std::string_view name_pose_id(PoseId id) {
    const size_t i = static_cast<size_t>(id);
    // A cast can give any value up to 255, so the index is checked before the table is read.
    return i < pose_id_count ? pose_names[i] : std::string_view{};
}

namespace {

// Where each single pose lies within a Poses record, in bytes from its start, by PoseId.
// Taken once from a probe record by the same walk that defines the numbering, so a lookup
// is one table read instead of a walk over the poses.
std::array<ptrdiff_t, fixed_pose_count> find_pose_offsets() {
    std::array<ptrdiff_t, fixed_pose_count> offsets{};
    // An empty record is enough: the groups are stored inline, so offsets are the same in every
    // Poses, and the walk also visits absent poses.
    const Poses probe;
    const char* base = reinterpret_cast<const char*>(&probe);
    size_t index = 0;
    for_each_single_pose(probe, [&](const OptionalPose& pose) {
        if (index < fixed_pose_count) offsets[index] = reinterpret_cast<const char*>(&pose) - base;
        ++index;
    });
    return offsets;
}

}

const OptionalPose& fixed_pose(const Poses& poses, PoseId id) {
    // Static, so the returned reference outlives the call; the set poses, 90 to 93, end here.
    static const OptionalPose absent;
    const size_t i = static_cast<size_t>(id);
    if (i >= fixed_pose_count) return absent;
    // Filled on the first call that gets this far, then reused for every record.
    static const std::array<ptrdiff_t, fixed_pose_count> pose_offsets = find_pose_offsets();
    // The reference points into `poses` and is valid only as long as that record.
    return *reinterpret_cast<const OptionalPose*>(reinterpret_cast<const char*>(&poses) + pose_offsets[i]);
}

const PopupLook* find_points_popup(std::span<const PopupLook> popups, uint32_t points) {
    for (const PopupLook& popup : popups) {
        // An extra-life entry has no points to read and is skipped, even when `points` is 0.
        if (popup.points && *popup.points == points) return &popup;
    }
    return nullptr;
}

const PopupLook* find_extra_life_popup(std::span<const PopupLook> popups) {
    for (const PopupLook& popup : popups) {
        // Tests for absence, not for zero: an entry that states 0 points is still a points popup.
        if (!popup.points) return &popup;
    }
    return nullptr;
}

}
