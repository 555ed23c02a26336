// The invariant check: on in a build without NDEBUG (the sanitizer build), where a broken
// invariant stops the program with its condition and place; left out of the normal build,
// where its condition is not even evaluated.
#include "base/invariant.hpp"

#include <gtest/gtest.h>

#include <cstddef>

namespace vorlanth {
namespace {

TEST(Invariant, ABrokenOneStopsADebugBuildWithItsPlace) {
#ifdef NDEBUG
    GTEST_SKIP() << "the normal build leaves the check out";
#else
    const size_t size = 3;
    const size_t index = 3;
    EXPECT_DEATH(VORLANTH_ASSERT(index < size), "vorlanth: broken invariant: index < size at .*invariant_test.cpp:[0-9]+");
#endif
}

TEST(Invariant, TheConditionIsEvaluatedOnlyWhereTheCheckIsOn) {
    int evaluated = 0;
    VORLANTH_ASSERT(++evaluated == 1);
#ifdef NDEBUG
    EXPECT_EQ(evaluated, 0);
#else
    EXPECT_EQ(evaluated, 1);
#endif
}

}
}
