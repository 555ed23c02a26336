// The image's music, sound effects and the sound step: tracks decoded from synthetic
// pieces, effects frame by frame, and sound.zon read back and checked by the sound system.
#include "import/effects.hpp"
#include "import/music.hpp"
#include "import/sound_zon.hpp"
#include "rom_image.hpp"
#include "sound/check.hpp"
#include "sound/read_bank.hpp"
#include "sound/sequencer.hpp"
#include "sound/synth.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <algorithm>
#include <cmath>

namespace vorlanth::sound {
// Notes in failure messages as their ZON text.
void PrintTo(const Note& n, std::ostream* os) { *os << zon::write_text(n, zon::WriteOptions{.omit_defaults = true}); }
}

namespace vorlanth::import {
namespace {

using sound::Note;
using sound::Track;
using sound::Voice;
using testing::TestRom;
using testing::build_rom;
using testing::overwrite;
using testing::put;

// The length table: frames and fast of length index L for the base T = 0, and T = 16.
constexpr std::array<uint8_t, 8> frames_of{4, 8, 2, 16, 6, 12, 3, 24};
// Four of the eight entries differ from frames_of (L = 1, 2, 5 and 6), so a decoder that mixes up
// the two columns yields wrong notes. L = 2 is 2 frames but 8 fast, and the stop rule cases depend
// on that gap.
constexpr std::array<uint8_t, 8> fast_of{4, 2, 8, 16, 6, 3, 12, 24};
// With the next function this gives lengths of 40 to 47 and 60 to 67, above the largest base 0
// length of 24, so a note read with the wrong base cannot match by chance.
constexpr uint8_t frames_base16(uint8_t L) { return 40 + L; }
constexpr uint8_t fast_base16(uint8_t L) { return 60 + L; }

// The frequency table: note values 0 and 4 are rests; every other even n has the low byte
// 0x40 + n and the high byte (n / 2) & 7, plus 8 from byte 29610.
NoteTimer timer_of(uint32_t n) {
    // An empty timer marks a rest. The effect tests rely on this too, where a note value of 4
    // means that no low or high write appears in the frame.
    if (n == 0 || n == 4) return {};
    // For n = 6 the low byte is 0x46 and the high byte is (3 & 7) + 8 = 0x0B, which is the "l46
    // h0B" of the first jump_small frame.
    return NoteTimer{static_cast<uint8_t>(0x40 + n), static_cast<uint8_t>(((n / 2) & 7) + 8)};
}

// Register values of the tables preset.
constexpr uint8_t tone_control = 0x91, tone_sweep = 0x92, lead_rest_control = 0x93, lead_each_sweep = 0x94,
                  second_rest_control = 0x95, second_each_sweep = 0x96, second_zero_control = 0x97,
                  second_zero_each_sweep = 0x98, triangle_control = 0x99, short_event = 0x9A, short_plain = 0x9B,
                  long_control = 0x9C, dac_level = 0x33, stop_control = 0x30;

// The headers' place: header h at 31055 + 6h.
size_t header_at(size_t h) { return 31055 + 6 * h; }

// Fills in the tables and register bytes that the music decoder looks up, but no pieces; those
// come from put_piece. Nearly every register byte has its own value, so an expected note shows
// which image byte it came from. Mask bytes are left out here, and each case sets only the ones it
// needs.
void put_music_tables(TestRom& rom) {
    put(rom, 30418, 8);  // the fast lengths are 8 entries on
    // Four rows of eight are filled: frames and fast for base 0 at 0 and 8, then frames and fast
    // for base 16 at 16 and 24. The other 16 bytes stay zero.
    std::vector<uint8_t> lengths(48);
    for (uint8_t L = 0; L < 8; ++L) {
        lengths[L] = frames_of[L];
        lengths[8 + L] = fast_of[L];
        lengths[16 + L] = frames_base16(L);
        lengths[24 + L] = fast_base16(L);
    }
    put(rom, 32630, lengths);
    // Each entry is a pair with the high byte first. The last one, n = 100, ends at 32629, right
    // before the length table at 32630, so a note value above 100 would read lengths as timers.
    for (uint32_t n = 0; n <= 100; n += 2) {
        const NoteTimer t = timer_of(n);
        // The high byte is stored without the 8 that timer_of adds; that part comes from byte
        // 29610 below. A decoder that skips the addition gets 3 instead of 0x0B for n = 6.
        put(rom, 32528 + n, {static_cast<uint8_t>(((n / 2) & 7)), t.low});
    }
    put(rom, 29610, 8);
    // Envelopes: three, eight and three values, read backwards.
    put(rom, 30960, 3);
    // The byte at 30960 is the index of the last value, not a count: 3 gives the four values 4, 3,
    // 2, 1. The first stored value, here 1, is also the whole envelope of the matching rest.
    put(rom, 32678, {1, 2, 3, 4});
    put(rom, 30970, 7);
    // The values 10, 34, 92 and 13 are the line feed, the quote, the backslash and the carriage
    // return. They make the sound.zon text test cover the escapes in an envelope string as well as
    // plain hex bytes.
    put(rom, 32682, {10, 34, 92, 13, 14, 15, 16, 17});
    put(rom, 30974, 2);
    put(rom, 32690, {20, 21, 22});
    put(rom, 30976, tone_control);
    put(rom, 30978, tone_sweep);
    put(rom, 29626, lead_rest_control);
    put(rom, 30664, lead_each_sweep);
    put(rom, 29596, second_rest_control);
    put(rom, 30758, second_each_sweep);
    put(rom, 30686, second_zero_control);
    put(rom, 30691, second_zero_each_sweep);
    put(rom, 30786, triangle_control);
    put(rom, 30822, 8);  // a length of 8 or more is long
    put(rom, 30833, short_event);
    put(rom, 30837, short_plain);
    put(rom, 30841, long_control);
    // Three groups of control, low and high, with each value two bytes after the previous one and
    // each group eight bytes after the previous one. The beat bits select the group: 0x30 takes
    // 0xA1 to 0xA3, 0x20 takes 0xA4 to 0xA6 and 0x10 takes 0xA7 to 0xA9.
    put(rom, 30898, {0xA7, 0, 0xA8, 0, 0xA9, 0, 0, 0, 0xA4, 0, 0xA5, 0, 0xA6, 0, 0, 0, 0xA1, 0, 0xA2, 0, 0xA3});
    // The control for a beat with neither bit 4 nor bit 5 set, such as 0x08. Such a beat gets no
    // low or high value.
    put(rom, 30922, 0xAA);
    put(rom, 29572, dac_level);
    put(rom, 30588, stop_control);
    // Each byte is the header's distance from 31005: 50 + 6h lands on 31055 + 6h, the address
    // header_at returns. The largest value, for h = 19, is 164 and still fits in a byte.
    for (size_t h = 0; h < 20; ++h) put(rom, 31004 + h, static_cast<uint8_t>(50 + 6 * h));
    // The area piece of bit 0: headers 17 to 19, looping to the second.
    put(rom, 30432, 16);
    // The bounds are offset by one. The first header is 16 + 1 = 17, the run ends before 20, and
    // the loop resumes at 17 + 1 = 18, which is part 1 of the track.
    put(rom, 30454, 20);
    put(rom, 30458, 17);
}
// Registers the preset under a name, so that build_rom can start an image from it and put_effects
// can apply it beneath its own bytes.
const testing::PresetRegistration music_tables{"music-tables", put_music_tables};

// The voices of one piece as their data bytes; pulse1 and noise may be left out.
struct Piece {
    // The default is a lone terminator, so an untouched Piece has an empty lead voice. An absent
    // pulse1 or noise differs from an empty one: its header offset is 0.
    std::vector<uint8_t> pulse2{0};
    std::optional<std::vector<uint8_t>> pulse1{};
    std::vector<uint8_t> triangle{0};
    std::optional<std::vector<uint8_t>> noise{};
    // Moves the index into the length table: with base 16, length index 1 reads entry 17 for the
    // frames and entry 25 for fast.
    uint8_t base = 0;
};

// Writes the piece's data into scratch space and its header as header h.
void put_piece(TestRom& rom, size_t h, const Piece& p) {
    // The lead starts the data, at offset 0, and must hold at least one byte. Otherwise another
    // voice could get offset 0, the value that means the voice is absent.
    std::vector<uint8_t> data = p.pulse2;
    uint8_t pulse1_at = 0, noise_at = 0;
    if (p.pulse1) {
        pulse1_at = static_cast<uint8_t>(data.size());
        data.insert(data.end(), p.pulse1->begin(), p.pulse1->end());
    }
    // Offsets are single bytes counted from the lead's first byte, so the bytes ahead of the last
    // voice must number fewer than 256. The cast would silently wrap a longer piece.
    const auto triangle_at = static_cast<uint8_t>(data.size());
    data.insert(data.end(), p.triangle.begin(), p.triangle.end());
    if (p.noise) {
        noise_at = static_cast<uint8_t>(data.size());
        data.insert(data.end(), p.noise->begin(), p.noise->end());
    }
    // Asking for a fresh range per piece lets one image hold many pieces, as put_sound needs with
    // its fifteen.
    const size_t at = testing::reserve(rom, data.size());
    put(rom, at, data);
    const size_t address = at + program_address_base;
    // The header order is not the data order: triangle comes before pulse1 in the header, but
    // pulse1 lies first in the data. The address is stored low byte first and counts from
    // program_address_base, not from the start of the image.
    put(rom, header_at(h),
        {p.base, static_cast<uint8_t>(address & 255), static_cast<uint8_t>(address >> 8), triangle_at, pulse1_at, noise_at});
}

// A note built field by field.
struct N {
    // Fields that no setter touches keep the defaults of Note, so comparing whole notes also
    // proves that the decoder did not fill in a field that should be missing.
    Note n;
    N(uint16_t frames, uint16_t fast) { n.frames = frames, n.fast = fast; }
    // The comma expression assigns first and then yields the object itself, which is what lets the
    // setters be chained.
    N& control(uint8_t v) { return n.control = v, *this; }
    N& fast_control(uint8_t v) { return n.fast_control = v, *this; }
    N& sweep(uint8_t v) { return n.sweep = v, *this; }
    // Sets low and high together through timer_of, so it must not be given 0 or 4: those are
    // rests, and the expected rests leave both fields alone.
    N& tone(uint32_t note) {
        const NoteTimer t = timer_of(note);
        return n.low = t.low, n.high = t.high, *this;
    }
    N& low(uint8_t v) { return n.low = v, *this; }
    N& high(uint8_t v) { return n.high = v, *this; }
    N& envelope(const char* name) { return env = name, *this; }
    N& each(uint8_t v) { return n.each_sweep = v, *this; }
    // The implicit conversion lets chains of setters stand directly inside a Notes list. It works
    // on a copy and leaves the envelope unset when no name was given, which is how the
    // fixed-register cases expect it.
    operator Note() const {
        Note out = n;
        if (env) out.envelope.emplace(env);
        return out;
    }
    const char* env = nullptr;
};
using Notes = std::vector<Note>;

// A lead tone and a lead rest of length index L under an envelope.
N lead_tone(uint8_t L, uint32_t note, const char* env) {
    // The expected envelope names a kind, "event", "area" or "castle_clear", and the rest uses the
    // same name with "_rest" added.
    return N(frames_of[L], fast_of[L]).control(tone_control).sweep(tone_sweep).tone(note).envelope(env).each(lead_each_sweep);
}
// The second argument is the raw data byte, not a pitch: a rest carries that byte as its sweep
// value and has no timer.
N lead_rest(uint8_t L, uint8_t note, const char* env) {
    return N(frames_of[L], fast_of[L]).control(lead_rest_control).sweep(note).envelope(env).each(lead_each_sweep);
}

// The reference points into the track, so the track must outlive it. A missing part or voice is
// reported as a failure and yields an empty list, so the caller's comparison fails cleanly instead
// of dereferencing an empty voice.
const std::vector<Note>& notes_of(const Track& t, size_t part, Voice v) {
    // Static because the function returns a reference to it after the call has ended.
    static const std::vector<Note> none;
    if (part >= t.parts.size() || !t.parts[part][v]) {
        ADD_FAILURE() << "no " << sound::voice_name(v) << " in part " << part;
        return none;
    }
    return t.parts[part][v]->notes;
}

TEST(ImportMusic, Tracks) {
    struct Case {
        const char* what;
        MusicSelector selector;
        std::function<void(TestRom&)> make;
        std::function<void(const Track&)> check;
    };
    // An event selector with bit k reads header k + 1, and an area selector with bit k from 1 up
    // reads header k + 9; area bit 0 is the run of headers 17 to 19. A case must write its piece
    // to the matching header: {true, 2} goes with header 11 and {false, 4} with header 5.
    const Case cases[] = {
        {"a length change on the lead voice persists; a rest keeps control and sweep",
         {true, 2},
         [](TestRom& rom) { put_piece(rom, 11, Piece{.pulse2 = {0x83, 6, 4, 0x80, 8, 0}}); },
         [](const Track& t) {
             // A byte with bit 7 set changes the length and makes no note. 0x83 selects L = 3 for
             // both the tone 6 and the rest 4, then 0x80 selects L = 0 for the tone 8, and the
             // zero ends the voice.
             EXPECT_EQ(notes_of(t, 0, Voice::pulse2),
                       (Notes{lead_tone(3, 6, "event"), lead_rest(3, 4, "event_rest"), lead_tone(0, 8, "event")}));
             EXPECT_EQ(t.lead_voice, Voice::pulse2);
             EXPECT_FALSE(t.loop);
             EXPECT_EQ(t.sample_level, 0);
             // Absent because Piece left pulse1 out and the header offset is 0. The triangle has a
             // data byte even by default, so that voice is present.
             EXPECT_FALSE(t.parts[0][Voice::pulse1]);
             EXPECT_FALSE(t.parts[0][Voice::noise]);
             EXPECT_TRUE(t.parts[0][Voice::triangle]);
         }},
        {"the area envelopes when the kind mask is set; a base moves the lengths",
         {true, 3},
         [](TestRom& rom) {
             // The two masks must agree on the selected bit; 0x08 is bit 3, the bit of this
             // selector. Setting just one of them is a refused image, tested in RefusedPieces.
             put(rom, 30966, 0x08);
             put(rom, 30994, 0x08);
             Piece p{.pulse2 = {0x81, 6, 0}};
             p.base = 16;
             put_piece(rom, 12, p);
         },
         [](const Track& t) {
             // 0x81 selects L = 1, so base 16 gives 41 frames and 61 fast, where base 0 would give
             // 8 and 2.
             EXPECT_EQ(notes_of(t, 0, Voice::pulse2),
                       (Notes{N(frames_base16(1), fast_base16(1)).control(tone_control).sweep(tone_sweep).tone(6).envelope("area").each(lead_each_sweep)}));
         }},
        {"pulse1: lengths from its bits, rests, a zero byte that changes the later each_sweep",
         {false, 0},
         [](TestRom& rom) {
             // Lead: 8 + 16 frames. pulse1: L = 1 note 6, a rest of L = 4 (byte 0x05 | 4),
             // a zero byte, L = 2 note 10 (0x80 | 10).
             put_piece(rom, 1, Piece{.pulse2 = {0x81, 6, 0x83, 8, 0}, .pulse1 = std::vector<uint8_t>{0x46, 0x05, 0, 0x8A, 0x46}});
         },
         [](const Track& t) {
             // A pulse1 byte carries its own length: bits 7 and 6 are the low bits of L and bit 0
             // is worth 4. So 0x46 is L = 1 with note 6, 0x05 is L = 4 with note 4, a rest, and
             // 0x8A is L = 2 with note 10. The zero byte does not end this voice; it becomes a
             // note of no length. The notes add up to 8 + 6 + 0 + 2 + 8 = 24 frames, as long as
             // the lead.
             EXPECT_EQ(notes_of(t, 0, Voice::pulse1),
                       (Notes{N(8, 2).control(tone_control).sweep(tone_sweep).tone(6).envelope("event").each(second_each_sweep),
                              N(6, 6).control(second_rest_control).sweep(0x05).envelope("event_rest").each(second_each_sweep),
                              N(0, 0).control(second_zero_control),
                              N(2, 8).control(tone_control).sweep(tone_sweep).tone(10).envelope("event").each(second_zero_each_sweep),
                              N(8, 2).control(tone_control).sweep(tone_sweep).tone(6).envelope("event").each(second_zero_each_sweep)}));
         }},
        {"event music with fixed registers: no envelopes, no kind test",
         {false, 4},
         [](TestRom& rom) {
             // The lead and pulse1 have separate masks for fixed registers, at 30646 and 30735, so
             // both need bit 4 for both voices to go without envelopes.
             put(rom, 30646, 0x10);
             put(rom, 30735, 0x10);
             put(rom, 30956, 0x10);  // kind masks that disagree are never looked at
             put_piece(rom, 5, Piece{.pulse2 = {0x81, 6, 4, 0}, .pulse1 = std::vector<uint8_t>{0x46, 0x44}});
         },
         [](const Track& t) {
             EXPECT_EQ(notes_of(t, 0, Voice::pulse2),
                       (Notes{N(8, 2).control(tone_control).sweep(tone_sweep).tone(6),
                              N(8, 2).control(lead_rest_control).sweep(4)}));
             // Without an envelope the pulse1 notes still carry each_sweep, unlike the lead notes
             // above. The rest's sweep is the full byte 0x44, length bits included.
             EXPECT_EQ(notes_of(t, 0, Voice::pulse1),
                       (Notes{N(8, 2).control(tone_control).sweep(tone_sweep).tone(6).each(second_each_sweep),
                              N(8, 2).control(second_rest_control).sweep(0x44).each(second_each_sweep)}));
         }},
        {"the castle-clear envelopes of event music",
         {false, 3},
         [](TestRom& rom) {
             // Bit 3 in both event masks selects the castle-clear envelopes; with both bits clear,
             // event music uses the "event" ones.
             put(rom, 30956, 0x08);
             put(rom, 30984, 0x08);
             put_piece(rom, 4, Piece{.pulse2 = {0x80, 6, 4, 0}});
         },
         [](const Track& t) {
             EXPECT_EQ(notes_of(t, 0, Voice::pulse2),
                       (Notes{lead_tone(0, 6, "castle_clear"), lead_rest(0, 4, "castle_clear_rest")}));
         }},
        {"triangle: its control with a length byte, rests, and the terminator before the lead's end",
         {false, 1},
         [](TestRom& rom) { put_piece(rom, 2, Piece{.pulse2 = {0x87, 6, 0}, .triangle = {0x81, 6, 4, 0x80, 0, 10}}); },
         [](const Track& t) {
             // The control appears only on the note right after a length byte, so the rest that
             // follows has lengths and nothing else. The zero byte adds a closing note with
             // control 0 and ends the voice at 16 frames, although the lead lasts 24; the 10
             // behind it is never read.
             EXPECT_EQ(notes_of(t, 0, Voice::triangle),
                       (Notes{N(8, 2).control(triangle_control).tone(6), N(8, 2), N(0, 0).control(0)}));
         }},
        {"triangle: the length rule for event music with the short mask",
         {false, 2},
         [](TestRom& rom) {
             put(rom, 30811, 0x04);
             put(rom, 30829, 0x04);
             put_piece(rom, 3, Piece{.pulse2 = {0x87, 6, 0}, .triangle = {0x81, 6, 0x82, 8, 0}});
         },
         [](const Track& t) {
             // Frames and fast are judged separately against the limit of 8. L = 1 has 8 frames,
             // long, but 2 fast, short, so the two controls differ; L = 2 has 2 and 8, which swaps
             // them.
             EXPECT_EQ(notes_of(t, 0, Voice::triangle),
                       (Notes{N(8, 2).control(long_control).fast_control(short_event).tone(6),
                              N(2, 8).control(short_event).fast_control(long_control).tone(8), N(0, 0).control(0)}));
         }},
        {"triangle: the length rule for area music",
         {true, 4},
         [](TestRom& rom) {
             put(rom, 30817, 0x10);
             put(rom, 30829, 0x10);  // only event music takes the other short value
             put_piece(rom, 13, Piece{.pulse2 = {0x81, 6, 0}, .triangle = {0x82, 8, 0}});
         },
         [](const Track& t) {
             // The selected length has 2 frames and 8 fast, so the short value goes into control
             // and the long one into fast_control. The short value is 0x9B here, not the 0x9A that
             // event music takes under the mask at 30829.
             EXPECT_EQ(notes_of(t, 0, Voice::triangle),
                       (Notes{N(2, 8).control(short_plain).fast_control(long_control).tone(8), N(0, 0).control(0)}));
         }},
        {"noise beats, read to their end and repeated",
         {true, 5},
         [](TestRom& rom) {
             // Bit 5 matches the selector {true, 5}. The next case writes noise data without this
             // mask and expects no noise voice.
             put(rom, 30848, 0x20);
             put_piece(rom, 14, Piece{.pulse2 = {0x81, 6, 0}, .noise = std::vector<uint8_t>{0x30, 0x61, 0x90, 0x08, 0x18, 0}});
         },
         [](const Track& t) {
             ASSERT_TRUE(t.parts[0][Voice::noise]);
             EXPECT_TRUE(t.parts[0][Voice::noise]->repeat);
             // Beats pack their length as pulse1 bytes do: 0x61 is L = 1 + 4 = 5, hence 12 frames
             // and 3 fast. The beats total 26 frames against a lead of 8, so the list is not cut
             // at the lead's end; it stops at its own zero byte and is marked to repeat.
             EXPECT_EQ(notes_of(t, 0, Voice::noise),
                       (Notes{N(4, 4).control(0xA1).low(0xA2).high(0xA3), N(12, 3).control(0xA4).low(0xA5).high(0xA6),
                              N(2, 8).control(0xA7).low(0xA8).high(0xA9), N(4, 4).control(0xAA),
                              N(4, 4).control(0xA7).low(0xA8).high(0xA9)}));
         }},
        {"no noise without its mask",
         {true, 5},
         [](TestRom& rom) { put_piece(rom, 14, Piece{.pulse2 = {0x81, 6, 0}, .noise = std::vector<uint8_t>{0x30, 0}}); },
         [](const Track& t) { EXPECT_FALSE(t.parts[0][Voice::noise]); }},
        {"stop rule of event music: frames only",
         {false, 0},
         [](TestRom& rom) {
             // Lead: 2 frames, 8 fast. Followers of 4 frames, 4 fast each.
             put_piece(rom, 1, Piece{.pulse2 = {0x82, 6, 0}, .pulse1 = std::vector<uint8_t>{0x06, 0x06, 0x06},
                                     .triangle = {0x80, 6, 6, 6}});
         },
         [](const Track& t) {
             // One note of 4 frames already covers the lead's 2 frames, so the voice stops there,
             // although its 4 fast are short of the lead's 8.
             EXPECT_EQ(notes_of(t, 0, Voice::pulse1).size(), 1u);
             EXPECT_EQ(notes_of(t, 0, Voice::triangle).size(), 1u);
         }},
        {"stop rule of the hurry music: frames and fast",
         {false, 6},
         [](TestRom& rom) {
             put_piece(rom, 7, Piece{.pulse2 = {0x82, 6, 0}, .pulse1 = std::vector<uint8_t>{0x06, 0x06, 0x06},
                                     .triangle = {0x80, 6, 6, 6}});
         },
         [](const Track& t) {
             // After one note the frames suffice (4 against 2) but fast does not (4 against 8).
             // The second note brings fast to 8, and only then does the voice stop.
             EXPECT_EQ(notes_of(t, 0, Voice::pulse1).size(), 2u);
             EXPECT_EQ(notes_of(t, 0, Voice::triangle).size(), 2u);
         }},
        {"no following notes after an empty lead",
         {true, 6},
         [](TestRom& rom) { put_piece(rom, 15, Piece{.pulse2 = {0}, .pulse1 = std::vector<uint8_t>{0x06}, .triangle = {6}}); },
         [](const Track& t) {
             // The lead sets how long the other voices run. With a lead of length 0 they stop
             // before their first byte, so even the triangle, which has no terminator here, stays
             // empty.
             EXPECT_TRUE(notes_of(t, 0, Voice::pulse2).empty());
             EXPECT_TRUE(notes_of(t, 0, Voice::pulse1).empty());
             EXPECT_TRUE(notes_of(t, 0, Voice::triangle).empty());
         }},
        {"the area run of bit 0: three parts, the loop, the DAC level",
         {true, 0},
         [](TestRom& rom) {
             // Bit k of this mask makes area music k loop.
             put(rom, 30574, 0x01);
             put_piece(rom, 17, Piece{.pulse2 = {0x81, 6, 0}});
             put_piece(rom, 18, Piece{.pulse2 = {0x81, 8, 0}});
             put_piece(rom, 19, Piece{.pulse2 = {0x81, 10, 0}});
         },
         [](const Track& t) {
             ASSERT_EQ(t.parts.size(), 3u);
             EXPECT_EQ(notes_of(t, 2, Voice::pulse2), (Notes{lead_tone(1, 10, "event")}));
             // The loop is an index into the parts, not a header number: part 1 is header 18.
             EXPECT_EQ(t.loop, std::optional<uint16_t>(1));
             EXPECT_EQ(t.sample_level, dac_level);
         }},
        {"a single piece that loops loops to part 0",
         {true, 1},
         [](TestRom& rom) {
             put(rom, 30574, 0x02);
             put_piece(rom, 10, Piece{.pulse2 = {0x81, 6, 0}});
         },
         [](const Track& t) {
             EXPECT_EQ(t.loop, std::optional<uint16_t>(0));
             EXPECT_EQ(t.sample_level, dac_level);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh image per case keeps the masks and headers set by one case out of the next.
        TestRom rom = build_rom({"music-tables"});
        c.make(rom);
        Result<Track> track = decode_music_track(rom.bytes, c.selector);
        ASSERT_TRUE(track) << error_name(track.error());
        c.check(*track);
    }
}

TEST(ImportMusic, RefusedPieces) {
    struct Case {
        const char* what;
        MusicSelector selector;
        std::function<void(TestRom&)> make;
    };
    const Case cases[] = {
        {"area kind masks that disagree", {true, 2},
         [](TestRom& rom) {
             // Only one of the two area masks gets bit 2; its partner at 30994 stays zero, so the
             // kind of the envelopes is undecided.
             put(rom, 30966, 0x04);
             put_piece(rom, 11, Piece{.pulse2 = {0x81, 6, 0}});
         }},
        {"event kind masks that disagree, found on pulse1", {false, 0},
         [](TestRom& rom) {
             // Fixed registers spare the lead the kind test, so the lead decodes without trouble.
             // Pulse1 has its own mask, still zero, and is the voice that meets the disagreement.
             put(rom, 30646, 0x01);  // the lead uses fixed registers
             put(rom, 30984, 0x01);
             put_piece(rom, 1, Piece{.pulse2 = {0x81, 6, 0}, .pulse1 = std::vector<uint8_t>{0x46}});
         }},
        {"a note value above 100", {true, 2}, [](TestRom& rom) { put_piece(rom, 11, Piece{.pulse2 = {0x81, 102, 0}}); }},
        {"a data address below 0x8000", {true, 2},
         [](TestRom& rom) {
             // The piece is written normally first, then the high byte of its address is lowered,
             // so the address is the sole reason for the refusal.
             put_piece(rom, 11, Piece{});
             overwrite(rom, header_at(11) + 2, 0x7F);
         }},
        {"a lead voice that runs out of the image", {true, 2},
         [](TestRom& rom) {
             put_piece(rom, 11, Piece{});
             // Points the lead at the last two bytes of the image. Both hold the tone 6, so no
             // zero byte turns up before the image ends and the decoder must stop there itself.
             const size_t address = rom_size - 2 + program_address_base;
             overwrite(rom, header_at(11) + 1, static_cast<uint8_t>(address & 255));
             overwrite(rom, header_at(11) + 2, static_cast<uint8_t>(address >> 8));
             overwrite(rom, rom_size - 2, 6);
             overwrite(rom, rom_size - 1, 6);
         }},
        {"a DAC level above 127", {true, 1},
         [](TestRom& rom) {
             // 128 is the first value past the limit. The preset already holds a valid level at
             // this byte, which is why it is replaced.
             overwrite(rom, 29572, 128);
             put_piece(rom, 10, Piece{.pulse2 = {0x81, 6, 0}});
         }},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"music-tables"});
        c.make(rom);
        Result<Track> track = decode_music_track(rom.bytes, c.selector);
        ASSERT_FALSE(track) << c.what;
        EXPECT_EQ(track.error(), Error::CannotImport) << c.what;
    }
}

// Each start index counts down to 0, so the stored bytes come out in reverse. The rest envelope is
// the value at index 0 alone, such as 20 for "event_rest" from the stored 20, 21, 22.
TEST(ImportMusic, EnvelopesAreReadBackwards) {
    const TestRom rom = build_rom({"music-tables"});
    Result<std::vector<sound::Envelope>> e = read_music_envelopes(rom.bytes);
    ASSERT_TRUE(e);
    const auto bytes = [](std::initializer_list<uint8_t> v) { return std::string(v.begin(), v.end()); };
    EXPECT_EQ(*e, (std::vector<sound::Envelope>{{"castle_clear", bytes({4, 3, 2, 1})},
                                                {"castle_clear_rest", bytes({1})},
                                                {"event", bytes({22, 21, 20})},
                                                {"event_rest", bytes({20})},
                                                {"area", bytes({17, 16, 15, 14, 13, 92, 34, 10})},
                                                {"area_rest", bytes({10})}}));
}

// A selection byte is valid only with exactly one bit set, and the result is that bit's number:
// 0x40 gives 6. Zero and several bits are refused alike.
TEST(ImportMusic, SelectionBytes) {
    const std::pair<uint8_t, std::optional<uint8_t>> cases[] = {
        {0x01, 0}, {0x02, 1}, {0x40, 6}, {0x80, 7}, {0x00, std::nullopt}, {0x03, std::nullopt}, {0xFF, std::nullopt},
    };
    for (const auto& [byte, bit] : cases) {
        TestRom rom = testing::blank_rom();
        // The selection bytes start at 4343, one per area; the test reads the one at index 3.
        put(rom, 4343 + 3, byte);
        Result<uint8_t> got = read_music_selection(rom.bytes, 3);
        if (bit) {
            // Converted to int so that a failure prints a number instead of a character.
            ASSERT_TRUE(got) << int{byte};
            EXPECT_EQ(*got, *bit);
        } else {
            ASSERT_FALSE(got) << int{byte};
            EXPECT_EQ(got.error(), Error::CannotImport);
        }
    }
}

// Bytes for the nineteen effects, with small counters so that each expected run stays short. Many
// effects share bytes, so a change for one can move the frames of another; the expected text in
// EveryRule must change along with it.
void put_effects(TestRom& rom) {
    // Effects take their pitches from the same frequency table as music, including the 8 that byte
    // 29610 adds to the high byte.
    testing::apply_preset(rom, "music-tables");
    // jump_small and jump_big: four frames, both counter tests at counter 3.
    put(rom, 29675, 4);
    // The jumps share these writes and differ only in the note: 6 gives l46 h0B and 8 gives l48
    // h0C. The counter runs 4, 3, 2, 1, so frame 0 is counter 4, the two tests fire in the second
    // frame, and counter 1 adds the silence.
    put(rom, 29668, 0x11);
    put(rom, 29670, 0x12);
    put(rom, 29662, 6);
    put(rom, 29666, 8);
    put(rom, 29683, 3);
    put(rom, 29687, 0x13);
    put(rom, 29689, 0x14);
    put(rom, 29693, 3);
    put(rom, 29697, 0x15);
    put(rom, 29699, 0x16);
    // bump and fireball: a rest for a tone.
    put(rom, 29712, 3);
    put(rom, 29706, 2);
    put(rom, 29716, 0x21);
    put(rom, 29714, 0x22);
    put(rom, 29708, 0x24);
    // Note value 4 is a rest, so both effects begin with control and sweep but no low or high. The
    // sweep 0x23 follows at counter 1, in the frame that also ends the effect.
    put(rom, 29721, 4);
    put(rom, 29729, 1);
    put(rom, 29733, 0x23);
    // stomp
    put(rom, 29804, 3);
    put(rom, 29811, 0x31);
    put(rom, 29809, 0x32);
    put(rom, 29813, 10);
    // Indexed by the counter less one: counter 3 writes 0x35, counter 2 writes 0x34 and counter 1
    // writes 0x33. At counter 2 the low value 0x36 follows.
    put(rom, 29633, {0x33, 0x34, 0x35});
    put(rom, 29827, 2);
    put(rom, 29831, 0x36);
    // kick
    put(rom, 29838, 3);
    put(rom, 29842, 0x41);
    put(rom, 29840, 0x42);
    put(rom, 29847, 12);
    put(rom, 29857, 1);
    put(rom, 29861, 0x43);
    put(rom, 29866, 0x44);
    // Written at counter 2, which is neither the first frame nor the counter 1 that byte 29857
    // singles out. That last frame writes the low value 0x43 and the control 0x44 instead.
    put(rom, 29870, 0x45);
    // shrink: counters 8 and 4 are multiples of 4, only 8 has the mask bit 8.
    put(rom, 29895, 8);
    put(rom, 29909, 0x02);
    put(rom, 29915, 0x51);
    put(rom, 29913, 0x52);
    put(rom, 29917, 14);
    // goal_pole
    put(rom, 29648, 2);
    put(rom, 29653, 16);
    // Only the control belongs to this effect. The sweep in the same frame is 0x16, the second
    // sweep of the jumps at 29699.
    put(rom, 29658, 0x53);
    // pause: counter 4 takes the first note although it is also byte 29490.
    put(rom, 29470, 5);
    put(rom, 29496, 0x61);
    put(rom, 29498, 0x62);
    put(rom, 29475, 18);
    put(rom, 29486, 4);
    // Counter 2 takes the second note, 20, hence l54 h0A in the fourth frame. Counter 3 matches
    // nothing and leaves its frame empty, and counter 1 ends with silence_all.
    put(rom, 29482, 2);
    put(rom, 29490, 4);
    put(rom, 29494, 20);
    // coin and time_tick
    put(rom, 29993, 2);
    put(rom, 29999, 1);
    put(rom, 29995, 0x71);
    // time_tick has its own control and its own length of one frame, but shares the sweep 0x72 and
    // the note 22 with coin. The extra low write 0x73 comes at counter 2, which time_tick never
    // reaches.
    put(rom, 30001, 0x74);
    put(rom, 30006, 0x72);
    put(rom, 30008, 22);
    put(rom, 30016, 2);
    put(rom, 30020, 0x73);
    // item_appears and vine_grows
    put(rom, 30221, 2);
    put(rom, 30225, 1);
    put(rom, 30230, 0x81);
    put(rom, 30253, 0x82);
    // These effects last twice their length byte, four and two frames. Half of a rising count
    // picks the note: 1 gives entry 0, 2 and 3 give entry 1, and 4 reaches the end. Entry 1 is a
    // rest, so the middle frames of item_appears write only the control.
    put(rom, 29960, {24, 4});
    // power_up and extra_life
    put(rom, 30051, 4);
    put(rom, 30066, 0x83);
    put(rom, 30068, 0x84);
    // Read from the back, as the counter falls: counter 4 takes 26, counter 2 takes 28, and the
    // odd counters start no note. extra_life walks its own pair the same way, 30 and then 32.
    put(rom, 29930, {28, 26});
    put(rom, 30195, 4);
    put(rom, 30203, 1);
    put(rom, 30215, 0x85);
    put(rom, 30217, 0x86);
    put(rom, 29924, {32, 30});
    // cannon_shot and boss_falls
    put(rom, 30027, 2);
    put(rom, 30191, 0x87);
    put(rom, 30032, 0x88);
    put(rom, 30034, 34);
    put(rom, 30041, 1);
    put(rom, 30045, 0x89);
    // A rest, so the second cannon frame repeats the control and writes the new sweep 0x89 without
    // low or high.
    put(rom, 30047, 4);
    put(rom, 30169, 1);
    put(rom, 30174, 0x8A);
    put(rom, 30176, 36);
    put(rom, 30183, 5);
    // brick_break and flame
    put(rom, 30284, 4);
    // Controls here and lows at 30267 are read in pairs: counter 3 takes 0xB1 with 0xB3, and
    // counter 1 takes 0xB0 with 0xB2. The even counters write nothing, so the first frame of
    // brick_break is empty, a fact the sequencer test uses.
    put(rom, 32762, {0xB0, 0xB1});
    put(rom, 30267, {0xB2, 0xB3});
    // Flame writes these two values as well: 0xB4 as its high value and 0xB5 as the control that
    // closes its last frame.
    put(rom, 30308, 0xB4);
    put(rom, 30318, 0xB5);
    put(rom, 30353, 2);
    put(rom, 32729, {0xC0, 0xC1});
    put(rom, 30363, 0xC2);
}
const testing::PresetRegistration effects_preset{"effects", put_effects};

// An effect's frames as text: writes as a letter and two hex digits (x silence, X
// silence_all), frames separated by " | ".
std::string frames_text(const sound::Effect& e) {
    std::string out;
    for (size_t k = 0; k < e.frames.size(); ++k) {
        if (k > 0) out += " |";
        for (const sound::RegisterWrite& w : e.frames[k]) {
            // Indexed by the numeric value of the register, so the letters must stay in the order
            // of the Register enumeration.
            static constexpr char letters[] = "cslhxX";
            out += ' ';
            out += letters[static_cast<size_t>(w.reg)];
            if (sound::register_has_value(w.reg)) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02X", w.value);
                out += hex;
            }
        }
    }
    return out;
}

TEST(ImportEffects, EveryRule) {
    struct Case {
        std::string_view name;
        Voice voice;
        uint8_t rank;
        std::string_view frames;
    };
    const Case cases[] = {
        {"jump_small", Voice::pulse1, 0, " c11 s12 l46 h0B | c13 s14 c15 s16 | | x"},
        {"jump_big", Voice::pulse1, 1, " c11 s12 l48 h0C | c13 s14 c15 s16 | | x"},
        {"bump", Voice::pulse1, 2, " c21 s22 | | s23 x"},
        {"fireball", Voice::pulse1, 6, " c21 s24 | s23 x"},
        {"stomp", Voice::pulse1, 3, " c31 s32 l4A h0D c35 | c34 l36 | c33 x"},
        {"kick", Voice::pulse1, 4, " c41 s42 l4C h0E | c45 | l43 c44 x"},
        {"shrink", Voice::pulse1, 5, " c51 s52 l4E h0F | | | | | | | x"},
        {"goal_pole", Voice::pulse1, 7, " l50 h08 c53 s16 | x"},
        {"pause", Voice::pulse1, 0, " c61 s62 l52 h09 | c61 s62 l52 h09 | | c61 s62 l54 h0A | X"},
        {"coin", Voice::pulse2, 1, " c71 s72 l56 h0B l73 | x"},
        {"time_tick", Voice::pulse2, 5, " c74 s72 l56 h0B x"},
        {"item_appears", Voice::pulse2, 2, " s81 c82 l58 h0C | c82 | c82 | x"},
        {"vine_grows", Voice::pulse2, 3, " s81 c82 l58 h0C | x"},
        {"power_up", Voice::pulse2, 6, " c83 s84 l5A h0D | | c83 s84 l5C h0E | x"},
        {"extra_life", Voice::pulse2, 7, " c85 s86 l5E h0F | | c85 s86 l60 h08 | x"},
        {"cannon_shot", Voice::pulse2, 4, " c87 s88 l62 h09 | c87 s89 x"},
        {"boss_falls", Voice::pulse2, 0, " c87 s8A l64 h0A x"},
        {"brick_break", Voice::noise, 0, " | cB1 lB3 hB4 | | cB0 lB2 hB4 cB5"},
        {"flame", Voice::noise, 1, " cC1 lC2 hB4 | cC0 lC2 hB4 cB5"},
    };
    const TestRom rom = build_rom({"effects"});
    Result<std::vector<sound::Effect>> effects = decode_sound_effects(rom.bytes);
    ASSERT_TRUE(effects) << error_name(effects.error());
    // Fatal on purpose: the loop below indexes both lists by the same i, so their sizes must match
    // first.
    ASSERT_EQ(effects->size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const sound::Effect& e = (*effects)[i];
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.voice, c.voice) << c.name;
        EXPECT_EQ(e.rank, c.rank) << c.name;
        EXPECT_EQ(e.keep, c.name == "extra_life") << c.name;
        EXPECT_EQ(frames_text(e), c.frames) << c.name;
    }
}

