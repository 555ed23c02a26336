// The output guard: an output is refused where it would land on a file the game reads,
// writes or keeps (by where it really lands, any route to it), and on nothing else; and it
// is written where it was checked, whatever the links say by then.
#include "app/guard/output_guard.hpp"

#include "app/output_at.hpp"
#include "pack/member_names.hpp"
#include "process.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;
using testing::TempFolder;

// What becomes of a --shot over `output` in a run on `data` (an import of my.nes into it,
// when asked): none where it is written, else the error it is refused with.
std::optional<Error> refusal(const std::string& data, const std::string& output, bool import = false) {
    std::vector<std::string_view> args{"--data", data, "--shot", output};
    if (import) args.insert(args.end(), {"--import", "my.nes"});
    const std::optional<Options> options = parse_options(args);
    EXPECT_TRUE(options) << output;
    if (!options) return Error::BadOptions;
    Problem problem;
    const Result<RunTool> tool = choose_tool(*options, problem);
    EXPECT_TRUE(tool) << output << ": " << problem.text;
    if (!tool) return tool.error();
    fs::Lookups names;
    const DataFolder held = hold_data_folder(names, data);
    const Result<CheckedOutputs> checked =
        check_outputs(*tool, inputs_before_work(*options, &held, names), names, problem);
    if (checked) return std::nullopt;
    return checked.error();
}

constexpr std::optional<Error> written = std::nullopt;
constexpr std::optional<Error> own = Error::SameAsInput;

// An import replaces its pack's folder whole: where it is there, every name in it is an
// input; where it is not, no output can be written into it yet.
TEST(OutputGuard, EveryNameInThePackFolderAnImportReplacesIsAnInput) {
    TempFolder t;
    const std::string data = (t.path / "data").string();
    const std::string pack = data + "/packs/my/";
    stdfs::create_directories(data);
    std::vector<std::string> names;
    for (std::string_view name : pack::member_names) names.emplace_back(name);
    for (size_t area : {0, 1, 42}) names.push_back(pack::area_member_name(area));
    names.insert(names.end(), {"notes.txt", "pack.zon.kept"});
    for (const bool folder_there : {false, true}) {
        if (folder_there) stdfs::create_directories(pack);
        for (const std::string& name : names)
            EXPECT_EQ(refusal(data, pack + name, true), folder_there ? own : Error::FileNotFound) << name;
    }
    stdfs::create_directories(data + "/packs/other");
    EXPECT_EQ(refusal(data, data + "/packs/other/pack.zon", true), written);
    EXPECT_EQ(refusal(data, data + "/tiles.png", true), written);
    EXPECT_EQ(refusal(data, pack + "notes.txt", false), written) << "no import: the folder is no input";
}

// The names the game gives in the data folder, saves/ and saves/packs/ are its own, and no
// other name there is.
TEST(OutputGuard, OnlyTheNamesTheGameGivesInTheDataFolderAreItsOwn) {
    TempFolder t;
    const std::string data = (t.path / "data").string();
    stdfs::create_directories(data + "/saves/packs");
    const std::pair<const char*, std::optional<Error>> cases[] = {
        {"settings.zon", own},
        {"settings.zon.bad", own},
        {"settings.zon.bad.1", own},
        {"settings.zon.bad.999", own},
        {"settings.zon.changed", own},
        {"settings.zon.changed.12", own},
        {"saves/builtin.zon", own},
        {"saves/builtin.zon.changed.3", own},
        {"saves/packs/mine.zon", own},
        {"saves/packs/new.zon", own},
        {"saves/packs/a b.zon.bad.2", own},
        {"saves/packs/x.zon.zon", own},
        {"settings.zon.1", written},
        {"settings.zon.bad.changed", written},
        {"settings.zon.changed.bad", written},
        {"settings.zon.bad.0", written},
        {"settings.zon.bad.01", written},
        {"settings.zon.bad.1000", written},
        {"settings.zon.bad.", written},
        {"settings.zon.bad.-1", written},
        {"settings.zon.bad.1x", written},
        {"settings.zon.badly", written},
        {"settings.zon.png", written},
        {"settings.zonk", written},
        {"shot.png", written},
        {"savesx", written},
        {"saves/shot.png", written},
        {"saves/builtin.zon.1", written},
        {"saves/settings.zon", written},
        {"saves/packs/.zon", written},
        {"saves/packs/mine.zonk", written},
        {"saves/packs/notes.txt", written},
        {"saves/packs", own},
        {"saves", own},
        {"saves/", own},
        {"saves/packs/.", own},
        {"saves/..", Error::IsDir},
    };
    for (const auto& [name, refused] : cases) EXPECT_EQ(refusal(data, data + "/" + name), refused) << name;
    // The folders the game makes, where they are not there yet.
    stdfs::remove_all(data + "/saves/packs");
    EXPECT_EQ(refusal(data, data + "/saves/packs"), own);
    stdfs::remove_all(data + "/saves");
    EXPECT_EQ(refusal(data, data + "/saves"), own);
    EXPECT_EQ(refusal(data, data + "/saves/builtin.zon"), Error::FileNotFound);
    stdfs::remove_all(data);
    EXPECT_EQ(refusal(data, data + "/settings.zon"), Error::FileNotFound);
}

