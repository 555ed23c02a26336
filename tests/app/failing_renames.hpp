#pragma once
// The test program's renameat2, which can be made to fail as a failing disk's would: while
// armed, every call from the `first_failing`-th on fails with EIO.
namespace vorlanth::testing {

struct FailingRenames {
    bool armed = false;
    long calls = 0;
    long first_failing = 0;
};

extern FailingRenames failing_renames;

}
