#pragma once
// The sequencer's state and the sound queue of one engine step, both held in the Game:
// the current track and its channels, the four effect slots, and the SoundCommand words
// that a step sends to the synthesiser.
#include "sound/bank.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vorlanth::sound {

// One word of the sound queue. From the least significant byte: the opcode (0 a register
// write, 1 the DAC level); the voice (0-7 in Voice order) or the level (0-127); the
// register (Register order) or 0; the value byte or 0.
using SoundCommand = uint32_t;

inline constexpr uint8_t command_register_write = 0;
inline constexpr uint8_t command_level = 1;

constexpr SoundCommand register_command(Voice voice, Register reg, uint8_t value) {
    return SoundCommand{command_register_write} | SoundCommand{static_cast<uint8_t>(voice)} << 8 |
           SoundCommand{static_cast<uint8_t>(reg)} << 16 | SoundCommand{value} << 24;
}
constexpr SoundCommand level_command(uint8_t level) {
    return SoundCommand{command_level} | SoundCommand{static_cast<uint8_t>(level & 0x7F)} << 8;
}

// The words of one step and their count.
inline constexpr size_t max_sound_commands = 226;
struct SoundQueue {
    std::array<SoundCommand, max_sound_commands> words{};
    uint8_t count = 0;
    bool operator==(const SoundQueue&) const = default;
};

// Appends a word; a full queue keeps its words and drops the new one.
inline void push_command(SoundQueue& queue, SoundCommand word) {
    if (queue.count < max_sound_commands) queue.words[queue.count++] = word;
}

// Empties the queue: all words 0, count 0.
inline void clear_queue(SoundQueue& queue) {
    queue.words.fill(0);
    queue.count = 0;
}

// A track: an area track by its index into the bank's area tracks, or a named track by
// its kind alone (index 0).
struct TrackWord {
    uint16_t index = 0;
    TrackKind kind = TrackKind::death;
    bool operator==(const TrackWord&) const = default;
};

// The track state of one voice.
struct Channel {
    uint16_t notes_started = 0;     // notes of the voice part started in the current part
    uint16_t frames_left = 0;       // steps the running note still lasts
    uint16_t step = 0;              // steps since the running note started
    std::optional<uint16_t> envelope;
    bool held = false;              // the voice sends nothing for its running note
    bool operator==(const Channel&) const = default;
};

struct EffectSlot {
    uint16_t effect = 0;            // index into the bank's effects
    uint16_t frame = 0;             // the next frame to send
    bool active = false;
    bool operator==(const EffectSlot&) const = default;
};

// The track that a hurry track interrupted.
struct SavedTrack {
    TrackWord track;
    uint16_t part = 0;
    bool operator==(const SavedTrack&) const = default;
};

inline constexpr size_t effect_voice_count = 4;  // pulse1, pulse2, triangle, noise

// All zero: no track and no effect.
struct Sequencer {
    TrackWord track;
    bool playing = false;
    uint16_t part = 0;
    std::array<Channel, 8> channels{};
    std::optional<SavedTrack> saved;
    std::array<EffectSlot, effect_voice_count> effect_slots{};
    std::array<std::optional<uint16_t>, effect_voice_count> pending{};  // effects that start at the next step
    std::optional<uint16_t> pause_effect;
    bool fast = false;              // the hurry tempo
    bool halted = false;            // paused: effects go on, the track stands still
    bool track_done = false;        // the track ended, was stopped or is not in the bank
    bool level_due = false;         // the track's sample level goes out at the next step
    bool silence_due = false;       // a silence write to every voice goes out at the next step
    bool operator==(const Sequencer&) const = default;
};

// Field descriptions in declaration order, for walks over the game state.
template <class V> constexpr void state_fields(V& v, const SoundQueue& r) {
    v.field("words", std::span<const SoundCommand>(r.words.data(), std::min<size_t>(r.count, max_sound_commands)));
    v.left_out(r.count, "the number of words walked");
}
template <class V> constexpr void state_fields(V& v, const TrackWord& r) { v.field("index", r.index); v.field("kind", r.kind); }
template <class V> constexpr void state_fields(V& v, const Channel& r) {
    v.field("notes_started", r.notes_started); v.field("frames_left", r.frames_left); v.field("step", r.step);
    v.field("envelope", r.envelope); v.field("held", r.held);
}
template <class V> constexpr void state_fields(V& v, const EffectSlot& r) {
    v.field("effect", r.effect); v.field("frame", r.frame); v.field("active", r.active);
}
template <class V> constexpr void state_fields(V& v, const SavedTrack& r) { v.field("track", r.track); v.field("part", r.part); }
template <class V> constexpr void state_fields(V& v, const Sequencer& r) {
    v.field("track", r.track);
    v.field("playing", r.playing);
    v.field("part", r.part);
    v.field("channels", r.channels);
    v.field("saved", r.saved);
    v.field("effect_slots", r.effect_slots);
    v.field("pending", r.pending);
    v.field("pause_effect", r.pause_effect);
    v.field("fast", r.fast);
    v.field("halted", r.halted);
    v.field("track_done", r.track_done);
    v.field("level_due", r.level_due);
    v.field("silence_due", r.silence_due);
}


// The sequencer's operations. None fails or reports; each relies on a bank that passed its
// checks (every part has its lead voice, loops and envelopes in range, effects on the four
// classic voices with at least one frame).

// Requests an effect (by index) for the next step: it takes its voice's pending place
// unless an effect of lower or equal rank holds it. Effects of voices 4 to 7 are ignored.
void queue_effect(Sequencer& seq, const SoundBank& bank, uint16_t effect);
// Plays an event: the effects its first trigger names, or else the effect of its own name.
void play_sound_event(Sequencer& seq, const SoundBank& bank, SoundEvent event);
// Starts a track from its first part; a track the bank lacks is done at once. A hurry
// track saves the track it interrupts and sets the hurry tempo; death to victory clear
// both, and death also cuts off every effect.
void start_track(Sequencer& seq, const SoundBank& bank, TrackWord word);
// Ends the track at once, without writes.
void stop_track(Sequencer& seq);
// The game pauses (true) or resumes (false): the track stands still while paused, every
// voice is silenced once, and the effect named "pause" plays with every track voice held.
void pause_sequencer(Sequencer& seq, const SoundBank& bank, bool paused);

// The track a word stands for; null when the bank lacks it.
const Track* find_track(const SoundBank& bank, TrackWord word);

// One frame: the effects, then the track; appends the step's words to the queue.
void step_sequencer(Sequencer& seq, const SoundBank& bank, SoundQueue& queue);

}
