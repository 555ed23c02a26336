// The play step: the game path (Escape as a start edge, the pause menu opening, the level
// progress), the menu path (cursor, presses, activations, binding capture) and what each
// step reports to the shell.
#include "play/fixture.hpp"
#include "play/play_step.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vorlanth::testing {
namespace {

using play::MenuItem;
using play::OptionKind;
using play::PlayInput;
using play::PlayResult;
using play::MenuScreen;
using play::testing::menu_pack;
using play::testing::menu_session;
using play::testing::Session;

// Each helper fills in only its own part of the input and leaves the rest at its defaults, so one
// step tests one cause.
PlayInput press(Buttons one, Buttons two = 0) {
    PlayInput in;
    in.one = one;
    in.two = two;
    return in;
}
PlayInput escape() {
    PlayInput in;
    in.escape = true;
    return in;
}
PlayInput captured(uint8_t code, bool pad = false) {
    // A captured code comes with a flag that says which device it belongs to; the code alone does
    // not tell a key from a pad button.
    PlayInput in;
    in.captured = true;
    in.capture_code = code;
    in.capture_pad = pad;
    return in;
}

PlayResult result(std::initializer_list<bool PlayResult::*> fields) {
    // The named flags are set and all others stay false. Results are compared whole, so a step
    // that reports something extra fails as well.
    PlayResult r;
    for (auto f : fields) r.*f = true;
    return r;
}
PlayResult option_result(OptionKind kind) {
    PlayResult r = result({&PlayResult::option_changed});
    r.option = kind;
    return r;
}
const PlayResult nothing{};
const PlayResult stepped = result({&PlayResult::game_stepped});
// Starting a game or going to the title resets the sound without stepping the game, so
// game_stepped is not set with it.
const PlayResult reset = result({&PlayResult::reset_synth});

// A session in a running game at level 0.
std::unique_ptr<Session> game_session(bool expert_pack = true) {
    return play::testing::start_session(menu_pack(expert_pack));
}

// A session with this menu screen open, the cursor on `item` (and binding row `action`).
std::unique_ptr<Session> menu_at(MenuScreen screen, MenuItem item, uint8_t action = 0, bool over_game = false) {
    // The title session is replaced when the menu is to lie over a game. The paused state is then
    // written directly, without the steps that would lead to it, so held is still empty and the
    // first press in a test counts as new.
    auto s = menu_session();
    if (over_game) {
        s = game_session();
        s->game->paused = true;
        s->play.menu.open = true;
        s->play.menu.over_game = true;
    }
    s->play.menu.screen = screen;
    // The row is looked up in the list for the state at this moment. Changes a test makes
    // afterwards can add rows, and the cursor does not follow them.
    s->play.menu.cursor = play::find_menu_item(screen, item, action, play::get_menu_state(s->play));
    return s;
}

TEST(PlayStepGame, EscapeIsAStartEdgeThatOpensThePauseMenu) {
    auto s = game_session();
    EXPECT_EQ(play::step_play(s->play, press(button_jump)), stepped);
    EXPECT_EQ(play::step_play(s->play, escape()), stepped);
    EXPECT_TRUE(s->game->paused);
    EXPECT_TRUE(s->play.menu.open);
    EXPECT_EQ(s->play.menu.screen, MenuScreen::paused);
    EXPECT_TRUE(s->play.menu.over_game);
    EXPECT_EQ(s->play.menu.cursor, 0);
    EXPECT_EQ(s->play.menu.held, 0) << "the start bit that Escape added is not held";

    // A start press pauses the same way, and the buttons of that update are held.
    auto t = game_session();
    // Here start was really pressed, so it is in held. Start also activates menu items, and
    // without this the press that pauses would choose RESUME in the next step.
    EXPECT_EQ(play::step_play(t->play, press(button_start | button_right)), stepped);
    EXPECT_TRUE(t->play.menu.open);
    EXPECT_EQ(t->play.menu.held, button_start | button_right);
}

TEST(PlayStepGame, EscapeDoesNothingDuringATransitionOrWhileStartIsHeld) {
    auto s = game_session();
    // Frames left in the transition are enough to make Escape do nothing; its kind does not matter
    // for that.
    s->game->transition_frames = 100;
    play::step_play(s->play, escape());
    EXPECT_FALSE(s->game->paused);
    EXPECT_FALSE(s->play.menu.open);

    auto t = game_session();
    // Pause, release and Escape bring the game back to running. The two ASSERTs stop the test if
    // that failed, since the last check means nothing in a paused game.
    play::step_play(t->play, press(button_start));
    play::step_play(t->play, press(0));
    play::step_play(t->play, escape());  // the back input resumes
    ASSERT_FALSE(t->play.menu.open);
    ASSERT_FALSE(t->game->paused);
    t->game->players[0].last_buttons = button_start;
    play::step_play(t->play, escape());
    EXPECT_FALSE(t->game->paused) << "start held at the last step: no edge";
}

// The title has five rows here, so the cursor runs from 0 to 4 and wraps at both ends. A button
// counts only if it was not in held. The cursor is brought into the list before it moves: 9
// becomes 4, and up then gives 3.
TEST(PlayStepMenu, CursorMovesOnPressesOnly) {
    const struct Case {
        const char* name;
        uint8_t cursor;
        Buttons held;
        Buttons now;
        uint8_t expected;
    } cases[] = {
        {"down", 0, 0, button_down, 1},
        {"up wraps to the last", 0, 0, button_up, 4},
        {"down wraps to the first", 4, 0, button_down, 0},
        {"up and down together", 2, 0, button_up | button_down, 2},
        {"held since the last update", 1, button_down, button_down, 1},
        {"beyond the list: clamped to the last", 9, 0, 0, 4},
        {"beyond the list, then up", 9, 0, button_up, 3},
    };
    for (const Case& c : cases) {
        auto s = menu_session();
        s->play.menu.cursor = c.cursor;
        s->play.menu.held = c.held;
        EXPECT_EQ(play::step_play(s->play, press(c.now)), nothing) << c.name;
        EXPECT_EQ(s->play.menu.cursor, c.expected) << c.name;
        // held becomes this step's buttons even when nothing moved, which is what the next step
        // compares with.
        EXPECT_EQ(s->play.menu.held, c.now) << c.name;
    }
}

TEST(PlayStepMenu, PlayerTwosButtonsWorkTheMenuToo) {
    auto s = menu_session();
    // Player one presses nothing; the menu joins both players' buttons before it looks for
    // presses.
    play::step_play(s->play, press(0, button_down));
    EXPECT_EQ(s->play.menu.cursor, 1);
}

// Each case builds a session, takes exactly one step, compares the whole result and then looks at
// what changed. Several cases press two buttons at once to pin which one is handled first.
TEST(PlayStepMenu, ActivatingAnItemCarriesOutItsAction) {
    const struct Case {
        const char* name;
        std::function<std::unique_ptr<Session>()> make;
        PlayInput input;
        PlayResult result;
        std::function<void(const Session&)> check;
    } cases[] = {
        {"NEW GAME starts the normal run at the first level",
         [] { return menu_at(MenuScreen::title, MenuItem::new_game); }, press(button_jump), reset,
         [](const Session& s) {
             EXPECT_FALSE(s.play.menu.open);
             EXPECT_EQ(s.game->level, 0);
             EXPECT_FALSE(s.game->expert) << "worlds are listed, but none is offered";
             EXPECT_TRUE(s.progress.levels[0].reached);
             // The press that chose NEW GAME is put down as the player's last buttons. The first
             // game step then sees jump as held, and the player does not jump at once.
             EXPECT_EQ(s.game->players[0].last_buttons, button_jump) << "no press in the first game step";
         }},
        {"EXPERT RUN starts the expert run at the chosen world's first level",
         [] {
             auto s = menu_at(MenuScreen::title, MenuItem::new_game);
             // Beating the game is what makes the first row start the expert run. The choice picks
             // the second offered world, whose first level is level 1 in this pack.
             s->progress.beaten = true;
             s->play.menu.world_choice = 1;
             return s;
         },
         press(button_start), reset,
         [](const Session& s) {
             EXPECT_EQ(s.game->level, 1);
             EXPECT_TRUE(s.game->expert);
             EXPECT_TRUE(s.progress.expert_levels[1].reached);
         }},
        {"CONTINUE goes on at the continue point in its run",
         [] {
             auto s = menu_at(MenuScreen::title, MenuItem::new_game);
             s->progress.levels[0].reached = true;
             s->progress.at = 2;
             s->progress.at_expert = true;
             // CONTINUE appears above PLAYERS only once a level is reached, which is after menu_at
             // placed the cursor. It is moved to row 1 by hand.
             s->play.menu.cursor = 1;
             return s;
         },
         press(button_jump), reset,
         [](const Session& s) {
             EXPECT_EQ(s.game->level, 2);
             EXPECT_TRUE(s.game->expert);
         }},
        {"CONTINUE in the expert run on a pack without one goes on in the normal run",
         [] {
             // This pack has no expert run, so the stored at_expert cannot be followed. The level
             // is kept, and only the run falls back to the normal one.
             auto s = play::testing::new_session(menu_pack(false));
             s->progress.levels[0].reached = true;
             s->progress.at = 2;
             s->progress.at_expert = true;
             s->play.menu.cursor = 1;
             return s;
         },
         press(button_jump), reset,
         [](const Session& s) {
             EXPECT_EQ(s.game->level, 2);
             EXPECT_FALSE(s.game->expert);
         }},
        {"PLAYERS", [] { return menu_at(MenuScreen::title, MenuItem::players); }, press(button_jump),
         result({&PlayResult::players_changed}), [](const Session& s) { EXPECT_EQ(s.play.players, 2); }},
        {"IMPORT A ROM", [] { return menu_at(MenuScreen::title, MenuItem::import_rom); }, press(button_jump),
         result({&PlayResult::open_dialog}), [](const Session&) {}},
        {"QUIT", [] { return menu_at(MenuScreen::title, MenuItem::quit); }, press(button_start),
         result({&PlayResult::quit}), [](const Session&) {}},
        {"SETTINGS", [] { return menu_at(MenuScreen::title, MenuItem::settings); }, press(button_jump), nothing,
         [](const Session& s) {
             EXPECT_EQ(s.play.menu.screen, MenuScreen::settings);
             EXPECT_EQ(s.play.menu.cursor, 0);
         }},
        {"CONTROLS", [] { return menu_at(MenuScreen::settings, MenuItem::controls); }, press(button_jump), nothing,
         [](const Session& s) { EXPECT_EQ(s.play.menu.screen, MenuScreen::controls); }},
        {"an option item steps to the right", [] { return menu_at(MenuScreen::settings, MenuItem::volume); },
         press(button_jump), option_result(OptionKind::volume),
         [](const Session& s) { EXPECT_EQ(s.play.saved_settings.volume, 100) << "100 stays 100"; }},
        {"left on an option", [] { return menu_at(MenuScreen::settings, MenuItem::volume); }, press(button_left),
         option_result(OptionKind::volume), [](const Session& s) { EXPECT_EQ(s.play.saved_settings.volume, 90); }},
        {"right wins over left", [] { return menu_at(MenuScreen::settings, MenuItem::slow_mode); },
         press(button_left | button_right), option_result(OptionKind::speed),
         [](const Session& s) { EXPECT_EQ(s.play.settings.speed, 75); }},
        {"left and right come before back", [] { return menu_at(MenuScreen::settings, MenuItem::lives); },
         press(button_right | button_run), option_result(OptionKind::classic_lives),
         [](const Session& s) { EXPECT_EQ(s.play.menu.screen, MenuScreen::settings); }},
        {"BACK", [] { return menu_at(MenuScreen::settings, MenuItem::back); }, press(button_jump), nothing,
         [](const Session& s) {
             // Going back puts the cursor on SETTINGS, which is row 2 of a title without CONTINUE.
             EXPECT_EQ(s.play.menu.screen, MenuScreen::title);
             EXPECT_EQ(s.play.menu.cursor, 2);
         }},
        {"run is back", [] { return menu_at(MenuScreen::controls, MenuItem::player); }, press(button_run), nothing,
         [](const Session& s) { EXPECT_EQ(s.play.menu.screen, MenuScreen::settings); }},
        {"PLAYER on the controls", [] { return menu_at(MenuScreen::controls, MenuItem::player); }, press(button_jump),
         nothing, [](const Session& s) { EXPECT_EQ(s.play.menu.controls_player, 1); }},
        {"DEFAULTS", [] {
             auto s = menu_at(MenuScreen::controls, MenuItem::defaults);
             s->play.menu.controls_player = 1;
             // One action of player two is emptied first, so that there is something for DEFAULTS
             // to restore. The result names player two's option because the screen shows that
             // player.
             s->play.bindings[1].actions[0].keys.fill(no_code);
             return s;
         },
         press(button_jump), option_result(OptionKind::bindings_two),
         [](const Session& s) {
             EXPECT_EQ(s.play.bindings[1], default_binding_codes[1]);
             EXPECT_TRUE(s.play.saved_settings.bindings_two);
         }},
        {"a binding row starts the capture", [] { return menu_at(MenuScreen::controls, MenuItem::binding, 5); },
         press(button_jump), nothing,
         [](const Session& s) {
             // The capture remembers the row's action, 5, and not its place on the screen, which
             // is row 6.
             EXPECT_TRUE(s.play.menu.capturing);
             EXPECT_EQ(s.play.menu.capture_action, 5);
         }},
        {"RESUME", [] { return menu_at(MenuScreen::paused, MenuItem::resume, 0, true); }, press(button_jump), stepped,
         [](const Session& s) {
             // RESUME closes the menu and steps the game in the same update. That step ends the
             // pause, which is why the result is a game step.
             EXPECT_FALSE(s.play.menu.open);
             EXPECT_FALSE(s.game->paused);
             EXPECT_EQ(s.play.menu.held, 0);
         }},
        {"Escape on the pause menu resumes", [] { return menu_at(MenuScreen::paused, MenuItem::start_screen, 0, true); },
         escape(), stepped, [](const Session& s) { EXPECT_FALSE(s.game->paused); }},
        {"an option over the paused game does not step it",
         [] {
             auto s = menu_at(MenuScreen::settings, MenuItem::volume, 0, true);
             // The run button serves as a mark: a game step would overwrite the last buttons, as
             // the next case shows, so finding it unchanged means the game was not stepped.
             s->game->players[0].last_buttons = button_run;
             return s;
         },
         press(button_left), option_result(OptionKind::volume),
         [](const Session& s) { EXPECT_EQ(s.game->players[0].last_buttons, button_run); }},
        {"nothing pressed over the paused game: it ticks with no buttons",
         [] {
             auto s = menu_at(MenuScreen::settings, MenuItem::volume, 0, true);
             s->game->players[0].last_buttons = button_run;
             return s;
         },
         press(0), stepped,
         [](const Session& s) {
             // The menu keeps the input to itself. The game below is stepped with no buttons, so
             // the mark is gone and the game stays paused.
             EXPECT_EQ(s.game->players[0].last_buttons, 0);
             EXPECT_TRUE(s.game->paused);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = c.make();
        EXPECT_EQ(play::step_play(s->play, c.input), c.result);
        c.check(*s);
    }
}

TEST(PlayStepMenu, StartScreenKeepsTheContinuePointAndSilencesTheSound) {
    auto s = game_session();
    s->game->level = 2;
    s->game->expert = true;
    // The run is set to the same level and expert run as the game. Otherwise the next step would
    // take the difference for a change of level and begin a new run.
    s->play.run = play::LevelRun{0, 2, true, true};
    play::step_play(s->play, press(button_start));
    ASSERT_EQ(s->play.menu.screen, MenuScreen::paused);
    // Row 2 of the pause menu is START SCREEN. Jump is a new press there, because only start is
    // held from the step before.
    s->play.menu.cursor = 2;
    EXPECT_EQ(play::step_play(s->play, press(button_jump)), reset);
    EXPECT_EQ(s->progress.at, 2);
    EXPECT_TRUE(s->progress.at_expert);
    EXPECT_TRUE(s->play.progress_changed);
    EXPECT_TRUE(s->play.menu.open);
    EXPECT_EQ(s->play.menu.screen, MenuScreen::title);
    EXPECT_FALSE(s->play.menu.over_game);
    EXPECT_EQ(s->play.menu.held, button_jump);
}

// A menu opens or closes whole: whatever the screen before left in the menu (a chosen world,
// the controls' player, an action once picked for capture, the cursor) is gone.
TEST(PlayStepMenu, OpeningOrClosingTheMenuResetsAllOfIt) {
    using play::Menu;
    const auto leftovers = [](Menu& m) {
        // In an open menu the cursor chooses the item that the step activates, so it must stay
        // where the case put it. Only a closed menu gets a leftover cursor.
        m.cursor = m.open ? m.cursor : 4;
        m.world_choice = 3;
        m.controls_player = 1;
        m.capture_action = 5;
    };
    const struct Case {
        const char* name;
        std::function<std::unique_ptr<Session>()> make;
        PlayInput input;
        // The whole Menu is compared, and members a row does not name have their default values. A
        // member that kept its leftover value therefore fails the case.
        Menu menu;
    } cases[] = {
        {"the pause menu opens", [] { return game_session(); }, escape(),
         Menu{.screen = MenuScreen::paused, .over_game = true, .held = 0, .open = true}},
        {"RESUME closes it", [] { return menu_at(MenuScreen::paused, MenuItem::resume, 0, true); },
         press(button_jump), Menu{}},
        {"START SCREEN opens the title", [] { return menu_at(MenuScreen::paused, MenuItem::start_screen, 0, true); },
         press(button_jump), Menu{.screen = MenuScreen::title, .held = button_jump, .open = true}},
        {"NEW GAME closes it", [] { return menu_at(MenuScreen::title, MenuItem::new_game); }, press(button_start),
         Menu{}},
    };
    for (const Case& c : cases) {
        auto s = c.make();
        leftovers(s->play.menu);
        play::step_play(s->play, c.input);
        EXPECT_EQ(s->play.menu, c.menu) << c.name;
    }
}

TEST(PlayStepMenu, ACapturedKeyOrPadButtonReplacesThatListOnly) {
    const struct Case {
        const char* name;
        uint8_t player;
        bool pad;
        OptionKind kind;
    } cases[] = {
        {"player one's key", 0, false, OptionKind::bindings},
        {"player two's pad button", 1, true, OptionKind::bindings_two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = menu_at(MenuScreen::controls, MenuItem::binding, 1);
        // The player is changed after the cursor was placed; the rows of the screen are the same
        // for both players.
        s->play.menu.controls_player = c.player;
        play::step_play(s->play, press(button_jump));
        ASSERT_TRUE(s->play.menu.capturing);

        // Buttons do not work the menu while it waits.
        EXPECT_EQ(play::step_play(s->play, press(button_down)), nothing);
        // PLAYER is row 0, so the row for action 1 is row 2, and the down press has not moved the
        // cursor from it.
        EXPECT_EQ(s->play.menu.cursor, 2);

        EXPECT_EQ(play::step_play(s->play, captured(9, c.pad)), option_result(c.kind));
        // The captured code takes the first slot and the other three are emptied, so a list is
        // replaced and not added to. The action's list for the other device keeps its default,
        // which the comparison of the whole ActionCodes covers.
        ActionCodes expected = default_binding_codes[c.player].actions[1];
        (c.pad ? expected.pad : expected.keys) = {9, no_code, no_code, no_code};
        EXPECT_EQ(s->play.bindings[c.player].actions[1], expected);
        EXPECT_EQ(s->play.bindings[1 - c.player], default_binding_codes[1 - c.player]);
        EXPECT_FALSE(s->play.menu.capturing);
        // With every bit set, no button counts as newly pressed in the next step. The key just
        // captured may itself be bound to a menu button, and without this it could start another
        // capture or leave the screen at once.
        EXPECT_EQ(s->play.menu.held, 0xFF);
        EXPECT_TRUE(s->play.settings_changed);
        EXPECT_TRUE(c.player == 0 ? s->play.saved_settings.bindings : s->play.saved_settings.bindings_two);

        // The jump held through the capture does not start another.
        EXPECT_EQ(play::step_play(s->play, press(button_jump)), nothing);
        EXPECT_FALSE(s->play.menu.capturing);
    }
}

TEST(PlayStepMenu, EscapeCancelsTheCaptureAndNothingElse) {
    auto s = menu_at(MenuScreen::controls, MenuItem::binding, 3);
    play::step_play(s->play, press(button_jump));
    ASSERT_TRUE(s->play.menu.capturing);
    // Escape and a captured key arrive together, and the Escape has to win: the bindings stay at
    // their defaults and nothing is marked for saving.
    PlayInput both = escape();
    both.captured = true;  // a key in the same update does not count
    EXPECT_EQ(play::step_play(s->play, both), nothing);
    EXPECT_FALSE(s->play.menu.capturing);
    EXPECT_EQ(s->play.menu.capture_action, 0);
    // On this screen Escape otherwise goes back to the settings, so one press must not do both.
    EXPECT_EQ(s->play.menu.screen, MenuScreen::controls) << "the Escape was not also a back";
    EXPECT_EQ(s->play.bindings, default_binding_codes);
    EXPECT_FALSE(s->play.settings_changed);
}

// Level progress: a session in level `level`, its run counted `frames` updates so far.
std::unique_ptr<Session> run_in(uint16_t level, uint32_t frames, bool clean = true) {
    auto s = game_session();
    s->game->level = level;
    // The run is given the game's level, so the next step sees a finish only if a test changes the
    // level afterwards. The members are the frames, the level, the expert run and whether the run
    // is clean.
    s->play.run = play::LevelRun{frames, level, false, clean};
    // Cleared so that a test sees only the changes its own steps make.
    s->play.progress_changed = false;
    return s;
}

TEST(LevelProgress, ABestTimeOnlyForACleanRunAndOnlyWhenFaster) {
    const struct Case {
        const char* name;
        bool clean;
        std::optional<uint32_t> old_best;
        std::optional<uint32_t> best;
    } cases[] = {
        {"first finish", true, std::nullopt, 300},
        {"faster", true, 400, 300},
        {"an equal time keeps the old best", true, 300, 300},
        {"slower", true, 200, 200},
        {"a life was lost", false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = run_in(0, 300, c.clean);
        s->progress.levels[0].best = c.old_best;
        // The step compares the game's level with the run's. It finds 1 against 0, stores the 300
        // frames as they are and begins the run for level 1 at 0, so the step that notices the
        // finish is counted in neither.
        s->game->level = 1;  // the level was finished in the last update
        EXPECT_EQ(play::step_play(s->play, press(0)), stepped);
        EXPECT_EQ(s->progress.levels[0].best, c.best);
        EXPECT_TRUE(s->progress.levels[1].reached);
        EXPECT_EQ(s->play.run, (play::LevelRun{0, 1, false, true}));
        EXPECT_EQ(s->progress.at, 1);
        EXPECT_TRUE(s->play.progress_changed);
    }
}

// Two things are kept apart here. Any transition stops the counter, but only the kinds that cost a
// life, retry_level and game_over, make the run unclean.
TEST(LevelProgress, TheCounterRunsOnlyInPlayAndALostLifeSpoilsTheRun) {
    auto s = run_in(0, 0);
    play::step_play(s->play, press(0));
    play::step_play(s->play, press(0));
    EXPECT_EQ(s->play.run.frames, 2u);

    s->game->transition_frames = 100;
    s->game->transition.kind = game::TransitionKind::enter_level;
    play::step_play(s->play, press(0));  // the step that finds the transition running
    play::step_play(s->play, press(0));
    EXPECT_EQ(s->play.run.frames, 2u) << "not while a screen between levels is up";
    EXPECT_TRUE(s->play.run.clean) << "a transition that loses no life";

    s->game->transition.kind = game::TransitionKind::retry_level;
    play::step_play(s->play, press(0));
    EXPECT_FALSE(s->play.run.clean);

    auto t = run_in(0, 7);
    t->game->paused = true;
    play::step_play(t->play, press(0));
    EXPECT_EQ(t->play.run.frames, 7u) << "not while paused";

    auto u = run_in(0, 7);
    u->game->transition_frames = 100;
    u->game->transition.kind = game::TransitionKind::game_over;
    play::step_play(u->play, press(0));
    EXPECT_FALSE(u->play.run.clean);
}

// Only a move to a later level in the same run is a finish. Level 2 in the expert run is no finish
// of level 1 in the normal run, although its number is higher, so neither a best time nor the
// continue point is written.
TEST(LevelProgress, AnEarlierLevelOrTheOtherRunBeginsANewRunWithoutRecords) {
    const struct Case {
        const char* name;
        uint16_t level;
        bool expert;
    } cases[] = {
        {"an earlier level after a game over", 0, false},
        {"the expert run", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = run_in(1, 300);
        s->progress.at = 1;
        s->game->level = c.level;
        s->game->expert = c.expert;
        play::step_play(s->play, press(0));
        EXPECT_EQ(s->progress.levels[1].best, std::nullopt);
        EXPECT_TRUE((c.expert ? s->progress.expert_levels : s->progress.levels)[c.level].reached);
        EXPECT_EQ(s->play.run, (play::LevelRun{0, c.level, c.expert, true}));
        EXPECT_EQ(s->progress.at, 1) << "no continue point";
        // Level 0 was already reached when the session started, so going back to it leaves nothing
        // new to save.
        EXPECT_EQ(s->play.progress_changed, c.expert) << "only the newly reached expert level is a change to save";
    }
}

TEST(LevelProgress, AfterTheLastLevelTheGameIsBeatenAndTheTitleOpens) {
    auto s = run_in(2, 500);
    // The game stays at level 2 and only halts, so the finish of the last level is told by the
    // halt and not by a new level number.
    s->game->halted = true;
    EXPECT_EQ(play::step_play(s->play, press(button_jump)), result({&PlayResult::game_stepped, &PlayResult::reset_synth}));
    EXPECT_EQ(s->progress.levels[2].best, 500u);
    EXPECT_TRUE(s->progress.beaten);
    EXPECT_TRUE(s->play.progress_changed);
    EXPECT_TRUE(s->play.menu.open);
    EXPECT_EQ(s->play.menu.screen, MenuScreen::title);
    EXPECT_FALSE(s->play.menu.over_game);
    EXPECT_EQ(s->play.menu.held, button_jump);
    EXPECT_EQ(play::menu_label(play::menu_items(MenuScreen::title, play::get_menu_state(s->play)).entries[0],
                               play::get_menu_state(s->play)),
              "EXPERT RUN");
}

// From the title menu into a level, through the pause menu and its settings, back to the
// title: every step's result and what it leaves in the Play and the Progress.
TEST(PlayStep, FromTheTitleIntoALevelThroughThePauseMenuAndBack) {
    auto s = menu_session();
    play::Play& play = s->play;
    const game::Game& game = *s->game;

    EXPECT_EQ(play::step_play(play, press(0)), nothing) << "the title menu idles";
    EXPECT_EQ(play::step_play(play, press(button_jump)), reset) << "NEW GAME";
    EXPECT_FALSE(play.menu.open);
    EXPECT_TRUE(play.keep_continue);
    EXPECT_EQ(play.run, (play::LevelRun{0, 0, false, true}));
    EXPECT_TRUE(s->progress.levels[0].reached);

    // The first ten steps hold jump and the rest hold nothing; each of them counts, whatever is
    // pressed. ASSERT ends the test at the first step that goes wrong instead of failing up to 30
    // times.
    for (int i = 0; i < 30; ++i) ASSERT_EQ(play::step_play(play, press(i < 10 ? button_jump : 0)), stepped);
    EXPECT_EQ(play.run.frames, 30u);

    EXPECT_EQ(play::step_play(play, press(button_start)), stepped) << "start pauses";
    EXPECT_TRUE(game.paused);
    EXPECT_EQ(play.menu.screen, MenuScreen::paused);
    EXPECT_EQ(play.run.frames, 30u);
    // Start is in held since the step that paused, so it does not choose RESUME, the row the
    // cursor is on.
    EXPECT_EQ(play::step_play(play, press(button_start)), stepped) << "start still held: the paused game ticks";
    EXPECT_EQ(play::step_play(play, press(button_down)), stepped);
    EXPECT_EQ(play.menu.cursor, 1);
    // Opening another screen changes no option, so the paused game below still ticks in this step.
    // The option change further down reports itself and does not step the game.
    EXPECT_EQ(play::step_play(play, press(button_jump)), stepped) << "SETTINGS";
    EXPECT_EQ(play.menu.screen, MenuScreen::settings);
    EXPECT_EQ(play::step_play(play, press(0)), stepped);
    EXPECT_EQ(play::step_play(play, press(button_right)), option_result(OptionKind::view)) << "VIEW: wide";
    // The running game gets the new width in the same step, while it is still paused.
    EXPECT_EQ(game.view_width, 426);
    EXPECT_EQ(play.saved_settings.view, View::wide);
    EXPECT_TRUE(play.settings_changed);
    EXPECT_EQ(play::step_play(play, escape()), stepped) << "back to PAUSED";
    EXPECT_EQ(play.menu.screen, MenuScreen::paused);
    // Escape goes back one screen and does not resume; the cursor returns to SETTINGS, from which
    // one press down reaches START SCREEN.
    EXPECT_EQ(play.menu.cursor, 1);
    EXPECT_EQ(play::step_play(play, press(button_down)), stepped);
    EXPECT_EQ(play::step_play(play, press(0)), stepped);
    EXPECT_EQ(play::step_play(play, press(button_start)), reset) << "START SCREEN";
    EXPECT_TRUE(play.menu.open);
    EXPECT_EQ(play.menu.screen, MenuScreen::title);
    EXPECT_FALSE(play.menu.over_game);
    EXPECT_TRUE(game.paused) << "the game left behind stays as it was";
    EXPECT_EQ(s->progress.at, 0);
    EXPECT_TRUE(play.progress_changed);
    // Leaving for the title is no finish, so the 30 frames played set no best time.
    EXPECT_EQ(s->progress.levels[0].best, std::nullopt);

    EXPECT_EQ(play::step_play(play, press(0)), nothing) << "the title idles; nothing is stepped";
    // The five title rows have become six, because starting level 0 marked it as reached.
    EXPECT_EQ(play::menu_items(MenuScreen::title, play::get_menu_state(play)).count, 6u) << "CONTINUE is offered";
}

}
}
