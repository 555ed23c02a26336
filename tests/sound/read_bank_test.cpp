/*
 * Feeds ZON texts held in string literals to the sound bank reader and writer, and compares what
 * comes back with exact problem texts, notes or records built by hand. A row with a broken rule
 * goes through unmark, which splits it into clean text and an expected position, and then through
 * expect_problem, which reads that text and checks the whole problem string. The text small_bank
 * and the function expected_small_bank describe one bank in two forms, so a change to either needs
 * the same change in the other. Both the reading test and the write-and-read-back test rest on
 * that pair. Each test makes its own banks and diagnostics, so the tests can run in any order.
 */
#include "sound/read_bank.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vorlanth::sound {
namespace {

// A row's text marks the place of its problem with '^', which no row uses otherwise; the
// mark is taken out before reading and turned into the line and column of the problem text.
struct Marked {
    std::string text;
    // Stays empty when the text has no mark, which expect_problem takes as a mistake in the row
    // itself.
    std::string place;  // "<line>:<col>"
};

Marked unmark(std::string_view marked) {
    Marked m;
    uint32_t line = 1;
    uint32_t column = 1;
    bool found = false;
    for (char c : marked) {
        if (c == '^') {
            m.place = std::to_string(line) + ":" + std::to_string(column);
            found = true;
            // Skipping the rest of the loop keeps the mark out of the text and gives it no width,
            // so the place is that of the character that follows it.
            continue;
        }
        m.text += c;
        // Counting stops at the mark, because nothing after it can change the place. The copying
        // above goes on to the end.
        if (!found) {
            if (c == '\n') {
                ++line;
                // The newline belongs to the line it ends, so the first character after it is
                // column 1.
                column = 1;
            } else {
                ++column;
            }
        }
    }
    return m;
}

struct ProblemRow {
    // Exactly one mark is expected. It stands before the opening brace of a record, after the dot
    // of a field name or enum literal, and before the first character of a number or string.
    std::string_view text;     // the whole file, with '^' at the problem
    // Compared in full, without the file name, the position, the word "error" or the closing
    // newline, which expect_problem adds around it.
    std::string_view message;  // the problem's message
};

// An ASSERT that fails here leaves just this function and not the test that called it, so the
// caller's loop goes on and one run shows all the rows that are wrong. The row's text is added to
// most messages because the loop gives no other hint of which row failed.
void expect_problem(const ProblemRow& row) {
    const Marked m = unmark(row.text);
    // Without this check a row whose mark was forgotten would fail later with a confusing
    // difference in the position.
    ASSERT_FALSE(m.place.empty()) << row.text;
    Problem problem;
    Result<SoundBank> bank = read_sound_bank(m.text, "sound.zon", problem);
    ASSERT_FALSE(bank.has_value()) << row.text;
    // The broken rules in both tables come out of read_sound_bank as this one error. What sets
    // them apart is the problem text alone.
    EXPECT_EQ(bank.error(), Error::BadPack) << row.text;
    EXPECT_TRUE(problem.set);
    // An exact comparison of the whole string, so an extra line such as a note, or a second
    // problem, would fail it too. For the row "^5" the expected text is "sound.zon: 1:1: error:
    // expected struct" and a newline.
    EXPECT_EQ(problem.text, "sound.zon: " + m.place + ": error: " + std::string(row.message) + "\n") << row.text;
}

// Every reading problem of the bank's own records, one broken rule a line.
TEST(ReadSoundBank, RefusesEachBrokenRuleOfTheBankRecords) {
    // Some rows break two rules at once and so fix which one wins. An unknown field is reported
    // ahead of a missing one: the effect with .loudness has no frames either. Of two unknown
    // fields the first in the text is named, and of several missing fields the first in the
    // record's own order, so an empty stop record reports voice and not write. A field given twice
    // is marked at its first use.
    const ProblemRow rows[] = {
        // the file and the top record
        {".^{}", "missing required field gain"},
        {"^5", "expected struct"},
        {".^{ 1, 2 }", "expected struct"},
        {".{ .gain = .{ 1, 1 }, .^volume = 1, .loudness = 2 }", "unexpected field 'volume'"},
        {".{ .gain = .{ 1, 1 },\n  .^volume = 1 }", "unexpected field 'volume'"},
        {".{ .^gain = .{ 1, 1 }, .gain = .{ 1, 1 } }", "duplicate struct field name"},
        // gain
        {".{ .gain = .^{ 8 } }", "missing tuple field with index 1"},
        {".{ .gain = .^{} }", "missing tuple field with index 0"},
        {".{ .gain = .{ 8, 5, ^1 } }", "index 2 outside of tuple length 2"},
        {".{ .gain = ^8 }", "expected tuple"},
        {".{ .gain = .{ ^\"8\", 5 } }", "expected type 'i64'"},
        {".{ .gain = .{ 8, ^0x1_0000_0000_0000_0000 } }", "type 'i64' cannot represent value"},
        {".{ .gain = .{ 8, ^1.5 } }", "type 'i64' cannot represent value"},
        // extra_voices and samples
        {".{ .gain = .{ 1, 1 }, .extra_voices = ^1 }", "expected type 'bool'"},
        {".{ .gain = .{ 1, 1 }, .samples = ^\"a.wav\" }", "expected array"},
        {".{ .gain = .{ 1, 1 }, .samples = .{ ^5 } }", "expected string"},
        {".{ .gain = .{ 1, 1 }, .samples = .{ .{ 0x61, ^256 } } }", "type 'u8' cannot represent value"},
        {".{ .gain = .{ 1, 1 }, .samples = .{ .{ 0x61, ^true } } }", "expected type 'u8'"},
        // effects
        {".{ .gain = .{ 1, 1 }, .effects = ^5 }", "expected array"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ ^5 } }", "expected struct"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .^{ .rank = 1, .frames = .{} } } }", "missing required field name"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .^{ .name = \"a\", .rank = 1, .frames = .{} } } }",
         "missing required field voice"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .^{ .name = \"a\", .voice = .pulse1, .frames = .{} } } }",
         "missing required field rank"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .^{ .name = \"a\", .voice = .pulse1, .rank = 1 } } }",
         "missing required field frames"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .pulse1, .rank = 1, .^loudness = 1 } } }",
         "unexpected field 'loudness'"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = ^7, .voice = .pulse1, .rank = 1, .frames = .{} } } }",
         "expected string"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .^pulse5, .rank = 1, .frames = .{} } } }",
         "unexpected enum literal 'pulse5'"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = ^0, .rank = 1, .frames = .{} } } }",
         "expected enum literal"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = ^null, .frames = .{} } } }",
         "expected type 'u8'"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = ^256, .frames = .{} } } }",
         "type 'u8' cannot represent value"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .keep = ^1, .frames = .{} } } }",
         "expected type 'bool'"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = ^1 } } }",
         "expected array"},
        // a frame is a list of writes
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = .{ .^{ .control = 0x30 } } } } }",
         "expected array"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = .{ .{ .{ .control = ^256 } } } } } }",
         "type 'u8' cannot represent value"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = .{ .{ .{ .control = ^\"x\" } } } } } }",
         "expected type 'u8'"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = .{ .{ .{ .silence = ^0 } } } } } }",
         "expected type 'void'"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = .{ .{ .{ .silence_all = .^x } } } } } }",
         "expected type 'void'"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = .{ .{ .^control } } } } }",
         "expected union"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = .{ .{ .^{ .control = 1, .low = 2 } } } } } }",
         "expected union"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = .{ .{ .^{} } } } } }",
         "expected union"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = .{ .{ ^5 } } } } }",
         "expected union"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = .{ .{ ^\"control\" } } } } }",
         "expected union"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = .{ .{ .{ .^volume = 1 } } } } } }",
         "unexpected field 'volume'"},
        {".{ .gain = .{ 1, 1 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 1, .frames = .{ .{ .^volume } } } } }",
         "unexpected field 'volume'"},
        // triggers
        {".{ .gain = .{ 1, 1 }, .triggers = .{ .^{ .effects = .{ \"bump\" } } } }", "missing required field trigger"},
        {".{ .gain = .{ 1, 1 }, .triggers = .{ .^{ .trigger = .coin } } }", "missing required field effects"},
        {".{ .gain = .{ 1, 1 }, .triggers = .{ .{ .trigger = .^coins, .effects = .{} } } }",
         "unexpected enum literal 'coins'"},
        {".{ .gain = .{ 1, 1 }, .triggers = .{ .{ .trigger = .coin, .effects = ^\"bump\" } } }", "expected array"},
        {".{ .gain = .{ 1, 1 }, .triggers = .{ .{ .trigger = .coin, .effects = .{ .^bump } } } }", "expected string"},
        {".{ .gain = .{ 1, 1 }, .triggers = .{ .{ .trigger = .coin, .effects = .{}, .^effect = .{} } } }",
         "unexpected field 'effect'"},
        // envelopes
        {".{ .gain = .{ 1, 1 }, .envelopes = .{ .^{ .controls = \"A\" } } }", "missing required field name"},
        {".{ .gain = .{ 1, 1 }, .envelopes = .{ .^{ .name = \"e\" } } }", "missing required field controls"},
        {".{ .gain = .{ 1, 1 }, .envelopes = .{ .{ .name = \"e\", .controls = ^5 } } }", "expected string"},
        {".{ .gain = .{ 1, 1 }, .envelopes = .{ .{ .name = \"e\", .controls = .{ ^300 } } } }",
         "type 'u8' cannot represent value"},
        {".{ .gain = .{ 1, 1 }, .envelopes = .{ .{ .name = \"e\", .controls = \"A\", .^steps = 1 } } }",
         "unexpected field 'steps'"},
        // stop writes
        {".{ .gain = .{ 1, 1 }, .stop = .{ .^{ .voice = .pulse1 } } }", "missing required field write"},
        {".{ .gain = .{ 1, 1 }, .stop = .{ .^{} } }", "missing required field voice"},
        {".{ .gain = .{ 1, 1 }, .stop = .{ .{ .voice = .pulse1, .write = ^5 } } }", "expected union"},
        {".{ .gain = .{ 1, 1 }, .stop = .{ .{ .voice = .^bass, .write = .silence } } }",
         "unexpected enum literal 'bass'"},
        {".{ .gain = .{ 1, 1 }, .stop = .{ .{ .voice = .pulse1, .write = .^mute } } }", "unexpected field 'mute'"},
    };
    // Rows are independent, as each gets its own Problem inside expect_problem.
    for (const ProblemRow& row : rows) expect_problem(row);
}

