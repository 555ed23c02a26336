#include "sound/check.hpp"

#include <unordered_set>

namespace vorlanth::sound {

namespace {

// The most writes one effect frame may send, and the most stop writes: with them one
// step's commands stay within the sound queue.
constexpr size_t max_frame_writes = 8;
constexpr size_t max_stop_writes = 8;
constexpr size_t max_samples = 256;
// Zero-length notes chain inside one step; more than this many in a row is refused.
constexpr size_t max_zero_run = 4;
// The sequencer counts an effect's frames and a voice's started notes in 16 bits and must
// reach their number; its part index is 16 bits too.
constexpr size_t max_effect_frames = 65535;
constexpr size_t max_notes = 65535;
constexpr size_t max_parts = 65536;

std::string quoted(std::string_view name) {
    std::string s;
    s.reserve(name.size() + 2);
    s += '"';
    s += name;
    s += '"';
    return s;
}

enum class Check : uint8_t { passed, refused };

// Appends the texts that make a message and reports the rule broken.
template <class... Texts>
Check refuse(std::string& message, const Texts&... texts) {
    (message.append(texts), ...);
    return Check::refused;
}

// The names of the bank's effects and envelopes, to look names up in: a bank may hold
// many of both, and every trigger name and note envelope is looked up once.
struct Names {
    std::unordered_set<std::string_view> effects;
    std::unordered_set<std::string_view> envelopes;
};

Names names_of(const SoundBank& bank) {
    Names n;
    n.effects.reserve(bank.effects.size());
    for (const Effect& e : bank.effects) n.effects.insert(e.name);
    n.envelopes.reserve(bank.envelopes.size());
    for (const Envelope& e : bank.envelopes) n.envelopes.insert(e.name);
    return n;
}

bool lasts(const Note& n) { return n.frames > 0 && n.fast > 0; }

// More than max_zero_run zero-length notes in a row; a repeating voice is walked twice over
// so that a run across the end of its notes counts whole.
bool has_long_zero_run(const VoicePart& vp) {
    const size_t count = vp.notes.size();
    const size_t walk = vp.repeat ? count * 2 : count;
    size_t run = 0;
    for (size_t i = 0; i < walk; ++i) {
        if (lasts(vp.notes[i % count])) {
            run = 0;
        } else {
            if (run == max_zero_run) return true;
            ++run;
        }
    }
    return false;
}

Check check_voice(const SoundBank& bank, const Names& names, Voice voice, const VoicePart& vp, std::string& message) {
    const std::string_view name = voice_name(voice);
    if (!is_classic_voice(voice) && !bank.extra_voices)
        return refuse(message, "a part plays ", name, " without extra voices");
    if (vp.notes.size() > max_notes)
        return refuse(message, name, ": more than ", std::to_string(max_notes), " notes");
    if (has_long_zero_run(vp))
        return refuse(message, name, ": more than 4 notes of 0 frames in a row");
    if (vp.repeat) {
        bool any_lasting = false;
        for (const Note& n : vp.notes) any_lasting = any_lasting || lasts(n);
        if (!any_lasting) return refuse(message, "a repeating ", name, " without a note that lasts");
    }
    for (const Note& n : vp.notes) {
        if (n.envelope && !names.envelopes.contains(*n.envelope))
            return refuse(message, "a note of ", name, " names envelope ", quoted(*n.envelope), ", not there");
    }
    return Check::passed;
}

Check check_track(const SoundBank& bank, const Names& names, const Track& track, std::string& message) {
    if (track.parts.empty()) return refuse(message, "a track without parts");
    if (track.parts.size() > max_parts)
        return refuse(message, "a track of ", std::to_string(track.parts.size()), " parts, more than ",
                      std::to_string(max_parts));
    if (track.loop && *track.loop >= track.parts.size())
        return refuse(message, "a track loops to part ", std::to_string(*track.loop), " of ",
                      std::to_string(track.parts.size()));
    for (const Part& part : track.parts) {
        const std::optional<VoicePart>& lead = part[track.lead_voice];
        if (!lead) return refuse(message, "a part without its lead voice ", voice_name(track.lead_voice));
        if (lead->repeat) return refuse(message, "a part whose lead voice repeats");
        for (size_t v = 0; v < voice_count; ++v) {
            if (!part.voices[v]) continue;
            if (check_voice(bank, names, static_cast<Voice>(v), *part.voices[v], message) == Check::refused)
                return Check::refused;
        }
    }
    return Check::passed;
}

// The game waits for the death track before a life is lost and for the level-clear track
// before the next level; a loop would make either wait for ever.
bool game_waits_for(TrackKind kind) { return kind == TrackKind::death || kind == TrackKind::level_clear; }

Check check_bank(const SoundBank& bank, std::string& message) {
    const Names names = names_of(bank);
    for (const Trigger& t : bank.triggers) {
        for (const std::string& name : t.effects) {
            if (!names.effects.contains(name))
                return refuse(message, "trigger ", sound_event_name(t.trigger), " names effect ", quoted(name),
                              ", not there");
        }
    }
    for (const Effect& e : bank.effects) {
        if (!is_classic_voice(e.voice))
            return refuse(message, "effect ", quoted(e.name), " plays on ", voice_name(e.voice));
        if (e.frames.empty()) return refuse(message, "effect ", quoted(e.name), " has no frames");
        for (const EffectFrame& f : e.frames) {
            if (f.size() > max_frame_writes)
                return refuse(message, "effect ", quoted(e.name), ": more than 8 writes a frame");
        }
        if (e.frames.size() > max_effect_frames)
            return refuse(message, "effect ", quoted(e.name), ": more than ", std::to_string(max_effect_frames),
                          " frames");
    }
    if (bank.gain.n <= 0 || bank.gain.d <= 0)
        return refuse(message, "a gain of ", std::to_string(bank.gain.n), "/", std::to_string(bank.gain.d));
    for (const Envelope& env : bank.envelopes) {
        if (env.controls.empty()) return refuse(message, "envelope ", quoted(env.name), " has no controls");
    }
    if (bank.stop.size() > max_stop_writes)
        return refuse(message, std::to_string(bank.stop.size()), " stop writes, more than 8");
    if (bank.samples.size() > max_samples)
        return refuse(message, std::to_string(bank.samples.size()), " samples, more than 256");
    if (bank.effects.size() > max_indexed)
        return refuse(message, std::to_string(bank.effects.size()), " effects, more than ",
                      std::to_string(max_indexed));
    if (bank.envelopes.size() > max_indexed)
        return refuse(message, std::to_string(bank.envelopes.size()), " envelopes, more than ",
                      std::to_string(max_indexed));
    for (size_t k = 0; k < named_track_count; ++k) {
        const TrackKind kind = static_cast<TrackKind>(k);
        const Track* track = named_track(bank.tracks, kind);
        if (!track) continue;
        if (check_track(bank, names, *track, message) == Check::refused) return Check::refused;
        if (game_waits_for(kind) && track->loop)
            return refuse(message, "track ", track_kind_name(kind), " loops, but the game waits for its end");
    }
    for (const Track& track : bank.tracks.areas) {
        if (check_track(bank, names, track, message) == Check::refused) return Check::refused;
    }
    return Check::passed;
}

// Runs a check that writes its message into a text, and keeps "<file>: <message>" as the
// load's problem when it refuses.
template <class Run>
Status run_check(std::string_view file, Problem& problem, Run run) {
    std::string message;
    if (run(message) == Check::passed) return {};
    std::string text(file);
    text += ": ";
    text += message;
    return report(problem, std::move(text));
}

}

Status check_sound_bank(const SoundBank& bank, std::string_view file, Problem& problem) {
    return run_check(file, problem, [&](std::string& message) { return check_bank(bank, message); });
}

Status check_sound_track(const SoundBank& bank, const Track& track, std::string_view file, Problem& problem) {
    return run_check(file, problem,
                     [&](std::string& message) { return check_track(bank, names_of(bank), track, message); });
}

Status check_area_track(Problem& problem, const SoundBank& bank, std::string_view area_file,
                        std::optional<uint16_t> track) {
    if (!track || *track < bank.tracks.areas.size()) return {};
    std::string text(area_file);
    text += ": track ";
    text += std::to_string(*track);
    text += ", the sound has ";
    text += std::to_string(bank.tracks.areas.size());
    return report(problem, std::move(text));
}

}