// An output that is one of the run's inputs or the game's own is refused as such before it
// is refused for what else stops it: a folder of the game's (IsDir otherwise), a folder
// given as the script, and a path through a file of the game's or the script as if it were
// a folder (NotDir otherwise). What is no input keeps its own cause.
TEST(OutputGuard, AnInputIsRefusedAsOneBeforeItIsRefusedAsAFolder) {
    TempFolder t;
    t.write("d/settings.zon", ".{}\n");
    t.write("d/saves/builtin.zon", ".{}\n");
    t.write("d/saves/packs/mine.zon", ".{}\n");
    t.write("script.txt", "r1\n");
    t.write("d/shot.png", "a picture");
    stdfs::create_directories(t.path / "d/saves/packs/p.zon");
    stdfs::create_directories(t.path / "d/settings.zon.bad");
    stdfs::create_directories(t.path / "sd");
    stdfs::create_directories(t.path / "other");
    stdfs::create_symlink("d/settings.zon", t.path / "to-settings");
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"--shot", "d/saves"}, "cannot write d/saves: SameAsInput"},
        {{"--shot", "d/saves/"}, "cannot write d/saves/: SameAsInput"},
        {{"--shot", "d/saves/packs"}, "cannot write d/saves/packs: SameAsInput"},
        {{"--script", "sd", "--shot", "sd"}, "cannot write sd: SameAsInput"},
        {{"--script", "sd", "--shot", "sd", "--hashes", "sd"}, "cannot write sd: SameAsInput"},
        {{"--script", "r1", "--shot", "other", "--hashes", "d/saves"}, "cannot write d/saves: SameAsInput"},
        {{"--shot", "d/settings.zon/x.png"}, "cannot write d/settings.zon/x.png: SameAsInput"},
        {{"--shot", "to-settings/x.png"}, "cannot write to-settings/x.png: SameAsInput"},
        {{"--shot", "d/saves/packs/mine.zon/x.png"}, "cannot write d/saves/packs/mine.zon/x.png: SameAsInput"},
        // A folder at a name of the game's, with a slash or without.
        {{"--shot", "d/saves/packs/p.zon"}, "cannot write d/saves/packs/p.zon: SameAsInput"},
        {{"--shot", "d/saves/packs/p.zon/"}, "cannot write d/saves/packs/p.zon/: SameAsInput"},
        {{"--shot", "d/saves/packs/p.zon/."}, "cannot write d/saves/packs/p.zon/.: SameAsInput"},
        {{"--shot", "d/settings.zon.bad"}, "cannot write d/settings.zon.bad: SameAsInput"},
        {{"--shot", "d/settings.zon.bad//"}, "cannot write d/settings.zon.bad//: SameAsInput"},
        {{"--script", "script.txt", "--shot", "script.txt/x.png"}, "cannot write script.txt/x.png: SameAsInput"},
        {{"--script", "script.txt", "--shot", "x.png", "--hashes", "script.txt/h"},
         "cannot write script.txt/h: SameAsInput"},
        {{"--shot", "d"}, "cannot write d: IsDir"},
        {{"--shot", "other"}, "cannot write other: IsDir"},
        {{"--shot", "other/"}, "cannot write other/: IsDir"},
        {{"--shot", "d/saves/.."}, "cannot write d/saves/..: IsDir"},
        {{"--shot", "d/shot.png/x.png"}, "cannot write d/shot.png/x.png: NotDir"},
        {{"--shot", "d/saves/packs/new.zon/x.png"}, "cannot write d/saves/packs/new.zon/x.png: FileNotFound"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--data", "d"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const testing::ProcessResult r = testing::run_vorlanth(args, {.vars = {}, .cwd = t.path.string()});
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.err, std::string("vorlanth: ") + c.line + "\n");
    }
}

