/*
 * Pins down the text check_pictures gives for the first problem in a Looks, and which problem wins
 * when there are several. The tests start from a small Looks, spoil one or more of its parts and
 * compare what problem_of hands back, where an empty text means nothing was found. Texts are
 * compared whole, so a change of wording or of the order of checks fails here.
 */
#include "pack/picture_check.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorlanth::pack {
namespace {

Picture rect(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    Picture p;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    return p;
}

// Looks with `count` 8 x 8 pictures on a 64 x 64 sheet.
Looks looks_with_pictures(size_t count) {
    Looks looks;
    looks.sheet = "figures.png";
    for (size_t i = 0; i < count; ++i) looks.pictures.push_back(rect(0, 0, 8, 8));
    return looks;
}

Pose pose_of(std::vector<uint16_t> pictures) { return Pose{.pictures = std::move(pictures), .step = 0}; }

// The text starts out empty, so the expectation ties the two results together: a problem reported
// without a text fails, and so does a text without a reported problem. That lets callers compare
// the text alone.
std::string problem_of(const Looks& looks, uint32_t width = 64, uint32_t height = 64) {
    std::string text;
    const bool found = check_pictures(looks, width, height, text);
    EXPECT_EQ(found, !text.empty());
    return text;
}

TEST(CheckPictures, PictureRectangles) {
    struct Case {
        const char* what;
        Picture picture;
        std::string problem;
    };
    auto glowing = [](Picture p, uint16_t rows) {
        p.glow_rows = rows;
        return p;
    };
    // The bounds are inclusive: 56 + 8 = 64 fits a sheet 64 wide, 57 + 8 = 65 does not. The sums
    // need more than 16 bits, since 65535 + 1 would wrap to 0 and seem to fit.
    const Case cases[] = {
        {"x + w at the width", rect(56, 0, 8, 8), ""},
        {"one more pixel", rect(57, 0, 8, 8), "picture 1 lies outside the sheet"},
        {"y + h one beyond", rect(0, 60, 8, 5), "picture 1 lies outside the sheet"},
        {"x + w beyond 16 bits", rect(65535, 0, 65535, 8), "picture 1 lies outside the sheet"},
        {"y + h beyond 16 bits", rect(0, 65535, 8, 1), "picture 1 lies outside the sheet"},
        {"empty but outside: the place first", rect(65, 0, 0, 8), "picture 1 lies outside the sheet"},
        {"width 0", rect(3, 3, 0, 8), "picture 1 is empty"},
        {"height 0", rect(3, 3, 8, 0), "picture 1 is empty"},
        {"glow rows equal to h", glowing(rect(0, 0, 8, 8), 8), ""},
        {"glow rows above h", glowing(rect(0, 0, 8, 8), 9), "picture 1 glows in more rows than it has"},
    };
    for (const Case& c : cases) {
        Looks looks = looks_with_pictures(1);
        // Picture 0 is a good one, so the spoiled picture has index 1 and the number in the text
        // is seen to be its index.
        looks.pictures.push_back(c.picture);
        EXPECT_EQ(problem_of(looks), c.problem) << c.what;
    }
}

// Both pictures are bad in different ways. Checking the place of all pictures before looking for
// empty ones would name picture 2 instead.
TEST(CheckPictures, FirstBadPictureInListOrder) {
    Looks looks = looks_with_pictures(3);
    looks.pictures[1] = rect(0, 0, 0, 8);   // empty
    looks.pictures[2] = rect(100, 0, 8, 8);  // outside
    EXPECT_EQ(problem_of(looks), "picture 1 is empty");
}

// With 10 pictures the valid indices are 0 to 9, so 9 passes and 10 is the first missing one. A
// fixed pose is reported with set 0.
TEST(CheckPictures, PoseNamingMissingPictureNamesItsSet) {
    Looks looks = looks_with_pictures(10);
    looks.poses.walker.flat = pose_of({9, 10});
    EXPECT_EQ(problem_of(looks), "walker_flat (set 0) names picture 10, there are 10");

    Looks sets = looks_with_pictures(10);
    sets.sets.resize(3);
    sets.sets[1].lift = pose_of({9});
    sets.sets[2].lift = pose_of({3, 12});
    EXPECT_EQ(problem_of(sets), "set_lift (set 2) names picture 12, there are 10");
}

TEST(CheckPictures, PosesInPoseIdOrderThenSetsInOrder) {
    Looks looks = looks_with_pictures(2);
    looks.poses.items.grow = pose_of({5});                   // 74
    looks.poses.shell_walker.armored.shell = pose_of({7});  // 36
    EXPECT_EQ(problem_of(looks), "shell_walker_armored_shell (set 0) names picture 7, there are 2");

    Looks sets = looks_with_pictures(2);
    sets.sets.resize(2);
    sets.sets[0].end_figure = pose_of({4});  // 93 in set 0
    sets.sets[1].bumped = pose_of({3});      // 90 in set 1: the lower PoseId comes first
    EXPECT_EQ(problem_of(sets), "set_bumped (set 1) names picture 3, there are 2");
}

// A sheet of 0 x 0 passes as long as there are no pictures, and a pose with an empty list names
// none.
TEST(CheckPictures, NoPicturesPassWhileNothingNamesOne) {
    Looks looks;
    looks.poses.coin = pose_of({});
    looks.sets.resize(1);
    EXPECT_EQ(problem_of(looks, 0, 0), "");
    looks.sets[0].used = pose_of({0});
    EXPECT_EQ(problem_of(looks, 0, 0), "set_used (set 0) names picture 0, there are 0");
}

// An absent lives_figure passes in the other tests, but one that is present needs exactly one
// picture, so an empty list is a problem too.
TEST(CheckPictures, LivesFigureShowsOnePicture) {
    Looks looks = looks_with_pictures(4);
    looks.poses.lives_figure = pose_of({1});
    EXPECT_EQ(problem_of(looks), "");
    looks.poses.lives_figure = pose_of({1, 2});
    EXPECT_EQ(problem_of(looks), "lives_figure has 2 pictures, it shows one");
    looks.poses.lives_figure = pose_of({});
    EXPECT_EQ(problem_of(looks), "lives_figure has 0 pictures, it shows one");
    // A missing picture in a later pose is reported before the lives figure.
    looks.poses.bubble = pose_of({4});
    EXPECT_EQ(problem_of(looks), "bubble (set 0) names picture 4, there are 4");
}

TEST(CheckPictures, PopupsNameExistingPictures) {
    Looks looks = looks_with_pictures(3);
    looks.poses.popups = {{.points = 100, .picture = 2}, {.points = std::nullopt, .picture = 0}};
    looks.poses.pole_popups = {{.points = 50, .picture = 2}};
    EXPECT_EQ(problem_of(looks), "");

    looks.poses.pole_popups = {{.points = 50, .picture = 3}};
    EXPECT_EQ(problem_of(looks), "a popup names picture 3, there are 3");

    looks.poses.popups.push_back({.points = std::nullopt, .picture = 65535});
    EXPECT_EQ(problem_of(looks), "a popup names picture 65535, there are 3");  // popups before pole popups
}

}
}