// Every reading problem of the music records, one broken rule a line.
TEST(ReadSoundBank, RefusesEachBrokenRuleOfTheTrackRecords) {
    // Numbers sit just past the end of their type: 128 for u7, whose top is 127, 256 for u8, and
    // 65536 for u16. Null is a legal value for an optional field such as loop, but sample_level is
    // a plain u7 and refuses it, and an element of areas must be a struct even though death and
    // hurry may be null. An empty note reports frames first and fast once frames is there.
    const ProblemRow rows[] = {
        {".{ .gain = .{ 1, 1 }, .tracks = ^5 }", "expected struct"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .death = .^{} } }", "missing required field parts"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .death = ^5 } }", "expected optional struct"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .^intro = .{} } }", "unexpected field 'intro'"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .hurry = .^{ .parts = .{} } } }", "missing required field lead_voice"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .hurry = .^{ .lead_voice = .pulse1 } } }", "missing required field parts"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = ^5 } }", "expected array"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ ^5 } } }", "expected struct"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ ^null } } }", "expected struct"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .^{} } } }", "missing required field parts"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{}, .lead_voice = .pulse1, .^tempo = 1 } } } }",
         "unexpected field 'tempo'"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{}, .lead_voice = .pulse1, .sample_level = ^128 } } } }",
         "type 'u7' cannot represent value"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{}, .lead_voice = .pulse1, .sample_level = ^null } } } }",
         "expected type 'u7'"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{}, .lead_voice = .pulse1, .loop = ^70000 } } } }",
         "type 'u16' cannot represent value"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{}, .lead_voice = .pulse1, .loop = ^-1 } } } }",
         "type 'u16' cannot represent value"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{}, .lead_voice = .pulse1, .loop = .^first } } } }",
         "expected type '?u16'"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{}, .lead_voice = ^1 } } } }",
         "expected enum literal"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{}, .lead_voice = .^bass } } } }",
         "unexpected enum literal 'bass'"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = ^1, .lead_voice = .pulse1 } } } }",
         "expected array"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ ^1 }, .lead_voice = .pulse1 } } } }",
         "expected struct"},
        // parts and voice entries
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .pulse1 = .^{} } }, .lead_voice = .pulse1 } } } }",
         "missing required field notes"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .^bass = .{} } }, .lead_voice = .pulse1 } } } }",
         "unexpected field 'bass'"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .saw = ^5 } }, .lead_voice = .pulse1 } } } }",
         "expected optional struct"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = ^5 } } }, .lead_voice = .noise } } } }",
         "expected array"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{ ^5 } } } }, .lead_voice = .noise } } } }",
         "expected struct"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{}, .repeat = ^1 } } }, .lead_voice = .noise } } } }",
         "expected type 'bool'"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{}, .^again = true } } }, .lead_voice = .noise } } } }",
         "unexpected field 'again'"},
        // notes
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{ .^{ .fast = 4 } } } } }, .lead_voice = .noise } } } }",
         "missing required field frames"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{ .^{} } } } }, .lead_voice = .noise } } } }",
         "missing required field frames"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{ .^{ .frames = 6 } } } } }, .lead_voice = .noise } } } }",
         "missing required field fast"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{ .{ .frames = ^\"6\", .fast = 4 } } } } }, .lead_voice = .noise } } } }",
         "expected type 'u16'"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{ .{ .frames = 6, .fast = ^65536 } } } } }, .lead_voice = .noise } } } }",
         "type 'u16' cannot represent value"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{ .{ .frames = 6, .fast = 4, .control = ^256 } } } } }, .lead_voice = .noise } } } }",
         "type 'u8' cannot represent value"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{ .{ .frames = 6, .fast = 4, .each_sweep = ^true } } } } }, .lead_voice = .noise } } } }",
         "expected type '?u8'"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{ .{ .frames = 6, .fast = 4, .envelope = ^3 } } } } }, .lead_voice = .noise } } } }",
         "expected optional string"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{ .{ .frames = 6, .fast = 4, .^volume = 3 } } } } }, .lead_voice = .noise } } } }",
         "unexpected field 'volume'"},
    };
    for (const ProblemRow& row : rows) expect_problem(row);
}

