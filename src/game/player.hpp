#pragma once
// The two player records of the Game and the enums that run them. A player is a 16 x 32
// body steered by one Buttons byte; his position is the top-left corner of the box.
#include "game/buttons.hpp"
#include "game/fixed.hpp"
#include "game/look.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <variant>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;

enum class Power : uint8_t { small, big, fire };
enum class Side : uint8_t { left, right };
enum class PlayerMode : uint8_t { play, grow, hurt, dying, pipe, lead_in, goal, spring, sprung, castle };
enum class GoalStep : uint8_t { slide, swung, walk, count, fireworks, wait };
enum class PipeWay : uint8_t { down, side, rise };
enum class Presence : uint8_t {
    in_play,          // plays
    falling_through,  // falls into a pit that a fall link continues in another area
    leaving,          // died while the other player plays on; drops out of the view
    waiting,          // out of the view, waiting to come back beside the other player
    held,             // out of play while the other player leaves the area or ends the level
    out,              // out for the rest of the level
};
enum class DeathState : uint8_t { alive, died, ends_level };

// The payloads of the modes, one per PlayerMode in order.
struct PlayMode {
    bool operator==(const PlayMode&) const = default;
};
struct GrowMode {
    uint32_t frames = 0;        // counted from 1
    Power from = Power::small;  // the power before growing; his box keeps its size
    bool operator==(const GrowMode&) const = default;
};
struct HurtMode {
    uint32_t frames = 0;
    bool operator==(const HurtMode&) const = default;
};
struct DyingMode {
    uint32_t frames = 0;
    bool operator==(const DyingMode&) const = default;
};
struct PipeDown {
    uint32_t frames = 0;
    uint16_t link = 0;
    std::optional<uint16_t> warp_level;
    bool operator==(const PipeDown&) const = default;
};
struct PipeSide {
    uint32_t frames = 0;
    uint16_t link = 0;
    bool operator==(const PipeSide&) const = default;
};
struct PipeRise {
    bool operator==(const PipeRise&) const = default;
};
struct PipeMode {
    std::variant<PipeDown, PipeSide, PipeRise> way;  // index: PipeWay
    bool operator==(const PipeMode&) const = default;
};
struct LeadInMode {
    bool operator==(const LeadInMode&) const = default;
};
struct GoalSlide {
    bool operator==(const GoalSlide&) const = default;
};
struct GoalSwung {
    uint32_t frames = 0;
    bool operator==(const GoalSwung&) const = default;
};
struct GoalWalk {
    bool clear_sent = false;
    bool operator==(const GoalWalk&) const = default;
};
struct GoalCount {
    uint32_t frames = 0;
    uint32_t fireworks = 0;
    bool operator==(const GoalCount&) const = default;
};
struct GoalFireworks {
    uint32_t frames = 0;
    uint32_t left = 0;
    std::optional<uint32_t> next;
    uint64_t shown = 0;
    bool operator==(const GoalFireworks&) const = default;
};
struct GoalWait {
    uint32_t frames = 0;
    bool operator==(const GoalWait&) const = default;
};
struct GoalMode {
    std::variant<GoalSlide, GoalSwung, GoalWalk, GoalCount, GoalFireworks, GoalWait> step;  // index: GoalStep
    bool operator==(const GoalMode&) const = default;
};
struct SpringMode {
    int64_t column = 0;    // map column of the spring cell
    uint32_t frames = 0;
    bool boost = false;
    bool operator==(const SpringMode&) const = default;
};
struct SprungMode {
    bool operator==(const SprungMode&) const = default;
};
struct CastleMode {
    uint8_t state = 0;       // 0 to 3
    uint32_t frames = 0;
    uint32_t collapses = 0;  // calls of collapse_bridge so far
    Fixed view_x = 0;        // the view's left edge while the end room scrolls
    bool at_end = false;
    uint8_t lines = 0;       // message lines shown (6 bits)
    bool operator==(const CastleMode&) const = default;
};

// A player's mode with its payload; the alternative's index is the PlayerMode.
using ModeState = std::variant<PlayMode, GrowMode, HurtMode, DyingMode, PipeMode, LeadInMode, GoalMode,
                               SpringMode, SprungMode, CastleMode>;
static_assert(std::variant_size_v<ModeState> == 10);

// Set when he arrives through a vine link.
struct VineArrival {
    int64_t entry_x = 0;
    int64_t vine_column = 0;
    bool operator==(const VineArrival&) const = default;
};

// The climbing record.
struct Climb {
    uint32_t step_wait = 0;
    bool out_of_link = false;
    std::optional<VineArrival> arrival;
    bool operator==(const Climb&) const = default;
};

// An air bubble.
struct Bubble {
    int64_t x = 0;  // whole pixels
    Fixed y = 0;
    bool operator==(const Bubble&) const = default;
};

inline constexpr size_t max_bubbles = 8;
inline constexpr uint32_t counter_max = std::numeric_limits<uint32_t>::max();

