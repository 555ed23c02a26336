#pragma once
// The record of play on a loaded pack: which Pack, Game and Progress it works on, the
// settings as the menus edit them and as last saved, the menu state, the level run being
// timed, the players' bindings and the flags that tell the shell what to write.
#include "play/settings.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {
struct Game;
}

namespace vorlanth::play {

// The menu screen shown while a menu is open.
enum class MenuScreen : uint8_t { title, paused, settings, controls };

// The level run being timed for a best time.
struct LevelRun {
    uint32_t frames = 0;   // updates counted so far in this level
    uint16_t level = 0;    // index into the pack's levels
    bool expert = false;   // the run is the expert run
    bool clean = false;    // no life lost since the level began
    bool operator==(const LevelRun&) const = default;
};

// The menus' state: the screen, the cursor, the buttons held at the previous menu update and
// the binding capture. Menu{} is the menu closed on the title screen with nothing held or
// captured; a menu opens or closes by setting the whole record.
struct Menu {
    MenuScreen screen = MenuScreen::title;
    bool over_game = false;          // opened by pausing a game, which stays under it
    uint8_t cursor = 0;
    uint8_t world_choice = 0;        // index into the Play's worlds where EXPERT RUN starts
    uint8_t held = 0;                // both players' buttons at the previous menu update
    uint8_t capture_action = 0;      // the action whose binding is being captured, 0 to 6
    bool capturing = false;
    uint8_t controls_player = 0;     // 0 or 1
    bool open = false;               // a menu screen runs instead of the game
    bool operator==(const Menu&) const = default;
};

inline constexpr size_t max_worlds = 64;

struct Play {
    const pack::Pack* pack = nullptr;
    game::Game* game = nullptr;
    Progress* progress = nullptr;
    Settings settings;               // the working settings; the menus change them
    Settings saved_settings;         // what settings.zon receives
    std::string message;             // the notice under the title menu
    uint64_t world_count = 0;        // valid entries of `worlds`, 0 to 64
    LevelRun run;
    std::array<uint16_t, max_worlds> worlds{};  // distinct world numbers, in order of first use
    std::array<BindingCodes, 2> bindings = default_binding_codes;
    uint8_t max_scale = 1;           // the largest whole window scale that fits the display
    bool window_options = true;      // the settings screen offers SCALE and FULL SCREEN
    bool settings_changed = false;   // saved_settings holds a change settings.zon lacks
    bool progress_changed = false;   // the progress record holds a change its file lacks
    Menu menu{.open = true};         // a new Play opens on the title menu
    bool keep_continue = false;      // the continue point is saved
    bool continue_recorded = false;  // a continue point was recorded on this Play
    uint8_t players = 1;             // the PLAYERS setting, 1 or 2
};

// What a new Play starts with beside its pack, game and progress: the settings, the
// players, the notice, and what the window has made of them (kept when a Play is rebuilt
// on a new pack).
struct PlayStart {
    Settings settings{};                    // the run's: the stored ones with this run's overrides
    std::optional<Settings> saved{};        // as settings.zon holds them; none: `settings`
    uint8_t players = 1;                    // 1 or 2
    std::string message{};                  // the notice under the title menu
    std::array<BindingCodes, 2> bindings = default_binding_codes;
    uint8_t max_scale = 1;
    bool window_options = true;
};

// The Play for a loaded pack on the given Game, which it puts into its starting state for
// the players before any level is entered. The Play opens on the title menu.
Play init_play(const pack::Pack& pack, game::Game& game, Progress& progress, PlayStart start);

// The Game is in play at its level: the menu closes, the continue point is kept, the level
// counts as reached (a change of the progress, saved at once) and its timed run begins.
void begin_level_run(Play& play);

// The level being played becomes the continue point of the progress, when the Play keeps
// one; the progress is marked changed only when that changes it.
void record_continue_point(Play& play);

// Where a new game starts: a level (an index into the pack's levels) in the normal or the
// expert run.
struct LevelStart {
    uint16_t level = 0;
    bool expert = false;
};

// Resets the Play's Game for a new game at that level, as the Play's players and settings
// say, enters the level and begins the Play's run. A level index beyond the pack's levels
// starts at its first level.
void start_level(Play& play, const LevelStart& start);

}
