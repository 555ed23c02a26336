/*
 * Turns one piece of music in the image into a sound::Track. decode_music_track picks the header
 * indices for the selector and runs decode_part on each; a part decodes its lead voice first,
 * because the summed lead lengths tell the second and triangle voices when to stop. One Decoder is
 * shared by all parts of a piece and carries the reader, the piece's flag mask and a failure state
 * that loops test and that becomes an error only at the end. read_music_envelopes works apart from
 * this and builds the envelopes that the notes refer to by name.
 */
#include "import/music.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace vorlanth::import {

namespace {

using sound::Note;
using sound::Voice;
using sound::VoicePart;

// Where the image keeps its music.
constexpr size_t header_index_at = 31004;
// One past header_index_at: the index byte of header 1, the lowest index used, lies exactly where
// the header offsets start counting.
constexpr size_t headers_at = 31005;
constexpr size_t length_table_at = 32630;
constexpr size_t fast_lengths_at = 30418;
constexpr size_t timer_low_at = 32529;
// A note's high byte lies directly before its low byte: n = 2 reads its high byte at 32530 and its
// low byte at 32531.
constexpr size_t timer_high_at = 32528;
constexpr size_t timer_high_add_at = 29610;
constexpr uint32_t highest_note = 100;
// The area piece of bit 0 is a run of headers: after the first, up to the last, looping to.
constexpr size_t run_first_at = 30432;
constexpr size_t run_end_at = 30454;
constexpr size_t run_loop_at = 30458;
constexpr size_t area_loops_at = 30574;
constexpr size_t event_loops_at = 30568;
constexpr size_t dac_level_at = 29572;
// Envelope kinds: two copies of each mask, which must agree.
constexpr size_t area_kind_at = 30966;
constexpr size_t area_kind_copy_at = 30994;
constexpr size_t event_kind_at = 30956;
constexpr size_t event_kind_copy_at = 30984;
// Pulse registers.
constexpr size_t tone_control_at = 30976;
constexpr size_t tone_sweep_at = 30978;
constexpr size_t lead_fixed_at = 30646;
constexpr size_t lead_rest_control_at = 29626;
constexpr size_t lead_each_sweep_at = 30664;
constexpr size_t second_fixed_at = 30735;
constexpr size_t second_rest_control_at = 29596;
constexpr size_t second_each_sweep_at = 30758;
constexpr size_t second_zero_control_at = 30686;
constexpr size_t second_zero_each_sweep_at = 30691;
// Triangle registers.
constexpr size_t triangle_control_at = 30786;
constexpr size_t triangle_rule_event_at = 30811;
constexpr size_t triangle_rule_area_at = 30817;
constexpr size_t triangle_long_from_at = 30822;
constexpr size_t triangle_short_event_mask_at = 30829;
constexpr size_t triangle_short_event_at = 30833;
constexpr size_t triangle_short_at = 30837;
constexpr size_t triangle_long_at = 30841;
// Noise.
constexpr size_t noise_mask_at = 30848;

// Indexed by envelope_kind, as is rest_envelopes, so both keep the same order. The names must
// match those that read_music_envelopes builds.
constexpr std::array<std::string_view, 3> sounding_envelopes{"castle_clear", "event", "area"};
constexpr std::array<std::string_view, 3> rest_envelopes{"castle_clear_rest", "event_rest", "area_rest"};

// One piece being decoded. A read outside the image or a broken rule marks it and ends
// every loop; the piece then fails with CannotImport.
struct Decoder {
    RomReader r;
    MusicSelector selector;
    uint8_t mask = 0;
    // When set, a following voice must also reach the lead's sum of fast lengths, not just its sum
    // of frames.
    bool fast_aware = false;
    bool broken = false;
    std::optional<uint8_t> kind{};  // the envelope kind, found at the first note that needs it

    bool failed() const { return broken || r.outside; }
    // Area and event pieces share the same bit numbers, so the caller must pass the flag byte that
    // belongs to the piece's own group.
    bool has(size_t flags_at) { return (r.byte_at(flags_at) & mask) != 0; }

    NoteTimer timer(uint32_t n) {
        Result<NoteTimer> t = read_note_timer(r.rom, n);
        if (!t) {
            // read_note_timer uses a reader of its own, so its failure does not show in r.outside
            // and has to be recorded here. The empty timer returned counts as a rest until the
            // caller's loop sees the failure.
            broken = true;
            return {};
        }
        return *t;
    }

