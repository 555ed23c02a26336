#pragma once
// The event bits of one engine step. Whatever happens in a step that has a sound sets its
// bit; at the end of the step the bits become sound events and track starts, lowest bit
// first. A bit set twice in one step counts once.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace vorlanth::game {

// Each event with what sets it. A sound event plays the pack's effects for it; a track
// event starts that track; the sound stage handles the set bits from the lowest up, so
// within one step a later track start wins over an earlier one.
enum class Event : uint8_t {
    jump_small,         // 0  sound: a jump of a small player (player movement)
    jump_big,           // 1  sound: a jump of a big or fiery player (player movement)
    stroke,             // 2  sound: a swimming stroke (player movement)
    stomp,              // 3  sound: a stomp on an enemy (contacts); a landing on the other player's head
    bump,               // 4  sound: a block hit from below, a bonk on a solid cell (blocks)
    brick_break,        // 5  sound: a brick breaking (block state)
    fireball_burst,     // 6  sound: a fireball bursting (fireballs)
    fireball,           // 7  sound: a fireball thrown (player)
    kick,               // 8  sound: a shell kicked (contacts)
    shell_wall,         // 9  sound: a moving shell meeting a wall (shell walkers)
    fireball_defeat,    // 10 sound: an enemy beaten by a fireball (fireballs)
    shell_defeat,       // 11 sound: an enemy knocked off by a shell (contacts)
    invincible_defeat,  // 12 sound: an enemy beaten by an invincible player (contacts)
    coin,               // 13 sound: a coin taken (blocks, the player's coin points)
    item_appears,       // 14 sound: an item coming out of a block (blocks)
    vine_grows,         // 15 sound: a vine growing (vines)
    power_up,           // 16 sound: a power item taken (contacts); a player coming back (two players)
    extra_life,         // 17 sound: an extra life from coins (blocks); an extra-life item taken
                        //    (items)
    shrink,             // 18 sound: a big player hurt (contacts); a player dropping out while
                        //    the other plays on (settling deaths)
    death,              // 19 track death: a death that ends the level (settling deaths)
    game_over,          // 20 track game_over: the game over screen's first frame (transitions;
                        //    started there, since a transition step runs no sound stage)
    pipe,               // 21 sound: a player entering a pipe (pipes)
    music_ends,         // 22 stop_track: a pipe entry that silences the music (warp pipes)
    goal_pole,          // 23 sound goal_pole, then stop_track after all bits (level end)
    level_clear,        // 24 track level_clear: the walk to the castle (level end)
    time_tick,          // 25 sound: the clock counted into points at the goal (level end)
    firework,           // 26 sound: a firework bursting (fireworks)
    cannon_shot,        // 27 sound: a cannon firing (cannons)
    bullet_in,          // 28 sound: a bullet sent by a swarm (swarms)
    hurry,              // 29 track hurry: the clock reaching flow.hurry_at (clock)
    flame,              // 30 sound: a boss flame made (boss)
    bridge_piece,       // 31 sound: a piece of the bridge falling (castle)
    boss_falls,         // 32 sound: the boss beaten (boss, castle)
    castle_clear,       // 33 track castle_clear: the castle with no boss left (castle)
    victory,            // 34 track victory: the victory line of the end messages (castle)
    pause,              // 35 the pause toggle alone; the step ends before the sound stage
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
