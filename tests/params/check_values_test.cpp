// The three value checks at their bounds, with the exact messages.
#include "params/check.hpp"
#include "base/failing_new.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vorlanth::params {
namespace {

// Calls check_count, check_distance and check_fraction directly with values at and just past their
// limits. A table row pairs a value with the exact message expected, and an empty message means
// that the value passes. The helper path_of turns a dotted name into the path the check is given,
// and run calls the check with a fresh Problem and returns the result and the text. The later
// tests cover what the checks share: they leave the path alone, report failed allocations and keep
// an earlier problem.
ParamsPath path_of(std::string_view dotted) {
    ParamsPath path;
    // Appends the piece between start and the next dot. For "camera.lag_x" the first dot is at 6,
    // which gives "camera" and start 7; then no dot is found, end becomes 12, "lag_x" is added and
    // start 13 ends the loop. An empty name appends nothing.
    for (size_t start = 0; start < dotted.size();) {
        size_t end = dotted.find('.', start);
        if (end == std::string_view::npos) end = dotted.size();
        append_path_field(path, dotted.substr(start, end - start));
        start = end + 1;
    }
    return path;
}

struct Outcome {
    bool passed;
    std::string message;
};

// The text is returned for a pass too, so comparing it with an empty message also proves that a
// passing check wrote no text.
template <class Check>
Outcome run(Check check) {
    Problem problem;
    const Status s = check(problem);
    if (s) {
        EXPECT_FALSE(problem.set) << "a passing check keeps nothing";
        return {true, problem.text};
    }
    EXPECT_EQ(s.error(), Error::BadParams);
    return {false, problem.text};
}

struct CountCase {
    uint32_t value;
    const char* message;  // empty: passes
};

TEST(CountCheck, HoldsCountsTo65536) {
    // The type has no negative values, so only the upper limit can fail. The last row is the
    // largest uint32_t and shows that it is printed unsigned, not as -1.
    const CountCase cases[] = {
        {0, ""},
        {65535, ""},
        {65536, ""},
        {65537, "player.skid_factor: 65537 is out of bounds"},
        {4294967295u, "player.skid_factor: 4294967295 is out of bounds"},
    };
    const ParamsPath path = path_of("player.skid_factor");
    for (const CountCase& c : cases) {
        const Outcome o = run([&](Problem& problem) { return check_count(c.value, path, problem); });
        EXPECT_EQ(o.passed, std::string(c.message).empty()) << c.value;
        EXPECT_EQ(o.message, c.message) << c.value;
    }
}

struct DistanceCase {
    int64_t value;
    const char* message;
};

TEST(DistanceCheck, HoldsDistancesWithin1048576EitherWay) {
    // INT64_MIN has no positive counterpart in int64_t, so a check that first took the absolute
    // value would overflow on that row.
    const DistanceCase cases[] = {
        {0, ""},
        {1048576, ""},
        {-1048576, ""},
        {1048577, "camera.lag_x: 1048577 is out of bounds"},
        {-1048577, "camera.lag_x: -1048577 is out of bounds"},
        {INT64_MAX, "camera.lag_x: 9223372036854775807 is out of bounds"},
        {INT64_MIN, "camera.lag_x: -9223372036854775808 is out of bounds"},
    };
    const ParamsPath path = path_of("camera.lag_x");
    for (const DistanceCase& c : cases) {
        const Outcome o = run([&](Problem& problem) { return check_distance(c.value, path, problem); });
        EXPECT_EQ(o.passed, std::string(c.message).empty()) << c.value;
        EXPECT_EQ(o.message, c.message) << c.value;
    }
}

struct FractionCase {
    int64_t n;
    int64_t d;
    const char* message;
};

TEST(FractionCheck, ExactnessFirstThenSize) {
    // Exact means that n * 65536 / d is a whole number: 7/4 gives 114688, while 1/3 gives
    // 21845.33. A zero or negative d counts as inexact, even for 4/-2, whose value is whole. The
    // limit on n follows from the same product: 2^47 * 65536 is 2^63, one more than int64_t holds,
    // while -2^47 * 65536 is -2^63 and just fits. That limit applies before d is considered, so
    // 2^47/65536 is refused although its value is only 2^31.
    const FractionCase cases[] = {
        {0, 1, ""},
        {-1, 2, ""},
        {1, 65536, ""},
        {-1, 65536, ""},
        {1048576, 1, ""},
        {-1048576, 1, ""},
        {2097152, 2, ""},
        {7, 4, ""},
        {1, 3, "player.run_limit: 1/3 cannot be held exactly"},
        {7, 3, "player.run_limit: 7/3 cannot be held exactly"},
        {1, 131072, "player.run_limit: 1/131072 cannot be held exactly"},
        {5, 0, "player.run_limit: 5/0 cannot be held exactly"},
        {0, 0, "player.run_limit: 0/0 cannot be held exactly"},
        {4, -2, "player.run_limit: 4/-2 cannot be held exactly"},
        {INT64_MIN, -1, "player.run_limit: -9223372036854775808/-1 cannot be held exactly"},
        // Inexact and too large at once: the exactness message wins.
        {10000000, 3, "player.run_limit: 10000000/3 cannot be held exactly"},
        {1048577, 1, "player.run_limit: 1048577/1 is too large"},
        {-1048577, 1, "player.run_limit: -1048577/1 is too large"},
        {2097153, 2, "player.run_limit: 2097153/2 is too large"},
        // The bound on n: 2^47 - 1 is exact (and too large), 2^47 is never exact.
        {140737488355327, 1, "player.run_limit: 140737488355327/1 is too large"},
        {-140737488355328, 1, "player.run_limit: -140737488355328/1 is too large"},
        {140737488355328, 1, "player.run_limit: 140737488355328/1 cannot be held exactly"},
        {140737488355328, 65536, "player.run_limit: 140737488355328/65536 cannot be held exactly"},
        {-140737488355329, 1, "player.run_limit: -140737488355329/1 cannot be held exactly"},
        {INT64_MAX, 1, "player.run_limit: 9223372036854775807/1 cannot be held exactly"},
    };
    const ParamsPath path = path_of("player.run_limit");
    for (const FractionCase& c : cases) {
        const Outcome o = run([&](Problem& problem) { return check_fraction(c.n, c.d, path, problem); });
        EXPECT_EQ(o.passed, std::string(c.message).empty()) << c.n << "/" << c.d;
        EXPECT_EQ(o.message, c.message) << c.n << "/" << c.d;
    }
}

TEST(ValueChecks, LeaveThePathAsItWas) {
    const ParamsPath path = path_of("a.b");
    ParamsPath copy = path;
    // One Problem serves all three calls. After the first failure it is already taken, and the
    // later checks must still fail.
    Problem problem;
    EXPECT_FALSE(check_count(70000, copy, problem));
    EXPECT_FALSE(check_distance(-2000000, copy, problem));
    EXPECT_FALSE(check_fraction(1, 3, copy, problem));
    EXPECT_EQ(copy.length, path.length);
    EXPECT_EQ(print_path(copy), "a.b");
}

// Without memory for its message each failing check gives OutOfMemory, wherever the
// making of it fails; a passing check allocates nothing (it runs once, with the first
// allocation failing).
TEST(ValueChecks, NoMemoryForTheMessageGivesOutOfMemory) {
    const ParamsPath path = path_of("flow.clock_frames");
    // The check's status with each allocation failing in turn, and the message it kept.
    const auto made = [&](Status (*check)(const ParamsPath&, Problem&)) {
        // Declared outside the lambda so that the text of the last run can still be read after the
        // helper returns.
        Problem problem;
        const Status s = testing::status_with_each_allocation_failing([&] {
            // A record keeps the first problem it is given, so text left from one run would block
            // the message of the next.
            problem = {};
            return check(path, problem);
        });
        // A status has an error to read only when it failed, and the passing rows come through
        // here as well.
        if (!s) {
            EXPECT_EQ(s.error(), Error::BadParams);
        }
        return Outcome{s.has_value(), problem.text};
    };
    struct Case {
        Status (*check)(const ParamsPath&, Problem&);
        const char* message;  // empty: passes
    };
    // The four failing rows cover both ways a fraction can fail as well as the count and distance
    // messages. The three passing rows sit exactly on a limit.
    const Case cases[] = {
        {[](const ParamsPath& at, Problem& p) { return check_count(65537, at, p); },
         "flow.clock_frames: 65537 is out of bounds"},
        {[](const ParamsPath& at, Problem& p) { return check_distance(1048577, at, p); },
         "flow.clock_frames: 1048577 is out of bounds"},
        {[](const ParamsPath& at, Problem& p) { return check_fraction(1, 3, at, p); },
         "flow.clock_frames: 1/3 cannot be held exactly"},
        {[](const ParamsPath& at, Problem& p) { return check_fraction(1048577, 1, at, p); },
         "flow.clock_frames: 1048577/1 is too large"},
        {[](const ParamsPath& at, Problem& p) { return check_count(65536, at, p); }, ""},
        {[](const ParamsPath& at, Problem& p) { return check_distance(-1048576, at, p); }, ""},
        {[](const ParamsPath& at, Problem& p) { return check_fraction(1, 65536, at, p); }, ""},
    };
    for (const Case& c : cases) {
        const Outcome o = made(c.check);
        EXPECT_EQ(o.passed, std::string_view(c.message).empty()) << c.message;
        EXPECT_EQ(o.message, c.message);
    }
}

TEST(ValueChecks, AnEarlierProblemStays) {
    // The load keeps its first problem: a record that holds one keeps it.
    const ParamsPath path = path_of("sound.invincible_music_left");
    Problem problem;
    // The text "x" takes the place of a problem found earlier. The check below must still return
    // BadParams, so the failure is not lost, but its own message is discarded.
    report(problem, "x");
    EXPECT_EQ(check_count(65537, path, problem).error(), Error::BadParams);
    EXPECT_EQ(problem.text, "x");
}

}
}