    // frames and fast of length index L under table base T.
    void lengths(uint8_t base, uint8_t index, Note& note) {
        // The sum is made in int, so base + index does not wrap at 256. With base 8 and index 3,
        // frames come from 32630 + 11 = 32641, and fast from the same place shifted by the byte at
        // fast_lengths_at.
        note.frames = r.byte_at(length_table_at + base + index);
        note.fast = r.byte_at(length_table_at + size_t{r.byte_at(fast_lengths_at)} + base + index);
    }

    // Gives 0 to 2, an index into the envelope name arrays. A set flag means 2 for an area piece
    // but 0 for an event piece; a clear flag means 1 for both. When the copies disagree the index
    // is still in range, and the piece fails later.
    uint8_t envelope_kind() {
        if (kind) return *kind;
        uint8_t k = 0;
        if (selector.area) {
            k = has(area_kind_at) ? 2 : 1;
            if ((has(area_kind_copy_at) ? 2 : 1) != k) broken = true;
        } else {
            k = ((r.byte_at(event_kind_at) >> selector.bit) & 1) ? 0 : 1;
            if ((((r.byte_at(event_kind_copy_at) >> selector.bit) & 1) ? 0 : 1) != k) broken = true;
        }
        kind = k;
        return k;
    }

    void name_envelope(Note& note, bool rest) {
        const uint8_t k = envelope_kind();
        note.envelope = std::string(rest ? rest_envelopes[k] : sounding_envelopes[k]);
    }

