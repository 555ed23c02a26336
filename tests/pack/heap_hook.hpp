#pragma once
// The test program's own operator new and SDL's allocator: they count live blocks and bytes
// and the peak of the bytes, and can make one allocation of operator new, or one of SDL's,
// fail.
#include <cstddef>

namespace vorlanth::pack::testing {

struct HeapHook {
    bool armed = false;  // while set, allocations of operator new are counted and one fails
    long count = 0;
    long fail_at = 0;    // the number of the allocation that throws std::bad_alloc
    long live = 0;       // blocks of operator new not yet released
    size_t live_bytes = 0;  // bytes held by operator new and SDL
    size_t peak_bytes = 0;  // the most live_bytes since it was last set
    // The same for SDL's allocations (malloc, calloc and realloc), which fail by giving null.
    bool sdl_armed = false;
    long sdl_count = 0;
    long sdl_fail_at = 0;
};

extern HeapHook heap_hook;

}
