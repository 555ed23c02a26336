// A scripted run through the keep of the built-in pack (level 1-4) with the level's
// finishing script: over the lava, along the upper road past its checkpoints, over the
// boss onto the axe, through the bridge's collapse, the walk to the end room and its
// message, to the halt. The sanitizer build gives the same hash lines as the normal one.
#include "app/process.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

using testing::TempFolder;

constexpr const char* keep_script = VORLANTH_SOURCE_DIR "/tests/builtin/finish/1-4.txt";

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
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1534) << "one line a step until the halt";

    const std::string other = VORLANTH_OTHER_BUILD_EXE;
    if (other.empty()) GTEST_SKIP() << "no other build named";
    const auto there = run_keep(t, "there.txt", other);
    ASSERT_EQ(there.status, 0) << there.err;
    EXPECT_EQ(lines, testing::read_whole(t.path / "there.txt"));
}

}
}
