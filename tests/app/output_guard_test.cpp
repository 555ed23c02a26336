// The output guard on the pack an import writes and on the data folder's own files: every
// member the importer can write, and every name the game gives in the data folder, is an
// input of the run, whether the folder is there yet or not; no other name is.
#include "app/output_guard.hpp"

#include "pack/member_names.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;
using testing::TempFolder;

// Whether a --shot over `output` is refused as an input of a run on `data` (an import of
// my.nes into it, by default).
bool refused_as_input(const std::string& data, const std::string& output, bool import = true) {
    std::vector<std::string_view> args{"--data", data, "--shot", output};
    if (import) args.insert(args.end(), {"--import", "my.nes"});
    const std::optional<Options> options = parse_options(args);
    EXPECT_TRUE(options) << output;
    if (!options) return false;
    Problem problem;
    const Result<RunTool> tool = choose_tool(*options, problem);
    EXPECT_TRUE(tool) << output << ": " << problem.text;
    if (!tool) return false;
    const Status s = refuse_outputs_over_inputs(*tool, inputs_before_work(*options, data), problem);
    EXPECT_TRUE(s || s.error() == Error::SameAsInput) << output << ": " << error_name(s.error());
    return !s;
}

TEST(OutputGuard, EveryMemberOfThePackAnImportWritesIsAnInput) {
    TempFolder t;
    const std::string data = (t.path / "data").string();
    const std::string pack = data + "/packs/my/";
    std::vector<std::pair<std::string, bool>> cases;
    for (std::string_view name : pack::member_names) cases.emplace_back(pack + std::string(name), true);
    for (size_t area : {0, 1, 42}) cases.emplace_back(pack + pack::area_member_name(area), true);
    cases.emplace_back(pack + "notes.txt", false);
    cases.emplace_back(pack + "pack.zon.kept", false);
    cases.emplace_back(data + "/packs/other/pack.zon", false);
    cases.emplace_back(data + "/tiles.png", false);
    for (const bool folder_there : {false, true}) {
        if (folder_there) stdfs::create_directories(pack);
        for (const auto& [output, is_input] : cases)
            EXPECT_EQ(refused_as_input(data, output), is_input) << output << (folder_there ? "" : ", no folder yet");
    }
}

// The data folder's own files are refused as outputs whether they are there or not, by the
// names the game gives them, and no other name is.
TEST(OutputGuard, OnlyTheNamesTheGameGivesInTheDataFolderAreItsOwn) {
    TempFolder t;
    const std::string data = (t.path / "data").string();
    const std::pair<const char*, bool> cases[] = {
        {"settings.zon", true},
        {"settings.zon.bad", true},
        {"settings.zon.bad.1", true},
        {"settings.zon.bad.999", true},
        {"settings.zon.changed", true},
        {"settings.zon.changed.12", true},
        {"saves", true},
        {"saves/builtin.zon", true},
        {"saves/anything/at/all.png", true},
        {"settings.zon.1", false},
        {"settings.zon.bad.changed", false},
        {"settings.zon.changed.bad", false},
        {"settings.zon.bad.0", false},
        {"settings.zon.bad.01", false},
        {"settings.zon.bad.1000", false},
        {"settings.zon.bad.", false},
        {"settings.zon.bad.-1", false},
        {"settings.zon.bad.1x", false},
        {"settings.zon.badly", false},
        {"settings.zon.png", false},
        {"settings.zonk", false},
        {"shot.png", false},
        {"savesx", false},
    };
    for (const bool folder_there : {false, true}) {
        if (folder_there) stdfs::create_directories(t.path / "data");
        for (const auto& [name, own] : cases)
            EXPECT_EQ(refused_as_input(data, data + "/" + name, false), own) << name << (folder_there ? "" : ", no folder yet");
    }
}

}
}
