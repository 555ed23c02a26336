#pragma once
// Pacing of the window loop: how many fixed updates are due by the clock, how far the next
// one has come (for blending), how many samples each update renders, and how the audio
// queue is held within a band.
#include <cstddef>
#include <cstdint>

namespace vorlanth {

inline constexpr uint64_t nanoseconds_per_second = 1000000000;
// At most this many updates run in one pass; whole updates beyond are dropped.
inline constexpr uint32_t max_steps_per_pass = 4;

struct Pacer {
    uint64_t last = 0;      // the clock in nanoseconds at the last count
    uint64_t leftover = 0;  // time not yet spent on updates, in update-nanoseconds (below one second)
    uint32_t rate = 60;     // updates per second
};

// Updates per second at a speed in percent: 60 at 100, 45 at 75, 30 at 50.
constexpr uint32_t rate_for_speed(uint8_t speed) { return (static_cast<uint32_t>(speed) * 314580u) >> 19; }

// Samples rendered per update at a speed in percent: 800 at 100, 1,066 at 75, 1,600 at
// 50. A speed of 0 counts as 100 (no division by zero).
constexpr size_t samples_per_step(uint8_t speed) { return 80000u / (speed == 0 ? 100u : speed); }

// The updates due at `now` (0 to 4); keeps the fraction of an update for the next count.
// A clock that went backwards counts as no time.
uint32_t count_due_steps(Pacer& pacer, uint64_t now);

// The elapsed part of the next update in 1/65536, below 65536.
uint32_t get_blend_fraction(uint64_t leftover);

// The audio queue is kept between these many samples: the updates' clock and the audio
// device's clock drift apart (and at 75 % speed an update second carries 47,970 samples
// against the 48,000 played), so a few samples are dropped from or added to a block to
// keep the latency from creeping up or the sound from running dry.
inline constexpr size_t audio_queue_low = 1600;
inline constexpr size_t audio_queue_high = 4800;
inline constexpr size_t audio_max_correction = 16;

// Samples to add (positive) to or drop (negative) from the next block, given the samples
// queued now; 0 within the band. Never more than audio_max_correction either way, and a
// block is never emptied below half of `block`.
int32_t audio_correction(size_t queued, size_t block);

}
