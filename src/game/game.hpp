#pragma once
// The Game: the whole state of the game world, one record per run. It holds no reference
// into the Pack; areas, levels, links, placements and tiles are named by their indices,
// and every operation that needs the pack is given it.
//
// The fields are in declaration order, which is also the order in which walks over the
// state (the state hash, dumps) visit them. Every table has a fixed capacity; nothing in
// a step allocates.
#include "base/warning.hpp"
#include "game/camera.hpp"
#include "game/events.hpp"
#include "game/object.hpp"
#include "game/player.hpp"
#include "game/random.hpp"
#include "sound/sequencer.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vorlanth::pack {
struct Pack;
struct Level;
struct Area;
}

namespace vorlanth::game {

inline constexpr size_t max_cells = 65536;
inline constexpr size_t max_objects = 256;
inline constexpr size_t max_players = 2;
inline constexpr size_t max_placements = 512;
inline constexpr size_t max_bumps = 32;
inline constexpr size_t max_coin_timers = 32;
inline constexpr size_t max_checkpoints = 32;
inline constexpr size_t max_stretches = 64;
inline constexpr size_t max_swarms = 64;

// A cell without a tile: solid for players and objects, drawn as nothing.
inline constexpr uint16_t no_tile = 0xFFFF;

// A brick being broken.
struct Bump {
    int64_t column = 0;
    int64_t row = 0;
    uint8_t countdown = 0;  // steps left
    bool operator==(const Bump&) const = default;
};

// A block that gives several coins, while it does.
struct CoinTimer {
    int64_t column = 0;
    int64_t row = 0;
    uint32_t frames = 0;    // frames left in which it gives coins
    bool operator==(const CoinTimer&) const = default;
};

// An area checkpoint, copied at the area load.
struct CheckpointState {
    int64_t trigger_x = 0;
    int64_t y = 0;
    int64_t from = 0;
    int64_t to = 0;
    bool passed = false;
    bool hit = false;
    bool operator==(const CheckpointState&) const = default;
};

// Columns put in again after a missed checkpoint (pixels).
struct Stretch {
    int64_t end = 0;
    int64_t length = 0;
    int64_t start = 0;
    bool operator==(const Stretch&) const = default;
};

// What happens when the transition countdown runs out.
enum class TransitionKind : uint8_t { game_over, enter_level, retry_level, link, vine_link };
struct Transition {
    TransitionKind kind = TransitionKind::enter_level;
    uint16_t link = 0;  // the link's index in the current level, for link and vine_link
    bool operator==(const Transition&) const = default;
};
constexpr bool has_link(TransitionKind k) { return k == TransitionKind::link || k == TransitionKind::vine_link; }

// The full-screen picture shown instead of the view during a transition.
enum class GameScreen : uint8_t { none, time_up, lives, game_over };

// What became of a placement of the current area.
enum class PlacementFate : uint8_t { waiting, live, gone, done };

// A swarm's countdown to its next send and its place in a cycle.
struct SwarmState {
    uint32_t countdown = 0;
    uint32_t step = 0;
    bool operator==(const SwarmState&) const = default;
};

// What every area load starts afresh and that lies together in the walk order: the
// placements' fates, the bricks being broken, the checkpoints and the stretches put in,
// the bubble generator and the coin-block timers. The rest of what an area load starts
// afresh lies between fields it keeps, and clear_area_state names it.
struct AreaState {
    std::array<PlacementFate, max_placements> placement_fates{};
    std::bitset<max_placements> placement_rearm;
    std::array<int64_t, max_placements> placement_shift{};
    std::array<Bump, max_bumps> bumps{};
    uint16_t bump_count = 0;
    std::array<CheckpointState, max_checkpoints> checkpoints{};
    uint16_t checkpoint_count = 0;
    uint32_t group_count = 0;      // checkpoints passed in the current group
    bool group_missed = false;
    std::array<Stretch, max_stretches> stretches{};
    uint16_t stretch_count = 0;
    RandomState bubble_random;     // the players' air bubbles only
    std::array<CoinTimer, max_coin_timers> coin_timers{};
    uint16_t coin_timer_count = 0;
};

// The swarms of the area, one entry per swarm; an area load starts them afresh.
struct SwarmTable {
    std::bitset<max_swarms> active;             // it sends now
    std::array<SwarmState, max_swarms> state{};
    std::bitset<max_swarms> started;            // started once in this area
};

struct Game {
    uint16_t area = 0;             // the current area's index in the pack
    uint16_t rows = 0;             // of the level map
    uint16_t columns = 0;          // the area's columns plus those stretches put in
    // The level map, row by row: the cell at column c, row r is r * columns + c. A cell
    // holds a tile number; no_tile (0xFFFF) means none. Only rows * columns are in use.
    std::array<uint16_t, max_cells> cells{};
    // Per cell: bits 0-1 the upper half's cover, bits 2-3 the lower half's (0 drawn, 1 the
    // backdrop, 2 the backdrop and the rope picture); bit 4 the coin_left graphic is drawn
    // over it, bits 5-12 that graphic's palette.
    std::array<uint16_t, max_cells> cell_marks{};
    Camera camera;
    uint16_t view_width = 256;     // 256, or the wide width
    std::array<Player, max_players> players{};
    uint8_t player_count = 0;      // only the first player_count players take part
    uint32_t out_counter = 0;      // times a player went out of play in this level
    std::array<Object, max_objects> objects{};
    uint16_t object_count = 0;     // slots 0 .. count - 1 are in use, in spawn order
    // How many live objects are bounces: spawn_object counts them in, the removals out.
    // Derived from the objects, so no walk visits it; landing reads it to skip its search
    // of the table while no block bounces.
    uint16_t bounce_count = 0;
    uint32_t next_serial = 0;
    AreaState area_state;
    EventMask events;              // the event bits of the current step
    sound::Sequencer sequencer;
    sound::SoundQueue sound_queue; // the words of the current step
    RandomState random;            // the play generator
    uint32_t frames_in_area = 0;   // steps since the area was loaded; 0 in its first step
    uint32_t score = 0;
    uint32_t coins = 0;            // towards the next extra life
    uint32_t lives = 0;
    uint16_t level = 0;            // the current level's index in the pack
    bool expert = false;           // the run is the expert run
    std::optional<uint32_t> clock;       // the level clock; absent in areas without one
    std::optional<uint32_t> clock_tick;  // frames left of the current clock unit
    bool midpoint_reached = false;
    bool classic_lives = false;    // no lives left ends the game
    bool bonus_block = true;       // the next conditional cell in view keeps its tile
    uint32_t area_coins = 0;       // coins taken since the area was loaded
    std::bitset<max_cells> seen;   // per cell: its conditional tile has been judged
    bool time_up = false;          // the clock ran out in this level
    uint32_t transition_frames = 0;  // frames left of the running transition; 0: none
    Transition transition;
    SwarmTable swarms;
    GameScreen screen = GameScreen::none;
    bool paused = false;
    bool halted = false;           // the game is over for good; the step does nothing
    bool in_transition = false;    // a transition was counting down at the start of this step
    bool area_loaded = false;      // an area was loaded since the step began
    // What the engine and the menus over it hand up for the shell to show, which takes
    // them after each update. No part of the state: no walk visits it, clearing keeps it.
    Warnings warnings;
};

// The cell index of (column, row); both must lie inside the map.
constexpr size_t cell_index(const Game& g, int64_t column, int64_t row) {
    return static_cast<size_t>(row) * g.columns + static_cast<size_t>(column);
}

// Whether (column, row) lies inside the map.
constexpr bool in_map(const Game& g, int64_t column, int64_t row) {
    return column >= 0 && row >= 0 && column < g.columns && row < g.rows;
}

// The live objects, in table order.
inline std::span<Object> live_objects(Game& g) { return {g.objects.data(), g.object_count}; }
inline std::span<const Object> live_objects(const Game& g) { return {g.objects.data(), g.object_count}; }

// The level and the area the Game is in. Their indexes come from the pack's own levels and
// areas, which the loader refuses empty or naming an area the pack lacks (checked where
// asserts are on).
const pack::Level& current_level(const Game& game, const pack::Pack& pack);
const pack::Area& current_area(const Game& game, const pack::Pack& pack);

// The Game's resets, one per lifetime of what it holds. Each resets all of its own and
// nothing else, so that a field added to the Game has one reset to join.
//
// Who plays a new game and how: the player count, the expert run, the classic lives and
// the view width.
struct NewGame {
    uint8_t players = 1;
    bool expert = false;
    bool classic_lives = false;
    uint16_t view_width = 256;
};

// A new game: everything as a fresh record but the level map and its cell marks, which the
// next area load fills, and the values of `how`. It starts an area and a step afresh too.
void clear_game(Game& game, const NewGame& how);

// An area load: the object table, the area state, the swarms, the area's step and coin
// counts, the judged cells and the clock unit; the play generator starts from its seed.
void clear_area_state(Game& game);

// A step: its events and sound words, the flags of a running transition and of an area
// load, the screen shown and the camera's scroll.
void clear_step_state(Game& game);

template <class V> constexpr void state_fields(V& v, const Bump& r) {
    v.field("column", r.column); v.field("row", r.row); v.field("countdown", r.countdown);
}
template <class V> constexpr void state_fields(V& v, const CoinTimer& r) {
    v.field("column", r.column); v.field("row", r.row); v.field("frames", r.frames);
}
template <class V> constexpr void state_fields(V& v, const CheckpointState& r) {
    v.field("trigger_x", r.trigger_x); v.field("y", r.y); v.field("from", r.from); v.field("to", r.to);
    v.field("passed", r.passed); v.field("hit", r.hit);
}
template <class V> constexpr void state_fields(V& v, const Stretch& r) {
    v.field("end", r.end); v.field("length", r.length); v.field("start", r.start);
}
template <class V> constexpr void state_fields(V& v, const Transition& r) {
    v.field("kind", r.kind);
    v.field_if(has_link(r.kind), "link", r.link);
}
template <class V> constexpr void state_fields(V& v, const SwarmState& r) {
    v.field("countdown", r.countdown); v.field("step", r.step);
}
template <class V> constexpr void state_fields(V& v, const SwarmTable& r) {
    v.field("active", r.active);
    v.field("state", r.state);
    v.field("started", r.started);
}

// The first `count` entries of a table (all of them when it holds fewer).
template <class T, size_t N>
constexpr std::span<const T> first_entries(const std::array<T, N>& table, size_t count) {
    return {table.data(), std::min(count, N)};
}

// Tables with a count are visited as their live entries; the placement fates as the
// current area's `placement_count` (all 512 when not given).
template <class V> constexpr void state_fields(V& v, const AreaState& r, size_t placement_count = max_placements) {
    v.field("placement_fates", first_entries(r.placement_fates, placement_count));
    v.field("placement_rearm", r.placement_rearm);
    v.field("placement_shift", r.placement_shift);
    v.field("bumps", first_entries(r.bumps, r.bump_count));
    v.left_out(r.bump_count, "the number of bumps walked");
    v.field("checkpoints", first_entries(r.checkpoints, r.checkpoint_count));
    v.left_out(r.checkpoint_count, "the number of checkpoints walked");
    v.field("group_count", r.group_count);
    v.field("group_missed", r.group_missed);
    v.field("stretches", first_entries(r.stretches, r.stretch_count));
    v.left_out(r.stretch_count, "the number of stretches walked");
    v.field("bubble_random", r.bubble_random);
    v.field("coin_timers", first_entries(r.coin_timers, r.coin_timer_count));
    v.left_out(r.coin_timer_count, "the number of coin timers walked");
}

// The Game's fields in declaration order. The map is visited as its rows x columns cells,
// the objects as the live ones and the placement fates as the current area's
// `placement_count` (all 512 when not given).
template <class V>
constexpr void state_fields(V& v, const Game& g, size_t placement_count = max_placements) {
    const size_t cells = size_t{g.rows} * g.columns;
    v.field("area", g.area);
    v.field("rows", g.rows);
    v.field("columns", g.columns);
    v.field("cells", first_entries(g.cells, cells));
    v.field("cell_marks", first_entries(g.cell_marks, cells));
    v.field("camera", g.camera);
    v.field("view_width", g.view_width);
    v.field("players", g.players);
    v.field("player_count", g.player_count);
    v.field("out_counter", g.out_counter);
    v.field("objects", first_entries(g.objects, g.object_count));
    v.left_out(g.object_count, "the number of objects walked");
    v.left_out(g.bounce_count, "derived from the objects");
    v.field("next_serial", g.next_serial);
    v.record("area_state", g.area_state, placement_count);
    v.field("events", g.events);
    v.field("sequencer", g.sequencer);
    v.field("sound_queue", g.sound_queue);
    v.field("random", g.random);
    v.field("frames_in_area", g.frames_in_area);
    v.field("score", g.score);
    v.field("coins", g.coins);
    v.field("lives", g.lives);
    v.field("level", g.level);
    v.field("expert", g.expert);
    v.field("clock", g.clock);
    v.field("clock_tick", g.clock_tick);
    v.field("midpoint_reached", g.midpoint_reached);
    v.field("classic_lives", g.classic_lives);
    v.field("bonus_block", g.bonus_block);
    v.field("area_coins", g.area_coins);
    v.field("seen", g.seen);
    v.field("time_up", g.time_up);
    v.field("transition_frames", g.transition_frames);
    v.field("transition", g.transition);
    v.field("swarms", g.swarms);
    v.field("screen", g.screen);
    v.field("paused", g.paused);
    v.field("halted", g.halted);
    v.field("in_transition", g.in_transition);
    v.field("area_loaded", g.area_loaded);
    v.left_out(g.warnings, "for the shell to show; no part of the state");
}

}