// The data folder's own files are refused by the place an output really lands in: through
// links to the data folder, to saves/ or to saves/packs/, link chains and relative links,
// hard links, and beside the file a linked settings.zon or a linked progress file (of any
// pack) leads to, where the game keeps its copies. Links in saves/ that lead elsewhere make
// nothing there the game's.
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
    link("/", "d/saves/packs/root");
    link("../../elsewhere", "d/saves/away");
    link("..", "d7/saves");
    stdfs::create_hard_link(t.path / "d/saves/packs/mine.zon", t.path / "hard.zon");
    const struct {
        const char* data;
        const char* output;
        std::optional<Error> refused;
    } cases[] = {
        {"d", "lnk/pk/mine.zon", own},
        {"d", "lnk/pk/new.zon", own},
        {"d", "lnk/sv/builtin.zon", own},
        {"d", "lnk/c1/packs/mine.zon", own},
        {"d", "lnk/c1", own},
        {"dl", "d/saves/packs/new.zon", own},
        {"dl", "d/settings.zon.bad.3", own},
        {"d", "dl/settings.zon.changed", own},
        {"lnk/sv/..", "d/settings.zon", own},
        {"d2", "dot/settings.zon", own},
        {"d2", "dot/settings.zon.bad", own},
        {"d2", "dot/settings.zon.changed", own},
        {"d2", "dot/settings.zon.bad.2", own},
        {"d2", "keep/linked.zon", own},
        {"d2", "keep/linked.zon.bad", own},
        {"d2", "keep/linked.zon.changed.7", own},
        {"d4", "real/saves/builtin.zon", own},
        {"d4", "real/saves/packs/new.zon", Error::FileNotFound},
        {"d5", "packsreal/new.zon", own},
        {"d6", "dot6/settings.zon", own},
        {"d6", "dot6/settings.zon.changed.1", own},
        {"d", "hard.zon", own},
        {"d7", "builtin.zon", own},
        {"d7", "d7/settings.zon", own},
        {"d", "lnk/sv/x.png", written},
        {"d", "dangling.png", written},
        {"d", "d/shot.png", written},
        {"d", "lnk/pk/../../shot.png", written},
        {"d", "lnk/sv/../settings.zon.1", written},
        {"d", "d/other/shot.png", written},
        {"d", "elsewhere/new.zon", written},
        {"d", "d/saves/away/builtin.zon", written},
        {"d2", "dot/shot.png", written},
        {"d2", "dot/settings.zon.bad.0", written},
        {"d2", "keep/other.zon", written},
        {"d2", "keep/linked.zon.1", written},
        {"d4", "real/shot.png", written},
        {"d6", "dot6/shot.png", written},
        {"d7", "shot.png", written},
    };
    for (const auto& c : cases) {
        const std::string data = (t.path / c.data).string(), output = (t.path / c.output).string();
        EXPECT_EQ(refusal(data, output), c.refused) << "--data " << c.data << " --shot " << c.output;
    }
    // A link to the root in saves/packs makes no output anywhere the game's: one on a path
    // up to the root and down again (to the test's own folder: "/tmp/../tmp/<it>/shot.png")
    // is written.
    const stdfs::path own = stdfs::canonical(t.path);
    const std::string through_root = "/" + std::next(own.begin())->string() + "/../" + own.relative_path().string();
    EXPECT_EQ(refusal((t.path / "d").string(), through_root + "/shot.png"), written);
}

