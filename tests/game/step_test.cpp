/*
 * Runs whole game steps on a small level of empty sky over a floor and checks what a step does to
 * the shared state: halting, pausing, transitions, the per-step resets and the ageing of objects.
 * A test opens a session, sets fields of its Game by hand, feeds button words to step and reads
 * the same Game again. State carries over between steps, so their order matters: a held button
 * differs from a new press.
 */
#include "game/fixture.hpp"
#include "game/object_table.hpp"
#include "game/state_dump.hpp"
#include "game/visit.hpp"

#include <gtest/gtest.h>

namespace vorlanth::game {
namespace {

using testing::dump_state;
using testing::one_area_pack;
using testing::start_session;
using testing::step;

pack::Pack small_pack() {
    return one_area_pack({
        "................................",
        "................................",
        "................................",
        "################################",
    });
}

constexpr uint16_t start_one = button_start;
// A button word holds player one in the low byte and player two in the high byte.
constexpr uint16_t start_two = button_start << 8;

TEST(StepGame, AHaltedStepChangesNothing) {
    auto s = start_session(small_pack(), 2);
    s->game->halted = true;
    // A bit left from before gives the halted step something to lose, since a normal step clears
    // the events.
    s->game->events.set(3);
    const std::string before = dump_state(*s->game);
    step(*s, button_right | start_two | (button_jump << 8));
    EXPECT_EQ(dump_state(*s->game), before);
}

TEST(StepGame, APausePressGivesThePauseBitAloneAndMovesNothing) {
    auto s = start_session(small_pack());
    Game& g = *s->game;
    step(*s, 0);
    EXPECT_EQ(g.frames_in_area, 1u);

    step(*s, start_one | button_right);
    EXPECT_TRUE(g.paused);
    EXPECT_EQ(g.events, event_mask({Event::pause}));
    EXPECT_EQ(g.frames_in_area, 1u);

    // Held start does not toggle again; paused steps have no events.
    step(*s, start_one, 5);
    EXPECT_TRUE(g.paused);
    EXPECT_TRUE(g.events.none());
    EXPECT_EQ(g.frames_in_area, 1u);

    // Released, then pressed again: the unpausing step also moves nothing.
    step(*s, 0);
    step(*s, start_one);
    EXPECT_FALSE(g.paused);
    EXPECT_EQ(g.events, event_mask({Event::pause}));
    EXPECT_EQ(g.frames_in_area, 1u);
    // Start is still held from the unpausing step, so it is no new press and the second frame is
    // counted.
    step(*s, start_one);
    EXPECT_EQ(g.frames_in_area, 2u);
}

TEST(StepGame, PlayerTwosStartPausesOnlyWithTwoPlayers) {
    auto one = start_session(small_pack(), 1);
    step(*one, start_two);
    EXPECT_FALSE(one->game->paused);
    auto two = start_session(small_pack(), 2);
    step(*two, start_two);
    EXPECT_TRUE(two->game->paused);
}

TEST(StepGame, ATransitionStepQueuesOneSilenceAndKeepsTheButtons) {
    auto s = start_session(small_pack(), 2);
    Game& g = *s->game;
    g.transition_frames = 5;
    const uint32_t frames = g.frames_in_area;
    // Three steps stay within the five transition frames. The count is 1 each time, so the silence
    // of the step before does not pile up.
    for (uint16_t buttons : {uint16_t(button_left), uint16_t(button_jump << 8), uint16_t(0)}) {
        step(*s, buttons);
        EXPECT_TRUE(g.in_transition);
        ASSERT_EQ(g.sound_queue.count, 1);
        EXPECT_EQ(g.sound_queue.words[0], 0x00050000u);  // a write, voice 0, silence_all, value 0
        EXPECT_EQ(g.players[0].last_buttons, buttons & 0xFF);
        EXPECT_EQ(g.players[1].last_buttons, buttons >> 8);
        EXPECT_EQ(g.frames_in_area, frames);
    }
}

TEST(StepGame, PerStepResetsAndTheAreasFirstStep) {
    auto s = start_session(small_pack());
    Game& g = *s->game;
    EXPECT_TRUE(g.area_loaded);
    EXPECT_EQ(g.frames_in_area, 0u);
    g.events.set(4);
    g.camera.scrolled = 3;
    g.screen = GameScreen::lives;
    // The pushed word tests two things: the count must return to 0, and words[0] must be zeroed
    // too.
    sound::push_command(g.sound_queue, 1);
    step(*s, button_run);
    EXPECT_FALSE(g.area_loaded);
    EXPECT_TRUE(g.events.none());
    EXPECT_EQ(g.sound_queue.count, 0);
    EXPECT_EQ(g.sound_queue.words[0], 0u);
    EXPECT_EQ(g.camera.scrolled, 0);
    EXPECT_EQ(g.screen, GameScreen::none);
    EXPECT_FALSE(g.in_transition);
    EXPECT_EQ(g.frames_in_area, 1u);
    EXPECT_EQ(g.players[0].last_buttons, button_run);
}

TEST(StepGame, ObjectStagesInOrder) {
    auto s = start_session(small_pack(), 2);
    Game& g = *s->game;
    spawn_object(g, make_object(100, 16, Walker{}));                                        // first step waits
    spawn_object(g, make_object(100, 200, Walker{}));                                       // below the level
    spawn_object(g, make_object(100, 16, PolePoints{}));                                    // acts at once
    spawn_object(g, make_object(100, 16, Fireball{.owner = 1, .bounced = false, .burst = {}}));  // player two's
    step(*s, 0);
    // One of the four is gone: the level is four rows of 16 pixels, 64 in all, and y 200 lies
    // below that.
    ASSERT_EQ(g.object_count, 3);
    EXPECT_EQ(g.objects[0].age, 1u);
    EXPECT_EQ(g.objects[1].age, 1u);
    EXPECT_EQ(g.objects[2].age, 1u);
    EXPECT_EQ(g.objects[0].prev_y, from_pixels(16));
    step(*s, 0);
    EXPECT_EQ(g.objects[0].age, 2u);
    EXPECT_EQ(g.objects[2].age, 2u);
}

}
}
