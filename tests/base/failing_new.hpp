#pragma once
// The test program's operator new, which can be made to fail at a chosen allocation.
#include "base/error.hpp"

#include <gtest/gtest.h>

namespace vorlanth::testing {

struct FailingNew {
    bool armed = false;  // while set, allocations are counted and the fail_at-th throws
    long count = 0;
    long fail_at = 0;
};

extern FailingNew failing_new;

// Runs the call with its first, second, ... allocation failing until one run needs no
// more allocations than it was allowed, and gives that run's status. Every run cut short
// must give OutOfMemory. A call that allocates nothing runs once.
template <class Call>
Status status_with_each_allocation_failing(const Call& call) {
    for (long fail_at = 1;; ++fail_at) {
        failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
        const Status status = call();
        const bool cut_short = failing_new.count >= fail_at;
        failing_new.armed = false;
        if (!cut_short) return status;
        EXPECT_EQ(status, fail(Error::OutOfMemory)) << "allocation " << fail_at;
    }
}

}
