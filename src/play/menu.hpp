#pragma once
// The four menu screens (title, paused, settings, controls): their item lists, the values
// the option items cycle through, going back, and moving a changed option from the working
// settings into the saved settings and the running Game.
#include "base/error.hpp"
#include "play/controls.hpp"
#include "play/play.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorlanth::play {

enum class MenuItem : uint8_t {
    new_game,
    continue_game,
    players,
    settings,
    import_rom,
    quit,
    resume,
    start_screen,
    view,
    width,
    scale,
    full_screen,
    status_bar,
    lives,
    slow_mode,
    volume,
    controls,
    player,
    binding,
    defaults,
    back,
};

// One entry of a screen's list; `action` (0 to 6, left to start) names the row of a
// `binding` entry and is 0 for every other item.
struct MenuEntry {
    MenuItem item = MenuItem::new_game;
    uint8_t action = 0;
    bool operator==(const MenuEntry&) const = default;
};

inline constexpr size_t max_menu_entries = 16;

struct MenuList {
    std::array<MenuEntry, max_menu_entries> entries{};
    size_t count = 0;
    // The entries in use; a view into this list, so keep the list while using it.
    std::span<const MenuEntry> items() const { return {entries.data(), count}; }
};

// What the menus read of the Play, gathered before every menu update and drawing.
struct MenuState {
    // The worlds EXPERT RUN may start at: all of the Play's worlds once the game has been
    // beaten on a pack with an expert run, else none.
    std::span<const uint16_t> offered_worlds;
    bool continue_offered = false;  // some level of either run has been reached
    uint8_t players = 1;
    const Settings* settings = nullptr;
    const std::array<BindingCodes, 2>* bindings = nullptr;
    uint8_t max_scale = 1;
    bool window_options = true;
    std::string_view message;
};

// Which option changed; the number the shell acts on.
enum class OptionKind : uint8_t {
    view,           // the view with one player
    view_two,       // the view with two players
    wide,           // the wide view's width
    fullscreen,
    status,
    classic_lives,
    speed,
    volume,
    scale,
    bindings,       // player one's
    bindings_two,   // player two's
};

// The option of a player's bindings (player 0 or 1).
constexpr OptionKind bindings_option(uint8_t player) {
    return player == 0 ? OptionKind::bindings : OptionKind::bindings_two;
}

// What a menu input asks for.
enum class MenuActionKind : uint8_t {
    none,
    start_game,
    continue_game,
    players_changed,
    import_rom,
    quit,
    resume,
    start_screen,
    apply_option,
};
struct MenuAction {
    MenuActionKind kind = MenuActionKind::none;
    std::optional<uint16_t> world;            // start_game: the expert run from this world
    OptionKind option = OptionKind::view;     // apply_option: which one
    bool operator==(const MenuAction&) const = default;
};

constexpr MenuAction menu_action(MenuActionKind kind) {
    MenuAction a;
    a.kind = kind;
    return a;
}
constexpr MenuAction option_action(OptionKind option) {
    MenuAction a;
    a.kind = MenuActionKind::apply_option;
    a.option = option;
    return a;
}

enum class Direction : uint8_t { left, right };

MenuState get_menu_state(const Play& play);

// Whether the view for this player count (one player: `view`, two: `view_two`) is wide.
bool view_is_wide(const Settings& settings, uint8_t players);

// The view's width for this player count: the settings' `wide` (held to the wide view's
// bounds) when that view is wide, else the classic width. The Game, the window's texture
// and the title-side frames all take their width from here.
uint16_t view_width(const Settings& settings, uint8_t players);

// The screen's entries in their order.
MenuList menu_items(MenuScreen screen, const MenuState& state);

// The position of the first entry with this item (and action, for `binding`) in the
// screen's list; 0 when the list has none.
uint8_t find_menu_item(MenuScreen screen, MenuItem item, uint8_t action, const MenuState& state);

// An item's label as the screen shows it.
std::string_view menu_label(const MenuEntry& entry, const MenuState& state);

// Changes the option of the selected entry one step in the direction.
MenuAction change_menu_option(Play& play, const MenuEntry& entry, const MenuState& state, Direction direction);

// The back input (run, Escape or BACK) on the open screen.
MenuAction go_back_in_menu(Play& play, const MenuState& state);

// Turns a player's binding codes into names for settings.zon.
using MakeBindings = Bindings (*)(const BindingCodes&);

// Copies one changed option from the working settings into the saved settings (and, for
// the view and the lives, into the Game) and marks the settings changed. For the
// bindings, both players' codes are named and stored, player one's first; names that
// find no memory are kept as a warning for the shell and store nothing more, and the
// settings count as changed when player one's were stored. The codes in the Play stay in
// force either way.
void apply_option(Play& play, OptionKind kind, MakeBindings make_bindings = make_bindings_from_codes);

}
