// The play step with the menu closed: Escape as a pause, the PAUSED menu, the level
// progress and the end of the game.
#include "play/fixture.hpp"
#include "play/play_step.hpp"

#include <gtest/gtest.h>

namespace vorlanth::play {
namespace {

using testing::Session;

std::unique_ptr<Session> two_level_session() {
    // Two levels are the least that allow a finish: leaving level 0 for level 1 is what the play
    // step takes as one. Each level is a single area of two empty rows over solid ground.
    pack::Pack pack = game::testing::empty_pack();
    const std::initializer_list<std::string_view> rows{"................", "................", "################"};
    game::testing::add_level(pack, {game::testing::add_area(pack, rows)});
    game::testing::add_level(pack, {game::testing::add_area(pack, rows)});
    return testing::start_session(std::move(pack));
}

PlayResult run(Session& s, PlayInput input, int count = 1) {
    // Only the last step's result is returned. The same input in every step means a button is
    // newly pressed in the first one at most and is held after that.
    PlayResult r;
    for (int i = 0; i < count; ++i) r = step_play(s.play, input);
    return r;
}

TEST(PlayStep, EscapeGivesAStartEdgeThatPausesAndOpensThePausedMenu) {
    auto s = two_level_session();
    EXPECT_EQ(run(*s, {.one = button_right}), PlayResult{.game_stepped = true});
    EXPECT_FALSE(s->play.menu.open);

    // Buttons of both players go in with the Escape, so the check on held shows that the two are
    // joined into one set.
    const PlayResult r = run(*s, {.one = button_right, .two = button_jump, .escape = true});
    EXPECT_EQ(r, PlayResult{.game_stepped = true});
    EXPECT_TRUE(s->game->paused);
    EXPECT_TRUE(s->play.menu.open);
    EXPECT_EQ(s->play.menu.screen, play::MenuScreen::paused);
    EXPECT_TRUE(s->play.menu.over_game);
    EXPECT_EQ(s->play.menu.held, button_right | button_jump) << "held without the start bit Escape added";

    // Under the PAUSED menu the paused game still ticks.
    const uint32_t frames = s->game->frames_in_area;
    // The step counts as a game step, but the frames in the area stand still while the game is
    // paused.
    EXPECT_EQ(run(*s, {}), PlayResult{.game_stepped = true});
    EXPECT_TRUE(s->game->paused);
    EXPECT_EQ(s->game->frames_in_area, frames);
}

TEST(PlayStep, EscapeDoesNothingDuringATransitionOrWhileStartIsHeld) {
    auto s = two_level_session();
    // The last buttons are written directly, as if start had been down in the step before. Pausing
    // needs start to go from up to down, and Escape cannot give that here.
    s->game->players[0].last_buttons = button_start;
    run(*s, {.escape = true});
    EXPECT_FALSE(s->game->paused) << "start was held in the last step: Escape adds no edge";

    auto t = two_level_session();
    t->game->transition_frames = 50;
    t->game->transition.kind = game::TransitionKind::enter_level;
    run(*t, {.escape = true});
    EXPECT_FALSE(t->game->paused);
    EXPECT_FALSE(t->play.menu.open);
}

// Ten steps count; the step that pauses and the three paused ones do not. The step that ends the
// pause and four more make 15. The buttonless steps also release start, so that the second press
// is a new one.
TEST(PlayStep, TheLevelTimeCountsUnpausedStepsAndACleanFinishSetsTheBest) {
    auto s = two_level_session();
    run(*s, {}, 10);
    EXPECT_EQ(s->play.run.frames, 10u);
    run(*s, {.one = button_start});
    run(*s, {}, 3);  // paused: the time stands
    EXPECT_EQ(s->play.run.frames, 10u);
    // With the menu closed by hand the next start press goes to the game itself, not to the RESUME
    // row.
    s->play.menu.open = false;
    run(*s, {.one = button_start});  // the step that ends the pause counts
    run(*s, {}, 4);
    EXPECT_EQ(s->play.run.frames, 15u);

    // The game moves on to level 1.
    s->game->level = 1;
    // Cleared so that the check below can only see a change made by the next step, which compares
    // the game's level with the run's. That step stores the 15 frames without adding itself and
    // starts the new run at 0.
    s->play.progress_changed = false;
    run(*s, {});
    EXPECT_EQ(s->progress.levels[0].best, 15u);
    EXPECT_TRUE(s->progress.levels[1].reached);
    EXPECT_EQ(s->progress.at, 1);
    EXPECT_TRUE(s->play.progress_changed);
    EXPECT_EQ(s->play.run, (play::LevelRun{0, 1, false, true}));
}

TEST(PlayStep, ALostLifeOrAnEqualTimeLeavesTheBest) {
    struct Case {
        const char* what;
        std::optional<uint32_t> old_best;
        bool lose_a_life;
        std::optional<uint32_t> best;
    };
    const Case cases[] = {
        {"first finish", std::nullopt, false, 5u},
        {"faster", 9u, false, 5u},
        {"equal time keeps the old best", 5u, false, 5u},
        {"slower", 4u, false, 4u},
        {"a lost life", std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        auto s = two_level_session();
        s->progress.levels[0].best = c.old_best;
        if (c.lose_a_life) {
            // One step has to see the retry transition, as that marks the run as not clean. The
            // transition is then ended so that the five steps after it are counted as in the other
            // cases.
            s->game->transition_frames = 3;
            s->game->transition.kind = game::TransitionKind::retry_level;
            run(*s, {});
            s->game->transition_frames = 0;
        }
        run(*s, {}, 5);
        s->game->level = 1;
        run(*s, {});
        EXPECT_EQ(s->progress.levels[0].best, c.best) << c.what;
    }
}

TEST(PlayStep, AGoBackToAnEarlierLevelStartsANewRunWithoutABest) {
    auto s = two_level_session();
    s->game->level = 1;
    run(*s, {}, 3);
    s->game->level = 0;
    // With two levels no step would set a 7, so any write to the continue point would show.
    s->progress.at = 7;
    run(*s, {});
    EXPECT_FALSE(s->progress.levels[1].best.has_value());
    EXPECT_EQ(s->progress.at, 7) << "the continue point moves only on a finish";
    EXPECT_EQ(s->play.run, (play::LevelRun{0, 0, false, true}));
}

// Halting counts as finishing the last run: the two frames become the best time of the level,
// although the game never moved to another one. The jump of that step is held over into the title
// menu, so it does not choose an item there.
TEST(PlayStep, AHaltedGameIsBeatenAndOpensTheTitle) {
    auto s = two_level_session();
    run(*s, {}, 2);
    s->game->halted = true;
    const PlayResult r = run(*s, {.one = button_jump});
    EXPECT_EQ(r, (PlayResult{.game_stepped = true, .reset_synth = true}));
    EXPECT_TRUE(s->progress.beaten);
    EXPECT_EQ(s->progress.levels[0].best, 2u);
    EXPECT_TRUE(s->play.menu.open);
    EXPECT_EQ(s->play.menu.screen, play::MenuScreen::title);
    EXPECT_FALSE(s->play.menu.over_game);
    EXPECT_EQ(s->play.menu.held, button_jump);
    EXPECT_EQ(run(*s, {}), PlayResult{}) << "the title menu over no game steps nothing";
}

}
}