// The note of an unexpected field or literal lists what the record or enum has, in order.
// It is not part of the problem text, so the rows read through the ZON reader's diagnostic.
TEST(ReadSoundBank, UnexpectedNamesCarryTheSupportedNames) {
    struct Row {
        std::string_view text;
        // The full message of the note. Adding, renaming or reordering a field or enum value
        // changes this text, so the row has to change with it.
        std::string_view note;
    };
    // Most rows leave out required fields, gain among them, to stay short. That works because the
    // reader meets the unknown name while going through the entries, before it complains of what
    // is missing. The voice names appear twice, once as enum literals in a stop write and once as
    // the field names of a part, and both lists must have the same order.
    const Row rows[] = {
        {".{ .volume = 1 }",
         "supported: 'gain', 'extra_voices', 'samples', 'effects', 'triggers', 'tracks', 'envelopes', 'stop'"},
        {".{ .effects = .{ .{ .x = 1 } } }", "supported: 'name', 'voice', 'rank', 'keep', 'frames'"},
        {".{ .triggers = .{ .{ .x = 1 } } }", "supported: 'trigger', 'effects'"},
        {".{ .envelopes = .{ .{ .x = 1 } } }", "supported: 'name', 'controls'"},
        {".{ .stop = .{ .{ .x = 1 } } }", "supported: 'voice', 'write'"},
        {".{ .stop = .{ .{ .voice = .pulse1, .write = .x } } }",
         "supported: 'control', 'sweep', 'low', 'high', 'silence', 'silence_all'"},
        {".{ .stop = .{ .{ .voice = .x } } }",
         "supported: 'pulse1', 'pulse2', 'triangle', 'noise', 'pulse3', 'pulse4', 'saw', 'sample'"},
        {".{ .triggers = .{ .{ .trigger = .x } } }",
         "supported: 'jump_small', 'jump_big', 'stomp', 'stroke', 'bump', 'fireball_burst', 'shell_wall', "
         "'kick', 'fireball_defeat', 'shell_defeat', 'invincible_defeat', 'shrink', 'pipe', 'fireball', "
         "'goal_pole', 'coin', 'time_tick', 'item_appears', 'vine_grows', 'power_up', 'extra_life', "
         "'cannon_shot', 'bullet_in', 'firework', 'boss_falls', 'brick_break', 'flame', 'bridge_piece', 'pause'"},
        {".{ .tracks = .{ .x = 1 } }",
         "supported: 'death', 'game_over', 'level_clear', 'castle_clear', 'victory', 'hurry', 'invincible', 'areas'"},
        {".{ .tracks = .{ .areas = .{ .{ .x = 1 } } } }", "supported: 'parts', 'loop', 'lead_voice', 'sample_level'"},
        {".{ .tracks = .{ .areas = .{ .{ .parts = .{ .{ .x = 1 } } } } } }",
         "supported: 'pulse1', 'pulse2', 'triangle', 'noise', 'pulse3', 'pulse4', 'saw', 'sample'"},
        {".{ .tracks = .{ .areas = .{ .{ .parts = .{ .{ .saw = .{ .x = 1 } } } } } } }", "supported: 'notes', 'repeat'"},
        {".{ .tracks = .{ .areas = .{ .{ .parts = .{ .{ .saw = .{ .notes = .{ .{ .x = 1 } } } } } } } } }",
         "supported: 'frames', 'fast', 'control', 'fast_control', 'sweep', 'low', 'high', 'envelope', 'each_sweep'"},
    };
    for (const Row& row : rows) {
        // Made anew for each row, so a note left by the row before cannot satisfy the checks
        // below.
        zon::Diagnostic diag;
        // Calls the general ZON reader directly, since read_sound_bank hands back a Problem and
        // the note is kept in the Diagnostic.
        Result<SoundBank> bank = zon::read_text<SoundBank>(row.text, diag);
        ASSERT_FALSE(bank.has_value()) << row.text;
        // Must come before the note is dereferenced on the next line. Unlike in expect_problem, a
        // failure here ends the whole test, and the rows after it are not tried.
        ASSERT_TRUE(diag.note.has_value()) << row.text;
        EXPECT_EQ(diag.note->message, row.note) << row.text;
    }
}

