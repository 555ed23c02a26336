/*
 * Reports a failed VORLANTH_ASSERT and ends the process.
 */
#include "base/invariant.hpp"

#include <cstdio>
#include <cstdlib>

namespace vorlanth {

void invariant_broken(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "vorlanth: broken invariant: %s at %s:%d\n", condition, file, line);
    // Returning here would break the declaration's [[noreturn]].
    std::abort();
}

}