// An output goes where it was checked: a link re-pointed, or a folder on its way moved,
// after the check takes nothing there.
TEST(OutputGuard, AnOutputIsWrittenWhereItWasChecked) {
    TempFolder t;
    t.write("d/settings.zon", "kept");
    t.write("d/saves/builtin.zon", "kept too");
    stdfs::create_directories(t.path / "out");
    stdfs::create_symlink("out/x.png", t.path / "L");
    stdfs::create_directory_symlink("out", t.path / "O");
    const std::string data = (t.path / "d").string(), file_link = (t.path / "L").string(),
                      folder_link = (t.path / "O/builtin.zon").string();
    const std::optional<Options> options =
        parse_options(std::vector<std::string_view>{"--data", data, "--map", file_link});
    ASSERT_TRUE(options);
    Problem problem;
    const Result<RunTool> tool = choose_tool(*options, problem);
    ASSERT_TRUE(tool);
    fs::Lookups names;
    const DataFolder held = hold_data_folder(names, data);
    Result<CheckedOutputs> checked = check_outputs(*tool, inputs_before_work(*options, &held, names), names, problem);
    ASSERT_TRUE(checked) << problem.text;
    Result<CheckedOutput> one = testing::output_at(folder_link);
    ASSERT_TRUE(one);
    // Between the check and the write, both links now lead to the game's files.
    stdfs::remove(t.path / "L");
    stdfs::create_symlink("d/settings.zon", t.path / "L");
    stdfs::remove(t.path / "O");
    stdfs::create_directory_symlink("d/saves", t.path / "O");
    for (CheckedOutput* output : {&std::get<ToolOutputs<Tool::map, CheckedOutput>>(*checked).get<&Options::map>(), &*one}) {
        Result<fs::OutputFile> out = fs::create_output(output->target);
        ASSERT_TRUE(out) << output->path;
        ASSERT_TRUE(fs::write_output(*out, std::string_view("picture")));
        ASSERT_TRUE(fs::finish_output(*out));
    }
    EXPECT_EQ(testing::read_whole(t.path / "d/settings.zon"), "kept");
    EXPECT_EQ(testing::read_whole(t.path / "d/saves/builtin.zon"), "kept too");
    EXPECT_EQ(testing::read_whole(t.path / "out/x.png"), "picture");
    EXPECT_EQ(testing::read_whole(t.path / "out/builtin.zon"), "picture");
    EXPECT_TRUE(stdfs::is_symlink(t.path / "L"));
}

// The whole program, with the link re-pointed in the instant after the check (a preloaded
// library does it as the check's trial temporary is removed): the shot lands where the
// link led when it was checked, and settings.zon stays as it was.
TEST(OutputGuard, ALinkRepointedAfterTheCheckTakesNothingOfTheGames) {
    TempFolder t;
    t.write("d/settings.zon", ".{}\n");
    stdfs::create_directories(t.path / "out");
    stdfs::create_symlink("out/x.png", t.path / "L");
    const std::string link = (t.path / "L").string();
    const testing::ProcessResult r = testing::run_vorlanth(
        {"--data", (t.path / "d").string(), "--script", "r30", "--shot", link},
        {.vars = {std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS,
                  "VORLANTH_TEST_RELINK=" + link + "=" + (t.path / "d/settings.zon").string()},
         .cwd = std::nullopt});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::read_whole(t.path / "d/settings.zon"), ".{}\n");
    EXPECT_TRUE(stdfs::exists(t.path / "out/x.png"));
    EXPECT_EQ(stdfs::read_symlink(t.path / "L"), t.path / "d/settings.zon") << "the link was re-pointed";
}

// An output's path is followed once: what the file is and where it lands are one answer,
// the link as the look that found it read it. Here the link is re-pointed from a new file
// to the script right after the first look at it (a preloaded library does it): the shot
// goes where the link led at that look, and the script stays as it was.
TEST(OutputGuard, AnOutputIsWhatItsPathLeadsToWhenFollowedOnce) {
    TempFolder t;
    t.write("d/settings.zon", ".{}\n");
    t.write("s", "r3");
    stdfs::create_directories(t.path / "out");
    stdfs::create_symlink("out/x.png", t.path / "L");
    const std::string link = (t.path / "L").string(), script = (t.path / "s").string();
    const testing::ProcessResult r = testing::run_vorlanth(
        {"--data", (t.path / "d").string(), "--script", script, "--shot", link},
        {.vars = {std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS, "VORLANTH_TEST_RELINK_AT_LOOK=" + link + "=" + script},
         .cwd = std::nullopt});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(testing::read_whole(t.path / "out/x.png").starts_with("\x89PNG"));
    EXPECT_EQ(testing::read_whole(t.path / "s"), "r3");
    EXPECT_EQ(stdfs::read_symlink(t.path / "L"), script) << "the link was re-pointed";
}

// The game's files in the data folders d and d2 of a test, each with its text and its
// inode, to tell after a run whether any was replaced.
struct KeptFile {
    stdfs::path path;
    std::string text;
    ino_t inode = 0;
};