// Gain is the one field of the top record that has to be written. The others must come out equal
// to those of a default-made SoundBank, so this also ties the reader's idea of a left-out field to
// the defaults of the struct.
TEST(ReadSoundBank, AGainAloneReadsAsABankWithoutAnythingElse) {
    Problem problem;
    Result<SoundBank> bank = read_sound_bank(".{ .gain = .{ 1, 1 } }", "sound.zon", problem);
    ASSERT_TRUE(bank.has_value());
    SoundBank expected;
    expected.gain = {1, 1};
    EXPECT_EQ(*bank, expected);
    // A successful read leaves the problem unset, so a caller can tell the outcomes apart from it
    // as well as from the result.
    EXPECT_FALSE(problem.set);
}

// Forms that mean the same bank: fields in any order, null for a left-out optional, byte
// lists for strings, every integer form.
TEST(ReadSoundBank, EquivalentFormsReadTheSameBank) {
    struct Row {
        std::string_view a;
        std::string_view b;
    };
    // The less plain pairs: 'A' is the number 65, 2.0 is taken as the integer 2 because nothing is
    // lost, while 1.5 is refused in the table of broken rules, 0b11 is 3 and 0o17 is 15. An empty
    // .{} where a string is expected is the empty string, the same as a list of no bytes. Writing
    // a default out, such as repeat = false or sample_level = 0, must give the same record as
    // leaving it out.
    const Row rows[] = {
        {".{ .stop = .{ .{ .voice = .noise, .write = .silence_all } }, .gain = .{ 2, 3 } }",
         ".{ .gain = .{ 2, 3 }, .stop = .{ .{ .voice = .noise, .write = .silence_all } } }"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .death = null } }", ".{ .gain = .{ 1, 1 }, .tracks = .{} }"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{} }", ".{ .gain = .{ 1, 1 } }"},
        {".{ .gain = .{ 1, 1 }, .envelopes = .{ .{ .name = \"e\", .controls = \"ABC\" } } }",
         ".{ .gain = .{ 1, 1 }, .envelopes = .{ .{ .name = .{ 0x65 }, .controls = .{ 0x41, 0x42, 0x43 } } } }"},
        {".{ .gain = .{ 1, 1 }, .samples = .{ .{} } }", ".{ .gain = .{ 1, 1 }, .samples = .{ \"\" } }"},
        {".{ .gain = .{ 'A', 2.0 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 0b11, .frames = .{ .{ .{ .low = 0o17 } } } } } }",
         ".{ .gain = .{ 65, 2 }, .effects = .{ .{ .name = \"a\", .voice = .noise, .rank = 3, .frames = .{ .{ .{ .low = 15 } } } } } }"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{}, .repeat = false }, .pulse3 = null } }, .lead_voice = .noise, .loop = null, .sample_level = 0 } } } }",
         ".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{} } } }, .lead_voice = .noise } } } }"},
        {".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{ .{ .frames = 1, .fast = 1, .envelope = null, .control = null } } } } }, .lead_voice = .noise } } } }",
         ".{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .noise = .{ .notes = .{ .{ .frames = 1, .fast = 1 } } } } }, .lead_voice = .noise } } } }"},
    };
    for (const Row& row : rows) {
        // One for each side, so that a failure prints the problem of the text that caused it.
        Problem pa, pb;
        Result<SoundBank> a = read_sound_bank(row.a, "sound.zon", pa);
        Result<SoundBank> b = read_sound_bank(row.b, "sound.zon", pb);
        ASSERT_TRUE(a.has_value()) << row.a << "\n" << pa.text;
        ASSERT_TRUE(b.has_value()) << row.b << "\n" << pb.text;
        // Shows that the two forms agree with each other, not that either is right. The values
        // themselves are pinned by the test of the complete small bank.
        EXPECT_EQ(*a, *b) << row.a;
    }
}

