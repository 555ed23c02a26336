// Scripted runs: in the process (what the letters do to the game, how many steps run, the
// last frame) and through the program (hash lines, the shot, the failures, and the same
// lines from another build).
#include "app/process.hpp"
#include "app/png_files.hpp"
#include "app/tools/script.hpp"
#include "app/tools/scripted_run.hpp"
#include "app/output_at.hpp"
#include "app/start.hpp"
#include "draw/frame.hpp"
#include "pack/load.hpp"
#include "play/fixture.hpp"
#include "builtin_pack.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;
using play::testing::Session;
using testing::TempFolder;

// A window-less run on a small pack, started as run_program starts it.
struct ScriptedSession {
    std::unique_ptr<Session> s;
    std::unique_ptr<draw::FrameBuffer> frame = std::make_unique<draw::FrameBuffer>();

    explicit ScriptedSession(uint8_t players = 1) {
        pack::Pack pack = game::testing::one_area_pack({
            "................",
            "................",
            "################",
        });
        s = play::testing::new_session(std::move(pack), players);
        Problem problem;
        const Result<StartPoint> start = find_start(s->pack, s->progress, Options{}, RunKind::window_less, problem);
        EXPECT_TRUE(start) << problem.text;
        // GoogleTest's fatal assertions cannot be used in a constructor, so a failed start is only
        // recorded above. This check keeps the missing value from being used.
        if (start) take_start(s->play, *start);
    }
    // Each run gets its own outputs and lookups, so nothing looked up for one run carries over to
    // another. The play and the frame belong to the session and keep what the run did, which is
    // what the tests inspect afterwards.
    Status run(const Options& options) {
        Problem problem;
        ToolOutputs<Tool::script, CheckedOutput> outputs = testing::script_outputs(options);
        fs::Lookups names;
        return run_script(s->play, *frame, {options.script, options.script_two, names}, outputs, problem);
    }
};

TEST(ScriptedRun, TheLettersActAtTheirTokensFirstStep) {
    struct Case {
        const char* script;
        const char* script_two;
        uint8_t players;
        game::Power one, two;
        uint32_t steps;
    };
    using game::Power;
    // The step count is the sum over player one's tokens: "b1 r5" gives 1 + 5 = 6. Player two's
    // script adds none, so "b1 l100" beside "r3" stops after 3 steps with the l token unfinished,
    // yet its b has already acted. Where b and f share a token, fire is the power that remains.
    const Case cases[] = {
        {"b1 r5", nullptr, 1, Power::big, Power::small, 6},
        {"f1", nullptr, 1, Power::fire, Power::small, 1},
        {"bf2", nullptr, 1, Power::fire, Power::small, 2},
        {"b0 r2", nullptr, 1, Power::small, Power::small, 2},  // a token of 0 steps never acts
        {"r10 j1", nullptr, 1, Power::small, Power::small, 11},
        {"r0 j2", nullptr, 1, Power::small, Power::small, 2},
        {"r3", "b1 l100", 2, Power::small, Power::big, 3},     // player two stops with player one
        {"r3", "b1", 1, Power::small, Power::small, 3},        // no player two: his letters do nothing
        {"r2", "r2 Q1", 2, Power::small, Power::small, 2},     // a bad token never reached
        {nullptr, "b5", 2, Power::small, Power::small, 0},     // without --script no step runs
    };
    for (const Case& c : cases) {
        ScriptedSession r(c.players);
        // A null entry leaves the option unset, as on a command line that does not give it.
        Options options;
        if (c.script) options.script = c.script;
        if (c.script_two) options.script_two = c.script_two;
        ASSERT_TRUE(r.run(options).has_value()) << c.script;
        const game::Game& g = *r.s->game;
        EXPECT_EQ(g.players[0].power, c.one) << c.script;
        EXPECT_EQ(g.players[1].power, c.two) << c.script;
        // The counter doubles as a step count because these short runs stay in one area and open
        // no menu.
        EXPECT_EQ(g.frames_in_area, c.steps) << c.script;
    }
}

TEST(ScriptedRun, TOpensTheTitleMenuAndMIsAnEscape) {
    ScriptedSession title;
    Options options;
    // The first token steps the game twice. The t then opens the menu on the third step, so that
    // step is not counted by the game, and the j held with it does not close the menu again.
    options.script = "r2 tj1";
    ASSERT_TRUE(title.run(options).has_value());
    EXPECT_TRUE(title.s->play.menu.open);
    EXPECT_EQ(title.s->play.menu.screen, play::MenuScreen::title);
    EXPECT_FALSE(title.s->play.menu.over_game);
    EXPECT_EQ(title.s->game->frames_in_area, 2u) << "the title menu steps no game";

    ScriptedSession escape;
    // The options are reused with only the script replaced, while the new session starts from a
    // fresh game.
    options.script = "r2 m1";
    ASSERT_TRUE(escape.run(options).has_value());
    EXPECT_TRUE(escape.s->game->paused);
    EXPECT_EQ(escape.s->play.menu.screen, play::MenuScreen::paused);
}

