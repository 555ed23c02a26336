#pragma once
// The records of sound.zon: the sound bank with its effects, triggers, envelopes, stop
// writes and music tracks. Each record lists its fields once, in declaration order, with
// their defaults; the ZON reader and writer both walk that one description.
#include "base/error.hpp"
#include "base/shapes.hpp"
#include "zon/schema.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::sound {

// The synthesiser's voices. 0 to 3 are the classic voices, the only ones effects play on;
// 4 to 6 are the extra voices; 7 plays the bank's samples.
enum class Voice : uint8_t { pulse1, pulse2, triangle, noise, pulse3, pulse4, saw, sample };
inline constexpr size_t voice_count = 8;
inline constexpr size_t classic_voice_count = 4;
inline constexpr std::array<std::string_view, voice_count> voice_names{
    "pulse1", "pulse2", "triangle", "noise", "pulse3", "pulse4", "saw", "sample"};
inline std::span<const std::string_view> zon_literals(Voice) { return voice_names; }
constexpr std::string_view voice_name(Voice v) { return voice_names[static_cast<size_t>(v)]; }
inline bool is_classic_voice(Voice v) { return static_cast<size_t>(v) < classic_voice_count; }

// The game's sound events. An event plays the effects its trigger names, or else the effect
// that bears the event's own name.
enum class SoundEvent : uint8_t {
    jump_small, jump_big, stomp, stroke, bump, fireball_burst, shell_wall, kick,
    fireball_defeat, shell_defeat, invincible_defeat, shrink, pipe, fireball, goal_pole,
    coin, time_tick, item_appears, vine_grows, power_up, extra_life, cannon_shot,
    bullet_in, firework, boss_falls, brick_break, flame, bridge_piece, pause,
};
inline constexpr size_t sound_event_count = 29;
inline std::span<const std::string_view> zon_literals(SoundEvent) {
    static constexpr std::array<std::string_view, sound_event_count> names{
        "jump_small", "jump_big", "stomp", "stroke", "bump", "fireball_burst", "shell_wall",
        "kick", "fireball_defeat", "shell_defeat", "invincible_defeat", "shrink", "pipe",
        "fireball", "goal_pole", "coin", "time_tick", "item_appears", "vine_grows", "power_up",
        "extra_life", "cannon_shot", "bullet_in", "firework", "boss_falls", "brick_break",
        "flame", "bridge_piece", "pause"};
    return names;
}
// The event's literal, which is also the name of the effect it plays when no trigger names it.
inline std::string_view sound_event_name(SoundEvent e) { return zon_literals(e)[static_cast<size_t>(e)]; }

// The register a write goes to; the number is the tag of a SoundCommand word.
enum class Register : uint8_t { control, sweep, low, high, silence, silence_all };
inline std::span<const std::string_view> register_names() {
    static constexpr std::array<std::string_view, 6> names{
        "control", "sweep", "low", "high", "silence", "silence_all"};
    return names;
}
inline std::string_view register_name(Register r) { return register_names()[static_cast<size_t>(r)]; }
// silence and silence_all carry no value of their own.
inline bool register_has_value(Register r) { return r <= Register::high; }

// One register write: `.{ .control = v }`, `.{ .sweep = v }`, `.{ .low = v }`,
// `.{ .high = v }`, `.silence` or `.silence_all` (the last two with value 0). The sequencer
// copies the tag and the value unchanged into a SoundCommand.
struct RegisterWrite {
    Register reg = Register::control;
    uint8_t value = 0;
    bool operator==(const RegisterWrite&) const = default;
};
// A union chosen by name: the reader's and writer's hooks (register_write.cpp).
Status zon_read(zon::Reader& r, zon::NodeIndex n, RegisterWrite& out);
bool zon_read_text(zon::TextReader& r, RegisterWrite& out);
void zon_write(zon::Writer& w, const RegisterWrite& value);

// The frames of an effect: one list of writes per engine step.
using EffectFrame = std::vector<RegisterWrite>;

struct Effect {
    std::string name;
    Voice voice = Voice::pulse1;
    uint8_t rank = 0;    // between requests for one voice the lower rank wins
    bool keep = false;   // while it plays, a new request for its voice is dropped
    std::vector<EffectFrame> frames;
    bool operator==(const Effect&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Effect& r) {
    v.required("name", r.name);
    v.required("voice", r.voice);
    v.required("rank", r.rank);
    v.field("keep", r.keep);
    v.required("frames", r.frames);
}

// Which effects an event plays; an empty list silences the event.
struct Trigger {
    SoundEvent trigger = SoundEvent::jump_small;
    std::vector<std::string> effects;
    bool operator==(const Trigger&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Trigger& r) {
    v.required("trigger", r.trigger);
    v.required("effects", r.effects);
}

// Control register values a note writes one per step; written as a list of bytes or a string.
struct Envelope {
    std::string name;
    std::string controls;
    bool operator==(const Envelope&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Envelope& r) {
    v.required("name", r.name);
    v.required("controls", r.controls);
}

// A write sent when a track without a loop ends.
struct StopWrite {
    Voice voice = Voice::pulse1;
    RegisterWrite write;
    bool operator==(const StopWrite&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, StopWrite& r) {
    v.required("voice", r.voice);
    v.required("write", r.write);
}

// One note of a voice: the registers it sets when it starts and the steps it lasts.
struct Note {
    uint16_t frames = 0;   // steps at the normal tempo; 0 only sets registers
    uint16_t fast = 0;     // steps at the hurry tempo
    std::optional<uint8_t> control;
    std::optional<uint8_t> fast_control;   // written in place of control at the hurry tempo
    std::optional<uint8_t> sweep;
    std::optional<uint8_t> low;
    std::optional<uint8_t> high;
    std::optional<std::string> envelope;   // name of an envelope of the bank
    std::optional<uint8_t> each_sweep;     // written to sweep on every step of the note
    bool operator==(const Note&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Note& r) {
    v.required("frames", r.frames);
    v.required("fast", r.fast);
    v.field("control", r.control);
    v.field("fast_control", r.fast_control);
    v.field("sweep", r.sweep);
    v.field("low", r.low);
    v.field("high", r.high);
    v.field("envelope", r.envelope);
    v.field("each_sweep", r.each_sweep);
}

// The notes one voice plays in one part.
struct VoicePart {
    std::vector<Note> notes;
    bool repeat = false;   // the notes start again when they run out before the part ends
    bool operator==(const VoicePart&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, VoicePart& r) {
    v.required("notes", r.notes);
    v.field("repeat", r.repeat);
}

// One part of a track: an optional entry per voice, indexed by the Voice value. In the file
// each entry is a field named after its voice.
struct Part {
    std::array<std::optional<VoicePart>, voice_count> voices;
    static constexpr size_t zon_extra_fields = voice_count - 1;   // `voices` is a field per voice

