/*
 * Rebuilds the sound effects as lists of register writes for each frame. Every rule gets a fresh
 * builder, calls start first to fix the voice, rank and number of frames, then adds writes to
 * single frames and ends with close. Frames are indexed upwards from 0, while the image's bytes
 * are compared with a counter that runs down to 1. Rules have no error paths of their own: a
 * broken rule or a read outside the image leaves a mark on the builder, and decode_sound_effects
 * tests both marks after each rule.
 */
#include "import/effects.hpp"

#include "import/music.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace vorlanth::import {

namespace {

using sound::Register;
using sound::RegisterWrite;
using sound::Voice;

// Appends writes to the end of frame `frame` of the effect. CannotImport when the frame
// would hold more than max_effect_frame_writes.
Status append_effect_commands(sound::Effect& effect, size_t frame, std::span<const sound::RegisterWrite> writes) {
    if (frame >= effect.frames.size()) return fail(Error::CannotImport);
    // A frame grows only through this function, so it never holds more than the maximum and the
    // subtraction below cannot wrap. A frame with six writes still takes two more, but a tone of
    // four is refused.
    sound::EffectFrame& f = effect.frames[frame];
    // One effect can make nine writes in a frame (a tone, two counter pairs and the closing
    // write); the bank takes eight, so such an image is refused here.
    if (writes.size() > max_effect_frame_writes - f.size()) return fail(Error::CannotImport);
    // The writes go in together or not at all, after those already there; a later write to the
    // same register thus stands behind the earlier one.
    f.insert(f.end(), writes.begin(), writes.end());
    return {};
}

// Appends a tone: `control` C, `sweep` S and, unless note n is a rest, its `low` and `high`.
Status append_effect_tone(RomBytes rom, sound::Effect& effect, size_t frame, uint8_t control, uint8_t sweep,
                          uint32_t n) {
    Result<NoteTimer> t = read_note_timer(rom, n);
    if (!t) return fail(t.error());
    // The order matters: control and sweep stand first, so that a rest can keep just those two and
    // leave the timer registers alone.
    std::array<RegisterWrite, 4> writes{RegisterWrite{Register::control, control}, RegisterWrite{Register::sweep, sweep},
                                        RegisterWrite{Register::low, t->low}, RegisterWrite{Register::high, t->high}};
    return append_effect_commands(effect, frame, std::span(writes).first(t->rest() ? 2 : 4));
}

// One effect being built. A read outside the image or a broken rule marks it; the effects
// then fail with CannotImport.
struct Builder {
    RomReader r;
    // Once set, it stays set for this builder, and write and tone then do nothing.
    bool broken = false;
    sound::Effect effect{};

    uint8_t byte_at(size_t offset) { return r.byte_at(offset); }
    size_t frame_count() const { return effect.frames.size(); }
    // The counter of frame k: the first frame counts N, the last 1.
    uint32_t counter(size_t k) const { return static_cast<uint32_t>(frame_count() - k); }