// A raw literal, so the escapes in "\x9F\x9E" reach the ZON reader as typed and it has to decode
// them. The opening comment line and the trailing commas are part of the input and must be
// accepted too. The text mixes both string forms, bare and braced writes, an empty frame, an empty
// effects list, and optional fields both given and left out.
constexpr std::string_view small_bank = R"(// a complete small bank
.{
    .gain = .{ 3, 4 },
    .extra_voices = true,
    .samples = .{ "sample-0.wav", "kick.wav" },
    .effects = .{
        .{
            .name = "coin",
            .voice = .pulse2,
            .rank = 1,
            .frames = .{
                .{ .{ .control = 0x9F }, .{ .sweep = 0x08 }, .{ .low = 0x1C }, .{ .high = 0x09 } },
                .{},
                .{.silence},
            },
        },
        .{ .name = "pause", .voice = .pulse1, .rank = 0, .keep = true, .frames = .{ .{.silence_all} } },
    },
    .triggers = .{
        .{ .trigger = .bridge_piece, .effects = .{ "coin", "pause" } },
        .{ .trigger = .shell_wall, .effects = .{} },
    },
    .tracks = .{
        .death = .{
            .parts = .{ .{ .pulse1 = .{ .notes = .{ .{ .frames = 6, .fast = 4, .control = 0x30 } } } } },
            .lead_voice = .pulse1,
        },
        .hurry = .{
            .parts = .{
                .{ .triangle = .{ .notes = .{ .{ .frames = 0, .fast = 0, .control = 0 } } } },
            },
            .loop = 0,
            .lead_voice = .triangle,
            .sample_level = 127,
        },
        .areas = .{
            .{
                .parts = .{
                    .{
                        .pulse2 = .{ .notes = .{
                            .{ .frames = 6, .fast = 4, .sweep = 0x08, .low = 0x8E, .high = 0x08, .envelope = "tune" },
                        } },
                        .sample = .{
                            .notes = .{ .{ .frames = 12, .fast = 8, .control = 1, .fast_control = 2, .each_sweep = 3 } },
                            .repeat = true,
                        },
                    },
                },
                .lead_voice = .pulse2,
            },
        },
    },
    .envelopes = .{ .{ .name = "tune", .controls = "\x9F\x9E" }, .{ .name = "rest", .controls = .{ 0x30 } } },
    .stop = .{
        .{ .voice = .triangle, .write = .{ .control = 0 } },
        .{ .voice = .pulse1, .write = .silence },
    },
}
)";

