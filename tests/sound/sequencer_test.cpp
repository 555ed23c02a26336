// The sequencer: the words of each step for tracks and effects, as trace lines, and the
// requests that sound events, track starts, stops and pauses make.
#include "sound/read_bank.hpp"
#include "sound/sequencer.hpp"
#include "sound/trace.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vorlanth::sound {
namespace {

SoundBank read(std::string_view fields) {
    const std::string text = ".{ .gain = .{ 1, 1 }, " + std::string(fields) + " }";
    Problem problem;
    Result<SoundBank> b = read_sound_bank(text, "sound.zon", problem);
    EXPECT_TRUE(b.has_value()) << text << "\n" << problem.text;
    return b.value_or(SoundBank{});
}

// Runs frames first .. first + count - 1 and gives their trace lines.
std::string play(Sequencer& seq, const SoundBank& bank, uint32_t count, uint32_t first = 0) {
    std::string text;
    for (uint32_t frame = first; frame < first + count; ++frame) {
        SoundQueue queue;
        step_sequencer(seq, bank, queue);
        if (queue.count > 0) append_trace_line(text, frame, std::span(queue.words).first(queue.count));
    }
    return text;
}

constexpr TrackWord area0{.index = 0, .kind = TrackKind::area};
constexpr TrackWord hurry{.index = 0, .kind = TrackKind::hurry};

TEST(SequencerTrack, APartLastsAsLongAsItsLeadVoiceAndTheTrackEndsWithTheStopWrites) {
    const SoundBank bank = read(R"(
        .stop = .{ .{ .voice = .pulse1, .write = .silence }, .{ .voice = .triangle, .write = .{ .control = 0 } } },
        .tracks = .{ .areas = .{ .{ .lead_voice = .pulse1, .sample_level = 0x45, .parts = .{
            .{ .pulse1 = .{ .notes = .{ .{ .frames = 6, .fast = 6, .low = 1 }, .{ .frames = 6, .fast = 6, .low = 2 },
                                        .{ .frames = 4, .fast = 4, .low = 3 } } },
               .noise = .{ .notes = .{ .{ .frames = 20, .fast = 20, .low = 0x0A } } } },
            .{ .pulse1 = .{ .notes = .{ .{ .frames = 5, .fast = 5, .low = 9 } } } } } } } })");
    Sequencer seq;
    start_track(seq, bank, area0);
    EXPECT_FALSE(seq.track_done);
    // The noise note beyond the lead voice's end is cut when the part changes.
    EXPECT_EQ(play(seq, bank, 30),
              "0: level=69 pulse1.low=01 noise.low=0a\n"
              "6: pulse1.low=02\n"
              "12: pulse1.low=03\n"
              "16: pulse1.low=09\n"
              "21: pulse1 silence triangle.control=00 level=0\n");
    EXPECT_TRUE(seq.track_done);
    EXPECT_FALSE(seq.playing);
}

TEST(SequencerTrack, NoteWritesEnvelopesAndSweeps) {
    const SoundBank bank = read(R"(
        .envelopes = .{ .{ .name = "e", .controls = .{ 0xB1, 0xB2 } } },
        .tracks = .{ .areas = .{ .{ .lead_voice = .pulse1, .loop = 0, .parts = .{ .{
            .pulse1 = .{ .notes = .{
                .{ .frames = 4, .fast = 4, .control = 0x30, .sweep = 0x08, .low = 0x8E, .high = 0x08, .envelope = "e" },
                .{ .frames = 2, .fast = 2, .each_sweep = 0x99, .envelope = "e" },
                .{ .frames = 2, .fast = 2, .each_sweep = 0x9A } } },
            .triangle = .{ .notes = .{ .{ .frames = 0, .fast = 0, .low = 1 }, .{ .frames = 0, .fast = 0, .low = 2 },
                                       .{ .frames = 5, .fast = 5, .low = 3, .envelope = "e" } } } } } } } })");
    Sequencer seq;
    start_track(seq, bank, area0);
    // The first step of a note sends its writes, then its envelope's first value; the last
    // value holds to the note's end. Notes of zero steps chain within one step.
    EXPECT_EQ(play(seq, bank, 9),
              "0: level=0 pulse1.control=30 pulse1.sweep=08 pulse1.low=8e pulse1.high=08 pulse1.control=b1"
              " triangle.low=01 triangle.low=02 triangle.low=03 triangle.control=b1\n"
              "1: pulse1.control=b2 triangle.control=b2\n"
              "2: pulse1.control=b2 triangle.control=b2\n"
              "3: pulse1.control=b2 triangle.control=b2\n"
              "4: pulse1.control=b1 pulse1.sweep=99 triangle.control=b2\n"
              "5: pulse1.control=b2 pulse1.sweep=99\n"
              "6: pulse1.sweep=9a\n"
              "7: pulse1.sweep=9a\n"
              "8: pulse1.control=30 pulse1.sweep=08 pulse1.low=8e pulse1.high=08 pulse1.control=b1"
              " triangle.low=01 triangle.low=02 triangle.low=03 triangle.control=b1\n");
}

TEST(SequencerTrack, ARepeatingVoiceStartsAgainAndAnotherFallsQuiet) {
    const SoundBank bank = read(R"(
        .tracks = .{ .areas = .{ .{ .lead_voice = .pulse1, .parts = .{ .{
            .pulse1 = .{ .notes = .{ .{ .frames = 7, .fast = 7, .low = 1 } } },
            .pulse2 = .{ .repeat = true, .notes = .{ .{ .frames = 2, .fast = 2, .low = 2 }, .{ .frames = 1, .fast = 1, .low = 3 } } },
            .noise = .{ .notes = .{ .{ .frames = 2, .fast = 2, .low = 4 } } } } } } } })");
    Sequencer seq;
    start_track(seq, bank, area0);
    EXPECT_EQ(play(seq, bank, 7),
              "0: level=0 pulse1.low=01 pulse2.low=02 noise.low=04\n"
              "2: pulse2.low=03\n"
              "3: pulse2.low=02\n"
              "5: pulse2.low=03\n"
              "6: pulse2.low=02\n");
}

TEST(SequencerTrack, TheHurryTempoTakesTheFastLengthsAndControls) {
    const SoundBank bank = read(R"(
        .tracks = .{ .hurry = .{ .lead_voice = .pulse1, .sample_level = 3, .parts = .{ .{ .pulse1 = .{ .notes = .{
            .{ .frames = 6, .fast = 3, .control = 0x30, .fast_control = 0x70, .low = 1 },
            .{ .frames = 6, .fast = 2, .control = 0x31, .low = 2 } } } } } } })");
    Sequencer seq;
    start_track(seq, bank, hurry);
    EXPECT_TRUE(seq.fast);
    EXPECT_EQ(play(seq, bank, 8),
              "0: level=3 pulse1.control=70 pulse1.low=01\n"
              "3: pulse1.control=31 pulse1.low=02\n"
              "5: level=0\n");
}

// A bank with an area track of four parts (one note each, 2 steps or 1 at the hurry
// tempo, low = the part's number) and a hurry track of 3 steps.
std::string hurry_bank(std::string_view area_loop) {
    std::string parts;
    for (int p = 0; p < 4; ++p)
        parts += ".{ .pulse1 = .{ .notes = .{ .{ .frames = 2, .fast = 1, .low = " + std::to_string(p) + " } } } }, ";
    return R"(.stop = .{ .{ .voice = .noise, .write = .silence } },
        .tracks = .{
            .hurry = .{ .lead_voice = .pulse1, .sample_level = 9, .parts = .{ .{ .pulse1 = .{ .notes = .{
                .{ .frames = 3, .fast = 3, .low = 0x77 } } } } } },
            .areas = .{ .{ .lead_voice = .pulse1, .sample_level = 5, )" +
           std::string(area_loop) + " .parts = .{ " + parts + "} } } }";
}

TEST(SequencerTrack, AHurryTrackResumesTheInterruptedTrackAtTheHurryTempo) {
    const SoundBank bank = read(hurry_bank(".loop = 1,"));
    Sequencer seq;
    start_track(seq, bank, area0);
    EXPECT_EQ(play(seq, bank, 5), "0: level=5 pulse1.low=00\n2: pulse1.low=01\n4: pulse1.low=02\n");
    start_track(seq, bank, hurry);   // in the third part
    ASSERT_TRUE(seq.saved);
    EXPECT_EQ(*seq.saved, (SavedTrack{.track = area0, .part = 2}));
    // The fourth part follows, with the area's level sent again; then the loop, all at
    // one step a note.
    EXPECT_EQ(play(seq, bank, 7, 5),
              "5: level=9 pulse1.low=77\n"
              "8: level=5 pulse1.low=03\n"
              "9: pulse1.low=01\n"
              "10: pulse1.low=02\n"
              "11: pulse1.low=03\n");
    EXPECT_FALSE(seq.saved);

    // Interrupted in its last part, the area track resumes at its loop part.
    seq = Sequencer{};
    start_track(seq, bank, area0);
    play(seq, bank, 7);
    start_track(seq, bank, hurry);
    EXPECT_EQ(play(seq, bank, 5, 7), "7: level=9 pulse1.low=77\n10: level=5 pulse1.low=01\n11: pulse1.low=02\n");
}

TEST(SequencerTrack, AHurryTrackWithNothingToResume) {
    const SoundBank bank = read(hurry_bank(""));
    // The interrupted track was in its last part and has no loop: the music ends without
    // the stop writes.
    Sequencer seq;
    start_track(seq, bank, area0);
    play(seq, bank, 7);
    start_track(seq, bank, hurry);
    EXPECT_EQ(play(seq, bank, 6, 7), "7: level=9 pulse1.low=77\n");
    EXPECT_TRUE(seq.track_done);
    EXPECT_FALSE(seq.playing);

    // Nothing played and nothing was saved: the hurry track ends like any other.
    seq = Sequencer{};
    start_track(seq, bank, hurry);
    EXPECT_FALSE(seq.saved);
    EXPECT_EQ(play(seq, bank, 6), "0: level=9 pulse1.low=77\n3: noise silence level=0\n");

    // A stop between two hurry starts keeps what the first one saved.
    seq = Sequencer{};
    start_track(seq, bank, area0);
    play(seq, bank, 1);
    start_track(seq, bank, hurry);
    stop_track(seq);
    start_track(seq, bank, hurry);
    EXPECT_EQ(seq.saved, (SavedTrack{.track = area0, .part = 0}));
    EXPECT_EQ(play(seq, bank, 5, 1), "1: level=9 pulse1.low=77\n4: level=5 pulse1.low=01\n5: pulse1.low=02\n");
}

TEST(SequencerTrack, ATrackTheBankLacksIsDoneAtOnce) {
    const SoundBank bank = read(hurry_bank(""));
    for (TrackWord word : {TrackWord{.index = 1, .kind = TrackKind::area}, TrackWord{.kind = TrackKind::death}}) {
        Sequencer seq;
        start_track(seq, bank, word);
        EXPECT_TRUE(seq.track_done);
        EXPECT_TRUE(seq.playing);
        EXPECT_EQ(play(seq, bank, 3), "");
    }
}

// Effects on pulse1: "bump" of two frames, "coin" of three that keeps its voice, "jump"
// of rank 2; and a track whose pulse1 notes last three steps with an envelope.
const std::string_view effect_bank = R"(
    .envelopes = .{ .{ .name = "e", .controls = .{ 0xB5 } } },
    .effects = .{
        .{ .name = "bump", .voice = .pulse1, .rank = 3, .frames = .{ .{ .{ .control = 0x9F } }, .{ .{ .low = 0x55 } } } },
        .{ .name = "coin", .voice = .pulse1, .rank = 3, .keep = true, .frames = .{ .{ .{ .low = 0xC1 } }, .{}, .{ .{ .low = 0xC3 } } } },
        .{ .name = "jump", .voice = .pulse1, .rank = 2, .frames = .{ .{ .{ .low = 0x11 } } } },
        .{ .name = "stomp", .voice = .noise, .rank = 1, .frames = .{ .{ .silence } } },
        .{ .name = "pause", .voice = .triangle, .rank = 0, .frames = .{ .{ .{ .low = 0xAA } }, .{ .{ .low = 0xAB } } } } },
    .tracks = .{ .areas = .{ .{ .lead_voice = .pulse1, .loop = 0, .parts = .{ .{
        .pulse1 = .{ .notes = .{ .{ .frames = 3, .fast = 3, .low = 1, .envelope = "e" }, .{ .frames = 3, .fast = 3, .low = 2 } } },
        .pulse2 = .{ .repeat = true, .notes = .{ .{ .frames = 1, .fast = 1, .low = 7 } } } } } } } })";

TEST(SequencerEffects, AnEffectSuppressesItsVoiceWhichWaitsForItsNextNote) {
    const SoundBank bank = read(effect_bank);
    Sequencer seq;
    start_track(seq, bank, area0);
    queue_effect(seq, bank, *find_effect(bank, "bump"));
    EXPECT_EQ(play(seq, bank, 4),
              "0: pulse1.control=9f level=0 pulse2.low=07\n"
              "1: pulse1.low=55 pulse2.low=07\n"
              "2: pulse2.low=07\n"
              "3: pulse1.low=02 pulse2.low=07\n");
}

TEST(SequencerEffects, APendingEffectCutsOffOneWithoutKeepButNotOneWithIt) {
    const SoundBank bank = read(effect_bank);
    Sequencer seq;
    queue_effect(seq, bank, *find_effect(bank, "bump"));
    EXPECT_EQ(play(seq, bank, 1), "0: pulse1.control=9f\n");
    queue_effect(seq, bank, *find_effect(bank, "coin"));
    EXPECT_EQ(play(seq, bank, 1, 1), "1: pulse1.low=c1\n");
    queue_effect(seq, bank, *find_effect(bank, "bump"));
    EXPECT_EQ(play(seq, bank, 3, 2), "3: pulse1.low=c3\n");
    EXPECT_FALSE(seq.effect_slots[0].active);
    EXPECT_FALSE(seq.pending[0]);
}

TEST(SequencerEffects, TheLowerRankWinsAPendingSlotAndTheFirstOfEqualRanks) {
    const SoundBank bank = read(effect_bank);
    const uint16_t bump = *find_effect(bank, "bump"), coin = *find_effect(bank, "coin"), jump = *find_effect(bank, "jump");
    struct Case {
        uint16_t first, second, pending;
    };
    for (const Case& c : {Case{bump, jump, jump}, Case{jump, bump, jump}, Case{bump, coin, bump}}) {
        Sequencer seq;
        queue_effect(seq, bank, c.first);
        queue_effect(seq, bank, c.second);
        EXPECT_EQ(seq.pending[0], c.pending);
    }
}

TEST(SequencerEffects, HaltedTheTrackStandsAndEffectsGoOn) {
    SoundBank bank = read(effect_bank);
    bank.effects.pop_back();   // no "pause" effect
    Sequencer seq;
    start_track(seq, bank, area0);
    play(seq, bank, 2);
    pause_sequencer(seq, bank, true);
    EXPECT_FALSE(seq.pause_effect);
    queue_effect(seq, bank, *find_effect(bank, "stomp"));
    EXPECT_EQ(play(seq, bank, 3, 2),
              "2: pulse1 silence pulse2 silence triangle silence noise silence pulse3 silence pulse4 silence saw silence"
              " sample silence noise silence\n");
    // Resumed without a jingle: nothing is suppressed, yet every voice waits for its next
    // note (pulse1's envelope is not sent for the rest of its note).
    pause_sequencer(seq, bank, false);
    EXPECT_EQ(play(seq, bank, 3, 5), "5: pulse2.low=07\n6: pulse1.low=02 pulse2.low=07\n7: pulse2.low=07\n");
}

TEST(SequencerEffects, ThePauseEffectSilencesEveryVoiceUntilItEnds) {
    const SoundBank bank = read(effect_bank);
    Sequencer seq;
    start_track(seq, bank, area0);
    play(seq, bank, 1);
    pause_sequencer(seq, bank, true);
    EXPECT_EQ(seq.pause_effect, find_effect(bank, "pause"));
    EXPECT_EQ(play(seq, bank, 4, 1),
              "1: pulse1 silence pulse2 silence triangle silence noise silence pulse3 silence pulse4 silence saw silence"
              " sample silence triangle.low=aa\n"
              "2: triangle.low=ab\n");
    // On resuming the jingle plays again while the track runs on without a word; then each
    // voice comes back with its next note.
    pause_sequencer(seq, bank, false);
    EXPECT_EQ(play(seq, bank, 5, 5),
              "5: triangle.low=aa\n"
              "6: triangle.low=ab pulse2.low=07\n"
              "7: pulse1.low=02 pulse2.low=07\n"
              "8: pulse2.low=07\n"
              "9: pulse2.low=07\n");
}

TEST(SequencerEffects, DeathCutsOffEveryEffect) {
    SoundBank bank = read(effect_bank);
    bank.tracks.death = bank.tracks.areas[0];
    Sequencer seq;
    queue_effect(seq, bank, *find_effect(bank, "coin"));
    play(seq, bank, 1);
    queue_effect(seq, bank, *find_effect(bank, "stomp"));
    start_track(seq, bank, TrackWord{.kind = TrackKind::death});
    EXPECT_EQ(play(seq, bank, 1, 1), "1: level=0 pulse1.low=01 pulse1.control=b5 pulse2.low=07\n");
}

TEST(SoundEvents, TriggersChooseTheEffectsElseTheEventsOwnName) {
    const SoundBank bank = read(R"(
        .effects = .{
            .{ .name = "bump", .voice = .pulse1, .rank = 1, .frames = .{ .{} } },
            .{ .name = "stomp", .voice = .noise, .rank = 1, .frames = .{ .{} } },
            .{ .name = "coin", .voice = .pulse2, .rank = 1, .frames = .{ .{} } },
            .{ .name = "kick", .voice = .triangle, .rank = 1, .frames = .{ .{} } } },
        .triggers = .{
            .{ .trigger = .stomp, .effects = .{ "bump", "stomp" } },
            .{ .trigger = .stomp, .effects = .{ "coin" } },
            .{ .trigger = .kick, .effects = .{} } })");
    struct Case {
        SoundEvent event;
        std::array<std::optional<uint16_t>, 4> pending;
    };
    const Case cases[] = {
        {SoundEvent::stomp, {0, std::nullopt, std::nullopt, 1}},   // one trigger, two voices; the later trigger unread
        {SoundEvent::coin, {std::nullopt, 2, std::nullopt, std::nullopt}},   // no trigger: the effect of its name
        {SoundEvent::kick, {}},   // an empty list silences the event
        {SoundEvent::bump, {0, std::nullopt, std::nullopt, std::nullopt}},
        {SoundEvent::jump_small, {}},   // neither trigger nor effect
    };
    for (const Case& c : cases) {
        Sequencer seq;
        play_sound_event(seq, bank, c.event);
        EXPECT_EQ(seq.pending, c.pending) << sound_event_name(c.event);
        Sequencer fresh;
        fresh.pending = c.pending;
        EXPECT_EQ(seq, fresh) << sound_event_name(c.event);
    }
}

TEST(SoundEvents, EffectsOfTheExtraVoicesAreNeverQueued) {
    SoundBank bank = read(R"(.effects = .{ .{ .name = "buzz", .voice = .saw, .rank = 0, .frames = .{ .{} } } })");
    Sequencer seq;
    queue_effect(seq, bank, 0);
    EXPECT_EQ(seq, Sequencer{});
}

TEST(SoundEvents, TrackStartsSetTheTempoAndTheSavedTrack) {
    const SoundBank bank = read(hurry_bank(""));
    Sequencer seq;
    start_track(seq, bank, area0);
    seq.part = 3;
    start_track(seq, bank, hurry);
    EXPECT_TRUE(seq.fast);
    EXPECT_EQ(seq.saved, (SavedTrack{.track = area0, .part = 3}));
    // Area and invincible music keep the tempo and the saved track.
    for (TrackKind kind : {TrackKind::invincible, TrackKind::area}) {
        start_track(seq, bank, TrackWord{.kind = kind});
        EXPECT_TRUE(seq.fast);
        EXPECT_TRUE(seq.saved);
    }
    start_track(seq, bank, TrackWord{.kind = TrackKind::level_clear});
    EXPECT_FALSE(seq.fast);
    EXPECT_FALSE(seq.saved);
    EXPECT_EQ(seq.track.kind, TrackKind::level_clear);
    EXPECT_TRUE(seq.level_due);
    EXPECT_EQ(seq.part, 0);
}

}
}