std::vector<KeptFile> make_game_files(const TempFolder& t) {
    std::vector<KeptFile> kept;
    for (const char* folder : {"d", "d2"}) {
        for (const char* file : {"settings.zon", "saves/builtin.zon", "saves/packs/p.zon"}) {
            KeptFile k{t.path / folder / file, std::string(".{} // ") + folder + "/" + file + "\n"};
            t.write(stdfs::path(folder) / file, k.text);
            struct stat st {};
            EXPECT_EQ(::stat(k.path.c_str(), &st), 0);
            k.inode = st.st_ino;
            kept.push_back(k);
        }
    }
    return kept;
}

void expect_kept(const std::vector<KeptFile>& kept, const std::string& at) {
    for (const KeptFile& k : kept) {
        struct stat now {};
        ASSERT_EQ(::stat(k.path.c_str(), &now), 0) << k.path << " gone; " << at;
        EXPECT_EQ(now.st_ino, k.inode) << k.path << " replaced; " << at;
        EXPECT_EQ(testing::read_whole(k.path), k.text) << at;
    }
}

// A run with the data folder behind the link dl (to d2), which a preloaded library turns to
// d before the run's `turns` ("n": the n-th call that looks a name up; "n,m": and back to
// d2 before the m-th). Gives the run and whether the link was turned at all (a run that
// makes fewer than n calls is not).
struct TurnedRun {
    testing::ProcessResult run;
    bool turned = false;
};

TurnedRun run_with_data_link_turned(const TempFolder& t, const char* option, const std::string& output,
                                    const std::string& turns) {
    const stdfs::path mark = t.path / "turned";
    const testing::ProcessResult r = testing::run_vorlanth(
        {"--data", "dl", "--script", "n1", option, "dl/" + output},
        {.vars = {std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS, "VORLANTH_TEST_RELINK=" + (t.path / "dl").string() + "=d",
                  "VORLANTH_TEST_RELINK_AT=" + turns, "VORLANTH_TEST_TURNED=" + mark.string()},
         .cwd = t.path.string()});
    return {r, stdfs::exists(mark)};
}

// The data folder behind a link, which a preloaded library re-points from one data folder
// (d2) to another (d) before the n-th call of the run that looks a name up, for every n in
// turn until a run makes fewer calls than n: the data folder and an output through the link
// are one folder, so an output aimed at the game's settings or progress file is refused
// whatever the instant, and neither folder's files are replaced; an output of the user's
// own lands in one of the two folders.
TEST(OutputGuard, ADataFolderLinkRepointedAtAnyInstantReplacesNothingOfTheGames) {
    const struct {
        const char* option;
        const char* output;
        bool the_games;
    } cases[] = {
        {"--shot", "settings.zon", true},  {"--shot", "saves/builtin.zon", true},
        {"--hashes", "settings.zon", true}, {"--hashes", "saves/builtin.zon", true},
        {"--shot", "shot.png", false},      {"--hashes", "hashes.txt", false},
    };
    for (const auto& c : cases) {
        int instants = 0;
        for (int n = 1;; ++n) {
            TempFolder t;
            const std::vector<KeptFile> kept = make_game_files(t);
            stdfs::create_directory_symlink("d2", t.path / "dl");
            const TurnedRun turned = run_with_data_link_turned(t, c.option, c.output, std::to_string(n));
            // Every instant of the run was tried.
            if (!turned.turned) break;
            const testing::ProcessResult& r = turned.run;
            ++instants;
            const std::string at = std::string(c.option) + " dl/" + c.output + ", re-pointed before call " +
                                   std::to_string(n) + ": " + r.err;
            expect_kept(kept, at);
            if (c.the_games) {
                EXPECT_EQ(r.status, 1) << at;
                EXPECT_EQ(r.err, "vorlanth: cannot write dl/" + std::string(c.output) + ": SameAsInput\n") << at;
            } else {
                EXPECT_EQ(r.status, 0) << at;
                EXPECT_NE(stdfs::exists(t.path / "d" / c.output), stdfs::exists(t.path / "d2" / c.output)) << at;
            }
        }
        EXPECT_GT(instants, 5) << c.option << " " << c.output << ": the link was re-pointed in so few runs";
    }
}

