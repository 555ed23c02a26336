/*
 * Checks what follows a death or a timeout: the transition with its screens, the count of lives,
 * the continue level, the level clock and the midpoint. The tests start a session from a small
 * pack, write the state of interest straight into the Game, then call one rule directly or advance
 * whole steps. A death is prepared with end_level_by_death before lose_life is called; lose_life
 * then sets the transition and its frame count, and run_transition plays it out. Frame counts are
 * compared exactly, so a change to the length of a screen shows up in several tests at once.
 */
#include "game/fixture.hpp"
#include "game/lives.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vorlanth::game {
namespace {

using testing::add_area;
using testing::add_level;
using testing::add_link;
using testing::empty_pack;
using testing::one_area_pack;
using testing::start_session;
using testing::step;

constexpr uint16_t start_one = button_start;
// Both players' buttons share one 16-bit word, with player two's in the upper byte, so one step
// can carry presses of either player.
constexpr uint16_t start_two = button_start << 8;

// One level with solid ground in the bottom row and neither a clock nor a midpoint. Tests that
// need a clock add it through clock_pack.
pack::Pack flat_pack() {
    return one_area_pack({
        "................................",
        "................................",
        "................................",
        "################################",
    });
}

// Marks the players whose death ends the level, as the settling of deaths leaves them.
void end_level_by_death(Game& g, std::initializer_list<size_t> players) {
    for (size_t i : players) {
        // The mode and the death state are both written by hand, because no step runs between this
        // call and lose_life that could derive one from the other.
        g.players[i].mode = DyingMode{40};
        g.players[i].death = DeathState::ends_level;
    }
}

// The screens of the running transition, step by step until it is carried out (a game over
// starts the next one), as runs of equal screens.
using Runs = std::vector<std::pair<GameScreen, int>>;
// The number of steps is read once, at the start. A transition started by the last step is
// therefore not played here; a second call plays it. With no transition running the result is
// empty.
Runs run_transition(testing::Session& s) {
    Runs runs;
    for (uint32_t n = s.game->transition_frames; n > 0; --n) {
        step(s, 0);
        // A new run opens with a count of 0 when the screen differs from the last one, and the
        // increment below then counts the current step. 187 steps after a plain death become
        // {none, 67} and {lives, 120}.
        if (runs.empty() || runs.back().first != s.game->screen) runs.push_back({s.game->screen, 0});
        ++runs.back().second;
    }
    return runs;
}

// Each sequence opens with 67 dark frames. The time-up and lives screens last 120 frames each and
// the game over screen 150, so a timeout with lives left takes 67 + 120 + 120 = 307 steps.
// Starting with one life, the death leaves 0 and the game over screen takes the place of the lives
// screen.
TEST(Transitions, ScreensAndFrameCountsAfterADeath) {
    using enum GameScreen;
    struct Case {
        const char* name;
        uint32_t lives;
        bool time_up;
        Runs screens;
    };
    const Case cases[] = {
        {"lives left", 3, false, {{none, 67}, {lives, 120}}},
        {"by time, lives left", 3, true, {{none, 67}, {time_up, 120}, {lives, 120}}},
        {"game over", 1, false, {{none, 67}, {game_over, 150}}},
        {"game over by time", 1, true, {{none, 67}, {time_up, 120}, {game_over, 150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = start_session(flat_pack());
        Game& g = *s->game;
        // Game over depends on this flag: without it the same death would lead to a retry even
        // with no lives left.
        g.classic_lives = true;
        g.lives = c.lives;
        g.time_up = c.time_up;
        end_level_by_death(g, {0});
        lose_life(g, s->pack, g.players[0]);
        EXPECT_EQ(run_transition(*s), c.screens);
    }
}

// Plays a death on level 3 through two transitions in a row: the game over, which resets the game
// and picks level 1, and then the entry into that level.
TEST(Transitions, AGameOverGoesOnAtTheContinueLevelAfterItsOwnTransition) {
    pack::Pack pack = empty_pack();
    const uint16_t area = add_area(pack, {"................", "################"});
    // The four levels share one area, so writing g.level below does not put the loaded area at
    // odds with the level.
    for (int i = 0; i < 4; ++i) add_level(pack, {area});
    pack.levels[1].continue_point = true;
    auto s = start_session(std::move(pack));
    Game& g = *s->game;
    g.classic_lives = true;
    g.level = 3;
    g.lives = 1;
    g.score = 1234;
    g.coins = 7;
    g.midpoint_reached = true;
    g.players[0].power = Power::fire;
    end_level_by_death(g, {0});
    lose_life(g, s->pack, g.players[0]);
    // The last life is gone as soon as lose_life returns. The new lives come only when the game
    // over transition is carried out, 217 steps later.
    EXPECT_EQ(g.lives, 0u);
    EXPECT_EQ(g.transition.kind, TransitionKind::game_over);

    // The last of these 67 + 150 steps carries out the game over and starts the entry in the same
    // step, which is why the kind has already changed on the next line.
    EXPECT_EQ(run_transition(*s), (Runs{{GameScreen::none, 67}, {GameScreen::game_over, 150}}));
    EXPECT_EQ(g.transition.kind, TransitionKind::enter_level);
    EXPECT_EQ(g.lives, 9u);
    // The score starts over but the coins are kept, and the midpoint and the power are lost.
    EXPECT_EQ(g.score, 0u);
    EXPECT_EQ(g.coins, 7u);
    EXPECT_EQ(g.level, 1);
    EXPECT_FALSE(g.midpoint_reached);
    EXPECT_EQ(g.players[0].power, Power::small);

    // The entry is a transition of its own with 44 dark frames and 120 of the lives screen. The
    // area counts as loaded and the player as alive once these 164 steps are done.
    EXPECT_EQ(run_transition(*s), (Runs{{GameScreen::none, 44}, {GameScreen::lives, 120}}));
    EXPECT_TRUE(g.area_loaded);
    EXPECT_EQ(g.players[0].presence, Presence::in_play);
    EXPECT_EQ(g.players[0].death, DeathState::alive);
}

// The search runs from the current level downwards. Level 0 is the fallback even when it is not
// marked, so a pack without continue points still has somewhere to go on.
TEST(Transitions, TheContinueLevelIsTheNearestContinuePointAtOrBefore) {
    struct Case {
        std::vector<bool> continue_points;
        uint16_t level;
        uint16_t expected;
    };
    const Case cases[] = {
        {{false, true, false, false}, 3, 1},
        {{false, true, false, true}, 3, 3},   // the current level itself
        {{false, true, true, false}, 1, 1},
        {{true, false, false, false}, 3, 0},  // none from index 1 on: the first level
        {{false, false, false, false}, 2, 0},
    };
    for (const Case& c : cases) {
        pack::Pack pack = empty_pack();
        const uint16_t area = add_area(pack, {"................", "################"});
        // Levels are added in the order of the flags, so the position in continue_points is the
        // level index.
        for (bool cp : c.continue_points) pack.levels[add_level(pack, {area})].continue_point = cp;
        auto s = start_session(std::move(pack));
        Game& g = *s->game;
        g.level = c.level;
        g.transition = {TransitionKind::game_over, 0};
        // With one frame left, a single step carries the game over out. The level is then read
        // before the following entry transition has run.
        g.transition_frames = 1;
        step(*s, 0);
        EXPECT_EQ(g.level, c.expected) << "from level " << c.level;
    }
}

// Follows the 67 + 150 frames of a game over with two players and checks which start presses
// count. Holding the button is not enough: a press needs a step in which it was up before.
TEST(Transitions, AStartPressSkipsTheGameOverScreenButNotTheDarkBeforeIt) {
    auto s = start_session(flat_pack(), 2);
    Game& g = *s->game;
    g.classic_lives = true;
    g.lives = 2;
    end_level_by_death(g, {0, 1});
    // The first call only notes its death, since player two's is still uncounted. The second takes
    // both lives at once, 2 to 0, and starts the game over.
    lose_life(g, s->pack, g.players[0]);
    lose_life(g, s->pack, g.players[1]);
    ASSERT_EQ(g.transition.kind, TransitionKind::game_over);

    // Presses in the dark part do nothing; a start held into the screen is no press.
    step(*s, start_one);
    step(*s, 0);
    step(*s, start_two);
    // Three dark steps are done and one more follows below, so 63 here bring the total to 67 and
    // leave 217 - 67 = 150 frames.
    step(*s, 0, 67 - 4);
    step(*s, start_one);
    EXPECT_EQ(g.transition_frames, 150u);
    EXPECT_EQ(g.screen, GameScreen::none);
    // Start was already down in the last dark step, so the first step of the screen sees it held
    // and only counts down, from 150 to 149.
    step(*s, start_one);
    EXPECT_EQ(g.screen, GameScreen::game_over);
    EXPECT_EQ(g.transition.kind, TransitionKind::game_over);
    EXPECT_EQ(g.transition_frames, 149u);

    // Player two's press ends it, with the game carried on in the same step.
    step(*s, start_two);
    EXPECT_EQ(g.screen, GameScreen::game_over);
    EXPECT_EQ(g.transition.kind, TransitionKind::enter_level);
    // The entry transition has its full 44 + 120 frames: the step that starts it does not also
    // count it down. The screen likewise still shows the game over for this step.
    EXPECT_EQ(g.transition_frames, 164u);
    EXPECT_EQ(g.lives, 9u);
}

// A press that falls exactly on the first frame of the screen already counts, provided it comes
// from a player who takes part.
TEST(Transitions, AStartPressInTheGameOverScreensFirstFrame) {
    struct Case {
        uint16_t buttons;
        bool skips;
    };
    for (const Case c : {Case{start_one, true}, Case{start_two, false}}) {
        auto s = start_session(flat_pack(), 1);
        Game& g = *s->game;
        g.transition = {TransitionKind::game_over, 0};
        // 150 is the length of the screen itself, so the dark part is passed over and the next
        // step is the screen's first. No button was down before it, which makes the button a fresh
        // press.
        g.transition_frames = 150;
        step(*s, c.buttons);
        EXPECT_EQ(g.screen, GameScreen::game_over);
        EXPECT_EQ(g.transition.kind, c.skips ? TransitionKind::enter_level : TransitionKind::game_over)
            << "player two's start counts only with two players";
    }
}

// The event belongs to one step only, so whatever reacts to it does so once and not for the whole
// screen.
TEST(Transitions, TheGameOverBitComesWithTheScreensFirstFrameOnly) {
    auto s = start_session(flat_pack());
    Game& g = *s->game;
    g.transition = {TransitionKind::game_over, 0};
    // Two dark steps bring 152 down to 150. The third shows the screen for the first time and
    // leaves 149, the one value expected below.
    g.transition_frames = 152;
    std::vector<uint32_t> with_bit;
    // Carrying out the game over starts the entry transition with a new frame count, so the loop
    // runs on through that one too and would catch a stray event there.
    while (g.transition_frames > 0) {
        step(*s, 0);
        if (g.events.any()) {
            EXPECT_EQ(g.events, event_mask({Event::game_over}));
            with_bit.push_back(g.transition_frames);
        }
    }
    EXPECT_EQ(with_bit, std::vector<uint32_t>{149});
}

// The arrival x is the link's entry x plus an offset that depends on the way in: 8 for walking or
// rising, 16 for a fall, 32 out of a lead-in or up a vine. Coming out of a lead-in wins over the
// link's fall and rises flags, as that case sets both and still gets 32 and plain play.
TEST(Transitions, ALinkEntersItsAreaByItsKind) {
    struct Case {
        const char* name;
        TransitionKind kind;
        bool from_lead_in, fall, rises;
        int64_t x;  // the arrival x with entry x 100
        PlayerMode mode;
        bool climbing;
    };
    const Case cases[] = {
        {"walk in", TransitionKind::link, false, false, false, 100 + 8, PlayerMode::play, false},
        {"fall", TransitionKind::link, false, true, true, 100 + 16, PlayerMode::play, false},
        {"rise", TransitionKind::link, false, false, true, 100 + 8, PlayerMode::pipe, false},
        {"out of a lead-in", TransitionKind::link, true, true, true, 100 + 32, PlayerMode::play, false},
        {"vine", TransitionKind::vine_link, false, true, true, 100 + 32, PlayerMode::play, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pack::Pack pack = empty_pack();
        const uint16_t from = add_area(pack, {"................", "################"});
        const uint16_t to = add_area(pack, {"........................................", "########################################"});
        add_level(pack, {from, to});
        pack.areas[from].lead_in = c.from_lead_in;
        // This link fills index 0 and leads back to the first area. The tested link gets index 1,
        // which is the index the transition names, so using the wrong one would fail the area
        // check.
        add_link(pack, 0, from, 0, from, 0);
        // The reference points into the pack, so its flags have to be set before the pack is moved
        // into the session.
        pack::Link& link = add_link(pack, 0, from, 64, to, 100);
        link.fall = c.fall;
        link.rises = c.rises;
        link.holds_camera = true;
        auto s = start_session(std::move(pack));
        Game& g = *s->game;
        g.transition = {c.kind, 1};
        // A link transition shows no screen: its 44 frames are dark to the end.
        g.transition_frames = 44;
        EXPECT_EQ(run_transition(*s), (Runs{{GameScreen::none, 44}}));
        EXPECT_EQ(g.area, to);
        EXPECT_TRUE(g.camera.held);
        EXPECT_EQ(whole_pixels(g.players[0].x), c.x);
        EXPECT_EQ(mode_of(g.players[0]), c.mode);
        EXPECT_EQ(g.players[0].climb.has_value(), c.climbing);
    }
}

// Deaths that overlap are charged together once the last one has run its course. The subtraction
// stops at 0: two deaths with one life left give 0 and do not wrap the unsigned count.
TEST(Lives, TheDeathsOfOneStepAreCountedTogether) {
    struct Case {
        const char* name;
        bool classic;
        uint32_t lives;
        uint32_t lives_after;
        TransitionKind kind;
    };
    const Case cases[] = {
        {"two lives of five", true, 5, 3, TransitionKind::retry_level},
        {"the last two", true, 2, 0, TransitionKind::game_over},
        {"more than are left", true, 1, 0, TransitionKind::game_over},
        {"without classic lives", false, 2, 0, TransitionKind::retry_level},
        {"without classic lives, none left", false, 0, 0, TransitionKind::retry_level},
    };
    // Without classic lives the count still goes down, 2 to 0, but the outcome stays a retry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = start_session(flat_pack(), 2);
        Game& g = *s->game;
        g.classic_lives = c.classic;
        g.lives = c.lives;
        end_level_by_death(g, {0, 1});
        lose_life(g, s->pack, g.players[1]);
        EXPECT_EQ(g.lives, c.lives) << "the other death is still running";
        EXPECT_EQ(g.transition_frames, 0u);
        // The mark is how the later call knows that this death is to be charged as well; with five
        // lives the second call then gives 5 - 2 = 3.
        EXPECT_TRUE(g.players[1].death_counted);
        lose_life(g, s->pack, g.players[0]);
        EXPECT_EQ(g.lives, c.lives_after);
        EXPECT_EQ(g.transition.kind, c.kind);
        EXPECT_GT(g.transition_frames, 0u);
    }
}

TEST(Lives, WithoutClassicLivesTheGameOverScreenNeverShows) {
    auto s = start_session(flat_pack());
    Game& g = *s->game;
    g.classic_lives = false;
    g.lives = 1;
    // The first death takes the count from 1 to 0, and the next two must leave it there.
    for (int death = 0; death < 3; ++death) {
        end_level_by_death(g, {0});
        lose_life(g, s->pack, g.players[0]);
        EXPECT_EQ(g.lives, 0u);
        // Running the transition to its end is also needed for the next round, since it brings the
        // player back into a loaded area before he dies again.
        for (const auto& [screen, frames] : run_transition(*s)) EXPECT_NE(screen, GameScreen::game_over);
        EXPECT_TRUE(g.area_loaded);
    }
}

TEST(Lives, ARetryEntersTheLevelAgainSmall) {
    auto s = start_session(flat_pack());
    Game& g = *s->game;
    g.lives = 3;
    // Set by hand so that the retry has something to clear; a flag left standing would carry the
    // timeout over into the new attempt.
    g.time_up = true;
    g.players[0].power = Power::big;
    end_level_by_death(g, {0});
    lose_life(g, s->pack, g.players[0]);
    run_transition(*s);
    EXPECT_TRUE(g.area_loaded);
    EXPECT_FALSE(g.time_up);
    EXPECT_EQ(g.players[0].power, Power::small);
    EXPECT_EQ(g.players[0].death, DeathState::alive);
    EXPECT_FALSE(g.players[0].death_counted);
    EXPECT_EQ(g.lives, 2u);
}

// A player who may play at once: the start-of-step summary and the state agree.
void make_free(Player& p) {
    p.still_frames = 0;
    p.no_control = false;
    p.touchable = true;
    p.free = true;
}

pack::Pack clock_pack(uint16_t clock) {
    pack::Pack pack = flat_pack();
    pack.levels[0].clock = clock;
    return pack;
}

// The clock starts one above the pack's value and without a tick. The first free step takes it
// from 2 to 1 and loads 43, and from there a unit lasts 43 steps: 0 is reached at step 44 and the
// time is up at step 87.
TEST(Clock, AClockOfOneShowsOneAtTheFirstStep) {
    auto s = start_session(clock_pack(1));
    Game& g = *s->game;
    EXPECT_EQ(g.clock, 2u);
    EXPECT_FALSE(g.clock_tick.has_value());
    make_free(g.players[0]);
    step(*s, 0);
    EXPECT_EQ(g.clock, 1u);
    EXPECT_EQ(g.clock_tick, 43u);
    step(*s, 0, 42);
    EXPECT_EQ(g.clock, 1u);
    step(*s, 0);
    EXPECT_EQ(g.clock, 0u);
    EXPECT_FALSE(g.time_up);

    // One more unit with the clock at 0: the time is up.
    step(*s, 0, 43);
    EXPECT_TRUE(g.time_up);
    EXPECT_EQ(mode_of(g.players[0]), PlayerMode::dying);
    // The death is settled in the same step: with nobody up it ends the level.
    EXPECT_EQ(g.players[0].death, DeathState::ends_level);
    EXPECT_EQ(g.clock, 0u);
}

// The clock starts at 43 and shows 42 at step 1, 41 at step 44, 40 at step 87 and 39 at step 130.
// The 258 steps go on down to 37, so a second event after the first would be seen.
TEST(Clock, TheHurryBitFiresOnce) {
    auto s = start_session(clock_pack(42));
    Game& g = *s->game;
    make_free(g.players[0]);
    std::vector<uint32_t> clock_at_hurry;
    for (int i = 0; i < 6 * 43; ++i) {
        step(*s, 0);
        if (has_event(g.events, Event::hurry)) clock_at_hurry.push_back(*g.clock);
    }
    EXPECT_EQ(clock_at_hurry, std::vector<uint32_t>{39});
}

// The base state has player one free and player two still, so player one alone keeps the clock
// going. Each setter departs from that, and run_clock is called directly so that no other part of
// a step alters the state first.
TEST(Clock, RunsOnlyWhileSomeoneIsFreeAndTheWorldMoves) {
    struct Case {
        const char* name;
        void (*set)(Player& one, Player& two);
        bool runs;
    };
    // Both the free flag from the start of the step and the current state matter. A player who has
    // fallen still counts if he was free before, while one who is no longer touchable does not.
    // Growing, being hurt or dying stops the clock from the mode's second frame, and only while
    // that player is in play.
    const Case cases[] = {
        {"free", [](Player&, Player&) {}, true},
        {"no clock without anyone touchable", [](Player& a, Player&) { a.touchable = false; }, false},
        {"still at the start", [](Player& a, Player&) { a.still_frames = 3; }, false},
        {"without control", [](Player& a, Player&) { a.no_control = true; }, false},
        {"in a pipe", [](Player& a, Player&) { a.mode = PipeMode{}; }, false},
        {"climbing in from a vine link", [](Player& a, Player&) { a.climb = Climb{0, false, VineArrival{}}; }, false},
        {"climbing an ordinary vine", [](Player& a, Player&) { a.climb = Climb{}; }, true},
        {"fallen out of free play", [](Player& a, Player&) { a.fallen = true; }, true},
        {"fallen, not free before", [](Player& a, Player&) { a.fallen = true; a.free = false; }, false},
        {"the other grows, first frame", [](Player&, Player& b) { b.mode = GrowMode{1, Power::small}; }, true},
        {"the other grows", [](Player&, Player& b) { b.mode = GrowMode{2, Power::small}; }, false},
        {"the other is hurt, first frame", [](Player&, Player& b) { b.mode = HurtMode{1}; }, true},
        {"the other dies", [](Player&, Player& b) { b.mode = DyingMode{5}; }, false},
        {"the other dies, waiting out of play",
         [](Player&, Player& b) { b.mode = DyingMode{5}; b.presence = Presence::leaving; }, true},
        {"only the other is free",
         [](Player& a, Player& b) { a.touchable = false; make_free(b); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = start_session(clock_pack(100), 2);
        Game& g = *s->game;
        make_free(g.players[0]);
        g.players[1].still_frames = 10;
        c.set(g.players[0], g.players[1]);
        // A value in the middle of a unit makes one count visible as 5 to 4 without touching the
        // clock itself. A new session has no tick to compare.
        g.clock_tick = 5;
        run_clock(g, s->pack);
        EXPECT_EQ(g.clock_tick, c.runs ? 4u : 5u);
    }
}

// A level without a clock keeps both values empty. They must not turn into 0, which would let the
// time run out; 100 steps are more than two units of 43.
TEST(Clock, NoClockNoCount) {
    auto s = start_session(flat_pack());
    Game& g = *s->game;
    make_free(g.players[0]);
    step(*s, 0, 100);
    EXPECT_FALSE(g.clock.has_value());
    EXPECT_FALSE(g.clock_tick.has_value());
}

// The two players show the two outcomes. One who is falling through is put back in play as died,
// without the dying mode or a place in the out order; one who is up starts dying, loses his
// sideways speed and his vine, and is thrown upwards.
TEST(Clock, TimeUpKillsThoseUpAndThoseFallingThrough) {
    auto s = start_session(clock_pack(100), 2);
    Game& g = *s->game;
    // Starting at 4 makes the number handed out, 5, differ from the 0 that player one keeps.
    g.out_counter = 4;
    g.players[0].presence = Presence::falling_through;
    g.players[1].vx = from_pixels(2);
    g.players[1].climb = Climb{};
    kill_at_time_up(g, s->pack);
    EXPECT_TRUE(g.time_up);
    EXPECT_EQ(g.players[0].presence, Presence::in_play);
    EXPECT_EQ(g.players[0].death, DeathState::died);
    EXPECT_EQ(mode_of(g.players[0]), PlayerMode::play);
    EXPECT_EQ(g.players[0].out_order, 0u);
    const Player& two = g.players[1];
    EXPECT_EQ(two.death, DeathState::died);
    ASSERT_EQ(mode_of(two), PlayerMode::dying);
    EXPECT_EQ(mode_as<DyingMode>(two)->frames, 1u);
    EXPECT_EQ(two.vx, 0);
    EXPECT_EQ(two.vy, from_pixels(-7));
    EXPECT_FALSE(two.climb.has_value());
    EXPECT_EQ(two.out_order, 5u);
    EXPECT_EQ(g.out_counter, 5u);
}

// With nobody left to kill, time_up stays unset too, so no time-up screen would follow from a
// death that was already under way.
TEST(Clock, TimeUpLeavesTheDyingAndThoseOutOfPlay) {
    auto s = start_session(clock_pack(100), 2);
    Game& g = *s->game;
    g.players[0].mode = DyingMode{3};
    g.players[1].presence = Presence::waiting;
    kill_at_time_up(g, s->pack);
    EXPECT_FALSE(g.time_up);
    EXPECT_EQ(g.players[0].death, DeathState::alive);
    EXPECT_EQ(mode_as<DyingMode>(g.players[0])->frames, 3u);

    // A pit fall through a link while a transition counts down is left to it.
    g.players[0].mode = PlayMode{};
    g.players[0].presence = Presence::falling_through;
    // The running transition is what differs from the test above, where the same fall was turned
    // into a death.
    g.transition_frames = 10;
    kill_at_time_up(g, s->pack);
    EXPECT_FALSE(g.time_up);
    EXPECT_EQ(g.players[0].presence, Presence::falling_through);
}

TEST(Midpoint, CountsInTheLastAreaInItsOwnCoordinates) {
    struct Case {
        const char* name;
        bool last_area;
        int64_t camera_x;
        std::vector<Stretch> stretches;
        bool reached;
    };
    // A stretch repeats the columns from pixel 16 to 80 after 80: area x 100 lies at 164.
    const std::vector<Stretch> one{{80, 64, 16}};
    // Camera positions are taken back to area coordinates before the comparison with 100. After
    // one stretch 163 becomes 99, one short, and 140, inside the stretch, becomes 140 - 64 = 76.
    const Case cases[] = {
        {"before", true, 99, {}, false},
        {"at it", true, 100, {}, true},
        {"in the first area", false, 300, {}, false},
        {"past a stretch put in before it", true, 163, one, false},
        {"at it past a stretch", true, 164, one, true},
        {"inside the stretch", true, 140, one, false},
        // Two stretches, the newer undone first: 228 -> 164 -> 100.
        {"past two stretches", true, 228, {{80, 64, 16}, {80, 64, 16}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pack::Pack pack = empty_pack();
        const uint16_t first = add_area(pack, {"................", "################"});
        const uint16_t last = add_area(pack, {"................", "################"});
        // The midpoint is measured in the last area of the level, which is why camera x 300 in the
        // first area does not count.
        pack.levels[add_level(pack, {first, last})].midpoint = 100;
        auto s = start_session(std::move(pack));
        Game& g = *s->game;
        g.area = c.last_area ? last : first;
        g.camera.x = c.camera_x;
        std::copy(c.stretches.begin(), c.stretches.end(), g.area_state.stretches.begin());
        // The array has a fixed size, so the count has to be set with it to say how many entries
        // are in use.
        g.area_state.stretch_count = static_cast<uint16_t>(c.stretches.size());
        check_midpoint(g, s->pack);
        EXPECT_EQ(g.midpoint_reached, c.reached);
    }
}

// A missing midpoint must not be read as position 0, which a camera at 10000 would have passed
// long ago.
TEST(Midpoint, ALevelWithoutOneIsNeverReached) {
    auto s = start_session(flat_pack());
    Game& g = *s->game;
    g.camera.x = 10000;
    check_midpoint(g, s->pack);
    EXPECT_FALSE(g.midpoint_reached);
}

}
}
