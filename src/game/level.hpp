#pragma once
// Putting the Game at the beginning of something: a new game at a level, the entry into
// the current level, and the load of one area with the players' arrival.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct NewGame;

// How the players arrive in an area.
enum class EntryKind : uint8_t {
    start,    // at the area's start point (a lead-in area: the lead-in walk)
    walk_in,  // walking in at flow.pipe_entry_x
    rise,     // rising out of a pipe
    fall,     // falling in from above
    vine,     // climbing a vine
};

// Resets the Game for a new game at that level, with the pack's starting lives and every
// player in play, and enters the level. A level index beyond the pack's levels starts at
// its first level.
void start_new_game(Game& game, const pack::Pack& pack, uint16_t level, const NewGame& how);

// How a level is entered: anew, or again after a life was lost.
enum class LevelEntry : uint8_t { anew, after_lost_life };

// Enters the Game's current level at its first area, its midpoint or past its lead-in
// area. The level index is within the pack's levels.
void enter_level(Game& game, const pack::Pack& pack, LevelEntry how);

// Loads an area into the level map at scroll position x and places the players in it.
// `camera` is held when the link holds the camera (free for a level entry). The area index
// must be below the pack's area count.
enum class CameraHold : uint8_t { free, held };
inline CameraHold camera_hold_of(bool holds_camera) { return holds_camera ? CameraHold::held : CameraHold::free; }
void load_area(Game& game, const pack::Pack& pack, uint16_t area, int64_t x, EntryKind entry, CameraHold camera);

// Whether the current area is a water area.
bool in_water_area(const Game& game, const pack::Pack& pack);

}
