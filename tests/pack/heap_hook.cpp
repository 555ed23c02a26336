#include "pack/heap_hook.hpp"

#include <SDL3/SDL.h>

#include <cstdlib>
#include <malloc.h>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vorlanth::pack::testing {

HeapHook heap_hook;

namespace {

void* counted(void* p) {
    if (p) {
        heap_hook.live_bytes += malloc_usable_size(p);
        if (heap_hook.live_bytes > heap_hook.peak_bytes) heap_hook.peak_bytes = heap_hook.live_bytes;
    }
    return p;
}

void uncount(void* p) {
    if (!p) return;
    const size_t size = malloc_usable_size(p);
    heap_hook.live_bytes = heap_hook.live_bytes > size ? heap_hook.live_bytes - size : 0;
}

// Whether this allocation of SDL's is the one set to fail.
bool sdl_fails() { return heap_hook.sdl_armed && ++heap_hook.sdl_count == heap_hook.sdl_fail_at; }

// While SDL's allocations are set to fail, the blocks it gets are left out of the leak
// check: SDL leaks on some of its own failure paths (a stream whose lock it cannot make
// keeps the blocks of its queue), where no caller has a block to free.
struct SdlBlocksUnchecked {
    const bool on = heap_hook.sdl_armed;
#if defined(__SANITIZE_ADDRESS__)
    SdlBlocksUnchecked() {
        if (on) __lsan_disable();
    }
    ~SdlBlocksUnchecked() {
        if (on) __lsan_enable();
    }
#endif
};

void* sdl_malloc(size_t size) {
    [[maybe_unused]] const SdlBlocksUnchecked unchecked;
    return sdl_fails() ? nullptr : counted(std::malloc(size));
}
void* sdl_calloc(size_t n, size_t size) {
    [[maybe_unused]] const SdlBlocksUnchecked unchecked;
    return sdl_fails() ? nullptr : counted(std::calloc(n, size));
}
void* sdl_realloc(void* p, size_t size) {
    [[maybe_unused]] const SdlBlocksUnchecked unchecked;
    if (sdl_fails()) return nullptr;  // the old block stays
    uncount(p);
    void* q = std::realloc(p, size);
    if (!q && size) counted(p);  // the old block stays
    return counted(q);
}
void sdl_free(void* p) {
    uncount(p);
    std::free(p);
}

// SDL takes its allocator before it allocates anything, so every block it frees was counted.
const bool sdl_counted = SDL_SetMemoryFunctions(sdl_malloc, sdl_calloc, sdl_realloc, sdl_free);

}

}

using vorlanth::pack::testing::heap_hook;

// The replacement operators pair malloc with free; GCC cannot tell they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (heap_hook.armed && ++heap_hook.count == heap_hook.fail_at) throw std::bad_alloc();
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    ++heap_hook.live;
    return vorlanth::pack::testing::counted(p);
}

// Allocations that may fail by design (a sort's scratch buffer) are not counted as
// allocations to fail.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* p = std::malloc(size ? size : 1);
    if (p) ++heap_hook.live;
    return vorlanth::pack::testing::counted(p);
}

void operator delete(void* p) noexcept {
    if (!p) return;
    --heap_hook.live;
    vorlanth::pack::testing::uncount(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
