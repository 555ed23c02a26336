/*
 * Resolves a pose id to its pose: fixed poses come from the looks' own table, set poses from the
 * look set an area chose, and null means absent.
 */
#include "pack/looks.hpp"

namespace vorlanth::pack {

const Pose* get_pose(const Looks& looks, PoseId id, uint16_t look_set) {
    if (!is_set_pose(id)) {
        const OptionalPose& pose = fixed_pose(looks.poses, id);
        return pose ? &*pose : nullptr;
    }
    if (look_set >= looks.sets.size()) return nullptr;
    return look_set_pose(looks.sets[look_set], id);
}

const Pose* look_set_pose(const LookSet& set, PoseId id) {
    const OptionalPose* pose = nullptr;
    switch (id) {
        case PoseId::set_bumped: pose = &set.bumped; break;
        case PoseId::set_used: pose = &set.used; break;
        case PoseId::set_lift: pose = &set.lift; break;
        case PoseId::set_end_figure: pose = &set.end_figure; break;
        default: return nullptr;
    }
    // The result points into the caller's look set, so it must not outlive it.
    return *pose ? &**pose : nullptr;
}

}
