/*
 * Plays a bank's tracks and effects by turning them, step by step, into words for the sound queue.
 * Starting a track, queuing an effect or pausing sends nothing by itself: it changes the
 * Sequencer, and the next step acts on that. A step sends due silence first, then effect frames,
 * then changes the part if the lead voice is done, and last runs the voices' notes. Effects and
 * track share voices through the effect slots and each channel's held flag.
 */
#include "sound/sequencer.hpp"

#include "base/invariant.hpp"

namespace vorlanth::sound {

namespace {

void clear_channels(Sequencer& seq) { seq.channels.fill(Channel{}); }

// Keeps the running notes from sending while their counts go on; start_notes lifts the hold from a
// voice when its next note starts.
void hold_all(Sequencer& seq) {
    for (Channel& c : seq.channels) c.held = true;
}

void push_write(SoundQueue& queue, Voice voice, RegisterWrite write) {
    push_command(queue, register_command(voice, write.reg, write.value));
}

void push_optional(SoundQueue& queue, Voice voice, Register reg, std::optional<uint8_t> value) {
    if (value) push_command(queue, register_command(voice, reg, *value));
}

// The pending requests start, and every active effect sends one frame, before the
// track's voices run.
void step_effects(Sequencer& seq, const SoundBank& bank, SoundQueue& queue) {
    for (size_t k = 0; k < effect_voice_count; ++k) {
        EffectSlot& slot = seq.effect_slots[k];
        if (std::optional<uint16_t> pending = seq.pending[k]) {
            // A running effect marked keep plays on and the request is dropped; otherwise the new
            // effect starts from frame 0, even over itself.
            const bool kept = slot.active && slot.effect < bank.effects.size() && bank.effects[slot.effect].keep;
            if (!kept) slot = EffectSlot{.effect = *pending, .frame = 0, .active = true};
            seq.pending[k].reset();
        }
        if (!slot.active) continue;
        if (slot.effect >= bank.effects.size()) {   // not an effect of this bank: nothing to send
            slot = EffectSlot{};
            continue;
        }
        const Effect& effect = bank.effects[slot.effect];
        if (slot.frame < effect.frames.size())
            for (RegisterWrite w : effect.frames[slot.frame]) push_write(queue, effect.voice, w);
        ++slot.frame;
        if (slot.frame >= effect.frames.size()) {
            if (seq.pause_effect == slot.effect) {
                seq.pause_effect.reset();
                hold_all(seq);
            }
            // The slot is freed in the step that sends the last frame, so an effect of 3 frames
            // suppresses the track's voice for 2 steps; from the third, the hold keeps the
            // interrupted note quiet.
            slot = EffectSlot{};
            seq.channels[k].held = true;
        }
    }
}

// The end of a track without a loop: the bank's stop writes and the level 0.
void end_track(Sequencer& seq, const SoundBank& bank, SoundQueue& queue) {
    for (const StopWrite& w : bank.stop) push_write(queue, w.voice, w.write);
    push_command(queue, level_command(0));
    stop_track(seq);
}

// Starts the voice's notes while its running note is over: a note of zero steps only sends
// its writes, and the next one starts in the same step. False when the voice has no note
// left in this part.
bool start_notes(Sequencer& seq, const SoundBank& bank, Voice voice, const VoicePart& part, bool suppressed,
                 SoundQueue& queue) {
    Channel& ch = seq.channels[static_cast<size_t>(voice)];
    // A bank that passed its checks has a lasting note in every repeating voice; the count
    // only keeps any other bank from turning for ever.
    size_t started = 0;
    // With notes of 0, 0 and 12 frames, all three start in this step and the loop ends with 12
    // left.
    while (ch.frames_left == 0) {
        if (ch.notes_started >= part.notes.size()) {
            if (!part.repeat || part.notes.empty() || started > part.notes.size()) return false;
            ch.notes_started = 0;
        }
        const Note& note = part.notes[ch.notes_started];
        ++ch.notes_started;
        ++started;
        ch.step = 0;
        ch.frames_left = seq.fast ? note.fast : note.frames;
        ch.envelope = note.envelope ? find_envelope(bank, *note.envelope) : std::nullopt;
        ch.held = false;
        // Under an effect the note still starts and keeps time, so the voice is in step with the
        // others once the effect ends.
        if (suppressed) continue;
        push_optional(queue, voice, Register::control, seq.fast && note.fast_control ? note.fast_control : note.control);
        push_optional(queue, voice, Register::sweep, note.sweep);
        push_optional(queue, voice, Register::low, note.low);
        push_optional(queue, voice, Register::high, note.high);
    }
    return true;
}

// One step of a voice's running note: its envelope's control value (the last one holds to
// the note's end) and its each-step sweep.
void run_note(Sequencer& seq, const SoundBank& bank, Voice voice, const VoicePart& part, bool suppressed,
              SoundQueue& queue) {
    Channel& ch = seq.channels[static_cast<size_t>(voice)];
    if (ch.notes_started == 0 || ch.notes_started > part.notes.size()) return;   // no running note
    const Note& note = part.notes[ch.notes_started - 1];
    const bool quiet = suppressed || ch.held;
    const Envelope* envelope = ch.envelope && *ch.envelope < bank.envelopes.size() ? &bank.envelopes[*ch.envelope] : nullptr;
    if (envelope && !envelope->controls.empty()) {
        // With 3 controls, steps 0, 1 and 2 take entries 0, 1 and 2, and every later step takes
        // entry 2.
        const size_t at = std::min<size_t>(ch.step, envelope->controls.size() - 1);
        if (!quiet) push_command(queue, register_command(voice, Register::control, static_cast<uint8_t>(envelope->controls[at])));
    }
    if (!quiet) push_optional(queue, voice, Register::sweep, note.each_sweep);
    // Both counts move even when quiet. A note of 12 frames has 11 left after the step that starts
    // it and 0 after its twelfth; start_notes returning true ensures frames_left is above 0 here.
    ++ch.step;
    --ch.frames_left;
}

}

const Track* find_track(const SoundBank& bank, TrackWord word) {
    if (word.kind == TrackKind::area)
        return word.index < bank.tracks.areas.size() ? &bank.tracks.areas[word.index] : nullptr;
    return named_track(bank.tracks, word.kind);
}

void queue_effect(Sequencer& seq, const SoundBank& bank, uint16_t effect) {
    VORLANTH_ASSERT(effect < bank.effects.size());
    const Effect& e = bank.effects[effect];
    if (!is_classic_voice(e.voice)) return;
    std::optional<uint16_t>& pending = seq.pending[static_cast<size_t>(e.voice)];
    // A lower rank wins: with rank 2 pending, a request of rank 2 or 3 is dropped and one of rank
    // 1 replaces it. The effect already playing is not compared here.
    if (pending && *pending < bank.effects.size() && bank.effects[*pending].rank <= e.rank) return;
    pending = effect;
}

void play_sound_event(Sequencer& seq, const SoundBank& bank, SoundEvent event) {
    // A trigger that is found settles the event, even if it names no effects; effects it names for
    // one voice compete by rank in queue_effect.
    if (const Trigger* trigger = find_trigger(bank, event)) {
        for (const std::string& name : trigger->effects)
            if (std::optional<uint16_t> e = find_effect(bank, name)) queue_effect(seq, bank, *e);
        return;
    }
    if (std::optional<uint16_t> e = find_effect(bank, sound_event_name(event))) queue_effect(seq, bank, *e);
}

void start_track(Sequencer& seq, const SoundBank& bank, TrackWord word) {
    switch (word.kind) {
    case TrackKind::hurry:
        // Only the part is saved, not the position within it, so the interrupted track later goes
        // on from the start of a part.
        if (seq.playing) seq.saved = SavedTrack{.track = seq.track, .part = seq.part};
        seq.fast = true;
        break;
    case TrackKind::death:
        seq.effect_slots.fill(EffectSlot{});
        seq.pending.fill(std::nullopt);
        [[fallthrough]];
    case TrackKind::game_over:
    case TrackKind::level_clear:
    case TrackKind::castle_clear:
    case TrackKind::victory:
        seq.fast = false;
        seq.saved.reset();
        break;
    case TrackKind::invincible:
    case TrackKind::area: break;
    }
    seq.track = word;
    seq.playing = true;
    seq.track_done = find_track(bank, word) == nullptr;
    seq.level_due = true;
    seq.part = 0;
    clear_channels(seq);
}

void stop_track(Sequencer& seq) {
    seq.playing = false;
    seq.track = TrackWord{};
    seq.track_done = true;
}

void pause_sequencer(Sequencer& seq, const SoundBank& bank, bool paused) {
    seq.halted = paused;
    // Silence goes out for a pause only; resuming also withdraws a silence that no step has sent
    // yet.
    seq.silence_due = paused;
    seq.effect_slots.fill(EffectSlot{});
    seq.pending.fill(std::nullopt);
    seq.pause_effect = find_effect(bank, "pause");
    // Must follow the clearing of pending, which would drop this request.
    if (seq.pause_effect) queue_effect(seq, bank, *seq.pause_effect);
    hold_all(seq);
}

void step_sequencer(Sequencer& seq, const SoundBank& bank, SoundQueue& queue) {
    // Silence goes ahead of the effects, or it would cut off a pause effect starting in the same
    // step.
    if (seq.silence_due) {
        for (size_t v = 0; v < voice_count; ++v) push_command(queue, register_command(static_cast<Voice>(v), Register::silence, 0));
        seq.silence_due = false;
    }
    step_effects(seq, bank, queue);
    // Comes after the effects, so they play on while paused or with no track.
    if (seq.halted || !seq.playing) return;

    const Track* track = find_track(bank, seq.track);
    if (track == nullptr) return;
    if (seq.level_due) {
        push_command(queue, level_command(track->sample_level & 0x7F));
        seq.level_due = false;
    }
    VORLANTH_ASSERT(seq.part < track->parts.size());   // the bank's check: a loop within the parts

    // The part ends with its lead voice's last note.
    const Channel& lead = seq.channels[static_cast<size_t>(track->lead_voice)];
    const std::optional<VoicePart>& lead_part = track->parts[seq.part][track->lead_voice];
    const size_t lead_notes = lead_part ? lead_part->notes.size() : 0;
    // A last note of 12 frames has 0 left after its twelfth step, and the next step starts the new
    // part without a gap. Other voices do not delay this: clearing the channels drops their
    // remaining notes.
    if (lead.notes_started >= lead_notes && lead.frames_left == 0) {
        if (seq.part + 1u < track->parts.size()) {
            ++seq.part;
            clear_channels(seq);
        } else if (seq.track.kind == TrackKind::hurry && seq.saved) {
            // The hurry track is over: the interrupted track goes on after its part, at
            // the hurry tempo, and sends its level again.
            const SavedTrack saved = *seq.saved;
            seq.saved.reset();
            const Track* resumed = find_track(bank, saved.track);
            // A track of 3 parts saved at part 1 resumes at part 2; saved at part 2 it has no next
            // part and goes to its loop, or stops without stop writes if it has none.
            const bool has_next = resumed && saved.part + 1u < resumed->parts.size();
            if (!resumed || (!has_next && !resumed->loop)) {
                stop_track(seq);
                return;
            }
            seq.track = saved.track;
            seq.playing = true;
            seq.part = has_next ? static_cast<uint16_t>(saved.part + 1) : *resumed->loop;
            seq.track_done = false;
            clear_channels(seq);
            track = resumed;
            push_command(queue, level_command(track->sample_level & 0x7F));
            VORLANTH_ASSERT(seq.part < track->parts.size());
        } else if (track->loop) {
            seq.part = *track->loop;
            clear_channels(seq);
            VORLANTH_ASSERT(seq.part < track->parts.size());
        } else {
            end_track(seq, bank, queue);
            return;
        }
    }

    const Part& part = track->parts[seq.part];
    for (size_t v = 0; v < voice_count; ++v) {
        const std::optional<VoicePart>& voice_part = part.voices[v];
        if (!voice_part) continue;
        const auto voice = static_cast<Voice>(v);
        // The first four voices share their numbers with the effect slots. A pause effect
        // suppresses every voice, whichever one it plays on.
        const bool suppressed = (v < effect_voice_count && seq.effect_slots[v].active) || seq.pause_effect.has_value();
        if (!start_notes(seq, bank, voice, *voice_part, suppressed, queue)) continue;
        run_note(seq, bank, voice, *voice_part, suppressed, queue);
    }
}

}