// Sets just what differs from the defaults, so the fields not mentioned here check that the reader
// leaves them alone. Lists are in the order of the text, as the comparison depends on order.
SoundBank expected_small_bank() {
    SoundBank b;
    b.gain = {3, 4};
    b.extra_voices = true;
    b.samples = {"sample-0.wav", "kick.wav"};
    // The first effect has three frames, and the empty middle one must be kept as a frame with no
    // writes and not be dropped. A silence write has no value in the text and is stored with 0,
    // which the records here have to repeat to compare equal.
    b.effects = {
        Effect{"coin", Voice::pulse2, 1, false,
               {{{Register::control, 0x9F}, {Register::sweep, 0x08}, {Register::low, 0x1C}, {Register::high, 0x09}},
                {},
                {{Register::silence, 0}}}},
        Effect{"pause", Voice::pulse1, 0, true, {{{Register::silence_all, 0}}}},
    };
    b.triggers = {
        Trigger{SoundEvent::bridge_piece, {"coin", "pause"}},
        Trigger{SoundEvent::shell_wall, {}},
    };
    Note rest;
    rest.frames = 6;
    rest.fast = 4;
    rest.control = 0x30;
    Track death;
    // The part has to exist before it is indexed on the next line. The voices not assigned stay
    // absent, as they do when the text leaves them out.
    death.parts.resize(1);
    death.parts[0][Voice::pulse1] = VoicePart{{rest}, false};
    death.lead_voice = Voice::pulse1;
    b.tracks.death = death;

    // The text gives this note frames = 0 and fast = 0, and they are not set here because they
    // equal the defaults of Note.
    Note end;
    // Has to be set even though it is 0: control is optional, a note without it reads as null, and
    // null and 0 are different values.
    end.control = 0;
    Track hurry;
    hurry.parts.resize(1);
    hurry.parts[0][Voice::triangle] = VoicePart{{end}, false};
    // Zero is a real loop value and not the same as no loop. The death track and the area track
    // leave it unset, so both cases are covered.
    hurry.loop = 0;
    hurry.lead_voice = Voice::triangle;
    // The largest value the field takes, as 128 is refused in the table of broken track rules.
    hurry.sample_level = 127;
    b.tracks.hurry = hurry;

    // This note names an envelope and has no control, so control stays null in the record.
    Note tune;
    tune.frames = 6;
    tune.fast = 4;
    tune.sweep = 0x08;
    tune.low = 0x8E;
    tune.high = 0x08;
    tune.envelope = "tune";
    Note drum;
    drum.frames = 12;
    drum.fast = 8;
    drum.control = 1;
    drum.fast_control = 2;
    drum.each_sweep = 3;
    Track area;
    area.parts.resize(1);
    // Two voices share one part here. Just the second repeats, which would show up a repeat flag
    // given to the wrong voice.
    area.parts[0][Voice::pulse2] = VoicePart{{tune}, false};
    area.parts[0][Voice::sample] = VoicePart{{drum}, true};
    area.lead_voice = Voice::pulse2;
    b.tracks.areas = {area};

    // Here the C++ compiler decodes the escapes, while in small_bank the ZON reader does. A C++
    // hex escape takes in every hex digit that follows, so a byte written as a plain letter such
    // as A right after \x9F would be swallowed by it. "\x30" is the one byte that the text gives
    // as the list .{ 0x30 }.
    b.envelopes = {Envelope{"tune", "\x9F\x9E"}, Envelope{"rest", "\x30"}};
    b.stop = {StopWrite{Voice::triangle, {Register::control, 0}}, StopWrite{Voice::pulse1, {Register::silence, 0}}};
    return b;
}