    std::optional<VoicePart>& operator[](Voice v) { return voices[static_cast<size_t>(v)]; }
    const std::optional<VoicePart>& operator[](Voice v) const { return voices[static_cast<size_t>(v)]; }
    bool operator==(const Part&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Part& r) {
    for (size_t i = 0; i < voice_count; ++i) v.field(voice_name(static_cast<Voice>(i)), r.voices[i]);
}

// A music track: its parts in playing order.
struct Track {
    std::vector<Part> parts;
    std::optional<uint16_t> loop;   // the part that follows the last; none: the track ends
    Voice lead_voice = Voice::pulse1;   // its notes decide when a part ends
    uint8_t sample_level = 0;       // the DAC level sent when the track starts, 0..127
    bool operator==(const Track&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Track& r) {
    v.required("parts", r.parts);
    v.field("loop", r.loop);
    v.required("lead_voice", r.lead_voice);
    v.field("sample_level", r.sample_level, zon::u7);
}

// The kinds of track the game starts, in the order of the named tracks; `area` is an
// entry of the area tracks.
enum class TrackKind : uint8_t { death, game_over, level_clear, castle_clear, victory, hurry, invincible, area };
inline constexpr size_t named_track_count = 7;
inline std::span<const std::string_view> zon_literals(TrackKind) {
    static constexpr std::array<std::string_view, 8> names{
        "death", "game_over", "level_clear", "castle_clear", "victory", "hurry", "invincible", "area"};
    return names;
}
inline std::string_view track_kind_name(TrackKind k) { return zon_literals(k)[static_cast<size_t>(k)]; }

// The music: seven named tracks and the area tracks that areas choose by number.
struct Tracks {
    std::optional<Track> death;
    std::optional<Track> game_over;
    std::optional<Track> level_clear;
    std::optional<Track> castle_clear;
    std::optional<Track> victory;
    std::optional<Track> hurry;
    std::optional<Track> invincible;
    std::vector<Track> areas;
    bool operator==(const Tracks&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Tracks& r) {
    v.field("death", r.death);
    v.field("game_over", r.game_over);
    v.field("level_clear", r.level_clear);
    v.field("castle_clear", r.castle_clear);
    v.field("victory", r.victory);
    v.field("hurry", r.hurry);
    v.field("invincible", r.invincible);
    v.field("areas", r.areas);
}

// The named track of a kind (death to invincible); null when the bank leaves it out or the
// kind is `area`.
inline const Track* named_track(const Tracks& t, TrackKind k) {
    const std::optional<Track>* slot = nullptr;
    switch (k) {
    case TrackKind::death: slot = &t.death; break;
    case TrackKind::game_over: slot = &t.game_over; break;
    case TrackKind::level_clear: slot = &t.level_clear; break;
    case TrackKind::castle_clear: slot = &t.castle_clear; break;
    case TrackKind::victory: slot = &t.victory; break;
    case TrackKind::hurry: slot = &t.hurry; break;
    case TrackKind::invincible: slot = &t.invincible; break;
    case TrackKind::area: break;
    }
    return slot && slot->has_value() ? &**slot : nullptr;
}

// The whole sound of a pack.
struct SoundBank {
    Fraction gain;                      // output gain n/d, both above 0
    bool extra_voices = false;          // tracks may play pulse3, pulse4, saw and sample
    std::vector<std::string> samples;   // member names of the WAV samples, by sample number
    std::vector<Effect> effects;
    std::vector<Trigger> triggers;
    Tracks tracks;
    std::vector<Envelope> envelopes;
    std::vector<StopWrite> stop;        // sent when a track without a loop ends
    bool operator==(const SoundBank&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, SoundBank& r) {
    v.required("gain", r.gain);
    v.field("extra_voices", r.extra_voices);
    v.field("samples", r.samples);
    v.field("effects", r.effects);
    v.field("triggers", r.triggers);
    v.field("tracks", r.tracks);
    v.field("envelopes", r.envelopes);
    v.field("stop", r.stop);
}

// Effects and envelopes are found by 16-bit index: at most this many of each.
inline constexpr size_t max_indexed = 65536;

// Lookups by name compare bytes exactly and take the first match in file order.
// The index of the first effect with this name.
std::optional<uint16_t> find_effect(const SoundBank& bank, std::string_view name);
// The index of the first envelope with this name.
std::optional<uint16_t> find_envelope(const SoundBank& bank, std::string_view name);
// The first trigger of an event; null when the event has none and so plays the effect of
// its own name.
const Trigger* find_trigger(const SoundBank& bank, SoundEvent event);

}