// The data folder's link turned away (dl from d2 to d) and back, at two instants of the run:
// the run looks each name up once, so the data folder and an output through the link are
// one folder however often the link turns, and an output aimed at the game's settings is
// refused, with neither folder's files replaced. Every instant n of the run is tried, with
// the turn back 1, 3, 9, ... calls after it, up to the run's last call: about 50 runs, where
// the whole square of pairs takes 130, and each n meets a turn back near its own instant
// and one late, before the run's last looks, which is where one slipped through.
TEST(OutputGuard, ADataFolderLinkTurnedAwayAndBackLeadsTheRunToOneFolder) {
    int pairs = 0;
    for (int n = 1;; ++n) {
        bool turned_at_n = false;
        for (int gap = 1;; gap *= 3) {
            TempFolder t;
            const std::vector<KeptFile> kept = make_game_files(t);
            stdfs::create_directory_symlink("d2", t.path / "dl");
            const std::string turns = std::to_string(n) + "," + std::to_string(n + gap);
            const TurnedRun turned = run_with_data_link_turned(t, "--shot", "settings.zon", turns);
            turned_at_n = turned.turned;
            // Left turned: the run made fewer calls than n + gap (none: fewer than n).
            if (!turned.turned || stdfs::read_symlink(t.path / "dl") == "d") break;
            ++pairs;
            const std::string at = "turned at calls " + turns + ": " + turned.run.err;
            expect_kept(kept, at);
            EXPECT_EQ(turned.run.status, 1) << at;
            EXPECT_EQ(turned.run.err, "vorlanth: cannot write dl/settings.zon: SameAsInput\n") << at;
        }
        if (!turned_at_n) break;
    }
    EXPECT_GT(pairs, 20) << "the link was turned away and back in so few runs";
}