// One player. The default value is the player template.
struct Player {
    Power power = Power::small;
    PlayerLook look;
    Fixed x = 0;
    Fixed y = 0;
    Fixed vx = 0;
    Fixed vy = 0;
    Side facing = Side::right;     // where he looks
    Side heading = Side::right;    // the sign of the last non-zero vx
    bool on_ground = false;
    bool crouching = false;
    Fixed held_gravity = 0;        // the gravities of the current jump band
    Fixed fall_gravity = 0;
    bool jump_held = false;        // he rises with held_gravity
    uint32_t still_frames = 0;     // frames he stands still at an area start
    uint32_t since_stroke = counter_max;  // saturating frame counters
    uint32_t since_bump = counter_max;
    uint32_t since_run = counter_max;
    bool kept_run = false;
    std::optional<Side> wall;      // a side point met a wall in this step
    std::optional<Side> last_wall; // the same of the step before
    bool pushed = false;           // a wall pushed him back in this step
    bool bounced = false;          // he landed on the other player's head in this step
    std::optional<Side> input;     // the side pressed in this step
    bool held_still = false;       // he stood still in this step
    ModeState mode;
    Presence presence = Presence::in_play;
    DeathState death = DeathState::alive;
    bool death_counted = false;
    bool no_return = false;        // no life left to come back with
    uint32_t back_wait = 0;        // frames spent waiting
    bool came_back = false;
    uint32_t out_order = 0;        // the Game's out counter when he last went out of play
    // The start-of-step summary, written for every player before the player pass.
    int64_t start_x = 0;           // whole pixels
    Fixed start_y = 0;
    int64_t start_top = 0;         // whole pixels: y + 16 when small or crouching, else y
    int64_t start_bottom = 0;      // whole pixels: y + 32
    Side start_facing = Side::right;
    bool touchable = false;
    bool scripted = false;
    bool start_climbing = false;
    bool on_spring = false;
    bool free = false;
    bool start_on_ground = false;
    bool freezes_world = false;
    // Further state.
    bool fallen = false;           // he fell below power.pit_y
    bool no_control = false;       // started in the air; his buttons wait
    uint32_t hurt_left = 0;        // frames he cannot be hurt
    uint32_t invincible_left = 0;
    uint32_t combo = 0;            // stomps since he last landed
    uint32_t goal_frames = 0;
    int64_t carried = 0;           // whole pixels a lift carried him since the last step
    uint32_t current_step = 0;     // position in water.current_side
    bool was_on_ground = false;
    Fixed start_vx = 0;
    bool jumped = false;           // he jumped or made a stroke in this step
    bool threw = false;            // he threw a fireball in this step
    std::optional<Climb> climb;
    Buttons last_buttons = 0;      // the buttons of his previous step
    std::array<Bubble, max_bubbles> bubbles{};
    uint16_t bubble_count = 0;
    uint32_t bubble_wait = 0;
    bool operator==(const Player&) const = default;
};

constexpr PlayerMode mode_of(const Player& p) { return static_cast<PlayerMode>(p.mode.index()); }
constexpr GoalStep step_of(const GoalMode& m) { return static_cast<GoalStep>(m.step.index()); }

// The payload of his mode as T, or null when he is in another mode.
template <class T>
T* mode_as(Player& p) { return std::get_if<T>(&p.mode); }
template <class T>
const T* mode_as(const Player& p) { return std::get_if<T>(&p.mode); }

// Up: in play, neither dying nor fallen.
constexpr bool is_up(const Player& p) {
    return p.presence == Presence::in_play && mode_of(p) != PlayerMode::dying && !p.fallen;
}

