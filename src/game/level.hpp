#pragma once
// Putting the Game at the beginning of something: a new game at a level, the entry into
// the current level, and the load of one area with the players' arrival.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Play;
enum class MenuScreen : uint8_t;

// How the players arrive in an area.
enum class EntryKind : uint8_t {
    start,    // at the area's start point (a lead-in area: the lead-in walk)
    walk_in,  // walking in at flow.pipe_entry_x
    rise,     // rising out of a pipe
    fall,     // falling in from above
    vine,     // climbing a vine
};

// Sets the menu fields for a screen with every other menu field reset; `held` keeps the
// buttons of this update from counting as presses in the first menu update.
void reset_menu(Play& play, MenuScreen screen, bool over_game, uint8_t held, bool open);

// The Game is in play at its level: the menu closes, the continue point is kept, the level
// counts as reached and its timed run begins.
void begin_level_run(Play& play);

// Resets the Play's Game for a new game at that level, enters the level and begins the
// Play's run. A level index beyond the pack's levels starts at its first level.
void start_level(Play& play, uint16_t level, bool expert);

// Enters the Game's current level at its first area, its midpoint or past its lead-in
// area. A level index beyond the pack's levels enters nothing.
void enter_level(Game& game, const pack::Pack& pack, bool after_lost_life);

// Loads an area into the level map at scroll position x and places the players in it.
// `holds_camera` is the link's holds_camera (false for a level entry). The area index
// must be below the pack's area count.
void load_area(Game& game, const pack::Pack& pack, uint16_t area, int64_t x, EntryKind entry, bool holds_camera);

// Whether the current area is a water area.
bool in_water_area(const Game& game, const pack::Pack& pack);

}