    // The registers of a pulse note: a tone's control, sweep and timer, or a rest's own
    // control with the sweep holding `rest_sweep`.
    void pulse_registers(Note& note, const NoteTimer& t, size_t rest_control_at, uint8_t rest_sweep) {
        // A rest leaves low and high unset; only a tone carries a timer.
        if (t.rest()) {
            note.control = r.byte_at(rest_control_at);
            note.sweep = rest_sweep;
        } else {
            note.control = r.byte_at(tone_control_at);
            note.sweep = r.byte_at(tone_sweep_at);
            note.low = t.low;
            note.high = t.high;
        }
    }
};

// Sums of the note lengths of a voice.
struct Sums {
    uint32_t frames = 0;
    uint32_t fast = 0;
    void add(const Note& n) {
        frames += n.frames;
        fast += n.fast;
    }
};

// The lead voice, read to its 0 byte.
VoicePart decode_lead(Decoder& d, size_t data, uint8_t base, Sums& lead) {
    VoicePart part;
    // The length stays in force until another byte with bit 7 set: 83 20 22 (hex) gives notes 0x20
    // and 0x22, both with length index 3.
    uint8_t length = 0;
    const bool fixed = !d.selector.area && d.has(lead_fixed_at);
    for (size_t at = data; !d.failed();) {
        const uint8_t b = d.r.byte_at(at++);
        // Only a 0 read in this place ends the voice. A 0 after a length byte is taken as note
        // value 0.
        if (b == 0) break;
        uint8_t n = b;
        if (b & 0x80) {
            length = b & 7;
            n = d.r.byte_at(at++);
        }
        Note note;
        d.lengths(base, length, note);
        const NoteTimer t = d.timer(n);
        d.pulse_registers(note, t, lead_rest_control_at, n);
        // A fixed event piece leaves envelope and each_sweep unset on its lead notes.
        if (!fixed) {
            d.name_envelope(note, t.rest());
            note.each_sweep = d.r.byte_at(lead_each_sweep_at);
        }
        // This fills the caller's sums, which bound the voices decoded after this one.
        lead.add(note);
        part.notes.push_back(std::move(note));
    }
    return part;
}

// Whether a following voice may read another note: until its sums reach the lead's.
bool below_lead(const Decoder& d, const Sums& own, const Sums& lead) {
    // With own sums 40 and 30 against lead sums 40 and 32, a fast-aware piece reads another note
    // and any other piece stops.
    return own.frames < lead.frames || (d.fast_aware && own.fast < lead.fast);
}

// This voice has no end byte: it stops once its sums reach the lead's, so an empty lead gives no
// notes. A 0 byte is a command within the voice.
VoicePart decode_second(Decoder& d, size_t data, uint8_t base, const Sums& lead) {
    VoicePart part;
    Sums own;
    uint8_t each_sweep = d.r.byte_at(second_each_sweep_at);
    const bool fixed = !d.selector.area && d.has(second_fixed_at);
    for (size_t at = data; !d.failed() && below_lead(d, own, lead);) {
        const uint8_t b = d.r.byte_at(at++);
        Note note;
        // The zero byte becomes a note without length, so it adds nothing to the sums, and it
        // changes the each_sweep of the notes that follow it.
        if (b == 0) {
            note.control = d.r.byte_at(second_zero_control_at);
            each_sweep = d.r.byte_at(second_zero_each_sweep_at);
            part.notes.push_back(std::move(note));
            continue;
        }
        // Length and note share one byte: bits 7 and 6 are the low bits of the length index and
        // bit 0 is its third bit. 0xC5 gives length 3 + 4 = 7 and note 0x04. The note is at most
        // 62, within the timer table's limit.
        d.lengths(base, static_cast<uint8_t>((b >> 6) | ((b & 1) << 2)), note);
        const NoteTimer t = d.timer(b & 0x3E);
        // A rest's sweep takes the whole byte, length bits included, not just the note value.
        d.pulse_registers(note, t, second_rest_control_at, b);
        if (!fixed) d.name_envelope(note, t.rest());
        note.each_sweep = each_sweep;
        own.add(note);
        part.notes.push_back(std::move(note));
    }
    return part;
}

// Ends at a 0 note or when its sums reach the lead's, whichever comes first.
VoicePart decode_triangle(Decoder& d, size_t data, uint8_t base, const Sums& lead) {
    VoicePart part;
    Sums own;
    uint8_t length = 0;
    const bool length_rule = d.has(d.selector.area ? triangle_rule_area_at : triangle_rule_event_at);
    // The control that the length rule gives a note of `value` steps.
    const auto rule = [&](uint16_t value) -> uint8_t {
        // The long test comes first and holds for both groups; only below the threshold can an
        // event piece get its own short control.
        if (value >= d.r.byte_at(triangle_long_from_at)) return d.r.byte_at(triangle_long_at);
        if (!d.selector.area && d.has(triangle_short_event_mask_at)) return d.r.byte_at(triangle_short_event_at);
        return d.r.byte_at(triangle_short_at);
    };
    for (size_t at = data; !d.failed() && below_lead(d, own, lead);) {
        const uint8_t b = d.r.byte_at(at++);
        Note note;
        uint8_t n = b;
        if (b & 0x80) {
            length = b & 7;
            note.control = d.r.byte_at(triangle_control_at);
            n = d.r.byte_at(at++);
        }
        // Tested after the length byte has been handled, so a 0 ends this voice in either
        // position, unlike in the lead.
        if (n == 0) {
            // The voice's end: a note that only silences the triangle.
            part.notes.push_back(Note{0, 0, 0, {}, {}, {}, {}, {}, {}});
            break;
        }
        d.lengths(base, length, note);
        const NoteTimer t = d.timer(n);
        if (!t.rest()) {
            note.low = t.low;
            note.high = t.high;
        }
        // The rule replaces a control set by a length byte. It judges the two lengths separately,
        // so one note can get a long control for frames and a short one for fast.
        if (length_rule) {
            note.control = rule(note.frames);
            note.fast_control = rule(note.fast);
        }
        own.add(note);
        part.notes.push_back(std::move(note));
    }
    return part;
}

// The noise voice: beats read to their 0 byte, repeated while the part lasts.
VoicePart decode_noise(Decoder& d, size_t data, uint8_t base) {
    VoicePart part;
    part.repeat = true;
    for (size_t at = data; !d.failed();) {
        const uint8_t b = d.r.byte_at(at++);
        if (b == 0) break;
        Note note;
        d.lengths(base, static_cast<uint8_t>((b >> 6) | ((b & 1) << 2)), note);
        const uint8_t beat = b & 0x3E;
        size_t registers = 0;
        // 0x30 also has bit 0x10, so it must be tested before the general case. A beat of 0x32
        // takes the general case; 0x22 matches none and gets only a control.
        if (beat == 0x30) registers = 30914;
        else if (beat == 0x20) registers = 30906;
        else if (beat & 0x10) registers = 30898;
        if (registers != 0) {
            note.control = d.r.byte_at(registers);
            note.low = d.r.byte_at(registers + 2);
            note.high = d.r.byte_at(registers + 4);
        } else {
            note.control = d.r.byte_at(30922);
        }
        part.notes.push_back(std::move(note));
    }
    return part;
}

// One part from header index h.
sound::Part decode_part(Decoder& d, size_t h) {
    sound::Part part;
    const size_t header = headers_at + d.r.byte_at(header_index_at + h);
    const uint8_t base = d.r.byte_at(header);
    // Low byte first: bytes 0x34 and 0x92 make 0x9234.
    const size_t address = size_t{d.r.byte_at(header + 2)} * 256 + d.r.byte_at(header + 1);
    const uint8_t triangle_at = d.r.byte_at(header + 3);
    const uint8_t second_at = d.r.byte_at(header + 4);
    const uint8_t noise_at = d.r.byte_at(header + 5);
    if (address < 0x8000) d.broken = true;
    // Leaves before the address becomes an image offset, so no voice is read through a bad header.
    if (d.failed()) return part;
    const size_t data = address - program_address_base;

    Sums lead;
    part[Voice::pulse2] = decode_lead(d, data, base, lead);
    // An offset of 0 means the part has no such voice; the triangle's offset has no such test.
    if (second_at != 0) part[Voice::pulse1] = decode_second(d, data + second_at, base, lead);
    part[Voice::triangle] = decode_triangle(d, data + triangle_at, base, lead);
    if (d.selector.area && noise_at != 0 && d.has(noise_mask_at)) part[Voice::noise] = decode_noise(d, data + noise_at, base);
    return part;
}

}