TEST(ReadSoundBank, ACompleteSmallBankReadsToItsRecords) {
    Problem problem;
    Result<SoundBank> bank = read_sound_bank(small_bank, "sound.zon", problem);
    // Stops before the bank is dereferenced, and prints the problem so that a slip in the long
    // text can be found from its line and column.
    ASSERT_TRUE(bank.has_value()) << problem.text;
    const SoundBank expected = expected_small_bank();
    // Compared part by part first, so that a difference names its place.
    EXPECT_EQ(bank->gain, expected.gain);
    EXPECT_EQ(bank->extra_voices, expected.extra_voices);
    EXPECT_EQ(bank->samples, expected.samples);
    EXPECT_EQ(bank->effects, expected.effects);
    EXPECT_EQ(bank->triggers, expected.triggers);
    EXPECT_EQ(bank->tracks.death, expected.tracks.death);
    EXPECT_EQ(bank->tracks.hurry, expected.tracks.hurry);
    EXPECT_EQ(bank->tracks.areas, expected.tracks.areas);
    // Stands for the tracks that the text does not mention: they must be empty, not present with
    // no parts.
    EXPECT_FALSE(bank->tracks.game_over.has_value());
    EXPECT_EQ(bank->envelopes, expected.envelopes);
    EXPECT_EQ(bank->stop, expected.stop);
    // Catches what the comparisons above do not name, such as the remaining tracks or a field
    // added to the bank later.
    EXPECT_EQ(*bank, expected);
}