    // Replaces the whole effect, so it must come before any write and before `keep` is set. `most`
    // is for rules that index a table by the counter; the default is more than a byte can ask for.
    // A refused length leaves no frames, so the rules' frame loops do not run.
    void start(std::string_view name, Voice voice, uint8_t rank, size_t frames, size_t most = 65535) {
        effect = sound::Effect{std::string(name), voice, rank, false, {}};
        if (frames == 0 || frames > most) broken = true;
        else effect.frames.resize(frames);
    }
    void write(size_t k, Register reg, uint8_t value = 0) {
        // A frame past the end is passed over without marking the effect as broken.
        if (broken || k >= frame_count()) return;
        const RegisterWrite w{reg, value};
        if (!append_effect_commands(effect, k, std::span(&w, 1))) broken = true;
    }
    void tone(size_t k, uint8_t control, uint8_t sweep, uint32_t n) {
        if (broken || k >= frame_count()) return;
        if (!append_effect_tone(r.rom, effect, k, control, sweep, n)) broken = true;
    }
    // The low and high timer bytes of note n, none for a rest.
    void timer(size_t k, uint32_t n) {
        // Unlike tone, this leaves control and sweep to the rule, and a rest adds no write at all.
        Result<NoteTimer> t = read_note_timer(r.rom, n);
        if (!t) {
            broken = true;
            return;
        }
        if (t->rest()) return;
        write(k, Register::low, t->low);
        write(k, Register::high, t->high);
    }
    // Goes into the last frame, after its other writes. With no frames the subtraction wraps round
    // to a huge index, which write ignores, so a refused length needs no test here.
    void close(Register reg, uint8_t value = 0) { write(frame_count() - 1, reg, value); }
};

// Both jumps share everything but name, rank and starting note. The tone starts in frame 0, and
// control and sweep are then changed at two counter values.
void jump(Builder& b, std::string_view name, uint8_t rank, size_t note_at) {
    b.start(name, Voice::pulse1, rank, b.byte_at(29675));
    b.tone(0, b.byte_at(29668), b.byte_at(29670), b.byte_at(note_at));
    for (size_t k = 0; k < b.frame_count(); ++k) {
        const uint32_t c = b.counter(k);
        // With a length of 10 and a byte of 7 the change lands in frame 3, where the counter is 10
        // - 3 = 7. A byte above the length matches no frame.
        if (c == b.byte_at(29683)) {
            b.write(k, Register::control, b.byte_at(29687));
            b.write(k, Register::sweep, b.byte_at(29689));
        }
        // A separate test, not an else: when both bytes are equal, both pairs go into the same
        // frame, the second after the first.
        if (c == b.byte_at(29693)) {
            b.write(k, Register::control, b.byte_at(29697));
            b.write(k, Register::sweep, b.byte_at(29699));
        }
    }
    b.close(Register::silence);
}

// The bump and the fireball differ in name, rank, length and starting sweep; the later change of
// the sweep is the same for both.
void bump(Builder& b, std::string_view name, uint8_t rank, size_t length_at, size_t sweep_at) {
    b.start(name, Voice::pulse1, rank, b.byte_at(length_at));
    b.tone(0, b.byte_at(29716), b.byte_at(sweep_at), b.byte_at(29721));
    for (size_t k = 0; k < b.frame_count(); ++k)
        if (b.counter(k) == b.byte_at(29729)) b.write(k, Register::sweep, b.byte_at(29733));
    b.close(Register::silence);
}

void stomp(Builder& b) {
    // The limit of 31 keeps the counter, which indexes the control table below, within that table.
    b.start("stomp", Voice::pulse1, 3, b.byte_at(29804), 31);
    b.tone(0, b.byte_at(29811), b.byte_at(29809), b.byte_at(29813));
    for (size_t k = 0; k < b.frame_count(); ++k) {
        const uint32_t c = b.counter(k);
        // The table is read backwards as the counter falls. Frame 0 gets its entry after the tone,
        // so the table's control follows the tone's own.
        b.write(k, Register::control, b.byte_at(29632 + c));
        if (c == b.byte_at(29827)) b.write(k, Register::low, b.byte_at(29831));
    }
    b.close(Register::silence);
}

void kick(Builder& b) {
    b.start("kick", Voice::pulse1, 4, b.byte_at(29838));
    b.tone(0, b.byte_at(29842), b.byte_at(29840), b.byte_at(29847));
    // Starts at frame 1, so the first frame keeps the tone's control. Every later frame writes a
    // control value, and the one matching frame also changes the low timer byte.
    for (size_t k = 1; k < b.frame_count(); ++k) {
        if (b.counter(k) == b.byte_at(29857)) {
            b.write(k, Register::low, b.byte_at(29861));
            b.write(k, Register::control, b.byte_at(29866));
        } else {
            b.write(k, Register::control, b.byte_at(29870));
        }
    }
    b.close(Register::silence);
}

void shrink(Builder& b) {
    b.start("shrink", Voice::pulse1, 5, b.byte_at(29895));
    // Shifted by 2 so that the byte is compared with a quarter of the counter. A byte of 2 gives
    // the mask 8, and the tone then starts at the counters 8, 12, 24, 28 and so on: multiples of 4
    // with that bit set.
    const uint32_t mask = uint32_t{b.byte_at(29909)} << 2;
    for (size_t k = 0; k < b.frame_count(); ++k) {
        const uint32_t c = b.counter(k);
        if ((c & 3) == 0 && (c & mask) != 0) b.tone(k, b.byte_at(29915), b.byte_at(29913), b.byte_at(29917));
    }
    b.close(Register::silence);
}

void goal_pole(Builder& b) {
    b.start("goal_pole", Voice::pulse1, 7, b.byte_at(29648));
    // The whole sound is set up in frame 0, timer first; the frames after it stay empty until the
    // closing write.
    b.timer(0, b.byte_at(29653));
    b.write(0, Register::control, b.byte_at(29658));
    // The same image byte is the sweep of the jump's second change, so the two effects share its
    // value.
    b.write(0, Register::sweep, b.byte_at(29699));
    b.close(Register::silence);
}

void pause(Builder& b) {
    b.start("pause", Voice::pulse1, 0, b.byte_at(29470));
    b.tone(0, b.byte_at(29496), b.byte_at(29498), b.byte_at(29475));
    for (size_t k = 1; k < b.frame_count(); ++k) {
        const uint32_t c = b.counter(k);
        // The first note returns at one counter value and the other note sounds at two. If the
        // values coincide, the first note wins, and a frame gets one tone at most.
        if (c == b.byte_at(29486)) b.tone(k, b.byte_at(29496), b.byte_at(29498), b.byte_at(29475));
        else if (c == b.byte_at(29482) || c == b.byte_at(29490))
            b.tone(k, b.byte_at(29496), b.byte_at(29498), b.byte_at(29494));
    }
    b.close(Register::silence_all);
}

void coin(Builder& b, std::string_view name, uint8_t rank, size_t length_at, size_t control_at) {
    b.start(name, Voice::pulse2, rank, b.byte_at(length_at));
    b.tone(0, b.byte_at(control_at), b.byte_at(30006), b.byte_at(30008));
    // Changes just the low timer byte, so the high byte from the first tone stays in force.
    for (size_t k = 0; k < b.frame_count(); ++k)
        if (b.counter(k) == b.byte_at(30016)) b.write(k, Register::low, b.byte_at(30020));
    b.close(Register::silence);
}

// The rising run of notes of an item or a vine: the table index runs one frame ahead.
void rising(Builder& b, std::string_view name, uint8_t rank, size_t half_length_at) {
    // At most 66 frames, so that j / 2 below is at most 32.
    b.start(name, Voice::pulse2, rank, 2 * size_t{b.byte_at(half_length_at)}, 66);
    b.write(0, Register::sweep, b.byte_at(30230));
    // j is one more than the frame written. Entry 0 sounds in frame 0, entry 1 in frames 1 and 2,
    // entry 2 in frames 3 and 4. The last frame gets no note, just the closing write.
    for (size_t j = 1; j < b.frame_count(); ++j) {
        b.write(j - 1, Register::control, b.byte_at(30253));
        b.timer(j - 1, b.byte_at(29960 + j / 2));
    }
    b.close(Register::silence);
}

void power_up(Builder& b) {
    b.start("power_up", Voice::pulse2, 6, b.byte_at(30051));
    for (size_t k = 0; k < b.frame_count(); ++k) {
        const uint32_t c = b.counter(k);
        // A note starts at every even counter, and the table is read from its end down: counter 20
        // takes entry 10, counter 2 entry 1.
        if (c % 2 != 0) continue;
        // A length of 64 or more meets such a counter and is refused; 63 is the longest that
        // passes.
        if (c > 63) b.broken = true;
        else b.tone(k, b.byte_at(30066), b.byte_at(30068), b.byte_at(29929 + c / 2));
    }
    b.close(Register::silence);
}

void extra_life(Builder& b) {
    b.start("extra_life", Voice::pulse2, 7, b.byte_at(30195));
    // Set after start, which resets it to false.
    b.effect.keep = true;
    const uint32_t shift = b.byte_at(30203);
    // Shifting a 64-bit value by 64 or more is undefined, so such an image is refused and the loop
    // below is not entered.
    if (shift > 63) b.broken = true;
    for (size_t k = 0; k < b.frame_count() && !b.broken; ++k) {
        const uint64_t c = b.counter(k);
        // Lets through the multiples of 2 to the power `shift`. With shift 2 and length 20, notes
        // start at the counters 20, 16, 12, 8 and 4 and take the entries 5 down to 1.
        if ((c & ((uint64_t{1} << shift) - 1)) != 0) continue;
        const uint64_t step = c >> shift;
        if (step >= 8) b.broken = true;
        else b.tone(k, b.byte_at(30215), b.byte_at(30217), b.byte_at(29923 + step));
    }
    b.close(Register::silence);
}

// A tone at frame 0 and a second one at one counter value.
void two_tones(Builder& b, std::string_view name, uint8_t rank, size_t length_at, size_t first_at, size_t when_at,
               size_t second_at) {
    b.start(name, Voice::pulse2, rank, b.byte_at(length_at));
    // Each note byte lies two bytes after its sweep byte, so one offset gives both. The control
    // byte is the same for both tones.
    b.tone(0, b.byte_at(30191), b.byte_at(first_at), b.byte_at(first_at + 2));
    for (size_t k = 0; k < b.frame_count(); ++k)
        if (b.counter(k) == b.byte_at(when_at))
            b.tone(k, b.byte_at(30191), b.byte_at(second_at), b.byte_at(second_at + 2));
    b.close(Register::silence);
}

void brick_break(Builder& b) {
    b.start("brick_break", Voice::noise, 0, b.byte_at(30284));
    for (size_t k = 0; k < b.frame_count(); ++k) {
        const uint32_t c = b.counter(k);
        // Works at odd counters. The largest one allowed is 33, which gives entry 16 of both
        // tables, so a length of 34 still passes and 35 does not.
        if (c % 2 == 0) continue;
        if (c >= 34) {
            b.broken = true;
            continue;
        }
        b.write(k, Register::control, b.byte_at(32762 + c / 2));
        b.write(k, Register::low, b.byte_at(30267 + c / 2));
        b.write(k, Register::high, b.byte_at(30308));
    }
    // The noise effects end by writing a control value from the image, where the pulse effects use
    // a silence write. At counter 1 it follows that frame's own control write.
    b.close(Register::control, b.byte_at(30318));
}

void flame(Builder& b) {
    // A length of 65 gives the highest table entry, 65 / 2 = 32.
    b.start("flame", Voice::noise, 1, b.byte_at(30353), 65);
    for (size_t k = 0; k < b.frame_count(); ++k) {
        const uint32_t c = b.counter(k);
        // Two counters share an entry: 3 and 2 both take entry 1, and counter 1 takes entry 0.
        b.write(k, Register::control, b.byte_at(32729 + c / 2));
        b.write(k, Register::low, b.byte_at(30363));
        b.write(k, Register::high, b.byte_at(30308));
    }
    b.close(Register::control, b.byte_at(30318));
}

}