using testing::builtin_pack;

// Runs the program on the built-in pack in the folder `at` (with a data folder that holds
// no packs).
testing::ProcessResult scripted(const TempFolder& at, std::vector<std::string> args,
                                const std::string& exe = VORLANTH_EXE) {
    // The data folder goes in front, so the callers' own arguments follow unchanged. The program's
    // current folder is the temporary one, which is why the tests can name files such as h.txt
    // without a path and find them under at.path.
    args.insert(args.begin(), {"--data", (at.path / "data").string()});
    return testing::run_program_file(exe, args, {{}, at.path.string()});
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            // A last line without its line end is marked instead of being accepted quietly. "a\nb"
            // gives "a" and "b<no line end>", and the mark makes such a line too long to pass as a
            // hash. An empty text gives no lines at all.
            lines.push_back(text.substr(at) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// 16 lower-case hexadecimal digits.
bool is_hash_line(std::string_view line) {
    return line.size() == 16 && std::ranges::all_of(line, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

TEST(ScriptedRun, OneHashLinePerStep) {
    TempFolder t;
    struct Case {
        std::vector<std::string> args;
        size_t lines;
    };
    // Lines follow player one's steps alone: l40 beside "r3" still gives 3, and a second script by
    // itself gives 0. The file s.txt, written below, holds 4 + 2 + 1 = 7 steps, with its empty
    // line counting for nothing.
    const Case cases[] = {
        {{"--script", "r10 j1"}, 11},
        {{"--script", "r0 j2"}, 2},
        {{"--script", "r1 j1 x1"}, 3},
        {{"--script", " \r\n\t "}, 0},
        {{"--script", "r3", "--script-two", "l40", "--players", "2"}, 3},
        {{"--script-two", "r5"}, 0},
        {{"--script", "s.txt"}, 7},
    };
    t.write("s.txt", "r4\n\nj2 x1\n");
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // All cases write the same h.txt. A run of no steps must therefore still empty the file,
        // or the 3 lines of the case before the blank script would be counted again.
        args.insert(args.end(), {"--hashes", "h.txt"});
        auto r = scripted(t, args);
        EXPECT_EQ(r.status, 0) << args[1] << ": " << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = lines_of(testing::read_whole(t.path / "h.txt"));
        EXPECT_EQ(lines.size(), c.lines) << args[1];
        for (const std::string& line : lines) EXPECT_TRUE(is_hash_line(line)) << line;
    }
}

TEST(ScriptedRun, TheSameRunGivesTheSameLines) {
    TempFolder t;
    const std::vector<std::string> run{"--script", "r30 jr20 30 l10 xr40", "--hashes", "h.txt"};
    ASSERT_EQ(scripted(t, run).status, 0);
    // The first run's text is taken into memory here because the second run writes to the same
    // name.
    const std::string first = testing::read_whole(t.path / "h.txt");
    ASSERT_EQ(scripted(t, run).status, 0);
    EXPECT_EQ(testing::read_whole(t.path / "h.txt"), first);
    // 30 + 20 + 30 + 10 + 40 steps make 130 lines. Without this check two equally empty files
    // would pass as the same run.
    EXPECT_EQ(lines_of(first).size(), 130u);
}

TEST(ScriptedRun, WithoutStepsTheShotShowsTheStartingState) {
    // The start of the built-in pack's area 0, drawn here.
    auto game = std::make_unique<game::Game>();
    Progress progress;
    // Both lists are sized to the pack's levels before the play is set up on them. The program is
    // given a data folder without saved progress, so the entries here stay at their defaults to
    // match.
    progress.levels.resize(builtin_pack().levels.size());
    progress.expert_levels.resize(builtin_pack().levels.size());
    play::Play play = play::init_play(builtin_pack(), *game, progress, {});
    Problem problem;
    const Result<StartPoint> start = find_start(builtin_pack(), progress, Options{}, RunKind::window_less, problem);
    ASSERT_TRUE(start) << problem.text;
    take_start(play, *start);
    auto expected = std::make_unique<draw::FrameBuffer>();
    // The frame is drawn straight after the start is taken, with no step between, and this is the
    // picture the program's shot has to equal.
    draw::draw_frame(play, *expected, draw::no_blend);

    TempFolder t;
    // The shot is due both with no script at all and with a script that holds only a line end. The
    // second goes through the reader and yields no token.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--shot", "a.png"}, std::vector<std::string>{"--shot", "a.png", "--script", "\n"}}) {
        auto r = scripted(t, args);
        ASSERT_EQ(r.status, 0) << r.err;
        auto shot = testing::read_png(t.path / "a.png");
        ASSERT_TRUE(shot.has_value());
        EXPECT_EQ(shot->width, 256u);
        EXPECT_EQ(shot->height, 240u);
        EXPECT_TRUE(std::equal(shot->pixels.begin(), shot->pixels.end(), expected->pixels.begin()))
            << "the shot is the starting frame";
    }

    // The width given to --wide becomes the picture's width, here also after steps have run.
    auto wide = scripted(t, {"--shot", "w.png", "--wide", "300", "--script", "r2"});
    ASSERT_EQ(wide.status, 0) << wide.err;
    auto shot = testing::read_png(t.path / "w.png");
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, 300u);
}

TEST(ScriptedRun, Failures) {
    TempFolder t;
    // One byte over the limit is enough for the refusal. The file is all blanks, so it would be a
    // valid script of no steps if its size were not checked.
    t.write("big.txt", std::string(max_script_bytes + 1, ' '));
    stdfs::create_directories(t.path / "folder");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // In "r1 x" the bad token is reached: player two's r1 covers step one, and step two of "r2"
    // needs his next token. No --players is given, so his script is read even without a second
    // player. A missing script file fails as a bad token, while one that exists but cannot be read
    // is reported by name with its cause.
    const Case cases[] = {
        {{"--script", "r2 R2"}, "vorlanth: bad script token\n"},
        {{"--script", "moves.txt", "--hashes", "h.txt"}, "vorlanth: bad script token\n"},  // no such file: the text
        {{"--script", "r2", "--script-two", "r1 x"}, "vorlanth: bad script token\n"},
        {{"--script", "big.txt"}, "vorlanth: cannot read the script big.txt: StreamTooLong\n"},
        {{"--script-two", "folder"}, "vorlanth: cannot read the script folder: IsDir\n"},
        {{"--script", "r1", "--hashes", "no/such/h.txt"}, "vorlanth: cannot write no/such/h.txt: FileNotFound\n"},
        {{"--script", "r1", "--shot", "no/such/s.png"}, "vorlanth: cannot write no/such/s.png: FileNotFound\n"},
        {{"--script", "r1", "--shot", "folder"}, "vorlanth: cannot write folder: IsDir\n"},
    };
    for (const Case& c : cases) {
        auto r = scripted(t, c.args);
        EXPECT_EQ(r.status, 1) << c.args[1];
        // The whole of standard error is compared, so a second message or a stray warning would
        // fail the case too.
        EXPECT_EQ(r.err, c.err);
    }
}

// The sanitizer build runs the same scripts as the normal build: their hash lines agree.
TEST(ScriptedRun, AnotherBuildGivesTheSameLines) {
    const std::string other = VORLANTH_OTHER_BUILD_EXE;
    // The path is fixed when the tests are built. An empty one skips the test rather than failing
    // it, so a single build can still run the suite.
    if (other.empty()) GTEST_SKIP() << "no other build named";
    TempFolder t;
    for (const std::vector<std::string>& script :
         {std::vector<std::string>{"--script", "r60 jr30 x40 l20 jx10 30"},
          std::vector<std::string>{"--script", "r40 j10 r40", "--script-two", "jr60 l20", "--players", "2"},
          std::vector<std::string>{"--script", "bf1 r50 s1 20 s1 j10", "--area", "1", "--wide", "400"}}) {
        // Both programs run in the same folder, so each copy of the arguments gets an output name
        // of its own. With one shared name the second run would overwrite the first and the
        // comparison would prove nothing.
        std::vector<std::string> here = script, there = script;
        here.insert(here.end(), {"--hashes", "here.txt"});
        there.insert(there.end(), {"--hashes", "there.txt"});
        // Both exit statuses must be good before the files are compared. The names are used again
        // for each script, and after a failed run a file left by the previous script could be read
        // in its place.
        ASSERT_EQ(scripted(t, here).status, 0);
        ASSERT_EQ(scripted(t, there, other).status, 0);
        EXPECT_EQ(testing::read_whole(t.path / "here.txt"), testing::read_whole(t.path / "there.txt")) << script[1];
    }
}

}
}