TEST(ImportEffects, RefusedImages) {
    struct Case {
        const char* what;
        std::vector<std::pair<size_t, uint8_t>> bytes;
    };
    // Each case changes the working effects image just enough to break one limit. The nine writes
    // are the tone's four, two from each of the two counter pairs, and the silence. The rising run
    // of 68 frames comes from a length byte of 34, since that byte is doubled.
    const Case cases[] = {
        // One frame with the tone, both counter pairs and the silence: nine writes.
        {"nine writes in a frame", {{29675, 1}, {29683, 1}, {29693, 1}}},
        {"an effect of no frames", {{29993, 0}}},
        {"a stomp of 32 frames", {{29804, 32}}},
        {"a flame of 66 frames", {{30353, 66}}},
        {"a rising run of 68 frames", {{30221, 34}}},
        {"a power-up counter above 63", {{30051, 64}}},
        {"an extra-life step of 8", {{30195, 16}}},
        {"a brick counter of 35", {{30284, 35}}},
        {"a note value above 100", {{29813, 101}}},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"effects"});
        for (const auto& [at, value] : c.bytes) overwrite(rom, at, value);
        Result<std::vector<sound::Effect>> effects = decode_sound_effects(rom.bytes);
        ASSERT_FALSE(effects) << c.what;
        EXPECT_EQ(effects.error(), Error::CannotImport) << c.what;
    }
}