// Inputs named through the link Dl (to A), beside an output through Dl2 (to B) with the
// name of one of them; a preloaded library turns Dl to B before the n-th call of the run
// that looks a name up, for every n until a run makes fewer calls. The run reads the files
// its check looked at: turned before that look, an input is the output's file, refused;
// turned after, the run still reads A's files, and B's are never read. So A's files are
// never replaced, and B's only by the output of a run that read A's. B's files are scripts
// of five steps or with a bad token, or no image: a run that read one would write five
// hash lines, or fail. (The image's run stops at the write of its pack, d/packs being a
// file, once the image is read: that keeps each run short.)
TEST(OutputGuard, AnInputsLinkTurnedAtAnyInstantLeadsTheReadToTheFileChecked) {
    struct InputFile {
        const char* name;
        std::string a, b;
    };
    const struct {
        const char* what;
        std::string exe;
        std::vector<std::string> args;
        std::vector<InputFile> files;  // in A and in B; the first is also the output (Dl2/<name>)
        bool packs_a_file;             // d/packs is a file
        int status;                    // of a run that read A's files, and its line
        std::string err;
        std::string output;  // B's first file after that run: "" for two hash lines
    } cases[] = {
        {"the scripts", VORLANTH_EXE,
         {"--data", "d", "--players", "2", "--script", "Dl/one.txt", "--script-two", "Dl/two.txt", "--hashes",
          "Dl2/one.txt"},
         {{"one.txt", "n2", "n5"}, {"two.txt", "r2", "q5"}}, false, 0, "", ""},
        {"the image", VORLANTH_SYNTHETIC_EXE,
         {"--data", "d", "--import", "Dl/game.nes", "--script", "n1", "--hashes", "Dl2/game.nes"},
         {{"game.nes", testing::read_whole(VORLANTH_SYNTHETIC_IMAGE), "mine"}}, true, 1,
         "vorlanth: cannot import Dl/game.nes: cannot write the pack: NotDir\n", "mine"},
    };
    const auto inode_of = [](const stdfs::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    for (const auto& c : cases) {
        const std::string refused = "vorlanth: cannot write Dl2/" + std::string(c.files[0].name) + ": SameAsInput\n";
        int instants = 0;
        for (int n = 1;; ++n) {
            TempFolder t;
            std::vector<ino_t> b_inodes;
            for (const InputFile& f : c.files) {
                t.write(stdfs::path("A") / f.name, f.a);
                t.write(stdfs::path("B") / f.name, f.b);
                b_inodes.push_back(inode_of(t.path / "B" / f.name));
            }
            if (c.packs_a_file) t.write("d/packs", "no folder");
            stdfs::create_directory_symlink("A", t.path / "Dl");
            stdfs::create_directory_symlink("B", t.path / "Dl2");
            const stdfs::path mark = t.path / "turned";
            const testing::ProcessResult r = testing::run_program_file(
                c.exe, c.args,
                {.vars = {std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS,
                          "VORLANTH_TEST_RELINK=" + (t.path / "Dl").string() + "=B",
                          "VORLANTH_TEST_RELINK_AT=" + std::to_string(n), "VORLANTH_TEST_TURNED=" + mark.string()},
                 .cwd = t.path.string()});
            // Every instant of the run was tried.
            if (!stdfs::exists(mark)) break;
            ++instants;
            const std::string at = std::string(c.what) + ", Dl turned before call " + std::to_string(n) + ": " + r.err;
            const bool read_a = r.err != refused;
            if (read_a) {
                EXPECT_EQ(r.status, c.status) << at;
                EXPECT_EQ(r.err, c.err) << at;
            } else {
                EXPECT_EQ(r.status, 1) << at;
            }
            for (size_t i = 0; i < c.files.size(); ++i) {
                const InputFile& f = c.files[i];
                EXPECT_EQ(testing::read_whole(t.path / "A" / f.name), f.a) << at;
                const std::string b = testing::read_whole(t.path / "B" / f.name);
                if (i == 0 && read_a && c.output.empty()) {
                    EXPECT_EQ(std::count(b.begin(), b.end(), '\n'), 2) << at << "; B's script was played";
                    continue;
                }
                EXPECT_EQ(b, i == 0 && read_a ? c.output : f.b) << at;
                if (!read_a) {
                    EXPECT_EQ(inode_of(t.path / "B" / f.name), b_inodes[i]) << at;
                }
            }
        }
        EXPECT_GT(instants, 5) << c.what << ": the link was turned in so few runs";
    }
}

// A pipe named as an output is opened only at the write, and only if it is still the file
// found: here the check of the hash file (its trial temporary) is the instant its name
// is made a link to the settings. The shot is refused and nothing of the game's is written.
TEST(OutputGuard, APipeReplacedAfterTheCheckIsNotWritten) {
    TempFolder t;
    t.write("d/settings.zon", ".{}\n");
    const std::string pipe = (t.path / "p").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const testing::ProcessResult r = testing::run_vorlanth(
        {"--data", (t.path / "d").string(), "--script", "r30", "--shot", pipe, "--hashes",
         (t.path / "h.txt").string()},
        {.vars = {std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS,
                  "VORLANTH_TEST_RELINK=" + pipe + "=" + (t.path / "d/settings.zon").string()},
         .cwd = std::nullopt});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: cannot write " + pipe + ": PathAlreadyExists\n");
    EXPECT_EQ(testing::read_whole(t.path / "d/settings.zon"), ".{}\n");
    EXPECT_FALSE(stdfs::exists(t.path / "h.txt")) << "both outputs new or none";
}

// A named pipe put in the place of the one found, after the check, is never opened: the
// run says PathAlreadyExists, and the pipe now at the name sees no writer come and go (a
// reader waits on it, so that an open for writing would not wait).
TEST(OutputGuard, APipePutInThePlaceOfTheOneFoundIsNotOpened) {
    TempFolder t;
    const std::string pipe = (t.path / "p").string(), other = (t.path / "q").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
    const int reader = ::open(other.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, other.c_str(), IN_CLOSE_WRITE), 0);
    const testing::ProcessResult r = testing::run_vorlanth(
        {"--data", (t.path / "d").string(), "--script", "r1", "--shot", pipe, "--hashes", (t.path / "h.txt").string()},
        {.vars = {std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS, "VORLANTH_TEST_MOVE=" + other + "=" + pipe},
         .cwd = std::nullopt});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: cannot write " + pipe + ": PathAlreadyExists\n");
    EXPECT_FALSE(stdfs::exists(other)) << "the pipe was moved";
    alignas(inotify_event) char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the pipe now at the name was opened for writing";
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_FALSE(stdfs::exists(t.path / "h.txt")) << "both outputs new or none";
    ::close(watch);
    ::close(reader);
}

