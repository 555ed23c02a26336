/*
 * Holds sound banks against the rules of check_sound_bank and compares the exact message of the
 * first rule broken. Small helpers assemble the bank's text, `read` parses it, `verdict` turns the
 * check's result into a string, and `expect_rows` compares that with the row. The broken banks
 * must therefore still parse, since only the check may refuse them. Banks with tens of thousands
 * of entries are built directly as structures. The last tests call the checks for a single track
 * and for an area's track number.
 */
#include "sound/check.hpp"
#include "sound/read_bank.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vorlanth::sound {
namespace {

// A bank of a gain of 1/1 and the given fields.
std::string bank(std::string_view fields) { return ".{ .gain = .{ 1, 1 }, " + std::string(fields) + " }"; }

// A bank with one area track.
std::string area_track(std::string_view track) { return bank(".tracks = .{ .areas = .{ " + std::string(track) + " } }"); }

// A track of one part with the given voice entries, led by `lead`.
std::string one_part(std::string_view voices, std::string_view lead = "pulse1") {
    // `voices` is pasted in unchanged, so a caller with several voices supplies the commas between
    // them. `lead` is a voice's bare name; the dot is added here.
    return ".{ .parts = .{ .{ " + std::string(voices) + " } }, .lead_voice = ." + std::string(lead) + " }";
}

// Notes of the given lengths at both tempos, as a VoicePart's list.
std::string notes(std::initializer_list<int> lengths) {
    // notes({6}) gives ".notes = .{ .{ .frames = 6, .fast = 6 }, }". The comma after the last note
    // is left in, as the reader accepts it. A test that needs different lengths at the two tempos
    // writes its notes out by hand.
    std::string s = ".notes = .{ ";
    for (int n : lengths) s += ".{ .frames = " + std::to_string(n) + ", .fast = " + std::to_string(n) + " }, ";
    return s + "}";
}

// A pulse1 voice with one note of 6 frames, which breaks no rule when pulse1 leads. Rows add their
// fault to it, so the message can come only from what was added. It is a voice entry, unlike the
// parameter of the same name in one_part.
const std::string lead = ".pulse1 = .{ " + notes({6}) + " }";

// Each copy is followed by a comma, so the result can stand at the end of a list or directly
// before another item.
std::string repeat_list(std::string_view item, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += std::string(item) + ", ";
    return s;
}

// One effect frame with `count` writes, for use as an item in the frames list given to `effect`.
std::string writes(int count) { return ".{ " + repeat_list(".{ .low = 1 }", count) + "}"; }

// `frames` is the whole list with its braces: ".{}" is an effect without frames, while ".{ .{} }"
// has one frame that writes nothing and is valid.
std::string effect(std::string_view name, std::string_view voice, std::string_view frames) {
    return ".{ .name = \"" + std::string(name) + "\", .voice = ." + std::string(voice) + ", .rank = 0, .frames = " +
           std::string(frames) + " }";
}

// The text is printed with the reader's message because most banks are assembled from pieces, and
// a slip in a row would otherwise be hard to find.
SoundBank read(const std::string& text) {
    Problem problem;
    Result<SoundBank> b = read_sound_bank(text, "sound.zon", problem);
    EXPECT_TRUE(b.has_value()) << text << "\n" << problem.text;
    return b.value_or(SoundBank{});
}

// What check_sound_bank says of a bank: "" when it passes, else its message after the
// file's name.
std::string verdict(const SoundBank& b) {
    // Each call starts with a fresh record, because a record that already holds a problem keeps it
    // and would hide the message of this bank.
    Problem problem;
    const Status s = check_sound_bank(b, "sound.zon", problem);
    if (s) {
        // A pass must leave the record untouched, or a later real problem in the same load could
        // not be recorded.
        EXPECT_FALSE(problem.set);
        return "";
    }
    EXPECT_EQ(s.error(), Error::BadPack);
    EXPECT_TRUE(problem.text.starts_with("sound.zon: ")) << problem.text;
    // A bare prefix would be returned as "", which the rows read as a pass, so a failure with no
    // message has to be caught here.
    EXPECT_NE(problem.text, "sound.zon: ");
    return problem.text.substr(std::string_view("sound.zon: ").size());
}

struct Row {
    std::string text;
    std::string message;  // "" when the bank passes
};

void expect_rows(std::initializer_list<Row> rows) {
    for (const Row& row : rows) EXPECT_EQ(verdict(read(row.text)), row.message) << row.text;
}

// The rules on the bank as a whole, one broken rule a row, with the boundaries that pass.
TEST(CheckSoundBank, HoldsTheBankToEachRule) {
    // Both numbers of the gain must be above zero, with no upper limit short of the 64-bit
    // maximum. Limits are inclusive: 8 writes a frame, 8 stop writes and 256 samples pass, and one
    // more fails. A frame limit holds for each frame, so 9 writes in the second frame are found. A
    // trigger's list must name existing effects byte for byte, so "Bump" does not serve for
    // "bump"; an empty list is valid. Effects may not play on saw or sample.
    expect_rows({
        {bank(".triggers = .{ .{ .trigger = .shell_wall, .effects = .{ \"bump\" } } }"),
         "trigger shell_wall names effect \"bump\", not there"},
        {bank(".triggers = .{ .{ .trigger = .coin, .effects = .{} } }"), ""},
        {bank(".effects = .{ " + effect("a", "pulse1", ".{ .{} }") +
              " }, .triggers = .{ .{ .trigger = .bridge_piece, .effects = .{ \"a\", \"b\" } } }"),
         "trigger bridge_piece names effect \"b\", not there"},
        {bank(".effects = .{ " + effect("Bump", "pulse1", ".{ .{} }") +
              " }, .triggers = .{ .{ .trigger = .bump, .effects = .{ \"bump\" } } }"),
         "trigger bump names effect \"bump\", not there"},
        {bank(".effects = .{ " + effect("x", "saw", ".{}") + " }"), "effect \"x\" plays on saw"},
        {bank(".effects = .{ " + effect("x", "sample", ".{ .{} }") + " }"), "effect \"x\" plays on sample"},
        {bank(".effects = .{ " + effect("x", "noise", ".{}") + " }"), "effect \"x\" has no frames"},
        {bank(".effects = .{ " + effect("x", "triangle", ".{ .{}, " + writes(9) + " }") + " }"),
         "effect \"x\": more than 8 writes a frame"},
        {bank(".effects = .{ " + effect("x", "pulse2", ".{ " + writes(8) + ", .{} }") + " }"), ""},
        {".{ .gain = .{ 0, 5 } }", "a gain of 0/5"},
        {".{ .gain = .{ 8, -5 } }", "a gain of 8/-5"},
        {".{ .gain = .{ -1, -1 } }", "a gain of -1/-1"},
        {".{ .gain = .{ 1, 0x7FFF_FFFF_FFFF_FFFF } }", ""},
        {bank(".envelopes = .{ .{ .name = \"e\", .controls = \"\" } }"), "envelope \"e\" has no controls"},
        {bank(".envelopes = .{ .{ .name = \"f\", .controls = \"A\" }, .{ .name = \"e\", .controls = .{} } }"),
         "envelope \"e\" has no controls"},
        {bank(".stop = .{ " + repeat_list(".{ .voice = .pulse1, .write = .silence }", 9) + " }"),
         "9 stop writes, more than 8"},
        {bank(".stop = .{ " + repeat_list(".{ .voice = .pulse1, .write = .silence }", 8) + " }"), ""},
        {bank(".samples = .{ " + repeat_list("\"s.wav\"", 257) + " }"), "257 samples, more than 256"},
        {bank(".samples = .{ " + repeat_list("\"s.wav\"", 256) + " }"), ""},
    });
}

// The rules on each track, one broken rule a row, with the boundaries that pass.
TEST(CheckSoundBank, HoldsEachTrackToItsRules) {
    // Part numbers start at 0, so a loop to 2 of 2 parts is out of range. An extra voice counts as
    // played even with an empty list. Runs of zero lengths are counted separately for each tempo,
    // so five notes of 6/0 fail. In a repeating voice the run goes on from the end to the start:
    // 0, 0, 5, 0, 0, 0 makes 3 + 2 = 5 and fails, while one zero fewer makes 4 and passes. A
    // repeating voice needs a lasting note at both tempos, so 4/0 alone is refused.
    expect_rows({
        {area_track(".{ .parts = .{}, .lead_voice = .pulse1 }"), "a track without parts"},
        {area_track(".{ .parts = .{ .{ " + lead + " }, .{ " + lead + " } }, .loop = 2, .lead_voice = .pulse1 }"),
         "a track loops to part 2 of 2"},
        {area_track(".{ .parts = .{ .{ " + lead + " }, .{ " + lead + " } }, .loop = 1, .lead_voice = .pulse1 }"), ""},
        {area_track(one_part(lead, "pulse2")), "a part without its lead voice pulse2"},
        {area_track(".{ .parts = .{ .{} }, .lead_voice = .noise }"), "a part without its lead voice noise"},
        {area_track(one_part(".pulse1 = .{ " + notes({6}) + ", .repeat = true }")), "a part whose lead voice repeats"},
        {area_track(one_part(lead + ", .sample = .{ " + notes({6}) + " }")), "a part plays sample without extra voices"},
        {area_track(one_part(lead + ", .pulse3 = .{ .notes = .{} }")), "a part plays pulse3 without extra voices"},
        {".{ .gain = .{ 1, 1 }, .extra_voices = true, .tracks = .{ .areas = .{ " +
             one_part(lead + ", .pulse3 = .{ " + notes({6}) + " }, .saw = .{ " + notes({6}) + " }, .sample = .{ " +
                      notes({6}) + " }") +
             " } } }",
         ""},
        // zero-length runs
        {area_track(one_part(".pulse1 = .{ " + notes({0, 0, 0, 0, 6}) + " }")), ""},
        {area_track(one_part(".pulse1 = .{ " + notes({0, 0, 0, 0, 0, 6}) + " }")),
         "pulse1: more than 4 notes of 0 frames in a row"},
        {area_track(one_part(".pulse1 = .{ " + notes({6, 0, 0, 0, 0}) + " }")), ""},
        {area_track(one_part(lead + ", .noise = .{ " + notes({0, 0, 5, 0, 0, 0}) + ", .repeat = true }")),
         "noise: more than 4 notes of 0 frames in a row"},
        {area_track(one_part(lead + ", .noise = .{ " + notes({0, 0, 5, 0, 0}) + ", .repeat = true }")), ""},
        {area_track(one_part(".pulse1 = .{ .notes = .{ " +
                             repeat_list(".{ .frames = 6, .fast = 0 }", 5) + " } }")),
         "pulse1: more than 4 notes of 0 frames in a row"},
        {area_track(one_part(".pulse1 = .{ .notes = .{ " +
                             repeat_list(".{ .frames = 0, .fast = 6 }", 4) + " .{ .frames = 1, .fast = 1 } } }")),
         ""},
        // repeating voices need a note that lasts
        {area_track(one_part(lead + ", .noise = .{ .notes = .{ .{ .frames = 4, .fast = 0 } }, .repeat = true }")),
         "a repeating noise without a note that lasts"},
        {area_track(one_part(lead + ", .triangle = .{ .notes = .{}, .repeat = true }")),
         "a repeating triangle without a note that lasts"},
        {area_track(one_part(lead + ", .triangle = .{ " + notes({0, 1}) + ", .repeat = true }")), ""},
        // note envelopes, compared byte for byte
        {bank(".envelopes = .{ .{ .name = \"tune\", .controls = \"A\" } }, .tracks = .{ .areas = .{ " +
              one_part(".pulse1 = .{ .notes = .{ .{ .frames = 1, .fast = 1, .envelope = \"Tune\" } } }") + " } }"),
         "a note of pulse1 names envelope \"Tune\", not there"},
        {bank(".envelopes = .{ .{ .name = \"tune\", .controls = \"A\" } }, .tracks = .{ .areas = .{ " +
              one_part(".pulse1 = .{ .notes = .{ .{ .frames = 1, .fast = 1, .envelope = \"tune\" } } }") + " } }"),
         ""},
    });
}

// The first broken rule decides: rules in their order, effects and envelopes in file order,
// voices in voice order, parts in order, then the named tracks from death to invincible and
// the area tracks.
TEST(CheckSoundBank, TheFirstBrokenRuleDecides) {
    // Two faults in one part: pulse2 names an envelope that is not there, and sample plays without
    // extra voices. pulse2 comes earlier in voice order, so its message must win.
    const std::string two_bad_voices =
        one_part(lead + ", .pulse2 = .{ .notes = .{ .{ .frames = 1, .fast = 1, .envelope = \"gone\" } } }, .sample = .{ " +
                 notes({6}) + " }");
    // This track and the next fail with different messages, so a bank holding both shows which
    // track was checked first.
    const std::string lacks_lead = one_part(lead, "noise");
    const std::string no_parts = ".{ .parts = .{}, .lead_voice = .pulse1 }";
    // Each row breaks two rules and expects the earlier one. Together they fix the order triggers,
    // effects, gain, envelopes, stop writes, samples, with the gain ahead of the tracks. An effect
    // is checked completely before the next: "a" with 9 writes is reported before "b" on saw.
    // Parts work the same way, so a zero run in the first part comes before a missing lead in the
    // second. The place in the text does not matter for named tracks: `death` is reported although
    // `areas` is written before it.
    expect_rows({
        {bank(".effects = .{ " + effect("x", "saw", ".{}") +
              " }, .triggers = .{ .{ .trigger = .coin, .effects = .{ \"y\" } } }"),
         "trigger coin names effect \"y\", not there"},
        {bank(".effects = .{ " + effect("a", "pulse1", ".{ " + writes(9) + " }") + ", " + effect("b", "saw", ".{}") + " }"),
         "effect \"a\": more than 8 writes a frame"},
        {bank(".effects = .{ " + effect("a", "saw", ".{ " + writes(9) + " }") + " }"), "effect \"a\" plays on saw"},
        {".{ .gain = .{ 0, 1 }, .envelopes = .{ .{ .name = \"e\", .controls = \"\" } } }", "a gain of 0/1"},
        {".{ .gain = .{ 0, 1 }, .effects = .{ " + effect("a", "pulse1", ".{}") + " } }", "effect \"a\" has no frames"},
        {bank(".envelopes = .{ .{ .name = \"e\", .controls = \"\" } }, .stop = .{ " +
              repeat_list(".{ .voice = .pulse1, .write = .silence }", 9) + " }"),
         "envelope \"e\" has no controls"},
        {bank(".stop = .{ " + repeat_list(".{ .voice = .pulse1, .write = .silence }", 9) + " }, .samples = .{ " +
              repeat_list("\"s.wav\"", 257) + " }"),
         "9 stop writes, more than 8"},
        {".{ .gain = .{ 0, 1 }, .tracks = .{ .death = " + no_parts + " } }", "a gain of 0/1"},
        {area_track(".{ .parts = .{ .{} }, .loop = 1, .lead_voice = .pulse1 }"), "a track loops to part 1 of 1"},
        {area_track(two_bad_voices), "a note of pulse2 names envelope \"gone\", not there"},
        {area_track(".{ .parts = .{ .{ " + lead + " }, .{ .pulse2 = .{ .notes = .{} } } }, .lead_voice = .pulse1 }"),
         "a part without its lead voice pulse1"},
        {area_track(".{ .parts = .{ .{ " + lead + ", .noise = .{ " + notes({0, 0, 0, 0, 0}) +
                    " } }, .{ .pulse2 = .{ .notes = .{} } } }, .lead_voice = .pulse1 }"),
         "noise: more than 4 notes of 0 frames in a row"},
        {bank(".tracks = .{ .areas = .{ " + lacks_lead + " }, .death = " + no_parts + " }"), "a track without parts"},
        {bank(".tracks = .{ .invincible = " + lacks_lead + ", .hurry = " + no_parts + " }"), "a track without parts"},
        {bank(".tracks = .{ .victory = " + lacks_lead + ", .hurry = " + no_parts + " }"),
         "a part without its lead voice noise"},
        {bank(".tracks = .{ .areas = .{ " + one_part(lead) + ", " + lacks_lead + " } }"),
         "a part without its lead voice noise"},
    });
}

// The game waits for the end of the death track before a life is lost and for the end of
// the level-clear track before the next level, so neither may loop; the others may.
TEST(CheckSoundBank, RefusesAWaitedForTrackThatLoops) {
    // `loop` is the part to go back to, so 0 is a real loop to the first part. A track that ends
    // leaves the field out.
    const std::string looping = ".{ .parts = .{ .{ " + lead + " } }, .loop = 0, .lead_voice = .pulse1 }";
    // The third row lets every other kind of track loop at once, so widening the rule to another
    // kind would fail it.
    expect_rows({
        {bank(".tracks = .{ .death = " + looping + " }"), "track death loops, but the game waits for its end"},
        {bank(".tracks = .{ .level_clear = " + looping + " }"),
         "track level_clear loops, but the game waits for its end"},
        {bank(".tracks = .{ .game_over = " + looping + ", .castle_clear = " + looping + ", .victory = " + looping +
              ", .hurry = " + looping + ", .invincible = " + looping + ", .areas = .{ " + looping + " } }"),
         ""},
        {bank(".tracks = .{ .death = " + one_part(lead) + ", .level_clear = " + one_part(lead) + " }"), ""},
        // the track's own rules come first
        {bank(".tracks = .{ .death = .{ .parts = .{ .{} }, .loop = 0, .lead_voice = .pulse1 } }"),
         "a part without its lead voice pulse1"},
    });
}

// Counts beyond the sequencer's 16-bit counters and indices: an effect that could never
// end, a part that could never end, an index that would point at another effect or envelope.
TEST(CheckSoundBank, RefusesCountsBeyondTheSequencersIndices) {
    // Text for banks this large would be slow to write and parse, so the structures are filled
    // directly. All the effects share the name "e", which the check allows, and their frames hold
    // no writes, so nothing but the counts can be refused.
    auto with_effects = [](size_t count, size_t frames) {
        SoundBank b;
        b.gain = {1, 1};
        b.effects.assign(count, Effect{"e", Voice::pulse1, 0, false, std::vector<EffectFrame>(frames)});
        return b;
    };
    // The two limits differ by one because an index and a count use 16 bits differently. 65536
    // effects have the indices 0 to 65535, which all fit. A count of 65536 frames would not fit
    // and would wrap to 0, so frames stop at 65535.
    EXPECT_EQ(verdict(with_effects(65536, 1)), "");
    EXPECT_EQ(verdict(with_effects(65537, 1)), "65537 effects, more than 65536");
    EXPECT_EQ(verdict(with_effects(1, 65535)), "");
    EXPECT_EQ(verdict(with_effects(1, 65536)), "effect \"e\": more than 65535 frames");

    SoundBank envelopes;
    envelopes.gain = {1, 1};
    envelopes.envelopes.assign(65536, Envelope{"e", "A"});
    EXPECT_EQ(verdict(envelopes), "");
    // The envelope limit is one of indices as well: the entry added here would have index 65536,
    // which wraps to 0 and would name the first envelope.
    envelopes.envelopes.push_back(Envelope{"f", "A"});
    EXPECT_EQ(verdict(envelopes), "65537 envelopes, more than 65536");

    auto with_track = [](size_t parts, size_t notes) {
        SoundBank b;
        b.gain = {1, 1};
        Track t;
        t.lead_voice = Voice::pulse1;
        Part p;
        Note note;
        // One frame at both tempos keeps the long lists clear of the rule on runs of zero-length
        // notes, so the number of notes is the only thing tested.
        note.frames = 1;
        note.fast = 1;
        p[Voice::pulse1] = VoicePart{std::vector<Note>(notes, note), false};
        t.parts.assign(parts, p);
        b.tracks.areas.push_back(std::move(t));
        return b;
    };
    // Parts are addressed by index, so 65536 of them pass. Notes are held to a count, so 65535 is
    // the most a voice may have.
    EXPECT_EQ(verdict(with_track(65536, 1)), "");
    EXPECT_EQ(verdict(with_track(65537, 1)), "a track of 65537 parts, more than 65536");
    EXPECT_EQ(verdict(with_track(1, 65535)), "");
    EXPECT_EQ(verdict(with_track(1, 65536)), "pulse1: more than 65535 notes");
}

// The message goes into the load's problem record behind the file's name, unless the
// record holds an earlier problem: the first one stays.
TEST(CheckSoundBank, TheProblemNamesTheFileAndTheFirstStays) {
    const SoundBank b = read(".{ .gain = .{ 0, 5 } }");
    Problem problem;
    EXPECT_EQ(check_sound_bank(b, "sounds/bank.zon", problem), fail(Error::BadPack));
    EXPECT_EQ(problem.text, "sounds/bank.zon: a gain of 0/5");
    // This bank is broken too, with a gain of 1/0. The call must still return the error even
    // though its own message is dropped, so a caller has to go by the status and not by a change
    // in the record.
    EXPECT_EQ(check_sound_bank(read(".{ .gain = .{ 1, 0 } }"), "other.zon", problem), fail(Error::BadPack));
    EXPECT_EQ(problem.text, "sounds/bank.zon: a gain of 0/5");
}

TEST(CheckSoundTrack, HoldsOneTrack) {
    // The first area track names saw as its lead but has only pulse1, and the second is sound. The
    // check judges just the track it is given, so the second passes although the same bank holds a
    // broken one.
    const SoundBank b = read(bank(".tracks = .{ .areas = .{ " + one_part(lead, "saw") + ", " + one_part(lead) + " } }"));
    Problem problem;
    EXPECT_EQ(check_sound_track(b, b.tracks.areas[0], "sound.zon", problem), fail(Error::BadPack));
    EXPECT_EQ(problem.text, "sound.zon: a part without its lead voice saw");
    // A second record is needed because the first already holds a problem and would stay set
    // whatever the next check found.
    Problem none;
    EXPECT_TRUE(check_sound_track(b, b.tracks.areas[1], "sound.zon", none));
    EXPECT_FALSE(none.set);
}

TEST(CheckAreaTrack, AnAreasTrackMustBeBelowTheNumberOfAreaTracks) {
    const SoundBank three = read(bank(".tracks = .{ .areas = .{ " + one_part(lead) + ", " + one_part(lead) + ", " +
                                      one_part(lead) + " } }"));
    // A bank of nothing but its gain has no area tracks, so even track 0 is out of range for it.
    const SoundBank none = read(bank(""));
    struct Row {
        const SoundBank* bank;
        std::optional<uint16_t> track;
        std::string problem;  // "" when the area passes
    };
    // Track numbers start at 0, so with three tracks 2 is the last valid one and 3 is the first
    // refused. An area without a track passes against any bank, including one that has no tracks.
    const Row rows[] = {
        {&three, 3, "area-2.zon: track 3, the sound has 3"},
        {&three, 65535, "area-2.zon: track 65535, the sound has 3"},
        {&three, 2, ""},
        {&three, std::nullopt, ""},
        {&none, 0, "area-2.zon: track 0, the sound has 0"},
        {&none, std::nullopt, ""},
    };
    for (const Row& row : rows) {
        Problem problem;
        Status s = check_area_track(problem, *row.bank, "area-2.zon", row.track);
        EXPECT_EQ(s.has_value(), row.problem.empty()) << row.problem;
        if (!s) {
            EXPECT_EQ(s.error(), Error::BadPack);
        }
        // This runs for passing rows as well, where the empty string shows that the check wrote
        // nothing to the record.
        EXPECT_EQ(problem.text, row.problem);
    }
}

}
}
