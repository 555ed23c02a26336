#pragma once
// The event bits of one engine step. Whatever happens in a step that has a sound sets its
// bit; at the end of the step the bits become sound events and track starts, lowest bit
// first. A bit set twice in one step counts once.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace vorlanth::game {

enum class Event : uint8_t {
    jump_small,         // 0  a jump of a small player
    jump_big,           // 1  a jump of a big or fiery player
    stroke,             // 2  a swimming stroke
    stomp,              // 3  a stomp on an enemy, a landing on the other player's head
    bump,               // 4  a block hit from below
    brick_break,        // 5
    fireball_burst,     // 6
    fireball,           // 7  a fireball thrown
    kick,               // 8  a shell kicked
    shell_wall,         // 9  a moving shell meeting a wall
    fireball_defeat,    // 10
    shell_defeat,       // 11
    invincible_defeat,  // 12
    coin,               // 13
    item_appears,       // 14
    vine_grows,         // 15
    power_up,           // 16
    extra_life,         // 17
    shrink,             // 18 a big player hurt; a player dropping out while the other plays on
    death,              // 19 track: a death that ends the level
    game_over,          // 20 track
    pipe,               // 21 a player entering a pipe
    music_ends,         // 22 the music stops
    goal_pole,          // 23 the goal pole's sound, then the music stops
    level_clear,        // 24 track
    time_tick,          // 25
    firework,           // 26
    cannon_shot,        // 27
    bullet_in,          // 28 a bullet sent by a swarm
    hurry,              // 29 track
    flame,              // 30 a boss flame made
    bridge_piece,       // 31
    boss_falls,         // 32
    castle_clear,       // 33 track
    victory,            // 34 track
    pause,              // 35 the pause toggle: the pause effect
};

inline constexpr size_t event_count = 36;

// The 36 event bits of a step; bit n is Event n.
using EventMask = std::bitset<event_count>;

inline void set_event(EventMask& events, Event e) { events.set(static_cast<size_t>(e)); }
inline bool has_event(const EventMask& events, Event e) { return events.test(static_cast<size_t>(e)); }

// A mask of the given events alone.
inline EventMask event_mask(std::initializer_list<Event> events) {
    EventMask m;
    for (Event e : events) set_event(m, e);
    return m;
}

}