// A link (to another name of the folder) put at an output's name before the n-th call of
// the run that looks a name up, for every n: the output replaces only what the run found
// at its name (an old file, a named pipe with a reader, or nothing), so the link always
// stays a link. Put there before the name is looked at, it is followed (the shot goes to
// the file it names); put there after, the run says "cannot write <file>:
// PathAlreadyExists", unless the pipe was open or the shot in place by then; and no
// temporary is left.
TEST(OutputGuard, ALinkPutAtAnOutputsNameStaysALink) {
    enum class Found : unsigned char { old_file, pipe, nothing };
    for (const Found found : {Found::old_file, Found::pipe, Found::nothing}) {
        const char* what = found == Found::old_file ? "an old file" : found == Found::pipe ? "a pipe" : "nothing";
        int instants = 0;
        for (int n = 1;; ++n) {
            TempFolder t;
            stdfs::create_directories(t.path / "o");
            const stdfs::path name = t.path / "o/x.png", mark = t.path / "turned";
            if (found == Found::old_file) t.write("o/x.png", "old");
            int reader = -1;
            if (found == Found::pipe) {
                ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
                // Open before the run, so that the run's open does not wait; the shot fits
                // in the pipe.
                reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(reader, 0);
            }
            const testing::ProcessResult r = testing::run_vorlanth(
                {"--data", "d", "--script", "n3", "--shot", "o/x.png"},
                {.vars = {std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS,
                          "VORLANTH_TEST_RELINK=" + name.string() + "=elsewhere.png",
                          "VORLANTH_TEST_RELINK_AT=" + std::to_string(n), "VORLANTH_TEST_TURNED=" + mark.string()},
                 .cwd = t.path.string()});
            if (reader >= 0) ::close(reader);
            // Every instant of the run was tried.
            if (!stdfs::exists(mark)) break;
            ++instants;
            const std::string at = std::string(what) + " at the name, the link put there before call " +
                                   std::to_string(n) + ": " + r.err;
            std::error_code not_a_link;
            EXPECT_EQ(stdfs::read_symlink(name, not_a_link), "elsewhere.png") << at;
            if (r.status != 0) {
                EXPECT_EQ(r.status, 1) << at;
                EXPECT_EQ(r.err, "vorlanth: cannot write o/x.png: PathAlreadyExists\n") << at;
            }
            std::set<std::string> names = testing::names_in(t.path / "o");
            names.erase("elsewhere.png");
            EXPECT_EQ(names, std::set<std::string>{"x.png"}) << at;
        }
        EXPECT_GT(instants, 5) << what << ": the link was put in so few runs";
    }
}

// The guard hands each output over in its tool's record where the command line named it:
// the shot as the shot and the hash file as the hash file, in either order.
TEST(OutputGuard, EachOutputIsHandedOverWhereItWasNamed) {
    TempFolder t;
    const std::string shot = (t.path / "s.png").string(), hashes = (t.path / "h.txt").string();
    for (const bool hashes_first : {false, true}) {
        std::vector<std::string_view> args{"--script", "r1", "--shot", shot, "--hashes", hashes};
        if (hashes_first) args = {"--hashes", hashes, "--script", "r1", "--shot", shot};
        const std::optional<Options> options = parse_options(args);
        ASSERT_TRUE(options);
        Problem problem;
        const Result<RunTool> tool = choose_tool(*options, problem);
        ASSERT_TRUE(tool);
        fs::Lookups names;
        Result<CheckedOutputs> checked = check_outputs(*tool, RunInputs{}, names, problem);
        ASSERT_TRUE(checked) << problem.text;
        auto* script = std::get_if<ToolOutputs<Tool::script, CheckedOutput>>(&*checked);
        ASSERT_TRUE(script);
        std::optional<CheckedOutput>& shot_output = script->get<&Options::shot>();
        std::optional<CheckedOutput>& hash_output = script->get<&Options::hashes>();
        ASSERT_TRUE(shot_output && hash_output);
        EXPECT_EQ(shot_output->path, shot);
        EXPECT_EQ(hash_output->path, hashes);
        for (const auto& [output, text] : {std::pair{&*shot_output, "the shot"}, {&*hash_output, "the hashes"}}) {
            Result<fs::OutputFile> out = fs::create_output(output->target);
            ASSERT_TRUE(out && fs::write_output(*out, std::string_view(text)) && fs::finish_output(*out));
        }
        EXPECT_EQ(testing::read_whole(shot), "the shot");
        EXPECT_EQ(testing::read_whole(hashes), "the hashes");
    }
}

}
}
