// A load that runs out of memory at any one allocation gives OutOfMemory, stores no
// problem and leaves nothing allocated behind: memory that runs out is never a broken pack.
#include "base/failing_new.hpp"
#include "pack/heap_hook.hpp"
#include "pack/image.hpp"
#include "pack/load.hpp"
#include "pack/pack_files.hpp"
#include "pack/sample.hpp"
#include "pack/test_pack.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vorlanth::pack {
namespace {

using testing::MemberTable;
using testing::heap_hook;
using vorlanth::testing::TempFolder;

// The plain pack with texts and sound, so that every step of the load allocates.
MemberTable small_pack() {
    MemberTable t = testing::plain_pack();
    testing::add_texts(t);
    testing::add_sound(t);
    testing::set_more(t, R"(.texts = "texts.zon", .sound = "sound.zon",)");
    return t;
}

// The members of a table as the files of a folder.
void write_members(const TempFolder& dir, const MemberTable& t) {
    for (const auto& [name, bytes] : t.storage) dir.write(name, std::string(bytes.begin(), bytes.end()));
}

// From the built-in table or a caller's, no member's bytes are allocated; from a folder,
// each member's are.
TEST(LoadPackMemory, EveryAllocationFailureGivesOutOfMemoryAndLeaksNothing) {
    MemberTable t = small_pack();
    const std::vector<PackFile> files = t.table();
    const TempFolder dir;
    write_members(dir, t);
    const Result<fs::Dir> folder = fs::open_dir(fs::cwd(), dir.path.string());
    ASSERT_TRUE(folder);
    const struct {
        const char* what;
        std::function<PackSource(Problem&)> source;
    } sources[] = {
        {"a table", [&](Problem& p) { return source_of_table(files, p); }},
        {"a folder", [&](Problem& p) { return source_of_folder(*folder, p); }},
    };
    for (const auto& s : sources) {
        {
            Problem problem;
            ASSERT_TRUE(load_pack(s.source(problem))) << s.what << ": " << problem.text;  // warms up lazy statics
        }
        long total = 0;
        {
            Problem problem;
            heap_hook.count = 0;
            heap_hook.fail_at = 0;
            heap_hook.armed = true;
            Result<Pack> pack = load_pack(s.source(problem));
            heap_hook.armed = false;
            total = heap_hook.count;
            ASSERT_TRUE(pack) << s.what;
        }
        ASSERT_GT(total, 0) << s.what;
        for (long n = 1; n <= total; ++n) {
            const long live_before = heap_hook.live;
            {
                Problem problem;
                heap_hook.count = 0;
                heap_hook.fail_at = n;
                heap_hook.armed = true;
                Result<Pack> pack = load_pack(s.source(problem));
                heap_hook.armed = false;
                ASSERT_FALSE(pack) << s.what << ", allocation " << n << " of " << total;
                EXPECT_EQ(pack.error(), Error::OutOfMemory) << s.what << ", allocation " << n << ": " << problem.text;
                EXPECT_FALSE(problem.set) << s.what << ", allocation " << n << ": " << problem.text;
            }
            ASSERT_EQ(heap_hook.live, live_before) << s.what << ", allocation " << n << " of " << total << " leaked";
        }
    }
}

// One member of a folder read by its reader, as the load reads it (under its catch), with
// each of the read's allocations failing in turn: OutOfMemory, and no "cannot read it" or
// any other problem for the member.
TEST(LoadPackMemory, AMemberThatFindsNoMemoryIsNoBrokenMember) {
    MemberTable t = small_pack();
    const TempFolder dir;
    write_members(dir, t);
    const Result<fs::Dir> folder = fs::open_dir(fs::cwd(), dir.path.string());
    ASSERT_TRUE(folder);
    using Reader = std::function<Status(const PackSource&, std::string_view)>;
    const Reader bytes = [](const PackSource& s, std::string_view name) -> Status {
        if (Result<MemberBytes> m = read_pack_member(s, name); !m) return fail(m.error());
        return {};
    };
    const struct {
        const char* name;
        Reader read;
    } members[] = {
        {"pack.zon", bytes},
        {"area-1.zon", bytes},
        {"tiles.png", [](const PackSource& s, std::string_view name) -> Status {
             if (Result<Sheet> sheet = load_sheet(s, name); !sheet) return fail(sheet.error());
             return {};
         }},
        {"beep.wav", [](const PackSource& s, std::string_view name) -> Status {
             if (Result<Sample> sample = load_sample(s, name); !sample) return fail(sample.error());
             return {};
         }},
    };
    for (const auto& m : members) {
        Problem problem;
        const PackSource source = source_of_folder(*folder, problem);
        const Status whole = vorlanth::testing::status_with_each_allocation_failing(
            heap_hook, [&] { return m.read(source, m.name); });
        EXPECT_TRUE(whole) << m.name << ": " << problem.text;
        EXPECT_FALSE(problem.set) << m.name << ": " << problem.text;
    }
}

// SDL's allocations failing in turn while the samples are loaded and converted: the load
// gives OutOfMemory (or SDL gets by without the block), never a problem line of the sample
// with SDL's text, "Out of memory" or, for some of these failures, one that blames the
// file ("Could not read data of WAVE fmt chunk").
TEST(LoadPackMemory, AnSdlAllocationFailureGivesOutOfMemory) {
    MemberTable t = small_pack();
    const std::vector<PackFile> files = t.table();
    {
        Problem problem;
        ASSERT_TRUE(load_pack(source_of_table(files, problem))) << problem.text;  // SDL's first-use set-up
    }
    long failed = 0;
    for (long n = 1;; ++n) {
        Problem problem;
        heap_hook.sdl_count = 0;
        heap_hook.sdl_fail_at = n;
        heap_hook.sdl_armed = true;
        Result<Pack> pack = load_pack(source_of_table(files, problem));
        heap_hook.sdl_armed = false;
        if (heap_hook.sdl_count < n) {
            EXPECT_TRUE(pack) << problem.text;
            break;
        }
        if (pack) continue;
        ++failed;
        EXPECT_EQ(pack.error(), Error::OutOfMemory) << "SDL's allocation " << n << ": " << problem.text;
        EXPECT_FALSE(problem.set) << "SDL's allocation " << n << ": " << problem.text;
    }
    EXPECT_GT(failed, 0) << "no failure of SDL's allocations stopped the load";
}

}
}
