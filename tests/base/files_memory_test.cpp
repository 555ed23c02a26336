// The file layer when memory runs out part way: the throw passes up to the operation's
// catch, which gives OutOfMemory, and nothing the call opened stays open.
#include "base/failing_new.hpp"
#include "base/files.hpp"
#include "base/output_file.hpp"
#include "file_keys.hpp"
#include "temp_folder.hpp"
#include "base/placing.hpp"

#include <dirent.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorlanth::fs {
namespace {

constexpr WriteKey key = testing::FileKeys::write;

using vorlanth::testing::failing_new;

// The process's open handles, counted without operator new.
int open_handles() {
    DIR* d = ::opendir("/proc/self/fd");
    if (d == nullptr) return -1;
    int n = 0;
    while (::readdir(d) != nullptr) ++n;
    ::closedir(d);
    return n;
}

// Runs the call with its first, second, ... allocation failing until one run needs no
// more allocations than it was allowed, each under catching_out_of_memory as the operation
// that calls it runs. Every failed run must give OutOfMemory and leave the handles as they
// were; the last run must succeed.
template <class Call>
void fail_each_allocation(const Call& call) {
    const int handles = open_handles();
    for (long fail_at = 1;; ++fail_at) {
        failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
        const auto result = catching_out_of_memory(call);
        const bool failed_here = failing_new.count >= fail_at;
        failing_new.armed = false;
        EXPECT_EQ(open_handles(), handles) << "allocation " << fail_at;
        if (!failed_here) {
            EXPECT_TRUE(result.has_value()) << "allocation " << fail_at;
            return;
        }
        ASSERT_FALSE(result.has_value()) << "allocation " << fail_at;
        EXPECT_EQ(result.error(), Error::OutOfMemory) << "allocation " << fail_at;
    }
}

TEST(FilesOutOfMemory, ListingClosesItsHandle) {
    vorlanth::testing::TempFolder t;
    // Names too long for a string's own buffer, so that each entry allocates.
    for (int i = 0; i < 40; ++i) t.write("an entry with a long name " + std::to_string(i), "x");
    auto dir = open_dir(cwd(), t.path.string());
    ASSERT_TRUE(dir);
    fail_each_allocation([&] { return list_dir(*dir); });
}

TEST(FilesOutOfMemory, ReadingAndPathsGiveOutOfMemory) {
    vorlanth::testing::TempFolder t;
    t.write("a long file", std::string(100000, 'v'));
    const std::string path = (t.path / "a long file").string();
    fail_each_allocation([&] { return read_file(cwd(), path, 1 << 20); });
    const std::string folders = (t.path / "made one" / "and another").string();
    fail_each_allocation([&] { return make_path(key, cwd(), folders); });
}

// Every kind of output a tool may be given: a new file and a link to a file not there yet
// (both written under a temporary name beside the file) and a device (written straight).
TEST(FilesOutOfMemory, OutputsGiveOutOfMemory) {
    vorlanth::testing::TempFolder t;
    const std::string missing = (t.path / "not there yet").string();
    const std::string link = (t.path / "a link").string();
    ASSERT_EQ(::symlink(missing.c_str(), link.c_str()), 0);
    for (const std::string& path : {(t.path / "a new file").string(), link, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        fail_each_allocation([&]() -> Status {
            Lookups names;
            Result<OutputTarget> target = find_output_target(testing::FileKeys::output, names, path);
            if (!target) return fail(target.error());
            Result<OutputFile> out = create_output(*target);
            if (!out) return fail(out.error());
            if (Status s = write_output(*out, std::string_view("some bytes")); !s) return s;
            return finish_output(*out);
        });
    }
}

// Replacing a file through a link, and moving one aside: a failed run leaves the file
// where it was.
TEST(FilesOutOfMemory, ReplacingAndKeepingGiveOutOfMemory) {
    vorlanth::testing::TempFolder t;
    t.write("real", "old");
    const std::string link = (t.path / "a link").string();
    ASSERT_EQ(::symlink("real", link.c_str()), 0);
    fail_each_allocation([&] { return write_file_atomically(key, cwd(), link, std::string_view("new")); });
    const std::string real = (t.path / "real").string();
    fail_each_allocation([&]() -> Status {
        EXPECT_EQ(::access(real.c_str(), F_OK), 0);
        Result<std::string> kept = keep_aside(key, cwd(), link, KeptCopy::bad);
        if (!kept) return fail(kept.error());
        return {};
    });
    const Result<std::vector<unsigned char>> kept = read_file(cwd(), (t.path / "real.bad").string(), 100);
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->begin(), kept->end()), "new");
}

}
}
