/*
 * Builds each menu screen's entries from a snapshot of the Play, steps option values, and copies a
 * changed option into the saved settings. A change takes two steps: change_menu_option alters the
 * working settings and returns an action naming the option, and apply_option then stores that
 * option and updates the running game where it needs to. Lists are rebuilt on demand and entries
 * come and go with the state, so a cursor position has meaning only for the list it was found in.
 * The snapshot points into the Play, while its player count is a copy that goes stale once the
 * count changes.
 */
#include "play/menu.hpp"

#include "base/error.hpp"
#include "base/out_of_memory.hpp"
#include "base/warning.hpp"
#include "game/game.hpp"
#include "pack/pack.hpp"

#include <algorithm>

namespace vorlanth::play {

namespace {


// A full list drops the entry silently. The longest lists, settings and controls, reach 10 of the
// 16 places.
void add(MenuList& list, MenuItem item, uint8_t action = 0) {
    if (list.count < max_menu_entries) list.entries[list.count++] = MenuEntry{item, action};
}

bool any_reached(const std::vector<LevelRecord>& levels) {
    return std::any_of(levels.begin(), levels.end(), [](const LevelRecord& r) { return r.reached; });
}

// Must stay in ascending order: step_width takes the first larger step from the front and the
// first smaller one from the back.
constexpr std::array<uint16_t, 8> width_steps{320, 360, 384, 400, 426, 480, 512, 560};

// A width between two steps moves to its neighbour in the table: 390 goes right to 400 and left to
// 384.
uint16_t step_width(uint16_t wide, Direction direction) {
    if (direction == Direction::right) {
        for (uint16_t step : width_steps)
            if (step > wide) return step;
        return wide;  // 560 stays
    }
    for (auto it = width_steps.rbegin(); it != width_steps.rend(); ++it)
        if (*it < wide) return *it;
    return wide;  // 320, and anything below it, stays
}

// Going right cycles 100, 75, 50 and back to 100; going left runs the other way. A value outside
// the three counts as 100, so it becomes 75 or 50 and is back in the cycle after one step.
uint8_t step_speed(uint8_t speed, Direction direction) {
    if (direction == Direction::right) return speed == 75 ? 50 : speed == 50 ? 100 : 75;
    return speed == 75 ? 100 : speed == 50 ? 75 : 50;
}

}

// The result borrows from the Play, which must outlive it. Changes to the settings and bindings
// show through its pointers, but the player count, scale limit and flags are as they were at the
// call.
MenuState get_menu_state(const Play& play) {
    MenuState state;
    const bool expert_open = play.progress != nullptr && play.progress->beaten && play.pack != nullptr &&
                             play.pack->expert.has_value();
    // The world count is capped at max_worlds before it becomes the span's length. When the expert
    // run is closed the span stays empty, which also turns the title entry back into NEW GAME.
    if (expert_open) state.offered_worlds = std::span<const uint16_t>(play.worlds.data(), std::min<uint64_t>(play.world_count, max_worlds));
    state.continue_offered =
        play.progress != nullptr && (any_reached(play.progress->levels) || any_reached(play.progress->expert_levels));
    state.players = play.players;
    state.settings = &play.settings;
    state.bindings = &play.bindings;
    state.max_scale = play.max_scale;
    state.window_options = play.window_options;
    state.message = play.message;
    return state;
}

bool view_is_wide(const Settings& settings, uint8_t players) {
    return (players >= 2 ? settings.view_two : settings.view) == View::wide;
}

uint16_t view_width(const Settings& settings, uint8_t players) {
    if (!view_is_wide(settings, players)) return classic_view_width;
    // A stored width out of bounds is clamped for use here, and the setting itself keeps its
    // value.
    return std::clamp(settings.wide, narrowest_wide_view, widest_wide_view);
}

// The order of the add calls is the order on screen. CONTINUE, WIDTH, SCALE and FULL SCREEN are
// conditional, and their absence moves every later entry up.
MenuList menu_items(MenuScreen screen, const MenuState& state) {
    MenuList list;
    switch (screen) {
    case MenuScreen::title:
        add(list, MenuItem::new_game);
        if (state.continue_offered) add(list, MenuItem::continue_game);
        add(list, MenuItem::players);
        add(list, MenuItem::settings);
        add(list, MenuItem::import_rom);
        add(list, MenuItem::quit);
        break;
    case MenuScreen::paused:
        add(list, MenuItem::resume);
        add(list, MenuItem::settings);
        add(list, MenuItem::start_screen);
        break;
    case MenuScreen::settings:
        add(list, MenuItem::view);
        if (state.settings != nullptr && view_is_wide(*state.settings, state.players)) add(list, MenuItem::width);
        if (state.window_options) {
            add(list, MenuItem::scale);
            add(list, MenuItem::full_screen);
        }
        add(list, MenuItem::status_bar);
        add(list, MenuItem::lives);
        add(list, MenuItem::slow_mode);
        add(list, MenuItem::volume);
        add(list, MenuItem::controls);
        add(list, MenuItem::back);
        break;
    case MenuScreen::controls:
        add(list, MenuItem::player);
        for (uint8_t a = 0; a < action_count; ++a) add(list, MenuItem::binding, a);
        add(list, MenuItem::defaults);
        add(list, MenuItem::back);
        break;
    }
    return list;
}

// Positions have to be searched for because of the conditional entries: SETTINGS on the title
// screen is at 3 when CONTINUE is offered and at 2 otherwise.
uint8_t find_menu_item(MenuScreen screen, MenuItem item, uint8_t action, const MenuState& state) {
    const MenuList list = menu_items(screen, state);
    for (size_t i = 0; i < list.count; ++i) {
        const MenuEntry& e = list.entries[i];
        if (e.item == item && (item != MenuItem::binding || e.action == action)) return static_cast<uint8_t>(i);
    }
    return 0;
}

// Every returned view refers to a literal or the static table, so it stays valid after the entry
// and state are gone.
std::string_view menu_label(const MenuEntry& entry, const MenuState& state) {
    static constexpr std::array<std::string_view, action_count> action_labels{"LEFT", "RIGHT", "UP", "DOWN",
                                                                              "JUMP", "RUN",   "START"};
    switch (entry.item) {
    case MenuItem::new_game: return state.offered_worlds.empty() ? "NEW GAME" : "EXPERT RUN";
    case MenuItem::continue_game: return "CONTINUE";
    case MenuItem::players: return "PLAYERS";
    case MenuItem::settings: return "SETTINGS";
    case MenuItem::import_rom: return "IMPORT A ROM";
    case MenuItem::quit: return "QUIT";
    case MenuItem::resume: return "RESUME";
    case MenuItem::start_screen: return "START SCREEN";
    case MenuItem::view: return "VIEW";
    case MenuItem::width: return "WIDTH";
    case MenuItem::scale: return "SCALE";
    case MenuItem::full_screen: return "FULL SCREEN";
    case MenuItem::status_bar: return "STATUS BAR";
    case MenuItem::lives: return "LIVES";
    case MenuItem::slow_mode: return "SLOW MODE";
    case MenuItem::volume: return "VOLUME";
    case MenuItem::controls: return "CONTROLS";
    case MenuItem::player: return "PLAYER";
    case MenuItem::binding: return entry.action < action_count ? action_labels[entry.action] : "";
    case MenuItem::defaults: return "DEFAULTS";
    case MenuItem::back: return "BACK";
    }
    return "";
}

// Two-valued options toggle whichever direction is given. The world choice and the player shown on
// the controls screen are menu state, not settings, so they return an empty action and nothing is
// saved. Items without a value also return an empty action.
MenuAction change_menu_option(Play& play, const MenuEntry& entry, const MenuState& state, Direction direction) {
    Settings& s = play.settings;
    const bool right = direction == Direction::right;
    switch (entry.item) {
    case MenuItem::new_game: {
        const size_t n = state.offered_worlds.size();
        if (n == 0) return {};
        // The stored choice may lie past the end of a shorter list, so it is reduced first. Going
        // left adds n - 1 because subtracting 1 from an unsigned 0 would wrap: with 8 worlds, 0
        // becomes 7.
        const size_t at = play.menu.world_choice % n;
        play.menu.world_choice = static_cast<uint8_t>(right ? (at + 1) % n : (at + n - 1) % n);
        return {};
    }
    case MenuItem::players:
        play.players = play.players == 1 ? 2 : 1;
        return menu_action(MenuActionKind::players_changed);
    case MenuItem::view: {
        const bool two = play.players >= 2;
        View& view = two ? s.view_two : s.view;
        view = view == View::wide ? View::classic : View::wide;
        return option_action(two ? OptionKind::view_two : OptionKind::view);
    }
    case MenuItem::width:
        s.wide = step_width(s.wide, direction);
        return option_action(OptionKind::wide);
    case MenuItem::scale: {
        // A limit of 0 counts as 1. Going right also pulls an oversized scale down to the limit: 5
        // with a limit of 3 becomes 3.
        const uint8_t largest = std::max<uint8_t>(state.max_scale, 1);
        if (right) s.scale = static_cast<uint8_t>(std::min<unsigned>(s.scale + 1u, largest));
        else s.scale = s.scale > 1 ? static_cast<uint8_t>(s.scale - 1) : 1;
        return option_action(OptionKind::scale);
    }
    case MenuItem::full_screen:
        s.fullscreen = !s.fullscreen;
        return option_action(OptionKind::fullscreen);
    case MenuItem::status_bar:
        s.status = s.status == StatusStyle::modern ? StatusStyle::classic : StatusStyle::modern;
        return option_action(OptionKind::status);
    case MenuItem::lives:
        s.classic_lives = !s.classic_lives;
        return option_action(OptionKind::classic_lives);
    case MenuItem::slow_mode:
        s.speed = step_speed(s.speed, direction);
        return option_action(OptionKind::speed);
    case MenuItem::volume:
        // The sum is taken as unsigned before the cap, so it cannot wrap in 8 bits. 95 goes up to
        // 100, and 7 goes down to 0.
        if (right) s.volume = static_cast<uint8_t>(std::min<unsigned>(s.volume + 10u, 100));
        else s.volume = s.volume > 10 ? static_cast<uint8_t>(s.volume - 10) : 0;
        return option_action(OptionKind::volume);
    case MenuItem::player:
        play.menu.controls_player = play.menu.controls_player == 0 ? 1 : 0;
        return {};
    default: return {};
    }
}

// The cursor lands on the entry that led to the screen being left. Leaving the pause menu is
// handed to the caller as a resume action, and the title screen has nowhere to go back to.
MenuAction go_back_in_menu(Play& play, const MenuState& state) {
    switch (play.menu.screen) {
    case MenuScreen::settings:
        play.menu.screen = play.menu.over_game ? MenuScreen::paused : MenuScreen::title;
        // Reads the screen assigned just above, so the two lines must keep this order.
        play.menu.cursor = find_menu_item(play.menu.screen, MenuItem::settings, 0, state);
        return {};
    case MenuScreen::controls:
        play.menu.screen = MenuScreen::settings;
        // CONTROLS sits at 8 with all the conditional entries present and at 5 with none of them.
        play.menu.cursor = find_menu_item(MenuScreen::settings, MenuItem::controls, 0, state);
        return {};
    case MenuScreen::paused: return menu_action(MenuActionKind::resume);
    case MenuScreen::title: return {};
    }
    return {};
}

void apply_option(Play& play, OptionKind kind, MakeBindings make_bindings) {
    const Settings& s = play.settings;
    Settings& saved = play.saved_settings;
    switch (kind) {
    case OptionKind::view:
    case OptionKind::view_two:
    case OptionKind::wide:
        // The view changes at once, also under the pause menu.
        if (play.game != nullptr) play.game->view_width = view_width(s, play.players);
        // Only the field that changed is copied, so any other difference between working and saved
        // settings is left as it is.
        if (kind == OptionKind::view) saved.view = s.view;
        else if (kind == OptionKind::view_two) saved.view_two = s.view_two;
        else saved.wide = s.wide;
        break;
    case OptionKind::fullscreen: saved.fullscreen = s.fullscreen; break;
    case OptionKind::status: saved.status = s.status; break;
    case OptionKind::classic_lives:
        if (play.game != nullptr) play.game->classic_lives = s.classic_lives;
        saved.classic_lives = s.classic_lives;
        break;
    case OptionKind::speed: saved.speed = s.speed; break;
    case OptionKind::volume: saved.volume = s.volume; break;
    case OptionKind::scale: saved.scale = s.scale; break;
    case OptionKind::bindings:
    case OptionKind::bindings_two:
        // Both players' sets are stored, whichever changed; the settings writer keeps
        // names, while the running game goes on with the codes in the Play.
        for (size_t player = 0; player < 2; ++player) {
            // Keys that cannot be named for want of memory are a warning, not a failure.
            Result<Bindings> named =
                catching_out_of_memory([&]() -> Result<Bindings> { return make_bindings(play.bindings[player]); });
            if (!named) {
                if (play.game != nullptr) warn(play.game->warnings, Warning::keys_not_kept, named.error());
                // What was stored before the failure still has to reach settings.zon.
                if (player > 0) play.settings_changed = true;
                // Leaves before the flag at the end is set, so a failure on player one's names
                // does not mark the settings changed.
                return;
            }
            (player == 0 ? saved.bindings : saved.bindings_two) = std::move(*named);
        }
        break;
    }
    play.settings_changed = true;
}

}
