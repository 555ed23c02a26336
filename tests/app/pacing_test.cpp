// Pacing of the window loop on an injected clock: updates due per pass, the blend
// fraction, samples per update and the audio queue's band.
#include "app/window/pacing.hpp"

#include <gtest/gtest.h>

namespace vorlanth {
namespace {

// These tests feed literal times into a Pacer and check what carries over from one count to the
// next. The leftover is time multiplied by rate, so one whole step is 1000000000 at any rate and
// no rounding error builds up. That same leftover is then the input to the blend fraction. The
// audio cases stand apart and use only queue and block sizes.
constexpr uint64_t ms = 1000000;

TEST(Pacing, RateAndSamplesFollowTheSpeed) {
    struct Case {
        uint8_t speed;
        uint32_t rate;
        size_t samples;
    };
    // Samples times rate comes to 48000, rounded down: 48000 / 45 gives 1066.
    for (const Case& c : {Case{100, 60, 800}, Case{75, 45, 1066}, Case{50, 30, 1600}}) {
        EXPECT_EQ(rate_for_speed(c.speed), c.rate) << int(c.speed);
        EXPECT_EQ(samples_per_step(c.speed), c.samples) << int(c.speed);
    }
    EXPECT_EQ(samples_per_step(0), 800u);  // never a division by zero
}

TEST(Pacing, CountsDueStepsAndKeepsTheFraction) {
    struct Case {
        const char* what;
        uint32_t rate;
        uint64_t leftover;
        uint64_t elapsed;      // nanoseconds since the last count
        uint32_t due;
        uint64_t leftover_after;
    };
    // For example, 7 ms at rate 60 adds 420000000 to a leftover of 600000000; the sum of
    // 1020000000 is one step with 20000000 kept. The stall holds 180 whole steps, of which 4 are
    // reported and the rest dropped.
    const Case cases[] = {
        {"no time", 60, 0, 0, 0, 0},
        {"less than a step", 60, 0, 10 * ms, 0, 600000000},
        {"the rest of a step", 60, 600000000, 7 * ms, 1, 20000000},
        {"just over one step", 60, 0, 1000000000 / 60 + 1, 1, 20},
        {"two steps", 60, 0, 34 * ms, 2, 40000000},
        {"a three-second stall: four steps, the fraction kept", 60, 500000000, 3000 * ms + 1, 4, 500000060},
        {"slow speed", 45, 0, 50 * ms, 2, 250000000},
        {"half speed", 30, 0, 100 * ms, 3, 0},
    };
    for (const Case& c : cases) {
        Pacer pacer{1000 * ms, c.leftover, c.rate};
        EXPECT_EQ(count_due_steps(pacer, 1000 * ms + c.elapsed), c.due) << c.what;
        EXPECT_EQ(pacer.leftover, c.leftover_after) << c.what;
        // The clock reading advances even when steps were dropped, so a stall isn't caught up on
        // later passes.
        EXPECT_EQ(pacer.last, 1000 * ms + c.elapsed) << c.what;
        EXPECT_LT(pacer.leftover, nanoseconds_per_second) << c.what;
    }
}

// The earlier reading becomes the new base, so counting resumes from there with the fraction
// intact.
TEST(Pacing, AClockThatGoesBackCountsAsNoTime) {
    Pacer pacer{5000 * ms, 300000000, 60};
    EXPECT_EQ(count_due_steps(pacer, 4000 * ms), 0u);
    EXPECT_EQ(pacer.leftover, 300000000u);
    EXPECT_EQ(pacer.last, 4000 * ms);
}

TEST(Pacing, APassWithoutAStepBlendsFurther) {
    Pacer pacer{0, 0, 60};
    EXPECT_EQ(count_due_steps(pacer, 5 * ms), 0u);
    const uint32_t first = get_blend_fraction(pacer.leftover);
    EXPECT_EQ(count_due_steps(pacer, 10 * ms), 0u);
    EXPECT_GT(get_blend_fraction(pacer.leftover), first);
}

// The result is leftover * 65536 / 1000000000, rounded down and capped at 65535, so a blend never
// reaches a full step.
TEST(Pacing, BlendFractionInSixtyFiveThousandths) {
    struct Case {
        uint64_t leftover;
        uint32_t fraction;
    };
    for (const Case& c : {Case{0, 0}, Case{500000000, 32768}, Case{999999999, 65535}, Case{250000000, 16384},
                          Case{1, 0}, Case{5000000000, 65535}}) {
        EXPECT_EQ(get_blend_fraction(c.leftover), c.fraction) << c.leftover;
    }
}

TEST(Pacing, AudioQueueIsHeldWithinItsBand) {
    struct Case {
        size_t queued;
        size_t block;
        int32_t correction;
    };
    // The correction is the distance to the nearer edge of the band, limited to 16 samples and to
    // half the block.
    const Case cases[] = {
        {audio_queue_low, 800, 0},
        {audio_queue_high, 800, 0},
        {3000, 1066, 0},
        {0, 800, 16},                        // running dry: a few samples more
        {audio_queue_low - 5, 800, 5},       // just what is missing
        {audio_queue_high + 3, 800, -3},     // creeping up: a few fewer
        {audio_queue_high + 10000, 1600, -16},
        {0, 10, 5},                          // never more than half a block
    };
    for (const Case& c : cases) EXPECT_EQ(audio_correction(c.queued, c.block), c.correction) << c.queued;
}

}
}
