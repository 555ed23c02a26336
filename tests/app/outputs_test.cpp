// The files the tools write: whole or not at all. A tool that cannot finish its file (the
// file grows past the size limit, the folder is read-only, the name is a folder) keeps an
// older file of that name as it was, leaves no temporary beside it and says so in one line
// naming the file and the cause.
#include "app/process.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;
using testing::TempFolder;

std::set<std::string> names_in(const stdfs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : stdfs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Each tool on the built-in pack; "-" stands for the output's path.
struct Tool {
    const char* name;
    std::vector<std::string> args;
};

std::vector<std::string> args_of(const Tool& tool, const std::string& data, const std::string& out) {
    std::vector<std::string> args{"--data", data};
    for (const std::string& a : tool.args) args.push_back(a == "-" ? out : a);
    return args;
}

const Tool tools[] = {
    {"--map", {"--map", "-"}},
    {"--gallery", {"--gallery", "-"}},
    {"--shot", {"--script", "r5", "--shot", "-"}},
    {"--color-swatch", {"--color-swatch", "-"}},
};

TEST(Outputs, AFileThatCannotBeFinishedKeepsTheOldOne) {
    struct Condition {
        const char* what;
        testing::RunEnvironment env;
        const char* error;
    };
    const Condition conditions[] = {
        {"a file size limit", {.vars = {}, .cwd = {}, .file_size_limit = 64}, "FileTooBig"},
        {"a read-only folder", {.vars = {}, .cwd = {}, .file_size_limit = {}, .obey_permissions = true}, "AccessDenied"},
    };
    for (const Tool& tool : tools) {
        for (const Condition& c : conditions) {
            TempFolder t;
            t.write("out/old.file", "the old contents");
            if (c.env.obey_permissions) ::chmod((t.path / "out").c_str(), 0555);
            // Relative names keep the message within the size limit of its own file.
            const std::string out = "out/old.file";
            testing::RunEnvironment env = c.env;
            env.cwd = t.path.string();
            const auto r = testing::run_vorlanth(args_of(tool, "data", out), env);
            ::chmod((t.path / "out").c_str(), 0755);
            const std::string what = std::string(tool.name) + " under " + c.what;
            EXPECT_EQ(r.status, 1) << what;
            EXPECT_EQ(r.err, "vorlanth: cannot write " + out + ": " + c.error + "\n") << what;
            EXPECT_EQ(testing::read_whole(t.path / out), "the old contents") << what;
            EXPECT_EQ(names_in(t.path / "out"), std::set<std::string>{"old.file"}) << what;
        }
    }
}

TEST(Outputs, AFolderOfThatNameIsRefusedAndAFinishedFileReplacesTheOld) {
    for (const Tool& tool : tools) {
        TempFolder t;
        stdfs::create_directories(t.path / "out" / "folder");
        t.write("out/old.file", "the old contents");
        const std::string folder = (t.path / "out" / "folder").string();
        const auto refused = testing::run_vorlanth(args_of(tool, (t.path / "data").string(), folder));
        EXPECT_EQ(refused.status, 1) << tool.name;
        EXPECT_EQ(refused.err, "vorlanth: cannot write " + folder + ": IsDir\n") << tool.name;

        const std::string out = (t.path / "out" / "old.file").string();
        const auto done = testing::run_vorlanth(args_of(tool, (t.path / "data").string(), out));
        EXPECT_EQ(done.status, 0) << tool.name << ": " << done.err;
        EXPECT_TRUE(testing::read_whole(out).starts_with("\x89PNG")) << tool.name;
        EXPECT_EQ(names_in(t.path / "out"), (std::set<std::string>{"folder", "old.file"})) << tool.name;
    }
}

}
}
