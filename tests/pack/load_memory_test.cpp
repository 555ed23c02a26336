// A load that runs out of memory at any one allocation gives OutOfMemory, stores no
// problem and leaves nothing allocated behind.
#include "pack/heap_hook.hpp"
#include "pack/load.hpp"
#include "pack/pack_files.hpp"
#include "pack/test_pack.hpp"

#include <gtest/gtest.h>

namespace vorlanth::pack {
namespace {

using testing::MemberTable;
using testing::heap_hook;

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
        heap_hook.count = 0;
        heap_hook.fail_at = 0;
        heap_hook.armed = true;
        Result<Pack> pack = load_pack(source_of_table(files, problem));
        heap_hook.armed = false;
        total = heap_hook.count;
        ASSERT_TRUE(pack);
    }
    ASSERT_GT(total, 0);
    for (long n = 1; n <= total; ++n) {
        const long live_before = heap_hook.live;
        {
            Problem problem;
            heap_hook.count = 0;
            heap_hook.fail_at = n;
            heap_hook.armed = true;
            Result<Pack> pack = load_pack(source_of_table(files, problem));
            heap_hook.armed = false;
            ASSERT_FALSE(pack) << "allocation " << n << " of " << total;
            EXPECT_EQ(pack.error(), Error::OutOfMemory) << "allocation " << n << ": " << problem.text;
            EXPECT_FALSE(problem.set) << "allocation " << n << ": " << problem.text;
        }
        ASSERT_EQ(heap_hook.live, live_before) << "allocation " << n << " of " << total << " leaked";
    }
}

}
}
