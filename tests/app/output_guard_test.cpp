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

// The data folder's own files are refused by the place an output really lands in: through
// links to the data folder, to saves/ or to saves/packs/, link chains and relative links,
// and beside the file a linked settings.zon or a linked progress file (of any pack) leads
// to, where the game keeps its copies; whether they are there yet or not. A name beside
// them that is no file of the game's is written.
TEST(OutputGuard, TheDataFolderOwnFilesAreRefusedWhereverAPathLandsThem) {
    TempFolder t;
    const auto write = [&](const char* name) { t.write(name, ".{}"); };
    const auto link = [&](const char* target, const char* name) {
        stdfs::create_directories((t.path / name).parent_path());
        stdfs::create_symlink(target, t.path / name);
    };
    for (const char* name : {"d/settings.zon", "d/saves/builtin.zon", "d/saves/packs/mine.zon", "dot/settings.zon",
                             "keep/linked.zon", "real/saves/builtin.zon"})
        write(name);
    stdfs::create_directories(t.path / "d2/saves/packs");
    stdfs::create_directories(t.path / "elsewhere");
    stdfs::create_directories(t.path / "packsreal");
    stdfs::create_directories(t.path / "dot6");
    link("../d/saves/packs", "lnk/pk");
    link("../d/saves", "lnk/sv");
    link("c2", "lnk/c1");
    link("../d/saves", "lnk/c2");
    link("d", "dl");
    link("../dot/settings.zon", "d2/settings.zon");
    link("../../../keep/linked.zon", "d2/saves/packs/linked.zon");
    link("../real/saves", "d4/saves");
    link("../../packsreal", "d5/saves/packs");
    link("../dot6/settings.zon", "d6/settings.zon");
    link("d/saves/new.png", "dangling.png");
    link("../elsewhere", "d/other");
    stdfs::create_hard_link(t.path / "d/saves/packs/mine.zon", t.path / "hard.zon");
    const struct {
        const char* data;
        const char* output;
        bool refused;
    } cases[] = {
        {"d", "lnk/pk/mine.zon", true},
        {"d", "lnk/pk/new.zon", true},
        {"d", "lnk/sv/builtin.zon", true},
        {"d", "lnk/sv/x.png", true},
        {"d", "lnk/c1/packs/mine.zon", true},
        {"d", "lnk/c1", true},
        {"dl", "d/saves/packs/new.zon", true},
        {"dl", "d/settings.zon.bad.3", true},
        {"d", "dl/settings.zon.changed", true},
        {"lnk/sv/..", "d/settings.zon", true},
        {"d2", "dot/settings.zon", true},
        {"d2", "dot/settings.zon.bad", true},
        {"d2", "dot/settings.zon.changed", true},
        {"d2", "dot/settings.zon.bad.2", true},
        {"d2", "keep/linked.zon", true},
        {"d2", "keep/linked.zon.bad", true},
        {"d2", "keep/linked.zon.changed.7", true},
        {"d4", "real/saves/builtin.zon", true},
        {"d4", "real/saves/packs/new.zon", true},
        {"d5", "packsreal/new.zon", true},
        {"d6", "dot6/settings.zon", true},
        {"d6", "dot6/settings.zon.changed.1", true},
        {"d", "hard.zon", true},
        {"d", "dangling.png", true},
        {"d", "d/shot.png", false},
        {"d", "lnk/pk/../../shot.png", false},
        {"d", "lnk/sv/../settings.zon.1", false},
        {"d", "d/other/shot.png", false},
        {"d2", "dot/shot.png", false},
        {"d2", "dot/settings.zon.bad.0", false},
        {"d2", "keep/other.zon", false},
        {"d2", "keep/linked.zon.1", false},
        {"d4", "real/shot.png", false},
        {"d6", "dot6/shot.png", false},
    };
    for (const auto& c : cases) {
        const std::string data = (t.path / c.data).string(), output = (t.path / c.output).string();
        EXPECT_EQ(refused_as_input(data, output, false), c.refused) << "--data " << c.data << " --shot " << c.output;
    }
}

}
}