// The writer gives back what the reader takes: register writes in their two forms and the
// whole bank, defaults left out or written.
TEST(WriteSoundBank, WrittenBankReadsBackTheSame) {
    // The form depends on the register and not on the value: high with 0 is still written in
    // braces with its number, while the two silence writes are bare literals and their stored 0
    // does not appear. That matches the reader, which refuses .control without a value and
    // .silence with one. The text ends with a newline in both forms.
    EXPECT_EQ(zon::write_text(RegisterWrite{Register::control, 121}), ".{ .control = 121 }\n");
    EXPECT_EQ(zon::write_text(RegisterWrite{Register::high, 0}), ".{ .high = 0 }\n");
    EXPECT_EQ(zon::write_text(RegisterWrite{Register::silence, 0}), ".silence\n");
    EXPECT_EQ(zon::write_text(RegisterWrite{Register::silence_all, 0}), ".silence_all\n");

    const SoundBank bank = expected_small_bank();
    // Both settings must give text that reads back, so the reader has to take defaults and nulls
    // written out as well as fields left out.
    for (bool omit : {false, true}) {
        const std::string text = zon::write_text(bank, zon::WriteOptions{omit});
        Problem problem;
        Result<SoundBank> back = read_sound_bank(text, "sound.zon", problem);
        ASSERT_TRUE(back.has_value()) << problem.text << text;
        // Equality here also means that the envelope bytes 0x9F and 0x9E, which are not printable
        // ASCII, come through the writer's string form unchanged.
        EXPECT_EQ(*back, bank) << text;
    }
}

TEST(ReadSoundBank, OnlyTheFirstProblemIsReported) {
    Problem problem;
    Result<SoundBank> bank = read_sound_bank(".{\n  .gain = .{ 1 },\n  .volume = 1,\n}\n", "music.zon", problem);
    ASSERT_FALSE(bank.has_value());
    EXPECT_EQ(problem.text, "music.zon: 2:12: error: missing tuple field with index 1\n");
}

// Calls fail_missing_name directly on a parsed record, without reading a bank, to pin the node it
// points at and the error it returns.
TEST(ReadSoundBank, MissingNameIsReportedAtTheRecordsBrace) {
    const std::string_view text = ".{ .a = .{ .b = 1 } }";
    // The parse gets a diagnostic of its own that ends with the lambda, so whatever diag holds
    // afterwards was put there by fail_missing_name.
    Result<zon::Document> doc = [&] {
        zon::Diagnostic d;
        return zon::parse(text, d);
    }();
    ASSERT_TRUE(doc.has_value());
    zon::Diagnostic diag;
    zon::Reader r{*doc, diag};
    // The first entry of the top record is .a, and its value is the record .{ .b = 1 }, which has
    // no name field.
    const zon::NodeIndex inner = doc->entries_of(doc->root)[0].value;
    Status s = fail_missing_name(r, inner);
    ASSERT_FALSE(s.has_value());
    // At this level the error is ParseZon. The tests that go through read_sound_bank see BadPack
    // for the same kind of problem.
    EXPECT_EQ(s.error(), Error::ParseZon);
    EXPECT_EQ(diag.message, "missing required field name");
    // Offsets count from 0, unlike the columns in problem texts. The dot of the inner record is at
    // offset 8 and its brace at 9, which as a column would be 10.
    EXPECT_EQ(diag.offset, 9u);
}

}
}
