// A scripted run through the keep of the built-in pack (level 1-4): over the lava, along
// the upper road past its checkpoints, over the boss onto the axe, through the bridge's
// collapse and the walk to the end room. The sanitizer build gives the same hash lines as
// the normal one.
#include "app/process.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

using testing::TempFolder;

constexpr const char* keep_script =
    "xr60 jxr25 xr40 jxr20 xr40 jxr14 r10 r4 jr18 n2 r7 jr25 r200 xr30 jxr25 xr40 xr12 jxr25 xr11 "
    "jxr25 n40 r30 n15 rx54 rjx26 n300";

testing::ProcessResult run_keep(const TempFolder& t, const std::string& hashes, const std::string& exe) {
    const std::vector<std::string> args = {"--data", (t.path / "data").string(), "--area", "4",
                                           "--script", keep_script, "--hashes", hashes};
    return testing::run_program_file(exe, args, {{}, t.path.string()});
}

TEST(KeepRun, BothBuildsGiveTheSameLines) {
    TempFolder t;
    const auto here = run_keep(t, "here.txt", VORLANTH_EXE);
    ASSERT_EQ(here.status, 0) << here.err;
    const std::string lines = testing::read_whole(t.path / "here.txt");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1098) << "one line a step";

    const std::string other = VORLANTH_OTHER_BUILD_EXE;
    if (other.empty()) GTEST_SKIP() << "no other build named";
    const auto there = run_keep(t, "there.txt", other);
    ASSERT_EQ(there.status, 0) << there.err;
    EXPECT_EQ(lines, testing::read_whole(t.path / "there.txt"));
}

}
}
