#include "base/failing_new.hpp"

#include <cstdlib>
#include <new>

namespace vorlanth::testing {
FailingNew failing_new;
bool failing_to_the_exit = false;
}

using vorlanth::testing::failing_new;
using vorlanth::testing::failing_to_the_exit;

// The replacement operators pair malloc with free; GCC cannot tell they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (failing_new.armed && (++failing_new.count == failing_new.fail_at ||
                              (failing_to_the_exit && failing_new.count > failing_new.fail_at)))
        throw std::bad_alloc();
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

// The library's own would pair with a delete other than ours (a sort's scratch buffer
// asks for one); it may fail by design, so it is not one of the allocations to fail.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