Result<sound::Track> decode_music_track(RomBytes rom, MusicSelector selector) {
    // Must precede the shift below: bit 8 would give 256, which the cast to a byte turns into an
    // empty mask.
    if (selector.bit > 7) return fail(Error::CannotImport);
    Decoder d{RomReader{rom}, selector, static_cast<uint8_t>(1u << selector.bit),
              selector.area || selector.bit == 6};
    sound::Track track;
    track.lead_voice = Voice::pulse2;
    const bool run = selector.area && selector.bit == 0;
    if (run) {
        const size_t first = d.r.byte_at(run_first_at);
        const size_t end = d.r.byte_at(run_end_at);
        // The run starts after first and stops before end: 3 and 6 give headers 4 and 5.
        for (size_t h = first + 1; h < end && !d.failed(); ++h) track.parts.push_back(decode_part(d, h));
    } else {
        // Events use headers 1 to 8; area bits 1 to 7 use headers 10 to 16.
        track.parts.push_back(decode_part(d, selector.bit + (selector.area ? 9u : 1u)));
    }
    const uint8_t loops = d.r.byte_at(selector.area ? area_loops_at : event_loops_at);
    if ((loops >> selector.bit) & 1) {
        if (run) {
            const uint8_t loop_at = d.r.byte_at(run_loop_at);
            const uint8_t first = d.r.byte_at(run_first_at);
            if (loop_at < first) d.broken = true;
            // Counted from first, so loop_at equal to first gives 0, the value a single-part piece
            // gets.
            track.loop = static_cast<uint16_t>(loop_at - first);
        } else {
            track.loop = 0;
        }
    }
    if (selector.area && selector.bit <= 1) {
        track.sample_level = d.r.byte_at(dac_level_at);
        if (track.sample_level > 127) d.broken = true;
    }
    // Every earlier failure only set a flag, so this check must follow the last read; a partly
    // decoded track is dropped here.
    if (d.failed()) return fail(Error::CannotImport);
    return track;
}

Result<NoteTimer> read_note_timer(RomBytes rom, uint32_t n) {
    if (n > highest_note) return fail(Error::CannotImport);
    RomReader r{rom};
    NoteTimer t;
    t.low = r.byte_at(timer_low_at + n);
    // The sum is kept to its low 8 bits. A rest skips it, so its high byte stays 0.
    if (t.low != 0) t.high = static_cast<uint8_t>(r.byte_at(timer_high_at + n) + r.byte_at(timer_high_add_at));
    if (Status read = r.finish(); !read) return fail(read.error());
    return t;
}

Result<std::vector<sound::Envelope>> read_music_envelopes(RomBytes rom) {
    struct Run {
        std::string_view name;
        size_t values_at;
        // Address of a byte that holds the index of the last value, one less than the number of
        // values.
        size_t count_at;
    };
    static constexpr std::array<Run, 3> runs{Run{"castle_clear", 32678, 30960}, Run{"event", 32690, 30974},
                                             Run{"area", 32682, 30970}};
    RomReader r{rom};
    std::vector<sound::Envelope> out;
    for (const Run& run : runs) {
        // The run is read backwards, from its last value down to its first.
        sound::Envelope sounding{std::string(run.name), {}};
        // A count byte of 3 reads offsets 3, 2, 1, 0. Testing k before decrementing ends the loop
        // without an index below 0.
        for (size_t k = r.byte_at(run.count_at) + size_t{1}; k-- > 0;)
            sounding.controls += static_cast<char>(r.byte_at(run.values_at + k));
        // The rest envelope is the single byte at values_at, the same value the sounding envelope
        // ends on.
        sound::Envelope rest{std::string(run.name) + "_rest",
                             std::string(1, static_cast<char>(r.byte_at(run.values_at)))};
        out.push_back(std::move(sounding));
        out.push_back(std::move(rest));
    }
    if (Status read = r.finish(); !read) return fail(read.error());
    return out;
}

}
