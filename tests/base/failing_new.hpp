#pragma once
// The test program's operator new, which can be made to fail at a chosen allocation.

namespace vorlanth::testing {

struct FailingNew {
    bool armed = false;  // while set, allocations are counted and the fail_at-th throws
    long count = 0;
    long fail_at = 0;
};

extern FailingNew failing_new;

}
