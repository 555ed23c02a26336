#include "play/play_step.hpp"

#include "game/game.hpp"
#include "game/step.hpp"
#include "pack/pack.hpp"

#include <vector>

namespace vorlanth::play {

namespace {

PlayResult result_with(bool PlayResult::*field) {
    PlayResult r;
    r.*field = true;
    return r;
}

PlayResult option_result(OptionKind kind) {
    PlayResult r = result_with(&PlayResult::option_changed);
    r.option = kind;
    return r;
}

uint16_t button_word(Buttons one, Buttons two) { return static_cast<uint16_t>(one | (two << 8)); }

std::vector<LevelRecord>& records_of(Progress& progress, bool expert) {
    return expert ? progress.expert_levels : progress.levels;
}

// How a timed run ends: its level finished (the game went on to a later level of the same
// run, or ended after the last), or left another way (an earlier level after a game over,
// or the other run).
enum class RunEnd : uint8_t { left, finished };

// Ends the timed run: the level the game is in now reached and a new run begun there; a
// finished run also keeps its best time when it was clean (an equal time keeps the old
// best) and the continue point.
void end_run(Play& play, RunEnd end) {
    const game::Game& game = *play.game;
    if (end == RunEnd::finished && play.run.clean) {
        std::vector<LevelRecord>& records = records_of(*play.progress, play.run.expert);
        if (play.run.level < records.size()) {
            LevelRecord& record = records[play.run.level];
            if (!record.best || play.run.frames < *record.best) {
                record.best = play.run.frames;
                play.progress_changed = true;
            }
        }
    }
    std::vector<LevelRecord>& now = records_of(*play.progress, game.expert);
    if (game.level < now.size() && !now[game.level].reached) {
        now[game.level].reached = true;
        play.progress_changed = true;
    }
    play.run = LevelRun{.frames = 0, .level = game.level, .expert = game.expert, .clean = true};
    if (end == RunEnd::finished) record_continue_point(play);
}

void keep_level_progress(Play& play) {
    const game::Game& game = *play.game;
    if (game.halted) {
        end_run(play, RunEnd::finished);
        if (!play.progress->beaten) {
            play.progress->beaten = true;
            play.progress_changed = true;
        }
    } else if (game.level == play.run.level && game.expert == play.run.expert) {
        const bool losing = game.transition_frames != 0 && (game.transition.kind == game::TransitionKind::game_over ||
                                                            game.transition.kind == game::TransitionKind::retry_level);
        if (losing) play.run.clean = false;
        if (!game.in_transition && !game.paused && play.run.frames != UINT32_MAX) ++play.run.frames;
    } else if (game.level > play.run.level && game.expert == play.run.expert) {
        end_run(play, RunEnd::finished);
    } else {
        end_run(play, RunEnd::left);
    }
}

PlayResult step_game_path(Play& play, const PlayInput& input) {
    game::Game& game = *play.game;
    const Buttons both = input.one | input.two;
    Buttons one = input.one;
    // Escape gives player one a start edge, which toggles the pause in the engine.
    if (input.escape && game.transition_frames == 0 && !game.paused && (game.players[0].last_buttons & button_start) == 0)
        one |= button_start;

    game::step_game(game, *play.pack, button_word(one, input.two));
    if (game.paused) play.menu = {.screen = MenuScreen::paused, .over_game = true, .held = both, .open = true};
    keep_level_progress(play);
    if (game.halted) {
        play.menu = {.screen = MenuScreen::title, .held = both, .open = true};
        PlayResult r = result_with(&PlayResult::game_stepped);
        r.reset_synth = true;
        return r;
    }
    return result_with(&PlayResult::game_stepped);
}

// The first level of the pack in world `world`; level 0 when none is.
uint16_t first_level_of_world(const pack::Pack& pack, uint16_t world) {
    for (size_t i = 0; i < pack.levels.size(); ++i)
        if (pack.levels[i].world == world) return static_cast<uint16_t>(i);
    return 0;
}

// Selecting the entry with jump or start.
MenuAction activate(Play& play, const MenuEntry& entry, const MenuState& state) {
    switch (entry.item) {
    case MenuItem::new_game: {
        // EXPERT RUN when worlds are offered; otherwise the normal run from the start.
        MenuAction action = menu_action(MenuActionKind::start_game);
        if (!state.offered_worlds.empty())
            action.world = state.offered_worlds[play.menu.world_choice % state.offered_worlds.size()];
        return action;
    }
    case MenuItem::continue_game: return menu_action(MenuActionKind::continue_game);
    case MenuItem::settings:
        play.menu.screen = MenuScreen::settings;
        play.menu.cursor = 0;
        return {};
    case MenuItem::controls:
        play.menu.screen = MenuScreen::controls;
        play.menu.cursor = 0;
        return {};
    case MenuItem::import_rom: return menu_action(MenuActionKind::import_rom);
    case MenuItem::quit: return menu_action(MenuActionKind::quit);
    case MenuItem::resume: return menu_action(MenuActionKind::resume);
    case MenuItem::start_screen: return menu_action(MenuActionKind::start_screen);
    case MenuItem::binding:
        play.menu.capture_action = entry.action;
        play.menu.capturing = true;
        return {};
    case MenuItem::defaults:
        play.bindings[play.menu.controls_player] = default_binding_codes[play.menu.controls_player];
        return option_action(bindings_option(play.menu.controls_player));
    case MenuItem::back: return go_back_in_menu(play, state);
    default: return change_menu_option(play, entry, state, Direction::right);
    }
}

// The end of a menu update: a paused game under the menu ticks with no buttons; a menu
// that a level start closed leaves the buttons held now as the players' last buttons.
PlayResult end_menu_update(Play& play, const PlayInput& input) {
    game::Game& game = *play.game;
    if (play.menu.open) {
        if (!play.menu.over_game) return {};
        game::step_game(game, *play.pack, 0);
        return result_with(&PlayResult::game_stepped);
    }
    for (size_t i = 0; i < game.player_count && i < game::max_players; ++i)
        game.players[i].last_buttons = i == 0 ? input.one : input.two;
    return result_with(&PlayResult::reset_synth);
}

PlayResult carry_out(Play& play, const MenuAction& action, const PlayInput& input, Buttons both) {
    const pack::Pack& pack = *play.pack;
    switch (action.kind) {
    case MenuActionKind::none: break;
    case MenuActionKind::start_game:
        if (action.world)
            start_level(play, {.level = first_level_of_world(pack, *action.world), .expert = true});
        else start_level(play, {.level = 0, .expert = false});
        break;
    case MenuActionKind::continue_game:
        start_level(play,
                    {.level = play.progress->at, .expert = play.progress->at_expert && pack.expert.has_value()});
        break;
    case MenuActionKind::players_changed: return result_with(&PlayResult::players_changed);
    case MenuActionKind::import_rom: return result_with(&PlayResult::open_dialog);
    case MenuActionKind::quit: return result_with(&PlayResult::quit);
    case MenuActionKind::resume:
        // A start edge ends the engine's pause.
        game::step_game(*play.game, pack, button_word(input.one | button_start, input.two));
        play.menu = {};
        return result_with(&PlayResult::game_stepped);
    case MenuActionKind::start_screen:
        record_continue_point(play);
        play.menu = {.screen = MenuScreen::title, .held = both, .open = true};
        return result_with(&PlayResult::reset_synth);
    case MenuActionKind::apply_option:
        apply_option(play, action.option);
        return option_result(action.option);
    }
    return end_menu_update(play, input);
}

PlayResult step_menu_path(Play& play, const PlayInput& input) {
    const MenuState state = get_menu_state(play);
    const Buttons both = input.one | input.two;
    Menu& menu = play.menu;
    const Buttons before = menu.held;
    menu.held = both;

    if (menu.capturing) {
        if (input.escape) {
            menu.capturing = false;
            menu.capture_action = 0;
            return end_menu_update(play, input);
        }
        if (!input.captured) return end_menu_update(play, input);
        ActionCodes& codes = play.bindings[menu.controls_player].actions[menu.capture_action % action_count];
        std::array<uint8_t, 4>& list = input.capture_pad ? codes.pad : codes.keys;
        list = {input.capture_code, no_code, no_code, no_code};
        menu.capturing = false;
        menu.capture_action = 0;
        menu.held = 0xFF;  // nothing held through the capture counts as a press next time
        const OptionKind kind = bindings_option(menu.controls_player);
        apply_option(play, kind);
        return option_result(kind);
    }

    const MenuList list = menu_items(menu.screen, state);
    if (menu.cursor >= list.count) menu.cursor = static_cast<uint8_t>(list.count - 1);
    const Buttons presses = both & ~before;
    if (presses & button_up) menu.cursor = static_cast<uint8_t>((menu.cursor + list.count - 1) % list.count);
    if (presses & button_down) menu.cursor = static_cast<uint8_t>((menu.cursor + 1) % list.count);
    const MenuEntry& selected = list.entries[menu.cursor];

    MenuAction action;
    if (presses & (button_left | button_right))
        action = change_menu_option(play, selected, state, (presses & button_right) ? Direction::right : Direction::left);
    else if ((presses & button_run) || input.escape)
        action = go_back_in_menu(play, state);
    else if (presses & (button_jump | button_start))
        action = activate(play, selected, state);
    return carry_out(play, action, input, both);
}

}

PlayResult step_play(Play& play, const PlayInput& input) {
    if (play.game == nullptr || play.pack == nullptr || play.progress == nullptr) return {};
    return play.menu.open ? step_menu_path(play, input) : step_game_path(play, input);
}

}