// Field descriptions in declaration order (see visit.hpp).
template <class V> constexpr void state_fields(V&, const PlayMode&) {}
template <class V> constexpr void state_fields(V& v, const GrowMode& r) { v.field("frames", r.frames); v.field("from", r.from); }
template <class V> constexpr void state_fields(V& v, const HurtMode& r) { v.field("frames", r.frames); }
template <class V> constexpr void state_fields(V& v, const DyingMode& r) { v.field("frames", r.frames); }
template <class V> constexpr void state_fields(V& v, const PipeDown& r) {
    v.field("frames", r.frames); v.field("link", r.link); v.field("warp_level", r.warp_level);
}
template <class V> constexpr void state_fields(V& v, const PipeSide& r) { v.field("frames", r.frames); v.field("link", r.link); }
template <class V> constexpr void state_fields(V&, const PipeRise&) {}
template <class V> constexpr void state_fields(V& v, const PipeMode& r) { v.field("way", r.way); }
template <class V> constexpr void state_fields(V&, const LeadInMode&) {}
template <class V> constexpr void state_fields(V&, const GoalSlide&) {}
template <class V> constexpr void state_fields(V& v, const GoalSwung& r) { v.field("frames", r.frames); }
template <class V> constexpr void state_fields(V& v, const GoalWalk& r) { v.field("clear_sent", r.clear_sent); }
template <class V> constexpr void state_fields(V& v, const GoalCount& r) { v.field("frames", r.frames); v.field("fireworks", r.fireworks); }
template <class V> constexpr void state_fields(V& v, const GoalFireworks& r) {
    v.field("frames", r.frames); v.field("left", r.left); v.field("next", r.next); v.field("shown", r.shown);
}
template <class V> constexpr void state_fields(V& v, const GoalWait& r) { v.field("frames", r.frames); }
template <class V> constexpr void state_fields(V& v, const GoalMode& r) { v.field("step", r.step); }
template <class V> constexpr void state_fields(V& v, const SpringMode& r) {
    v.field("column", r.column); v.field("frames", r.frames); v.field("boost", r.boost);
}
template <class V> constexpr void state_fields(V&, const SprungMode&) {}
template <class V> constexpr void state_fields(V& v, const CastleMode& r) {
    v.field("state", r.state); v.field("frames", r.frames); v.field("collapses", r.collapses);
    v.field("view_x", r.view_x); v.field("at_end", r.at_end); v.field("lines", r.lines);
}
template <class V> constexpr void state_fields(V& v, const VineArrival& r) { v.field("entry_x", r.entry_x); v.field("vine_column", r.vine_column); }
template <class V> constexpr void state_fields(V& v, const Climb& r) {
    v.field("step_wait", r.step_wait); v.field("out_of_link", r.out_of_link); v.field("arrival", r.arrival);
}
template <class V> constexpr void state_fields(V& v, const Bubble& r) { v.field("x", r.x); v.field("y", r.y); }
template <class V> constexpr void state_fields(V& v, const Player& r) {
    v.field("power", r.power);
    v.field("look", r.look);
    v.field("x", r.x);
    v.field("y", r.y);
    v.field("vx", r.vx);
    v.field("vy", r.vy);
    v.field("facing", r.facing);
    v.field("heading", r.heading);
    v.field("on_ground", r.on_ground);
    v.field("crouching", r.crouching);
    v.field("held_gravity", r.held_gravity);
    v.field("fall_gravity", r.fall_gravity);
    v.field("jump_held", r.jump_held);
    v.field("still_frames", r.still_frames);
    v.field("since_stroke", r.since_stroke);
    v.field("since_bump", r.since_bump);
    v.field("since_run", r.since_run);
    v.field("kept_run", r.kept_run);
    v.field("wall", r.wall);
    v.field("last_wall", r.last_wall);
    v.field("pushed", r.pushed);
    v.field("bounced", r.bounced);
    v.field("input", r.input);
    v.field("held_still", r.held_still);
    v.field("mode", r.mode);
    v.field("presence", r.presence);
    v.field("death", r.death);
    v.field("death_counted", r.death_counted);
    v.field("no_return", r.no_return);
    v.field("back_wait", r.back_wait);
    v.field("came_back", r.came_back);
    v.field("out_order", r.out_order);
    v.field("start_x", r.start_x);
    v.field("start_y", r.start_y);
    v.field("start_top", r.start_top);
    v.field("start_bottom", r.start_bottom);
    v.field("start_facing", r.start_facing);
    v.field("touchable", r.touchable);
    v.field("scripted", r.scripted);
    v.field("start_climbing", r.start_climbing);
    v.field("on_spring", r.on_spring);
    v.field("free", r.free);
    v.field("start_on_ground", r.start_on_ground);
    v.field("freezes_world", r.freezes_world);
    v.field("fallen", r.fallen);
    v.field("no_control", r.no_control);
    v.field("hurt_left", r.hurt_left);
    v.field("invincible_left", r.invincible_left);
    v.field("combo", r.combo);
    v.field("goal_frames", r.goal_frames);
    v.field("carried", r.carried);
    v.field("current_step", r.current_step);
    v.field("was_on_ground", r.was_on_ground);
    v.field("start_vx", r.start_vx);
    v.field("jumped", r.jumped);
    v.field("threw", r.threw);
    v.field("climb", r.climb);
    v.field("last_buttons", r.last_buttons);
    v.field("bubbles", std::span<const Bubble>(r.bubbles.data(), std::min<size_t>(r.bubble_count, max_bubbles)));
    v.left_out(r.bubble_count, "the number of bubbles walked");
    v.field("bubble_wait", r.bubble_wait);
}

// The player stage of the engine step, after the camera chose whom it follows: the
// start-of-step summary, then each player in index order by presence and mode; with two
// players the camera follows after both. `buttons`: player one's in the low byte.
void run_player_stage(Game& game, const pack::Pack& pack, uint16_t buttons);

// Settles the deaths of the step: with another player up, a death costs a life at once and
// the player drops out; else the death ends the level.
void settle_deaths(Game& game, const pack::Pack& pack);

// Stands him on a floor if one is under his feet, else lets him fall.
void land_player(Game& game, const pack::Pack& pack, Player& player);

// Ends his invincibility and his hurt blinking, and his fireballs.
void end_player_effects(Game& game, Player& player);

// 0 or 1: which of the Game's players he is.
size_t get_player_index(const Game& game, const Player& player);

// He goes out of play: when he was up, the Game's out counter rises and becomes his.
void take_out_order(Game& game, Player& player);

// He drops out of the view to wait for his come-back (out for the level when he has no
// life left to come back with), small.
void drop_out(Game& game, Player& player);

}
