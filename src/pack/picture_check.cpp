/*
 * Goes through the pictures, the poses, the lives figure and the popups in that order and stops at
 * the first problem. The text is appended, so whatever the caller's string already holds stays in
 * front of it, and a run without a problem leaves the string untouched. Pose and popup numbers are
 * all held against the same picture count, taken once at the start.
 */
#include "pack/picture_check.hpp"

namespace vorlanth::pack {

namespace {

std::string number(uint64_t n) { return std::to_string(n); }

// "picture <p> <what>"
bool picture_problem(std::string& text, size_t p, std::string_view what) {
    text += "picture ";
    text += number(p);
    text += ' ';
    text += what;
    // The result is true in every case, so that check_pictures can write the problem and leave in
    // one return.
    return true;
}

// The first picture number of `pose` that is not below `count`, or -1.
int64_t first_missing_picture(const Pose& pose, size_t count) {
    for (uint16_t q : pose.pictures) {
        if (q >= count) return q;
    }
    // The signed 64-bit result holds every 16-bit picture number as well as -1. A pose without
    // pictures also ends here.
    return -1;
}

// "lives_figure has <n> pictures, it shows one"
void format_lives_figure_problem(std::string& text, size_t picture_count) {
    text += "lives_figure has ";
    text += number(picture_count);
    text += " pictures, it shows one";
}

// "a popup names picture <q>, there are <m>"
void format_popup_picture_problem(std::string& text, uint16_t picture, size_t picture_count) {
    text += "a popup names picture ";
    text += number(picture);
    text += ", there are ";
    text += number(picture_count);
}

}

bool check_pictures(const Looks& looks, uint32_t sheet_width, uint32_t sheet_height, std::string& text) {
    const size_t m = looks.pictures.size();

    for (size_t p = 0; p < m; ++p) {
        const Picture& picture = looks.pictures[p];
        // 16-bit values summed in 32 bits cannot wrap.
        const uint32_t right = uint32_t{picture.x} + picture.w;
        const uint32_t bottom = uint32_t{picture.y} + picture.h;
        // The right and bottom edges are exclusive: on a sheet 256 wide, x 240 with w 16 ends at
        // 256 and passes, x 241 does not. An empty picture beyond the sheet is reported as
        // outside, since this test comes first.
        if (right > sheet_width || bottom > sheet_height) return picture_problem(text, p, "lies outside the sheet");
        if (picture.w == 0 || picture.h == 0) return picture_problem(text, p, "is empty");
        if (picture.glow_rows && *picture.glow_rows > picture.h) {
            return picture_problem(text, p, "glows in more rows than it has");
        }
    }

    for (size_t i = 0; i < pose_id_count; ++i) {
        const PoseId id = static_cast<PoseId>(i);
        // A set pose is examined in every look set; with none it is skipped.
        const size_t set_count = is_set_pose(id) ? looks.sets.size() : 1;
        // A pose that belongs to no set is examined once with j at 0, so its problem text also
        // says "(set 0)".
        for (size_t j = 0; j < set_count; ++j) {
            const Pose* pose = is_set_pose(id) ? look_set_pose(looks.sets[j], id) : get_pose(looks, id, 0);
            if (!pose) continue;
            const int64_t q = first_missing_picture(*pose, m);
            if (q < 0) continue;
            text += name_pose_id(id);
            text += " (set ";
            text += number(j);
            text += ") names picture ";
            text += number(static_cast<uint64_t>(q));
            text += ", there are ";
            text += number(m);
            return true;
        }
    }

    // A lives figure with no pictures names none that is missing and so passes the loop above; the
    // count is what refuses it here.
    if (const Pose* lives = get_pose(looks, PoseId::lives_figure, 0); lives && lives->pictures.size() != 1) {
        format_lives_figure_problem(text, lives->pictures.size());
        return true;
    }

    for (const auto* list : {&looks.poses.popups, &looks.poses.pole_popups}) {
        for (const PopupLook& popup : *list) {
            if (popup.picture >= m) {
                format_popup_picture_problem(text, popup.picture, m);
                return true;
            }
        }
    }
    return false;
}

}
