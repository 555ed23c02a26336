#pragma once
// The test program's operator new, which can be made to fail at a chosen allocation.
#include "base/error.hpp"
#include "base/out_of_memory.hpp"

#include <gtest/gtest.h>

namespace vorlanth::testing {

struct FailingNew {
    bool armed = false;  // while set, allocations are counted and the fail_at-th throws
    long count = 0;
    long fail_at = 0;
};

extern FailingNew failing_new;
// While set, every allocation after the fail_at-th throws as well, as where memory is gone
// for good.
extern bool failing_to_the_exit;

// Runs the call with its first, second, ... allocation failing until one run needs no
// more allocations than it was allowed, and gives that run's status. The call runs as the
// operation that it is part of runs it, under catching_out_of_memory, and every run cut
// short must give OutOfMemory. A call that allocates nothing runs once. The hook is the
// test program's operator new: this one, or another with the same armed, count and
// fail_at (the pack tests' heap hook, which also counts what is live).
template <class Hook, class Call>
Status status_with_each_allocation_failing(Hook& hook, const Call& call) {
    for (long fail_at = 1;; ++fail_at) {
        hook.count = 0;
        hook.fail_at = fail_at;
        hook.armed = true;
        const Status status = catching_out_of_memory([&]() -> Status { return call(); });
        const bool cut_short = hook.count >= fail_at;
        hook.armed = false;
        if (!cut_short) return status;
        EXPECT_EQ(status, fail(Error::OutOfMemory)) << "allocation " << fail_at;
    }
}

template <class Call>
Status status_with_each_allocation_failing(const Call& call) {
    return status_with_each_allocation_failing(failing_new, call);
}

}
