// The built-in levels played to their end: a committed button script per level (and one
// for the whole expert run) is run through the program and in this process from the
// same arguments. The two runs must give the same hash lines; the run in the process
// shows that the level was finished (the next level began, or the game was won), and the
// program's last hash line must equal the committed one, so a change to the engine or to
// the levels that alters the run shows here.
//
// After a deliberate change, VORLANTH_UPDATE_FINISH=1 rewrites the committed last lines
// (tests/builtin/finish/<name>.last) from the program's run.
#include "app/options.hpp"
#include "app/process.hpp"
#include "app/tools/scripted_run.hpp"
#include "app/output_at.hpp"
#include "app/start.hpp"
#include "draw/frame.hpp"
#include "game/game.hpp"
#include "play/play.hpp"
#include "pack/load.hpp"
#include "builtin_pack.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;
using testing::TempFolder;

const stdfs::path finish_folder = stdfs::path(VORLANTH_SOURCE_DIR) / "tests" / "builtin" / "finish";

using testing::builtin_pack;

// How a run must end.
enum class End {
    next_level,  // the level after the started one has begun (its area is loaded)
    won,         // the last level was finished: the game is halted and counts as beaten
};

struct Finish {
    const char* name;               // the script is finish/<name>.txt, its last line finish/<name>.last
    std::vector<std::string> start; // the arguments that pick the start
    uint16_t level;                 // the level the run starts in
    bool expert;
    End end;
};

// One row a script, in the order of play.
const std::vector<Finish> finishes = {
    {"1-1", {"--area", "0"}, 0, false, End::next_level},
    {"1-2", {"--area", "1"}, 1, false, End::next_level},
    {"1-3", {"--area", "3"}, 2, false, End::next_level},
    {"1-4", {"--area", "4"}, 3, false, End::won},
    {"expert", {"--expert", "1"}, 0, true, End::won},
};

// The last of the hash lines, without its line end.
std::string last_line(const std::string& lines) {
    std::string last, line;
    std::istringstream in(lines);
    while (std::getline(in, line)) last = line;
    return last;
}

// The run in this process, from the arguments the program gets.
struct InProcessRun {
    std::unique_ptr<game::Game> game = std::make_unique<game::Game>();
    Progress progress;
    std::unique_ptr<draw::FrameBuffer> frame = std::make_unique<draw::FrameBuffer>();
    std::optional<play::Play> play;
};

TEST(FinishRun, EveryBuiltInLevelIsPlayedToItsEnd) {
    for (const Finish& f : finishes) {
        SCOPED_TRACE(f.name);
        const stdfs::path script = finish_folder / (std::string(f.name) + ".txt");
        ASSERT_TRUE(stdfs::exists(script)) << script;
        TempFolder t;
        std::vector<std::string> args{"--data", (t.path / "data").string(), "--script", script.string(),
                                      "--hashes", (t.path / "program.txt").string()};
        args.insert(args.end(), f.start.begin(), f.start.end());
        const auto r = testing::run_program_file(VORLANTH_EXE, args, {{}, t.path.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string program_lines = testing::read_whole(t.path / "program.txt");
        const std::string last = last_line(program_lines);
        ASSERT_EQ(last.size(), 16u);

        // The same run here, where the game can be looked at.
        args[5] = (t.path / "here.txt").string();
        std::vector<std::string_view> views(args.begin(), args.end());
        const std::optional<Options> options = parse_options(views);
        ASSERT_TRUE(options.has_value());
        InProcessRun run;
        run.progress.levels.resize(builtin_pack().levels.size());
        run.progress.expert_levels.resize(builtin_pack().levels.size());
        run.play.emplace(play::init_play(builtin_pack(), *run.game, run.progress, {.players = options->players}));
        Problem problem;
        const Result<StartPoint> start =
            find_start(builtin_pack(), run.progress, *options, RunKind::window_less, problem);
        ASSERT_TRUE(start) << problem.text;
        take_start(*run.play, *start);
        ASSERT_EQ(run.game->level, f.level);
        ASSERT_EQ(run.game->expert, f.expert);
        ToolOutputs<Tool::script, CheckedOutput> outputs = testing::script_outputs(*options);
        fs::Lookups names;
        ASSERT_TRUE(run_script(*run.play, *run.frame, {options->script, options->script_two, names}, outputs, problem))
            << problem.text;
        EXPECT_EQ(testing::read_whole(t.path / "here.txt"), program_lines) << "the program and this process differ";

        const game::Game& g = *run.game;
        EXPECT_EQ(g.expert, f.expert);
        if (f.end == End::next_level) {
            EXPECT_EQ(g.level, f.level + 1) << "the next level has not begun";
            // area_loaded holds only in the step of the load: the transition being over
            // shows that the level's area was loaded.
            EXPECT_EQ(g.transition_frames, 0u) << "the next level's area is not loaded yet";
            EXPECT_EQ(g.area, builtin_pack().levels[f.level + 1].areas.front());
        } else {
            EXPECT_EQ(g.level, builtin_pack().levels.size() - 1);
            EXPECT_TRUE(g.halted) << "the game was not won";
            EXPECT_TRUE(run.progress.beaten);
        }

        const stdfs::path golden = finish_folder / (std::string(f.name) + ".last");
        if (std::getenv("VORLANTH_UPDATE_FINISH")) {
            std::ofstream(golden, std::ios::binary) << last << '\n';
            continue;
        }
        EXPECT_EQ(testing::read_whole(golden), last + "\n")
            << "the run's last hash line changed; after a deliberate change run with VORLANTH_UPDATE_FINISH=1";
    }
}

}
}
