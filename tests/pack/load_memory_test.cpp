// A load that runs out of memory at any one allocation gives OutOfMemory, stores no
// problem and leaves nothing allocated behind.
#include "pack/load.hpp"
#include "pack/pack_files.hpp"
#include "pack/test_pack.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// The test's allocator hook: counts the allocations of operator new while armed and throws
// std::bad_alloc at the one numbered `fail_at`; `live` counts blocks not yet released.
struct AllocationHook {
    bool armed = false;
    long count = 0;
    long fail_at = 0;
    long live = 0;
};
AllocationHook hook;

}

// The replacement operators pair malloc with free; GCC cannot tell they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (hook.armed && ++hook.count == hook.fail_at) throw std::bad_alloc();
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    ++hook.live;
    return p;
}

// Allocations that may fail by design (a sort's scratch buffer) are not counted.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* p = std::malloc(size ? size : 1);
    if (p) ++hook.live;
    return p;
}

void operator delete(void* p) noexcept {
    if (!p) return;
    --hook.live;
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace vorlanth::pack {
namespace {

using testing::MemberTable;

// The plain pack with texts and sound, so that every step of the load allocates.
MemberTable small_pack() {
    MemberTable t = testing::plain_pack();
    testing::add_texts(t);
    testing::add_sound(t);
    testing::set_more(t, R"(.texts = "texts.zon", .sound = "sound.zon",)");
    return t;
}

TEST(LoadPackMemory, EveryAllocationFailureGivesOutOfMemoryAndLeaksNothing) {
    MemberTable t = small_pack();
    const std::vector<PackFile> files = t.table();
    {
        Problem problem;
        ASSERT_TRUE(load_pack(source_of_table(files, problem))) << problem.text;  // warms up lazy statics
    }
    long total = 0;
    {
        Problem problem;
        hook.count = 0;
        hook.fail_at = 0;
        hook.armed = true;
        Result<Pack> pack = load_pack(source_of_table(files, problem));
        hook.armed = false;
        total = hook.count;
        ASSERT_TRUE(pack);
    }
    ASSERT_GT(total, 0);
    for (long n = 1; n <= total; ++n) {
        const long live_before = hook.live;
        {
            Problem problem;
            hook.count = 0;
            hook.fail_at = n;
            hook.armed = true;
            Result<Pack> pack = load_pack(source_of_table(files, problem));
            hook.armed = false;
            ASSERT_FALSE(pack) << "allocation " << n << " of " << total;
            EXPECT_EQ(pack.error(), Error::OutOfMemory) << "allocation " << n << ": " << problem.text;
            EXPECT_FALSE(problem.set) << "allocation " << n << ": " << problem.text;
        }
        ASSERT_EQ(hook.live, live_before) << "allocation " << n << " of " << total << " leaked";
    }
}

}
}
