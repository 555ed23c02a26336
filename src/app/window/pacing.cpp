/*
 * Does the window loop's timing in integers: clock time becomes updates and a carried remainder,
 * the remainder a blend fraction, and the audio queue's length a sample correction.
 */
#include "app/window/pacing.hpp"

#include <algorithm>

namespace vorlanth {

uint32_t count_due_steps(Pacer& pacer, uint64_t now) {
    const uint64_t elapsed = now > pacer.last ? now - pacer.last : 0;
    // Nanoseconds times updates per second: 64 bits hold years of it.
    const uint64_t accumulated = elapsed * pacer.rate + pacer.leftover;
    pacer.last = now;
    // At rate 60, 20 ms gives 1,200,000,000: one update, with 200,000,000 kept. Updates beyond the
    // cap are not kept.
    pacer.leftover = accumulated % nanoseconds_per_second;
    return static_cast<uint32_t>(std::min<uint64_t>(accumulated / nanoseconds_per_second, max_steps_per_pass));
}

uint32_t get_blend_fraction(uint64_t leftover) {
    return static_cast<uint32_t>(std::min<uint64_t>(leftover, nanoseconds_per_second - 1) * 65536 /
                                 nanoseconds_per_second);
}

int32_t audio_correction(size_t queued, size_t block) {
    // A block of 20 samples allows a correction of 10 at most.
    const auto limit = static_cast<int64_t>(std::min(audio_max_correction, block / 2));
    if (queued < audio_queue_low)
        return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(audio_queue_low - queued), limit));
    if (queued > audio_queue_high)
        return -static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(queued - audio_queue_high), limit));
    return 0;
}

}
