/*
 * Checks that pose ids, their names and the fields of Poses and LookSet agree, and that lookups
 * find the right pose or popup. PathWalk derives the names from the field descriptions, to be
 * compared with name_pose_id, while a table pins chosen numbers. For get_pose, numbered_looks
 * gives each pose a picture number that tells where it came from, so a mix-up of fields or look
 * sets shows in the result.
 */
#include "pack/looks.hpp"
#include "pack/pose.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth::pack {
namespace {

// Collects the path of every single pose of Poses from its field descriptions, joined with
// underscores: the rule by which poses are named.
struct PathWalk {
    // Path of the record being walked, without a trailing underscore; empty at the top of Poses,
    // so that its names get no leading underscore.
    std::string prefix;
    // Shared by the nested walks and not owned, so paths from all depths land in one list in the
    // order of the visit.
    std::vector<std::string>* names;
    template <class T>
    void field(std::string_view name, T& value, zon::IntWidth = {}) { visit(name, value); }
    template <class T>
    void required(std::string_view name, T& value, zon::IntWidth = {}) { visit(name, value); }
    template <class T>
    void visit(std::string_view name, T& value) {
        std::string path = prefix.empty() ? std::string{name} : prefix + "_" + std::string{name};
        // A pose ends the path and a record is walked deeper with the path so far as its prefix:
        // shell_walker, then shell_walker_edge_turning, then shell_walker_edge_turning_legs. A
        // field of another type adds no name.
        if constexpr (std::is_same_v<T, OptionalPose>) {
            names->push_back(path);
        } else if constexpr (zon::Record<T>) {
            PathWalk inner{path, names};
            zon_fields(inner, value);
        }
    }
};

TEST(PoseId, NamesFollowTheFieldPathsInDeclarationOrder) {
    std::vector<std::string> paths;
    Poses poses;
    PathWalk walk{"", &paths};
    zon_fields(walk, poses);
    LookSet set;
    // The fields of LookSet carry no common name of their own, so the prefix supplies it and
    // bumped becomes set_bumped. This walk has to come second because the set poses are numbered
    // after the fixed ones.
    PathWalk set_walk{"set", &paths};
    zon_fields(set_walk, set);

    // Has to stop the test on a mismatch, since the loop below reads paths up to pose_id_count.
    ASSERT_EQ(paths.size(), pose_id_count);
    for (size_t i = 0; i < pose_id_count; ++i) {
        EXPECT_EQ(name_pose_id(static_cast<PoseId>(i)), paths[i]) << "PoseId " << i;
    }
}

// Guards the numbers themselves. A pose inserted into both the enum and the record would still
// satisfy the comparison of names with paths, but would shift the numbers listed here.
TEST(PoseId, NumbersOfTheGroupsAsListed) {
    struct Row {
        PoseId id;
        int number;
        std::string_view name;
    };
    const Row rows[] = {
        {PoseId::player_small_stand, 0, "player_small_stand"},
        {PoseId::player_small_throw, 8, "player_small_throw"},
        {PoseId::player_big_stand, 10, "player_big_stand"},
        {PoseId::player_grow, 20, "player_grow"},
        {PoseId::player_shrink, 21, "player_shrink"},
        {PoseId::walker_move, 22, "walker_move"},
        {PoseId::shell_walker_plain_move, 25, "shell_walker_plain_move"},
        {PoseId::shell_walker_edge_turning_move, 30, "shell_walker_edge_turning_move"},
        {PoseId::shell_walker_armored_upside_down_legs, 39, "shell_walker_armored_upside_down_legs"},
        {PoseId::shell_walker_hop, 40, "shell_walker_hop"},
        {PoseId::pipe_lurker, 43, "pipe_lurker"},
        {PoseId::fish_slow_move, 47, "fish_slow_move"},
        {PoseId::leaping_fish_defeated, 52, "leaping_fish_defeated"},
        {PoseId::lob, 62, "lob"},
        {PoseId::bullet, 65, "bullet"},
        {PoseId::boss_rear_defeated, 71, "boss_rear_defeated"},
        {PoseId::items_grow, 74, "items_grow"},
        {PoseId::coin, 78, "coin"},
        {PoseId::lives_figure, 89, "lives_figure"},
        {PoseId::set_bumped, 90, "set_bumped"},
        {PoseId::set_end_figure, 93, "set_end_figure"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(static_cast<int>(row.id), row.number) << row.name;
        EXPECT_EQ(name_pose_id(row.id), row.name);
    }
}

// Looks in which every fixed pose i shows picture i, and look set s's pose k shows
// picture 1000 * (s + 1) + k.
Looks numbered_looks(size_t set_count) {
    Looks looks;
    uint16_t i = 0;
    for_each_single_pose(looks.poses, [&](const OptionalPose& slot) {
        // The walk hands out const references; casting that away is allowed because looks itself
        // is not const. The counter follows the order of the walk, so the first pose visited gets
        // picture 0.
        const_cast<OptionalPose&>(slot) = Pose{.pictures = {i++}, .step = 0};
    });
    for (size_t s = 0; s < set_count; ++s) {
        // Set 0 gets 1000 to 1003 and set 1 gets 2000 to 2003, well clear of the fixed poses'
        // numbers. The cast to 16 bits holds for up to 65 sets, whose last number is 65003.
        auto pose = [&](int k) { return Pose{.pictures = {static_cast<uint16_t>(1000 * (s + 1) + k)}, .step = 0}; };
        looks.sets.push_back(LookSet{.bumped = pose(0), .used = pose(1), .lift = pose(2), .end_figure = pose(3)});
    }
    return looks;
}

// There are no look sets here, so a fixed pose must be found even though set index 0 does not
// exist. The comparisons of addresses further down also show that get_pose points into the Looks
// instead of at a copy, so the pointer is good only while that Looks lives unchanged.
TEST(GetPose, FixedPosesComeFromTheirFields) {
    const Looks looks = numbered_looks(0);
    for (size_t i = 0; i < fixed_pose_count; ++i) {
        const Pose* pose = get_pose(looks, static_cast<PoseId>(i), 0);
        ASSERT_NE(pose, nullptr) << i;
        EXPECT_EQ(pose->pictures, std::vector<uint16_t>{static_cast<uint16_t>(i)}) << name_pose_id(static_cast<PoseId>(i));
    }
    // A few fields named directly, so that the walk itself is checked against the record.
    EXPECT_EQ(get_pose(looks, PoseId::player_big_throw, 0), &*looks.poses.player.big.throw_);
    EXPECT_EQ(get_pose(looks, PoseId::shell_walker_edge_turning_legs, 0), &*looks.poses.shell_walker.edge_turning.legs);
    EXPECT_EQ(get_pose(looks, PoseId::fish_fast_defeated, 0), &*looks.poses.fish_fast.defeated);
    EXPECT_EQ(get_pose(looks, PoseId::lives_figure, 0), &*looks.poses.lives_figure);
}

TEST(GetPose, SetPosesComeFromTheChosenLookSet) {
    const Looks looks = numbered_looks(2);
    EXPECT_EQ(get_pose(looks, PoseId::set_bumped, 0)->pictures[0], 1000);
    EXPECT_EQ(get_pose(looks, PoseId::set_end_figure, 0)->pictures[0], 1003);
    EXPECT_EQ(get_pose(looks, PoseId::set_used, 1)->pictures[0], 2001);
    EXPECT_EQ(get_pose(looks, PoseId::set_lift, 1)->pictures[0], 2002);
    EXPECT_EQ(get_pose(looks, PoseId::set_lift, 2), nullptr);  // index equal to the number of sets
    EXPECT_EQ(get_pose(looks, PoseId::set_lift, 65535), nullptr);
    // A fixed pose does not depend on the look set.
    EXPECT_EQ(get_pose(looks, PoseId::coin, 7)->pictures[0], 78);
}

TEST(GetPose, AbsentPosesGiveNothing) {
    Looks looks;
    // With a set in place, index 0 is valid, so the null results for the set poses come from their
    // empty fields and not from a missing set.
    looks.sets.push_back(LookSet{});
    for (size_t i = 0; i < pose_id_count; ++i) EXPECT_EQ(get_pose(looks, static_cast<PoseId>(i), 0), nullptr) << i;
}

// An entry without points stands for the extra life. Of the two entries for 100 the earlier wins,
// giving picture 1 and not 3, and 200 finds nothing instead of falling back to an entry without
// points.
TEST(Popups, FirstMatchingEntryIsChosen) {
    const std::vector<PopupLook> popups{
        {.points = 100, .picture = 1}, {.points = std::nullopt, .picture = 2},
        {.points = 100, .picture = 3}, {.points = 0, .picture = 4}, {.points = std::nullopt, .picture = 5}};
    EXPECT_EQ(find_points_popup(popups, 100)->picture, 1);
    EXPECT_EQ(find_points_popup(popups, 0)->picture, 4);  // 0 points is an award, not an extra life
    EXPECT_EQ(find_points_popup(popups, 200), nullptr);
    EXPECT_EQ(find_extra_life_popup(popups)->picture, 2);
    EXPECT_EQ(find_extra_life_popup(std::span<const PopupLook>(popups).first(1)), nullptr);
}

}
}
