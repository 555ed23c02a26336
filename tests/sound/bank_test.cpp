/*
 * Reads small sound banks from text and looks things up in them: effects and envelopes by name,
 * triggers by event and tracks by kind. A name lookup answers with an index or nullopt, the other
 * two with a pointer or null. Each bank stays in a local while its pointers are in use.
 */
#include "sound/bank.hpp"
#include "sound/read_bank.hpp"

#include <gtest/gtest.h>

namespace vorlanth::sound {
namespace {

// A bank that cannot be read fails the test with the reader's message, then becomes an empty bank,
// so the caller's lookups still have something to work on.
SoundBank read(std::string_view text) {
    Problem problem;
    Result<SoundBank> b = read_sound_bank(text, "sound.zon", problem);
    EXPECT_TRUE(b.has_value()) << problem.text;
    return b.value_or(SoundBank{});
}

// Names are found by exact bytes, the first in file order winning.
TEST(SoundBankLookups, FindTheFirstExactName) {
    const SoundBank b = read(R"(.{ .gain = .{ 1, 1 },
        .effects = .{
            .{ .name = "Coin", .voice = .pulse1, .rank = 0, .frames = .{ .{} } },
            .{ .name = "coin", .voice = .pulse2, .rank = 1, .frames = .{ .{} } },
            .{ .name = "coin", .voice = .noise, .rank = 2, .frames = .{ .{} } },
        },
        .envelopes = .{ .{ .name = "a", .controls = "1" }, .{ .name = "b", .controls = "2" }, .{ .name = "b", .controls = "3" } },
    })");
    // "Coin" at 0 differs in case and is passed over, and the second "coin" at 2 is never reached,
    // which leaves 1.
    EXPECT_EQ(find_effect(b, "coin"), std::optional<uint16_t>(1));
    EXPECT_EQ(find_effect(b, "Coin"), std::optional<uint16_t>(0));
    EXPECT_EQ(find_effect(b, "coin "), std::nullopt);
    EXPECT_EQ(find_effect(b, ""), std::nullopt);
    EXPECT_EQ(find_envelope(b, "b"), std::optional<uint16_t>(1));
    EXPECT_EQ(find_envelope(b, "c"), std::nullopt);
}

// An event plays its first trigger's list when it has a trigger (an empty one silences
// it), else the effect of its own name.
TEST(SoundBankLookups, AnEventsTriggerOrItsOwnName) {
    const SoundBank b = read(R"(.{ .gain = .{ 1, 1 },
        .triggers = .{
            .{ .trigger = .bridge_piece, .effects = .{ "cannon_shot", "brick_break" } },
            .{ .trigger = .shell_wall, .effects = .{} },
            .{ .trigger = .bridge_piece, .effects = .{ "later" } },
        },
    })");
    // The later entry for the same event is ignored as a whole: its "later" is not appended to the
    // first list.
    const Trigger* bridge = find_trigger(b, SoundEvent::bridge_piece);
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->effects, (std::vector<std::string>{"cannon_shot", "brick_break"}));
    // A trigger with an empty list must come back as a real pointer. Null would mean that there is
    // no trigger, and the event would then play the effect of its own name.
    const Trigger* wall = find_trigger(b, SoundEvent::shell_wall);
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(wall->effects.empty());
    EXPECT_EQ(find_trigger(b, SoundEvent::coin), nullptr);

    struct Row {
        SoundEvent event;
        uint8_t value;
        std::string_view name;
    };
    // These rows pin numbers along the enumeration. An event inserted before `coin`, for example,
    // would move it from 15 to 16 and fail here.
    const Row rows[] = {
        {SoundEvent::jump_small, 0, "jump_small"}, {SoundEvent::invincible_defeat, 10, "invincible_defeat"},
        {SoundEvent::coin, 15, "coin"},             {SoundEvent::extra_life, 20, "extra_life"},
        {SoundEvent::brick_break, 25, "brick_break"}, {SoundEvent::pause, 28, "pause"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(static_cast<uint8_t>(row.event), row.value);
        EXPECT_EQ(sound_event_name(row.event), row.name);
    }
}

TEST(SoundBankLookups, NamedTracksByKind) {
    const SoundBank b = read(R"(.{ .gain = .{ 1, 1 },
        .tracks = .{
            .hurry = .{ .parts = .{}, .lead_voice = .saw },
            .death = null,
            .areas = .{ .{ .parts = .{}, .lead_voice = .noise } },
        },
    })");
    ASSERT_NE(named_track(b.tracks, TrackKind::hurry), nullptr);
    EXPECT_EQ(named_track(b.tracks, TrackKind::hurry)->lead_voice, Voice::saw);
    // `death` is written as null and the others are left out, and both read as no track. `area`
    // gives null too, although the bank has an area track: those are chosen by index, not by kind.
    for (TrackKind k : {TrackKind::death, TrackKind::game_over, TrackKind::level_clear, TrackKind::castle_clear,
                        TrackKind::victory, TrackKind::invincible, TrackKind::area})
        EXPECT_EQ(named_track(b.tracks, k), nullptr) << track_kind_name(k);
}

}
}
