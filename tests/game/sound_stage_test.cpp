// The sound of a step: event bits become sound events and track starts from the lowest bit
// up, the area's music and the invincibility music, the pause and the transitions.
#include "game/fixture.hpp"
#include "game/sound_stage.hpp"
#include "sound/read_bank.hpp"
#include "sound/trace.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace vorlanth::game {
namespace {

using sound::TrackKind;
using testing::one_area_pack;
using testing::start_session;
using testing::step;

// Every effect is one frame of one control write on pulse1, all of one rank, so of several
// requests in one step the first wins. Every track is one looping note whose low byte
// tells it: death 0xD0, game over 0x60, level clear 0x1C, hurry 0x40, invincible 0x15,
// the areas 0xA0 and 0xA1.
constexpr std::string_view bank_text = R"(.{
    .gain = .{ 1, 1 },
    .effects = .{
        .{ .name = "coin", .voice = .pulse1, .rank = 1, .frames = .{ .{ .{ .control = 0x13 } } } },
        .{ .name = "extra_life", .voice = .pulse1, .rank = 1, .frames = .{ .{ .{ .control = 0x17 } } } },
        .{ .name = "goal_pole", .voice = .pulse2, .rank = 1, .frames = .{ .{ .{ .control = 0x23 } } } },
        .{ .name = "pause", .voice = .noise, .rank = 0, .frames = .{ .{ .{ .control = 0x35 } }, .{ .{ .control = 0x36 } } } },
    },
    .tracks = .{
        .death = .{ .lead_voice = .triangle, .loop = 0, .parts = .{ .{ .triangle = .{ .notes = .{ .{ .frames = 4, .fast = 4, .low = 0xD0 } } } } } },
        .game_over = .{ .lead_voice = .triangle, .loop = 0, .parts = .{ .{ .triangle = .{ .notes = .{ .{ .frames = 4, .fast = 4, .low = 0x60 } } } } } },
        .level_clear = .{ .lead_voice = .triangle, .loop = 0, .parts = .{ .{ .triangle = .{ .notes = .{ .{ .frames = 4, .fast = 4, .low = 0x1C } } } } } },
        .hurry = .{ .lead_voice = .triangle, .loop = 0, .parts = .{ .{ .triangle = .{ .notes = .{ .{ .frames = 4, .fast = 4, .low = 0x40 } } } } } },
        .invincible = .{ .lead_voice = .triangle, .loop = 0, .parts = .{ .{ .triangle = .{ .notes = .{ .{ .frames = 4, .fast = 4, .low = 0x15 } } } } } },
        .areas = .{
            .{ .lead_voice = .triangle, .loop = 0, .parts = .{ .{ .triangle = .{ .notes = .{ .{ .frames = 4, .fast = 4, .low = 0xA0 } } } } } },
            .{ .lead_voice = .triangle, .loop = 0, .parts = .{ .{ .triangle = .{ .notes = .{ .{ .frames = 4, .fast = 4, .low = 0xA1 } } } } } },
        },
    },
})";

sound::SoundBank test_bank() {
    Problem problem;
    auto bank = sound::read_sound_bank(bank_text, "sound.zon", problem);
    EXPECT_TRUE(bank.has_value()) << problem.text;
    return bank.value_or(sound::SoundBank{});
}

pack::Pack sound_pack(std::optional<uint16_t> track = 1) {
    pack::Pack pack = one_area_pack({
        "................................",
        "................................",
        "################################",
    });
    pack.sound = test_bank();
    pack.areas[0].track = track;
    return pack;
}

// The words of the step as a trace line, without the frame number.
std::string words(const Game& g) {
    std::string line;
    sound::append_trace_line(line, 0, std::span(g.sound_queue.words).first(g.sound_queue.count));
    return line.empty() ? line : line.substr(3, line.size() - 4);
}

constexpr sound::TrackWord named(TrackKind kind) { return {0, kind}; }

// Runs the sound stage alone on a step in the middle of the area, with these bits.
void sound_stage_with(testing::Session& s, std::initializer_list<Event> events) {
    Game& g = *s.game;
    g.frames_in_area = 10;
    g.events = event_mask(events);
    sound::clear_queue(g.sound_queue);
    run_sound_stage(g, s.pack);
}

