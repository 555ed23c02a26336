// The check walk over small records of its own: paths, order, lists, the kinds that are
// never tested, and the path buffer's edges.
#include "params/check.hpp"
#include "base/failing_new.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorlanth::params {
namespace walk_test {

// Tests check_record on a small tree of records, with Top at its root, that holds the tested kinds
// beside kinds the walk passes over. The order of the calls in each zon_fields overload is the
// order in which values are tested, and the names given there form the path. Most walk tests take
// a passing record from good_top, spoil some of its values and compare the status, the message and
// sometimes the path. The ParamsPath tests work on the path buffer itself, which holds 256 bytes
// and drops a segment that does not fit.
enum class Kind : uint8_t { walker, fish };
inline std::span<const std::string_view> zon_literals(Kind) {
    static constexpr std::string_view names[] = {"walker", "fish"};
    return names;
}

struct Band {
    Fraction speed;
    Fraction held_gravity;
    Fraction fall_gravity;
};
// This overload and the ones below must stay in the namespace of their records. A template from a
// header included above can find them only through the type of its argument.
template <class V>
constexpr void zon_fields(V& v, Band& r) {
    v.required("speed", r.speed);
    v.required("held_gravity", r.held_gravity);
    v.required("fall_gravity", r.fall_gravity);
}

// Optional distances are not tested, even when they hold a number far outside the limits of a
// plain int64_t field.
struct Sides {
    std::optional<int64_t> left;
    std::optional<int64_t> right;
};
template <class V>
constexpr void zon_fields(V& v, Sides& r) {
    v.field("left", r.left);
    v.field("right", r.right);
}

// Within a list item, frames is tested while picture and boost beside it are not.
struct Step {
    uint32_t frames = 1;
    uint8_t picture = 0;
    bool boost = false;
};
template <class V>
constexpr void zon_fields(V& v, Step& r) {
    v.required("frames", r.frames);
    v.required("picture", r.picture);
    v.required("boost", r.boost);
}

struct Mover {
    uint32_t skid = 0;
    int64_t reach = 0;
    // A list of plain values ends its path with the index, as in "mover.band_speed[1]". The list
    // of records below goes on with a field name, as in "mover.bands[2].held_gravity".
    std::vector<Fraction> band_speed;
    std::vector<Band> bands;
    Box box;
    Sides sides;
    std::vector<uint8_t> steps;
    std::string cycle;
    std::vector<Kind> kinds;
    std::vector<Step> ride;
    bool flag = false;
    uint8_t byte = 0;
};
template <class V>
constexpr void zon_fields(V& v, Mover& r) {
    v.required("skid", r.skid);
    v.required("reach", r.reach);
    v.required("band_speed", r.band_speed);
    v.required("bands", r.bands);
    v.required("box", r.box);
    v.required("sides", r.sides);
    v.required("steps", r.steps);
    v.required("cycle", r.cycle);
    v.required("kinds", r.kinds);
    v.required("ride", r.ride);
    v.required("flag", r.flag);
    v.required("byte", r.byte);
}

// Nested lists put two indexes in a row, as in "spinner.positions[3][6].x". The fixed array is
// walked by index just as a vector is.
struct Spinner {
    std::vector<std::vector<Point>> positions;
    std::array<uint32_t, 2> pair{};
};
template <class V>
constexpr void zon_fields(V& v, Spinner& r) {
    v.required("positions", r.positions);
    v.required("pair", r.pair);
}

struct Top {
    Mover mover;
    Spinner spinner;
};
template <class V>
constexpr void zon_fields(V& v, Top& r) {
    v.required("mover", r.mover);
    v.required("spinner", r.spinner);
}

}  // namespace walk_test

