// A run that runs out of memory at any one allocation, from its command line to its last
// output, never crashes: it ends with a line that names OutOfMemory (or goes on without
// what it could not make) and leaves no temporary behind.
#include "app/messages.hpp"
#include "app/one_area_pack.hpp"
#include "app/run.hpp"
#include "app/saves.hpp"
#include "base/failing_new.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;
using testing::failing_new;

// The names in a folder that start with a full stop (the temporaries, ".<name>.<digits>.part"),
// or with `hidden` false the others; sorted.
std::vector<std::string> names_in(const stdfs::path& folder, bool hidden) {
    std::vector<std::string> names;
    for (const stdfs::directory_entry& e : stdfs::directory_iterator(folder)) {
        const std::string name = e.path().filename();
        if (hidden == name.starts_with('.')) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RunMemory, EveryAllocationFailureEndsTheRunWithOutOfMemory) {
    testing::TempFolder t;
    testing::write_one_area_pack(t, "Small");
    std::string rows;
    for (int r = 0; r < 15; ++r) rows += std::string("        \"") + (r >= 13 ? "01" : "00") + "0000\",\n";
    t.write("pack/area-0.zon", ".{\n    .backdrop = 0x5C94FC,\n    .palettes = .{ .{ 0, 0x111111 } },\n"
                               "    .start = .{ .x = 8, .y = 176 },\n    .rows = .{\n" + rows + "    },\n}\n");
    const std::string pack = (t.path / "pack").string();
    const stdfs::path out = t.path / "out";
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> outputs;  // what a whole run leaves in `out`
    } cases[] = {
        {"a map", {"--pack", pack, "--map", (out / "map.png").string()}, {"map.png"}},
        {"a scripted run",
         {"--pack", pack, "--script", "r20 jr10", "--hashes", (out / "hashes.txt").string(), "--shot",
          (out / "shot.png").string()},
         {"hashes.txt", "shot.png"}},
    };
    for (const Case& c : cases) {
        stdfs::create_directory(out);
        const std::vector<std::string_view> args(c.args.begin(), c.args.end());
        for (long fail_at = 1;; ++fail_at) {
            Problem problem;
            failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
            const Status status = run_program(args, Environment{}, problem);
            const bool cut_short = failing_new.count >= fail_at;
            failing_new.armed = false;
            if (!cut_short) {
                EXPECT_TRUE(status) << c.name << ": " << problem.text;
                EXPECT_EQ(names_in(out, false), c.outputs) << c.name;
                break;
            }
            if (!status) {
                // The line main prints: the run's own ("cannot write <file>: OutOfMemory"),
                // or "vorlanth: OutOfMemory".
                const std::string line = problem.set ? problem.text : error_name_line(status.error());
                EXPECT_NE(line.find("OutOfMemory"), std::string::npos) << c.name << ", allocation " << fail_at;
            }
            // An output finished before the failure stays whole; none is left half written.
            ASSERT_EQ(names_in(out, true), std::vector<std::string>{}) << c.name << ", allocation " << fail_at;
        }
        stdfs::remove_all(out);
    }
}

// The user's files with each allocation failing in turn, from the opening of the data
// folder through the reading of settings.zon to its writing: the run goes on (a file not written is a warning
// that names OutOfMemory, a progress path not made leaves the progress unkept), and
// settings.zon holds its old text or the new one, with no temporary beside it.
TEST(RunMemory, UserFilesThatFindNoMemoryAreWarnings) {
    testing::TempFolder t;
    // A path too long for a string's own buffer, so that each file call allocates.
    const std::string data = (t.path / "a data folder with a long name").string();
    const std::optional<std::string> data_folder = data;
    for (long fail_at = 1;; ++fail_at) {
        stdfs::remove_all(data);
        t.write("a data folder with a long name/settings.zon", "old");
        Problem problem;
        failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
        bool written = false;
        {
            Saves saves = open_user_files(data_folder, std::nullopt, problem);
            (void)read_zon_file(saves, "settings.zon", problem);
            written = write_user_file(saves, "settings.zon", "new", problem);
        }
        const bool cut_short = failing_new.count >= fail_at;
        failing_new.armed = false;
        EXPECT_FALSE(problem.set) << "allocation " << fail_at;
        EXPECT_EQ(names_in(data, true), std::vector<std::string>{}) << "allocation " << fail_at;
        const std::string text = testing::read_whole(stdfs::path(data) / "settings.zon");
        if (!cut_short) {
            EXPECT_TRUE(written);
            EXPECT_EQ(text, "new");
            EXPECT_EQ(problem.warnings, "");
            return;
        }
        EXPECT_TRUE(text == "old" || text == "new") << "allocation " << fail_at;
        if (!written || !problem.warnings.empty()) {
            EXPECT_NE(problem.warnings.find("OutOfMemory"), std::string::npos) << "allocation " << fail_at;
        }
    }
}

}
}