Result<std::vector<sound::Effect>> decode_sound_effects(RomBytes rom) {
    using Rule = void (*)(Builder&);
    // The order of this list is the order of the effects in the result. The lambdas capture
    // nothing, so they convert to plain function pointers.
    static constexpr std::array<Rule, 19> rules{
        [](Builder& b) { jump(b, "jump_small", 0, 29662); },
        [](Builder& b) { jump(b, "jump_big", 1, 29666); },
        [](Builder& b) { bump(b, "bump", 2, 29712, 29714); },
        [](Builder& b) { bump(b, "fireball", 6, 29706, 29708); },
        stomp,
        kick,
        shrink,
        goal_pole,
        pause,
        [](Builder& b) { coin(b, "coin", 1, 29993, 29995); },
        [](Builder& b) { coin(b, "time_tick", 5, 29999, 30001); },
        [](Builder& b) { rising(b, "item_appears", 2, 30221); },
        [](Builder& b) { rising(b, "vine_grows", 3, 30225); },
        power_up,
        extra_life,
        [](Builder& b) { two_tones(b, "cannon_shot", 4, 30027, 30032, 30041, 30045); },
        [](Builder& b) { two_tones(b, "boss_falls", 0, 30169, 30174, 30183, 30187); },
        brick_break,
        flame,
    };
    std::vector<sound::Effect> effects;
    for (Rule rule : rules) {
        // A new builder and reader for each effect, so that no mark or frame carries over from the
        // one before.
        Builder b{RomReader{rom}};
        rule(b);
        // One bad effect fails the whole bank; no partial list is returned.
        if (b.broken || b.r.outside) return fail(Error::CannotImport);
        effects.push_back(std::move(b.effect));
    }
    return effects;
}

}