// A whole image's sound: six area pieces chosen by the selection bytes, the event pieces
// of the named tracks, the effects and envelopes.
void put_sound(TestRom& rom) {
    testing::apply_preset(rom, "effects");
    // Area k selects bit k, so the six areas use the run of headers 17 to 19 and then headers 10
    // to 14.
    put(rom, 4343, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20});
    put(rom, 30574, 0x03);  // area music 0 and 1 loop
    put(rom, 30568, 0x40);  // of the event music only the hurry music loops
    put(rom, 30848, 0x01);  // area music 0 has noise
    // Both area masks carry bit 0, so area music 0 uses the "area" envelopes. The next pair does
    // the same for event bit 3 and "castle_clear".
    put(rom, 30966, 0x01);
    put(rom, 30994, 0x01);
    put(rom, 30956, 0x08);
    put(rom, 30984, 0x08);
    // The area run: its first part with every voice.
    put_piece(rom, 17, Piece{.pulse2 = {0x81, 6, 4, 0}, .pulse1 = std::vector<uint8_t>{0, 0x46, 0x46},
                             .triangle = {0x80, 6, 0}, .noise = std::vector<uint8_t>{0x30, 0}});
    put_piece(rom, 18, Piece{.pulse2 = {0x81, 8, 0}});
    put_piece(rom, 19, Piece{.pulse2 = {0x81, 10, 0}});
    for (size_t h : {10, 11, 12, 13, 14, 15, 1, 2, 3, 4, 6, 7}) put_piece(rom, h, Piece{.pulse2 = {0x80, 12, 0}, .triangle = {6}});
}
const testing::PresetRegistration sound_preset{"sound", put_sound};