namespace {

using walk_test::Top;

// Every tested value here is within its limits, and the fractions are whole multiples of 1/65536;
// 3/32, for example, is 6144 of them. The record is returned by value, so a test can spoil its own
// without touching another's.
Top good_top() {
    Top t;
    t.mover.skid = 28;
    t.mover.reach = -16;
    t.mover.band_speed = {{1, 1}, {37, 16}};
    t.mover.bands = {{{-4, 1}, {1, 8}, {7, 16}}, {{-4, 1}, {3, 32}, {3, 8}}, {{-5, 1}, {5, 32}, {9, 16}}};
    t.mover.box = {3, 4, 10, 12};
    t.mover.steps = {1, 2, 3};
    t.mover.cycle = "\x01\x02";
    t.mover.kinds = {walk_test::Kind::fish};
    t.mover.ride = {{2, 0, false}, {4, 1, true}};
    // Five rows of eight points make the index [3][6] used by the path test valid.
    t.spinner.positions.assign(5, std::vector<Point>(8, Point{4, -4}));
    t.spinner.pair = {1, 2};
    return t;
}

struct Checked {
    Status status;
    std::string message;
    std::string path;
};

Checked check(const Top& t) {
    ParamsPath path;
    Problem problem;
    const Status s = check_record(t, path, problem);
    // The path text is copied into a string because the path it is printed from ends with this
    // function.
    return {s, problem.text, std::string(print_path(path))};
}

TEST(CheckWalk, GoodRecordPassesAndRestoresThePath) {
    const Top t = good_top();
    ParamsPath path;
    append_path_field(path, "outer");
    Problem problem;
    ASSERT_TRUE(check_record(t, path, problem));
    // The six bytes are ".outer". The leading dot is stored and counted, but print_path leaves it
    // out.
    EXPECT_EQ(path.length, 6u);
    EXPECT_EQ(print_path(path), "outer");
    EXPECT_FALSE(problem.set);
}

TEST(CheckWalk, FailureNamesTheValueByItsPath) {
    struct Case {
        void (*spoil)(Top&);
        const char* message;
    };
    const Case cases[] = {
        {[](Top& t) { t.mover.skid = 65537; }, "mover.skid: 65537 is out of bounds"},
        {[](Top& t) { t.mover.reach = -1048577; }, "mover.reach: -1048577 is out of bounds"},
        {[](Top& t) { t.mover.band_speed[1] = {1, 3}; }, "mover.band_speed[1]: 1/3 cannot be held exactly"},
        {[](Top& t) { t.mover.bands[2].held_gravity = {7, 3}; },
         "mover.bands[2].held_gravity: 7/3 cannot be held exactly"},
        {[](Top& t) { t.mover.box.h = 2000000; }, "mover.box.h: 2000000 is out of bounds"},
        {[](Top& t) { t.mover.ride[1].frames = 70000; }, "mover.ride[1].frames: 70000 is out of bounds"},
        {[](Top& t) { t.spinner.positions[3][6].x = 1048577; },
         "spinner.positions[3][6].x: 1048577 is out of bounds"},
        {[](Top& t) { t.spinner.pair[1] = 65537; }, "spinner.pair[1]: 65537 is out of bounds"},
    };
    for (const Case& c : cases) {
        Top t = good_top();
        c.spoil(t);
        const Checked r = check(t);
        // The error is read on the next line and exists only after a failure, so a case that
        // passes by mistake must stop the test here.
        ASSERT_FALSE(r.status) << c.message;
        EXPECT_EQ(r.status.error(), Error::BadParams);
        EXPECT_EQ(r.message, c.message);
        // The path is left at the failed value.
        EXPECT_EQ(r.message.substr(0, r.path.size() + 1), r.path + ":");
    }
}

TEST(CheckWalk, OnlyTheFirstBadValueInDeclarationOrderIsReported) {
    Top t = good_top();
    // The three bad values are written in the reverse of their declaration order. Each repair
    // below then uncovers the next one, which shows that the walk stops at its first failure.
    t.spinner.positions[0][0].y = 1048577;
    t.mover.ride[0].frames = 65537;
    t.mover.bands[1].speed = {1, 3};
    EXPECT_EQ(check(t).message, "mover.bands[1].speed: 1/3 cannot be held exactly");
    t.mover.bands[1].speed = {1, 1};
    EXPECT_EQ(check(t).message, "mover.ride[0].frames: 65537 is out of bounds");
    t.mover.ride[0].frames = 1;
    EXPECT_EQ(check(t).message, "spinner.positions[0][0].y: 1048577 is out of bounds");

    // Within a record, the fields' declaration order decides: x before y before w before h.
    Top b = good_top();
    b.mover.box.h = -1048577;
    b.mover.box.w = 1048577;
    EXPECT_EQ(check(b).message, "mover.box.w: 1048577 is out of bounds");
}

TEST(CheckWalk, KindsWithoutACheckNeverYieldAMessage) {
    Top t = good_top();
    t.mover.sides = {INT64_MIN, INT64_MAX};
    t.mover.steps = {255, 0, 255};
    t.mover.cycle = std::string(3, '\xff');
    // The value 200 names neither of the two kinds and still passes, since the walk does not look
    // at enum values.
    t.mover.kinds = {walk_test::Kind::walker, static_cast<walk_test::Kind>(200)};
    t.mover.ride[0].picture = 255;
    t.mover.ride[0].boost = true;
    t.mover.flag = true;
    t.mover.byte = 255;
    EXPECT_TRUE(check(t).status);
}

TEST(CheckWalk, EmptyListsVisitNothing) {
    Top t = good_top();
    t.mover.band_speed.clear();
    t.mover.bands.clear();
    t.mover.steps.clear();
    t.mover.cycle.clear();
    t.mover.kinds.clear();
    t.mover.ride.clear();
    t.spinner.positions.clear();
    EXPECT_TRUE(check(t).status);
    // Now the outer list has three items and each of them is an empty list, so there are indexes
    // to walk but no points to test.
    t.spinner.positions.assign(3, {});
    EXPECT_TRUE(check(t).status);
}

TEST(CheckWalk, NoMemoryForTheMessageGivesOutOfMemory) {
    using testing::status_with_each_allocation_failing;
    Top t = good_top();
    t.mover.bands[0].fall_gravity = {1, 3};
    const auto walk = [](const Top& record) {
        return status_with_each_allocation_failing([&] {
            // A new path and a new Problem for each run keep the text or path of one attempt out
            // of the next.
            ParamsPath path;
            Problem problem;
            return check_record(record, path, problem);
        });
    };
    // The bad fraction sits in the first band, so the walk has to make a message. BadParams is the
    // status once that message can be allocated.
    EXPECT_EQ(walk(t), fail(Error::BadParams));
    // A passing walk allocates nothing: its one run has the first allocation failing.
    EXPECT_TRUE(walk(good_top()));
}

TEST(ParamsPath, SegmentsAndTruncation) {
    ParamsPath path;
    EXPECT_EQ(print_path(path), "");
    // An append returns the length from before it, which is the value truncate_path needs to undo
    // it. ".player" takes 7 bytes and ".jump_bands" 11 more, so the index is added at 18.
    EXPECT_EQ(append_path_field(path, "player"), 0u);
    EXPECT_EQ(append_path_field(path, "jump_bands"), 7u);
    EXPECT_EQ(append_path_index(path, 0), 18u);
    EXPECT_EQ(print_path(path), "player.jump_bands[0]");
    truncate_path(path, 18);
    // The largest 64-bit index has 20 digits and takes 22 bytes with its brackets, so this is the
    // longest index segment there can be.
    EXPECT_EQ(append_path_index(path, 18446744073709551615u), 18u);
    EXPECT_EQ(print_path(path), "player.jump_bands[18446744073709551615]");
    truncate_path(path, 7);
    EXPECT_EQ(print_path(path), "player");

    // A path that does not start with "." prints whole.
    ParamsPath bare;
    // The text is set by hand because append_path_field would put a dot in front.
    bare.text[0] = 'a';
    bare.text[1] = '.';
    bare.text[2] = 'b';
    bare.length = 3;
    EXPECT_EQ(print_path(bare), "a.b");
}

TEST(ParamsPath, SegmentThatDoesNotFitIsDropped) {
    ParamsPath path;
    const std::string name(250, 'n');
    EXPECT_EQ(append_path_field(path, name), 0u);
    EXPECT_EQ(path.length, 251u);
    // 5 free bytes: ".abcd" fits exactly, then nothing more does.
    EXPECT_EQ(append_path_field(path, "abcd"), 251u);
    EXPECT_EQ(path.length, 256u);
    // When a segment is dropped, the returned length is the current one, so a later truncate_path
    // to it changes nothing.
    EXPECT_EQ(append_path_field(path, "x"), 256u);
    EXPECT_EQ(append_path_index(path, 3), 256u);
    EXPECT_EQ(path.length, 256u);

    truncate_path(path, 251);
    // With its dot the segment needs 6 bytes and 5 are free. It is dropped whole, so no cut-off
    // name appears in a path.
    EXPECT_EQ(append_path_field(path, "abcde"), 251u);  // one byte too long
    EXPECT_EQ(path.length, 251u);
    EXPECT_EQ(append_path_index(path, 12345), 251u);  // "[12345]" is 7 bytes
    EXPECT_EQ(path.length, 251u);
    // Earlier drops do not close the path: a later segment that is short enough is still added.
    EXPECT_EQ(append_path_index(path, 123), 251u);  // "[123]" is 5 bytes
    EXPECT_EQ(path.length, 256u);
}

// A value below a dropped segment is still tested; its message shows the shorter path.
TEST(ParamsPath, ValueUnderADroppedSegmentIsStillTested) {
    Top t = good_top();
    t.mover.skid = 65537;
    ParamsPath path;
    // With its dot the prefix takes 250 bytes, which leaves exactly the 6 that ".mover" needs.
    const std::string prefix(249, 'p');
    append_path_field(path, prefix);
    Problem problem;
    ASSERT_FALSE(check_record(t, path, problem));
    // ".mover" fills the path to 256 bytes; ".skid" no longer fits.
    EXPECT_EQ(problem.text, prefix + ".mover: 65537 is out of bounds");

    // One byte more in front: ".mover" is dropped, and the shorter ".skid" then fits.
    path = {};
    // The prefix now takes 251 bytes and leaves 5, too few for ".mover" but just enough for
    // ".skid".
    append_path_field(path, prefix + "p");
    // Without this reset the first message would be kept and the second check could not store its
    // own.
    problem = {};
    ASSERT_FALSE(check_record(t, path, problem));
    EXPECT_EQ(problem.text, prefix + "p.skid: 65537 is out of bounds");
}

}
}
