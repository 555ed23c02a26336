// The menu screens' item lists, the option values they cycle through, going back, and
// apply_option moving one changed option into the saved settings and the Game.
#include "play/fixture.hpp"
#include "play/menu.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

namespace vorlanth::testing {
namespace {

using play::Direction;
using play::MenuAction;
using play::MenuActionKind;
using play::MenuItem;
using play::OptionKind;
using play::MenuScreen;
using play::testing::menu_session;
using play::testing::Session;
using I = MenuItem;

// The items of a screen's list, without the binding rows' actions.
std::vector<MenuItem> items_of(MenuScreen screen, const play::MenuState& state) {
    // Only the item of each entry is kept, in list order. The seven rows of the controls screen
    // that bind an action therefore come out as seven equal I::binding values; which action each
    // one stands for is tested in BindingRowsNameTheActionsInOrder.
    std::vector<MenuItem> items;
    const play::MenuList list = play::menu_items(screen, state);
    for (const play::MenuEntry& e : list.items()) items.push_back(e.item);
    return items;
}

// The vectors are compared element by element, so a row pins the order as well as the items.
// CONTINUE is listed once a level of either run is reached, WIDTH only for a wide view, and SCALE
// and FULL SCREEN only while the play has window options.
TEST(MenuItems, EachScreenListsItsItemsForTheState) {
    const struct Case {
        const char* name;
        MenuScreen screen;
        std::function<void(Session&)> set_up;
        std::vector<MenuItem> items;
    } cases[] = {
        {"title, nothing reached", MenuScreen::title, [](auto&) {},
         {I::new_game, I::players, I::settings, I::import_rom, I::quit}},
        {"title, a level reached", MenuScreen::title, [](auto& s) { s.progress.levels[2].reached = true; },
         {I::new_game, I::continue_game, I::players, I::settings, I::import_rom, I::quit}},
        {"title, an expert level reached", MenuScreen::title,
         [](auto& s) { s.progress.expert_levels[1].reached = true; },
         {I::new_game, I::continue_game, I::players, I::settings, I::import_rom, I::quit}},
        {"paused", MenuScreen::paused, [](auto&) {}, {I::resume, I::settings, I::start_screen}},
        {"settings, classic view", MenuScreen::settings, [](auto&) {},
         {I::view, I::scale, I::full_screen, I::status_bar, I::lives, I::slow_mode, I::volume, I::controls, I::back}},
        {"settings, wide view", MenuScreen::settings, [](auto& s) { s.play.settings.view = View::wide; },
         {I::view, I::width, I::scale, I::full_screen, I::status_bar, I::lives, I::slow_mode, I::volume, I::controls,
          I::back}},
        {"settings, two players: view_two decides", MenuScreen::settings,
         [](auto& s) {
             // The two views are set to opposite values so the list shows which one was read. With
             // two players view_two counts, and it is classic, so WIDTH is missing; reading view
             // instead would list it.
             s.play.settings.view = View::wide;
             s.play.settings.view_two = View::classic;
             s.play.players = 2;
         },
         {I::view, I::scale, I::full_screen, I::status_bar, I::lives, I::slow_mode, I::volume, I::controls, I::back}},
        {"settings, no window options", MenuScreen::settings, [](auto& s) { s.play.window_options = false; },
         {I::view, I::status_bar, I::lives, I::slow_mode, I::volume, I::controls, I::back}},
        {"controls", MenuScreen::controls, [](auto&) {},
         {I::player, I::binding, I::binding, I::binding, I::binding, I::binding, I::binding, I::binding, I::defaults,
          I::back}},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps one case's settings and progress out of the next.
        auto s = menu_session();
        c.set_up(*s);
        // The state is read after set_up has run, because it carries the reached levels, the view
        // and the window options that the list depends on.
        EXPECT_EQ(items_of(c.screen, play::get_menu_state(s->play)), c.items) << c.name;
    }
}

TEST(MenuItems, BindingRowsNameTheActionsInOrder) {
    auto s = menu_session();
    const play::MenuState state = play::get_menu_state(s->play);
    std::string labels;
    const play::MenuList list = play::menu_items(MenuScreen::controls, state);
    // PLAYER, DEFAULTS and BACK share this screen, so they are filtered out. Each label gets a
    // space after it, which is why the expected string ends in one.
    for (const play::MenuEntry& e : list.items())
        if (e.item == I::binding) labels += std::string(play::menu_label(e, state)) + " ";
    EXPECT_EQ(labels, "LEFT RIGHT UP DOWN JUMP RUN START ");
    // PLAYER takes row 0 and the binding rows follow in action order, so action 4 (JUMP) is on row
    // 5.
    EXPECT_EQ(play::find_menu_item(MenuScreen::controls, I::binding, 4, state), 5);
    // An item that is not listed gives row 0 and not an error value, so the result is usable as a
    // cursor but does not tell "first row" from "not found".
    EXPECT_EQ(play::find_menu_item(MenuScreen::controls, I::width, 0, state), 0) << "not on the screen";
}

// Both conditions are needed: the game is beaten and the pack has an expert run. The second and
// third cases each take one of them away, and then no world is offered and the first title row
// keeps its NEW GAME label.
TEST(MenuState, WorldsAreOfferedOnceTheGameIsBeatenOnAPackWithAnExpertRun) {
    const struct Case {
        const char* name;
        bool expert;
        bool beaten;
        std::vector<uint16_t> worlds;
        const char* first_label;
    } cases[] = {
        {"beaten, expert run", true, true, {1, 2}, "EXPERT RUN"},
        {"not beaten", true, false, {}, "NEW GAME"},
        {"beaten, no expert run", false, true, {}, "NEW GAME"},
    };
    for (const Case& c : cases) {
        auto s = menu_session(c.expert);
        s->progress.beaten = c.beaten;
        const play::MenuState state = play::get_menu_state(s->play);
        // The offered worlds are copied into a vector so they compare with the expected list in
        // length, order and value.
        EXPECT_EQ(std::vector<uint16_t>(state.offered_worlds.begin(), state.offered_worlds.end()), c.worlds) << c.name;
        // The first title row is the same item in each case; its label alone turns from NEW GAME
        // to EXPERT RUN when worlds are offered.
        EXPECT_EQ(play::menu_label(play::menu_items(MenuScreen::title, state).entries[0], state), c.first_label)
            << c.name;
    }
}

// The value of the settings field an item changes.
unsigned field_of(const Settings& s, MenuItem item) {
    // The result is unsigned so that one table column can hold the width, which needs more than
    // eight bits, and the 8-bit fields. ADD_FAILURE does not end the test, so an item without a
    // number field goes on with 0.
    switch (item) {
    case I::width: return s.wide;
    case I::scale: return s.scale;
    case I::slow_mode: return s.speed;
    case I::volume: return s.volume;
    default: ADD_FAILURE() << "no number field"; return 0;
    }
}
void set_field(Settings& s, MenuItem item, unsigned v) {
    // The casts narrow the table's unsigned value to the field's own type. The widths used here go
    // up to 560 and need 16 bits; the other values stay at 100 or below and fit in 8.
    switch (item) {
    case I::width: s.wide = static_cast<uint16_t>(v); break;
    case I::scale: s.scale = static_cast<uint8_t>(v); break;
    case I::slow_mode: s.speed = static_cast<uint8_t>(v); break;
    case I::volume: s.volume = static_cast<uint8_t>(v); break;
    default: ADD_FAILURE() << "no number field";
    }
}

// Width, scale and volume stop at their ends, while slow mode goes round: right gives 100, 75, 50,
// 100 and left the reverse. A width between two steps moves to the next step in the pressed
// direction, so 330 goes left to 320. Below the smallest step left changes nothing: 300 stays 300
// and is not raised to 320. A speed of 80 is no step and acts like 100, so right gives 75 and left
// gives 50.
TEST(ChangeMenuOption, NumbersStepAndStopAtTheirEnds) {
    constexpr Direction L = Direction::left, R = Direction::right;
    const struct Case {
        MenuItem item;
        Direction direction;
        unsigned before;
        unsigned after;
        // Rows that leave this out get 4. The two rows with 0 show that the scale is still held at
        // 1 or more: from 2, a press to the right lowers it to 1.
        uint8_t max_scale = 4;
    } cases[] = {
        {I::width, R, 256, 320},  {I::width, R, 426, 480},  {I::width, R, 512, 560}, {I::width, R, 560, 560},
        {I::width, L, 330, 320},  {I::width, L, 320, 320},  {I::width, L, 300, 300}, {I::width, L, 426, 400},
        {I::width, L, 560, 512},  {I::width, R, 400, 426},
        {I::scale, R, 3, 4},      {I::scale, R, 4, 4},      {I::scale, L, 1, 1},     {I::scale, L, 3, 2},
        {I::scale, R, 1, 1, 0},   {I::scale, R, 2, 1, 0},
        {I::volume, L, 5, 0},     {I::volume, R, 95, 100},  {I::volume, R, 100, 100}, {I::volume, L, 100, 90},
        {I::volume, L, 0, 0},
        {I::slow_mode, R, 100, 75}, {I::slow_mode, R, 75, 50}, {I::slow_mode, R, 50, 100},
        {I::slow_mode, L, 100, 50}, {I::slow_mode, L, 50, 75}, {I::slow_mode, L, 75, 100},
        {I::slow_mode, R, 80, 75},  {I::slow_mode, L, 80, 50},
    };
    // Whatever is not width, scale or volume is taken as the speed, so a further number item in
    // the table needs its own branch here.
    const auto kind_of = [](MenuItem item) {
        return item == I::width ? OptionKind::wide : item == I::scale ? OptionKind::scale
               : item == I::volume ? OptionKind::volume : OptionKind::speed;
    };
    for (const Case& c : cases) {
        auto s = menu_session();
        s->play.max_scale = c.max_scale;
        // Only the working settings get the starting value. The copy of the saved settings on the
        // next line is taken before the press, so the last check shows that the press left them
        // alone.
        set_field(s->play.settings, c.item, c.before);
        const Settings saved = s->play.saved_settings;
        // A menu entry is an item and an action; the action matters for binding rows only, so it
        // is 0 here.
        const MenuAction action = play::change_menu_option(s->play, {c.item, 0}, play::get_menu_state(s->play), c.direction);
        const std::string name = std::string(play::menu_label({c.item, 0}, {})) +
                                 (c.direction == R ? " right from " : " left from ") + std::to_string(c.before);
        EXPECT_EQ(field_of(s->play.settings, c.item), c.after) << name;
        // The returned action names the option that changed. That is how the caller learns which
        // field to hand on to apply_option.
        EXPECT_EQ(action, play::option_action(kind_of(c.item))) << name;
        EXPECT_EQ(s->play.saved_settings, saved) << name << ": only apply_option stores it";
    }
}

// For an item with two values left and right do the same, so the left press must set the condition
// and the right press must undo it. The VIEW rows check both view fields: the session starts with
// view classic and view_two wide, and a press may change only the one that belongs to the player
// count.
TEST(ChangeMenuOption, FlipsGoBothWaysAndReportTheirOption) {
    const struct Case {
        MenuItem item;
        uint8_t players;
        std::function<bool(const play::Play&)> flipped;
        MenuAction action;
    } cases[] = {
        {I::view, 1, [](const auto& p) { return p.settings.view == View::wide && p.settings.view_two == View::wide; },
         play::option_action(OptionKind::view)},
        {I::view, 2, [](const auto& p) { return p.settings.view == View::classic && p.settings.view_two == View::classic; },
         play::option_action(OptionKind::view_two)},
        {I::full_screen, 1, [](const auto& p) { return p.settings.fullscreen; }, play::option_action(OptionKind::fullscreen)},
        {I::status_bar, 1, [](const auto& p) { return p.settings.status == StatusStyle::modern; },
         play::option_action(OptionKind::status)},
        {I::lives, 1, [](const auto& p) { return p.settings.classic_lives; }, play::option_action(OptionKind::classic_lives)},
        {I::players, 1, [](const auto& p) { return p.players == 2; }, play::menu_action(MenuActionKind::players_changed)},
        {I::player, 1, [](const auto& p) { return p.menu.controls_player == 1; }, MenuAction{}},
    };
    for (const Case& c : cases) {
        auto s = menu_session();
        // The player count is set before the state is read, since it decides which of the two
        // views VIEW flips.
        s->play.players = c.players;
        const std::string name(play::menu_label({c.item, 0}, {}));
        for (Direction d : {Direction::left, Direction::right}) {
            // The state is read again for each press, because the press before it changed the
            // play.
            EXPECT_EQ(play::change_menu_option(s->play, {c.item, 0}, play::get_menu_state(s->play), d), c.action) << name;
            EXPECT_EQ(c.flipped(s->play), d == Direction::left) << name << " flips, then flips back";
        }
    }
    // PLAYERS: anything but 1 becomes 1.
    auto s = menu_session();
    s->play.players = 2;
    play::change_menu_option(s->play, {I::players, 0}, play::get_menu_state(s->play), Direction::right);
    EXPECT_EQ(s->play.players, 1);
}

// world_choice is a position in the list of offered worlds, not a world number. With three worlds,
// right goes from 0 to 1, 2 and back to 0, and left then goes to 2 and 1.
TEST(ChangeMenuOption, TheExpertRunCyclesThroughTheOfferedWorlds) {
    auto s = menu_session();
    s->progress.beaten = true;
    s->play.worlds = {4, 7, 9};
    s->play.world_count = 3;
    // This one state serves all five presses, and the choice still moves on each time, so the
    // current choice is read from the play's menu and not from the state.
    const play::MenuState state = play::get_menu_state(s->play);
    std::vector<int> choices;
    for (Direction d : {Direction::right, Direction::right, Direction::right, Direction::left, Direction::left}) {
        // An empty action: the chosen world is no setting to store and nothing to report, it only
        // waits in the menu until the item is activated.
        EXPECT_EQ(play::change_menu_option(s->play, {I::new_game, 0}, state, d), MenuAction{});
        choices.push_back(s->play.menu.world_choice);
    }
    EXPECT_EQ(choices, (std::vector<int>{1, 2, 0, 2, 1}));

    // A new state is needed for the loss of the beaten mark to take effect. The choice then stays
    // at 1, where the last press left it.
    s->progress.beaten = false;
    play::change_menu_option(s->play, {I::new_game, 0}, play::get_menu_state(s->play), Direction::right);
    EXPECT_EQ(s->play.menu.world_choice, 1) << "no worlds offered: NEW GAME has nothing to change";
}

// The cursor is looked up in the list as it stands, so it follows the rows that come and go.
// SETTINGS is row 2 of the title and row 3 with CONTINUE above it; CONTROLS is row 7 of the
// settings, row 8 when WIDTH is listed, and row 5 without SCALE and FULL SCREEN. The settings
// screen goes back to PAUSED or to the title by over_game alone.
TEST(GoBackInMenu, LandsOnTheItemThatOpenedTheScreen) {
    const struct Case {
        const char* name;
        MenuScreen screen;
        std::function<void(Session&)> set_up;
        MenuScreen to;
        uint8_t cursor;
        MenuAction action;
    } cases[] = {
        {"settings from the pause menu", MenuScreen::settings, [](auto& s) { s.play.menu.over_game = true; },
         MenuScreen::paused, 1, {}},
        {"settings from the title", MenuScreen::settings, [](auto&) {}, MenuScreen::title, 2, {}},
        {"settings from the title with CONTINUE", MenuScreen::settings,
         [](auto& s) { s.progress.levels[0].reached = true; }, MenuScreen::title, 3, {}},
        {"controls, classic view", MenuScreen::controls, [](auto&) {}, MenuScreen::settings, 7, {}},
        {"controls, wide view", MenuScreen::controls, [](auto& s) { s.play.settings.view = View::wide; },
         MenuScreen::settings, 8, {}},
        {"controls, no window options", MenuScreen::controls, [](auto& s) { s.play.window_options = false; },
         MenuScreen::settings, 5, {}},
        {"paused resumes", MenuScreen::paused, [](auto&) {}, MenuScreen::paused, 2,
         play::menu_action(MenuActionKind::resume)},
        {"title stays", MenuScreen::title, [](auto&) {}, MenuScreen::title, 2, {}},
    };
    for (const Case& c : cases) {
        auto s = menu_session();
        c.set_up(*s);
        // The screen and a cursor of 2 are put in place after set_up. Going back from PAUSED or
        // from the title must leave both as they are; PAUSED only reports the resume.
        s->play.menu.screen = c.screen;
        s->play.menu.cursor = 2;
        EXPECT_EQ(play::go_back_in_menu(s->play, play::get_menu_state(s->play)), c.action) << c.name;
        EXPECT_EQ(s->play.menu.screen, c.to) << c.name;
        EXPECT_EQ(s->play.menu.cursor, c.cursor) << c.name;
    }
}

TEST(ApplyOption, CopiesOnlyTheChangedFieldAndMarksTheSettingsChanged) {
    // Each change has to move its field away from the session's value, or its case would pass
    // without anything being copied. That is why view goes to wide but view_two to classic.
    const struct Case {
        OptionKind kind;
        std::function<void(Settings&)> change;
    } cases[] = {
        {OptionKind::view, [](Settings& s) { s.view = View::wide; }},
        {OptionKind::view_two, [](Settings& s) { s.view_two = View::classic; }},
        {OptionKind::wide, [](Settings& s) { s.wide = 512; }},
        {OptionKind::fullscreen, [](Settings& s) { s.fullscreen = true; }},
        {OptionKind::status, [](Settings& s) { s.status = StatusStyle::modern; }},
        {OptionKind::classic_lives, [](Settings& s) { s.classic_lives = true; }},
        {OptionKind::speed, [](Settings& s) { s.speed = 50; }},
        {OptionKind::volume, [](Settings& s) { s.volume = 30; }},
        {OptionKind::scale, [](Settings& s) { s.scale = 2; }},
    };
    for (const Case& c : cases) {
        auto s = menu_session();
        // The working settings differ from the saved ones in every field but the one
        // applied differs only in that one.
        for (const Case& other : cases) other.change(s->play.settings);
        // The expected settings are the saved ones plus this single change. Since every field
        // listed above already differs in the working settings, an apply that copied a second one
        // would break the comparison.
        Settings expected = s->play.saved_settings;
        c.change(expected);
        play::apply_option(s->play, c.kind);
        EXPECT_EQ(s->play.saved_settings, expected) << static_cast<int>(c.kind);
        EXPECT_TRUE(s->play.settings_changed) << static_cast<int>(c.kind);
    }
}

// The one width of the view, for the Game, the window and the title-side frames: the view
// of the player count decides, and a wide width out of its bounds is held to them.
TEST(ViewWidth, TheViewOfThePlayerCountDecidesAndTheWidthKeepsItsBounds) {
    const struct Case {
        View view, view_two;
        uint16_t wide;
        uint8_t players;
        uint16_t width;
    } cases[] = {
        {View::classic, View::wide, 400, 1, 256},
        {View::wide, View::classic, 400, 1, 400},
        {View::wide, View::classic, 400, 2, 256},
        {View::classic, View::wide, 400, 2, 400},
        {View::wide, View::wide, 256, 1, 256},
        {View::wide, View::wide, 560, 2, 560},
        {View::wide, View::wide, 100, 1, 256},
        {View::wide, View::wide, 561, 1, 560},
        {View::classic, View::classic, 9000, 1, 256},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.view = c.view;
        settings.view_two = c.view_two;
        settings.wide = c.wide;
        // The count is turned into an int because a uint8_t would be streamed as a character.
        EXPECT_EQ(play::view_width(settings, c.players), c.width) << c.wide << " for " << int(c.players);
    }
}

TEST(ApplyOption, TheViewAndTheLivesReachTheRunningGame) {
    auto s = menu_session();
    game::Game& game = *s->game;
    play::Play& play = s->play;
    // The width is set in the working settings and never applied itself, yet the game gets 400
    // when the view is applied: the game's width is worked out from the working settings.
    play.settings.wide = 400;
    play.settings.view = View::wide;
    play::apply_option(play, OptionKind::view);
    EXPECT_EQ(game.view_width, 400);

    play.players = 2;
    play.settings.view_two = View::classic;
    // Applying the width works out the game's view again, and with two players the classic
    // view_two makes it 256 in spite of the 400. The changed view_two itself is not stored, since
    // it was not the option applied.
    play::apply_option(play, OptionKind::wide);
    EXPECT_EQ(game.view_width, 256) << "two players: view_two decides";
    EXPECT_EQ(play.saved_settings.view_two, View::wide) << "only the width was applied";

    play.settings.classic_lives = true;
    play::apply_option(play, OptionKind::classic_lives);
    EXPECT_TRUE(game.classic_lives);
}

// Naming that runs out of memory, for player two or for both.
Bindings fails_for_player_two(const BindingCodes& codes) {
    // The player is told by the codes alone, so this works only while player two has the default
    // codes and player one does not. The test below keeps to that by changing player one's only.
    if (codes == default_binding_codes[1]) throw std::bad_alloc();
    return make_bindings_from_codes(codes);
}
Bindings always_fails(const BindingCodes&) { throw std::bad_alloc(); }

// Player one is stored before player two, so a failure for player two leaves player one's names
// stored and the settings marked as changed. A failure for player one stores neither, and gives a
// single warning although naming player two's would have failed as well.
TEST(ApplyOption, BindingsStoreBothPlayersAndKeepWhatWasStoredWhenOneFails) {
    BindingCodes changed = default_binding_codes[0];
    // Action 4 is JUMP. Q takes the first key slot and no_code empties the other three; value()
    // throws if the key name is not known.
    changed.actions[4].keys = {find_key("Q").value(), no_code, no_code, no_code};
    const Bindings changed_names = make_bindings_from_codes(changed);
    const Bindings two_names = make_bindings_from_codes(default_binding_codes[1]);

    const struct Case {
        const char* name;
        // apply_option takes the naming function as an argument, which lets a case make it fail
        // without really using up the memory.
        play::MakeBindings make;
        std::optional<Bindings> one;
        std::optional<Bindings> two;
        bool changed;
        std::vector<WarningNote> warnings;
    } cases[] = {
        {"both stored", make_bindings_from_codes, changed_names, two_names, true, {}},
        {"player two's fail: player one's are stored and count as a change", fails_for_player_two, changed_names,
         std::nullopt, true, {{Warning::keys_not_kept, Error::OutOfMemory}}},
        {"player one's fail: nothing stored, nothing changed", always_fails, std::nullopt, std::nullopt, false,
         {{Warning::keys_not_kept, Error::OutOfMemory}}},
    };
    for (const Case& c : cases) {
        auto s = menu_session();
        // Only the codes in use change here. The saved settings hold the named form, which
        // apply_option has to make from them.
        s->play.bindings[0] = changed;
        play::apply_option(s->play, OptionKind::bindings, c.make);
        const auto kept = kept_warnings(s->game->warnings);
        EXPECT_EQ(std::vector<WarningNote>(kept.begin(), kept.end()), c.warnings) << c.name;
        EXPECT_EQ(s->play.saved_settings.bindings, c.one) << c.name;
        EXPECT_EQ(s->play.saved_settings.bindings_two, c.two) << c.name;
        EXPECT_EQ(s->play.settings_changed, c.changed) << c.name;
        EXPECT_EQ(s->play.bindings[0], changed) << c.name << ": the codes stay in force";
        EXPECT_FALSE(s->play.settings.bindings) << c.name << ": the working settings keep what they were read with";
    }
}

}
}