// Runs the import as far as the finished member and returns its text. Its checks do not abort the
// caller, so a failed import returns an empty string, which then fails the caller's own checks.
std::string sound_text(const TestRom& rom) {
    MemberFiles files;
    Status appended = append_sound(rom.bytes, files);
    EXPECT_TRUE(appended) << error_name(appended.error());
    if (!appended || files.size() != 1) return {};
    EXPECT_EQ(files[0].name, "sound.zon");
    return std::string(files[0].bytes.begin(), files[0].bytes.end());
}

size_t occurrences(std::string_view text, std::string_view part) {
    size_t n = 0;
    // Moving on by one character rather than by the match length would count overlapping matches
    // too; the parts searched for here cannot overlap themselves.
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(ImportSound, TheBankReadsBackAndPassesTheSoundChecks) {
    const TestRom rom = build_rom({"sound"});
    Result<sound::SoundBank> bank = sound_bank_from_rom(rom.bytes);
    ASSERT_TRUE(bank) << error_name(bank.error());
    const std::string text = sound_text(rom);
    Problem problem;
    Result<sound::SoundBank> read = sound::read_sound_bank(text, "sound.zon", problem);
    ASSERT_TRUE(read) << problem.text;
    // Compares the bank built directly from the image with the one read from its text, so any
    // value lost or altered in writing or reading shows up here.
    EXPECT_EQ(*read, *bank);
    Problem checked;
    EXPECT_TRUE(sound::check_sound_bank(*read, "sound.zon", checked)) << checked.text;

    const sound::SoundBank& b = *bank;
    EXPECT_EQ(b.gain, (Fraction{1, 1}));
    EXPECT_FALSE(b.extra_voices);
    EXPECT_TRUE(b.samples.empty());
    EXPECT_EQ(b.effects.size(), 19u);
    ASSERT_EQ(b.triggers.size(), 10u);
    EXPECT_EQ(b.triggers[0], (sound::Trigger{sound::SoundEvent::stroke, {"stomp"}}));
    // The order of the effect names matters: the last test in this group expects the cannon shot's
    // writes from this trigger.
    EXPECT_EQ(b.triggers[9], (sound::Trigger{sound::SoundEvent::bridge_piece, {"cannon_shot", "brick_break"}}));
    // The list is compared in order, with the triangle first. The triangle is stopped with 0,
    // while both pulse voices get the byte stored at 30588.
    EXPECT_EQ(b.stop, (std::vector<sound::StopWrite>{{Voice::triangle, {sound::Register::control, 0}},
                                                      {Voice::pulse1, {sound::Register::control, stop_control}},
                                                      {Voice::pulse2, {sound::Register::control, stop_control}}}));
    ASSERT_EQ(b.tracks.areas.size(), 6u);
    EXPECT_EQ(b.tracks.areas[0].parts.size(), 3u);
    EXPECT_EQ(b.tracks.areas[0].loop, std::optional<uint16_t>(1));
    EXPECT_EQ(b.tracks.areas[1].loop, std::optional<uint16_t>(0));
    EXPECT_FALSE(b.tracks.areas[2].loop);
    // Of the event music only bit 6, the hurry music, is set in the mask at 30568, so death has no
    // loop and hurry loops to part 0.
    EXPECT_FALSE(b.tracks.death->loop);
    EXPECT_EQ(b.tracks.hurry->loop, std::optional<uint16_t>(0));
    // The castle-clear music names the envelope of its own kind.
    EXPECT_EQ(b.tracks.castle_clear->parts[0][Voice::pulse2]->notes[0].envelope, "castle_clear");
    EXPECT_EQ(b.tracks.areas[0].parts[0][Voice::pulse2]->notes[0].envelope, "area");
}

TEST(ImportSound, TheTextOfSoundZon) {
    const std::string text = sound_text(build_rom({"sound"}));
    // These pin the layout as well as the values. Numbers are written in decimal, so the bump's
    // 0x21, 0x22 and 0x23 appear as 33, 34 and 35, and the stop control 0x30 as 48.
    const std::string_view snippets[] = {
        ".{\n    .gain = .{ 1, 1 },\n    .effects = .{\n",
        // A frame without writes is an empty tuple; a value write a one-field record.
        ".name = \"bump\",\n            .voice = .pulse1,\n            .rank = 2,\n            .frames = .{\n"
        "                .{ .{ .control = 33 }, .{ .sweep = 34 } },\n                .{},\n"
        "                .{ .{ .sweep = 35 }, .silence },\n            },\n",
        ".{.silence_all},\n",
        ".name = \"extra_life\",\n            .voice = .pulse2,\n            .rank = 7,\n            .keep = true,\n",
        "\n        .{ .trigger = .bridge_piece, .effects = .{ \"cannon_shot\", \"brick_break\" } },\n",
        "\n        .{ .name = \"area\", .controls = \"\\x11\\x10\\x0f\\x0e\\r\\\\\\\"\\n\" },\n",
        "    .stop = .{\n        .{ .voice = .triangle, .write = .{ .control = 0 } },\n"
        "        .{ .voice = .pulse1, .write = .{ .control = 48 } },\n"
        "        .{ .voice = .pulse2, .write = .{ .control = 48 } },\n    },\n}\n",
    };
    for (std::string_view snippet : snippets) EXPECT_NE(text.find(snippet), std::string::npos) << snippet;
    // Notes deep in the tracks, their lines without indentation: the triangle's last note
    // and a pulse1 zero byte have frames, fast and control only; noise repeats.
    std::string flat;
    // Copies line by line without the leading spaces. A last line without a newline is handled
    // too: end becomes the text size and append takes only what is left.
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && text[at] == ' ') ++at;
        const size_t end = std::min(text.find('\n', at), text.size());
        flat.append(text, at, end - at + 1);
        at = end + 1;
    }
    // Decimal forms of the preset bytes: 151 is second_zero_control, 0x97, and 161 to 163 are the
    // first noise beat's 0xA1 to 0xA3.
    const std::string_view flat_snippets[] = {
        "}, .{\n.frames = 0,\n.fast = 0,\n.control = 0,\n} } },\n",
        ".pulse1 = .{ .notes = .{\n.{\n.frames = 0,\n.fast = 0,\n.control = 151,\n},\n",
        ".noise = .{ .notes = .{.{\n.frames = 4,\n.fast = 4,\n.control = 161,\n.low = 162,\n.high = 163,\n}}, .repeat = true },\n",
    };
    for (std::string_view snippet : flat_snippets) EXPECT_NE(flat.find(snippet), std::string::npos) << snippet;
    EXPECT_EQ(occurrences(text, ".keep"), 1u);
    // 51 is the DAC level 0x33, expected on area tracks 0 and 1 and nowhere else.
    EXPECT_EQ(occurrences(text, ".sample_level = 51,"), 2u);
    EXPECT_EQ(occurrences(text, ".loop = 0,"), 2u);   // area track 1 and the hurry music
    EXPECT_EQ(occurrences(text, ".loop = 1,"), 1u);
    // Equals the two counts above added together, so no track carries a loop with another target.
    EXPECT_EQ(occurrences(text, ".loop"), 3u);
    // Fields at their default must be left out of the text rather than written as false, empty or
    // null.
    EXPECT_EQ(occurrences(text, "extra_voices"), 0u);
    EXPECT_EQ(occurrences(text, "samples"), 0u);
    EXPECT_EQ(occurrences(text, "null"), 0u);
}