TEST(SoundStage, BitsComeOutLowestFirst) {
    struct Case {
        const char* name;
        std::initializer_list<Event> events;
        std::string words;
        bool playing;
        sound::TrackWord track;
    };
    const Case cases[] = {
        {"a coin before an extra life", {Event::extra_life, Event::coin}, "pulse1.control=13", false, {}},
        {"an extra life alone", {Event::extra_life}, "pulse1.control=17", false, {}},
        {"the later track wins", {Event::level_clear, Event::death}, "level=0 triangle.low=1c", true, named(TrackKind::level_clear)},
        {"hurry", {Event::hurry}, "level=0 triangle.low=40", true, named(TrackKind::hurry)},
        {"the goal pole sounds and the music ends", {Event::goal_pole}, "pulse2.control=23", false, {}},
        {"a pipe that silences the music", {Event::music_ends}, "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = start_session(sound_pack());
        sound_stage_with(*s, c.events);
        EXPECT_EQ(words(*s->game), c.words);
        EXPECT_EQ(s->game->sequencer.playing, c.playing);
        if (c.playing) {
            EXPECT_EQ(s->game->sequencer.track, c.track);
        }
    }
}

TEST(SoundStage, TheAreasFirstStepStartsItsMusicBeforeTheBits) {
    auto s = start_session(sound_pack(1));
    Game& g = *s->game;
    g.sequencer.effect_slots[0] = {0, 0, true};
    g.sequencer.pending[1] = 2;
    step(*s, 0);
    EXPECT_EQ(words(g), "level=0 triangle.low=a1");
    EXPECT_EQ(g.sequencer.track, (sound::TrackWord{1, TrackKind::area}));

    // A death in the area's first step replaces the music just started.
    auto d = start_session(sound_pack(1));
    d->game->events = event_mask({Event::death});
    run_sound_stage(*d->game, d->pack);
    EXPECT_EQ(d->game->sequencer.track, named(TrackKind::death));

    // An area without a track stops the music.
    auto quiet = start_session(sound_pack(std::nullopt));
    quiet->game->sequencer.playing = true;
    step(*quiet, 0);
    EXPECT_FALSE(quiet->game->sequencer.playing);
    EXPECT_TRUE(quiet->game->sequencer.track_done);
    EXPECT_EQ(words(*quiet->game), "");
}

TEST(SoundStage, InvincibilityMusicAndTheAreasMusicComingBack) {
    struct Case {
        const char* name;
        uint32_t one, two;   // invincible_left of each player
        bool one_in_play;
        std::optional<TrackKind> started;
    };
    const Case cases[] = {
        {"becomes invincible", 480, 0, true, TrackKind::invincible},
        {"runs on", 479, 0, true, std::nullopt},
        {"comes down to the music's end", 120, 0, true, TrackKind::area},
        {"the other's is longer", 120, 200, true, std::nullopt},
        {"the longer comes down", 50, 120, true, TrackKind::area},
        {"not in the play mode", 480, 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = start_session(sound_pack(0), 2);
        Game& g = *s->game;
        g.players[0].invincible_left = c.one;
        g.players[1].invincible_left = c.two;
        if (!c.one_in_play) g.players[0].mode = GrowMode{3, Power::small};
        g.sequencer = {};
        sound_stage_with(*s, {});
        if (c.started) {
            EXPECT_TRUE(g.sequencer.playing);
            EXPECT_EQ(g.sequencer.track.kind, *c.started);
        } else {
            EXPECT_FALSE(g.sequencer.playing);
        }
    }
}

TEST(SoundStage, WithNoInvincibilityTheAreasMusicIsNotStartedAgain) {
    // With sound.invincible_music_left 0, nobody being invincible must not count as the
    // invincibility coming down to it: the music would start again at every step.
    pack::Pack pack = sound_pack();
    pack.params.sound.invincible_music_left = 0;
    auto s = start_session(std::move(pack));
    Game& g = *s->game;
    step(*s, 0);
    EXPECT_EQ(words(g), "level=0 triangle.low=a1");
    step(*s, 0);
    EXPECT_EQ(words(g), "");
    EXPECT_EQ(g.sequencer.channels[2].step, 2);
}

TEST(SoundStage, APackWithoutSoundSendsOnlyTheSilenceOfTransitions) {
    pack::Pack pack = sound_pack();
    pack.sound.reset();
    auto s = start_session(std::move(pack));
    Game& g = *s->game;
    g.events = event_mask({Event::coin});
    for (int i = 0; i < 3; ++i) {
        step(*s, 0);
        EXPECT_EQ(g.sound_queue.count, 0);
    }
    g.transition = {TransitionKind::game_over, 0};
    g.transition_frames = 151;
    for (int i = 0; i < 3; ++i) {
        step(*s, 0);
        EXPECT_EQ(words(g), "pulse1 silence_all");
    }
}

TEST(SoundStage, TheGameOverTrackStartsWithTheGameOverScreen) {
    auto s = start_session(sound_pack());
    Game& g = *s->game;
    step(*s, 0);
    g.transition = {TransitionKind::game_over, 0};
    g.transition_frames = 152;
    step(*s, 0, 2);
    EXPECT_EQ(g.screen, GameScreen::none);
    EXPECT_EQ(words(g), "pulse1 silence_all");
    EXPECT_EQ(g.sequencer.track.kind, TrackKind::area);

    step(*s, 0);
    EXPECT_EQ(g.screen, GameScreen::game_over);
    EXPECT_EQ(g.sequencer.track, named(TrackKind::game_over));
    EXPECT_EQ(words(g), "level=0 triangle.low=60");
    // The screen's later steps play it on, without the silence of other transition steps.
    step(*s, 0, 4);
    EXPECT_EQ(words(g), "triangle.low=60");
}

TEST(SoundStage, ThePauseHoldsTheMusicAndPlaysItsEffect) {
    auto s = start_session(sound_pack());
    Game& g = *s->game;
    step(*s, 0, 2);
    step(*s, button_start);
    EXPECT_TRUE(g.sequencer.halted);
    EXPECT_EQ(words(g), "pulse1 silence pulse2 silence triangle silence noise silence pulse3 silence pulse4 silence"
                        " saw silence sample silence noise.control=35");
    step(*s, 0);
    EXPECT_EQ(words(g), "noise.control=36");
    step(*s, 0);
    EXPECT_EQ(words(g), "");
    step(*s, button_start);
    EXPECT_FALSE(g.sequencer.halted);
}

}
}