TEST(ImportSound, RefusedImages) {
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // The offsets count from 4343, so 4345 is area 2 and 4348 is area 5. The loop masks keep the
    // hurry bit 0x40 and add one more: 0x41 adds bit 0, death, and 0x60 adds bit 5, level clear.
    const Case cases[] = {
        {"a selection byte without a bit", 4345, 0x00},
        {"a selection byte of two bits", 4348, 0x30},
        {"death music that loops", 30568, 0x41},
        {"level-clear music that loops", 30568, 0x60},
        {"an effect frame of nine writes", 29683, 1},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"sound"});
        overwrite(rom, c.at, c.value);
        // One byte alone does not give nine writes. The jump must also last a single frame, with
        // the second counter pair falling into it.
        if (c.at == 29683) {
            overwrite(rom, 29675, 1);
            overwrite(rom, 29693, 1);
        }
        MemberFiles files;
        Status appended = append_sound(rom.bytes, files);
        ASSERT_FALSE(appended) << c.what;
        EXPECT_EQ(appended.error(), Error::CannotImport) << c.what;
        // A refused image must leave the caller's list untouched, with no half-built member in it.
        EXPECT_TRUE(files.empty()) << c.what;
    }
}

TEST(ImportSound, TheBankPlaysThroughTheSequencerAndTheSynthesiser) {
    const TestRom rom = build_rom({"sound"});
    Result<sound::SoundBank> bank = sound_bank_from_rom(rom.bytes);
    ASSERT_TRUE(bank);
    std::vector<sound::TrackWord> words;
    for (uint16_t k = 0; k < bank->tracks.areas.size(); ++k) words.push_back({k, sound::TrackKind::area});
    // Relies on the named kinds having the values 0 to named_track_count - 1 in TrackKind.
    for (size_t k = 0; k < sound::named_track_count; ++k) words.push_back({0, static_cast<sound::TrackKind>(k)});
    for (const sound::TrackWord& word : words) {
        SCOPED_TRACE(sound::track_kind_name(word.kind));
        ASSERT_NE(sound::find_track(*bank, word), nullptr);
        // A new sequencer and synthesiser for each track, so sound left over from one track cannot
        // make a silent one pass.
        sound::Sequencer seq{};
        sound::Synth synth = sound::new_synth(&*bank, {});
        sound::start_track(seq, *bank, word);
        size_t commands = 0;
        float loudest = 0;
        std::vector<float> out(800);
        for (int step = 0; step < 90; ++step) {
            sound::SoundQueue queue{};
            // The order matters: the step fills the queue, the synthesiser takes those commands,
            // and only then is the step's block of 800 samples rendered.
            sound::step_sequencer(seq, *bank, queue);
            commands += queue.count;
            // Only the first count entries belong to this step, so the rest of the fixed-size
            // queue is cut off.
            sound::apply_sound_commands(synth, std::span(queue.words).first(queue.count));
            sound::render_synth(synth, out);
            for (float v : out) loudest = std::max(loudest, std::abs(v));
        }
        EXPECT_GT(commands, 0u);
        // Some sample must be non-zero over the 90 steps, which shows that the commands reach the
        // output, and no sample may leave the range -1 to 1.
        EXPECT_GT(loudest, 0.0f);
        EXPECT_LE(loudest, 1.0f);
    }
    // An event with a trigger plays its effects: the bridge piece plays the cannon shot
    // (pulse2) and the brick (noise, nothing in its first frame).
    sound::Sequencer seq{};
    sound::play_sound_event(seq, *bank, sound::SoundEvent::bridge_piece);
    sound::SoundQueue queue{};
    sound::step_sequencer(seq, *bank, queue);
    std::vector<sound::SoundCommand> got(queue.words.begin(), queue.words.begin() + queue.count);
    std::vector<sound::SoundCommand> want;
    // Effect 15 is cannon_shot, whose first frame holds four writes: c87 s88 l62 h09. No track was
    // started, so these must be the whole queue.
    for (const sound::RegisterWrite& w : bank->effects[15].frames[0]) want.push_back(sound::register_command(Voice::pulse2, w.reg, w.value));
    EXPECT_EQ(got, want);
}

}
}
