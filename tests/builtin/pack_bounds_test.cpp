// The numbers of a pack that go into the engine's arithmetic with no rule of the area to
// hold them, tried at the ends of what the loader lets through: the built-in pack with one
// line changed is loaded and played from its first level with the figure in view (the
// updates, the drawing of every frame and the sound). Under the sanitizer build an
// overflow anywhere stops the test. One past a bound, the pack is refused with the loader's
// line; a number the engine holds at any 64-bit value is played at both ends of the range.
#include "builtin_game.hpp"
#include "builtin/members.hpp"
#include "draw/blend.hpp"
#include "draw/frame.hpp"
#include "game/game.hpp"
#include "pack/load.hpp"
#include "pack/members.hpp"
#include "pack/synth.hpp"
#include "params/check.hpp"
#include "play/play.hpp"
#include "play/play_step.hpp"
#include "sound/synth.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {
namespace {

using game::ObjectKind;

constexpr int64_t most = std::numeric_limits<int64_t>::max();
constexpr int64_t least = std::numeric_limits<int64_t>::min();
constexpr int64_t bound = static_cast<int64_t>(params::distance_bound);

// One number of a member. `with` takes the place of `anchor` (found once in the member),
// each "@" in it standing for the number.
struct Number {
    const char* what;
    const char* member;
    const char* anchor;
    const char* with;
    int64_t low;               // the least and the largest value that load
    int64_t high;
    const char* refused;       // the problem one past either end, "@" the number; none: no end
    bool expert = false;       // played in the expert run, where the hard values hold
    std::optional<ObjectKind> seen{};  // a figure the number belongs to, which comes into view
};

constexpr const char* placements = "    .placements = .{\n";

const std::vector<Number> numbers = {
    {"a swinging lift's centre", "area-0.zon", placements,
     "    .placements = .{\n        .{ .kind = .lift, .x = 300, .y = 160, .type = .swinging, .centre_y = @ },\n",
     -bound, bound, "area-0.zon: a lift with centre_y @, more than 1048576 pixels either way", false,
     ObjectKind::lift},
    {"a flying shell walker's centre", "area-0.zon", placements,
     "    .placements = .{\n        .{ .kind = .shell_walker, .x = 300, .y = 160, .flight = .vertical, .centre_y = @ },\n",
     -bound, bound, "area-0.zon: a shell_walker with centre_y @, more than 1048576 pixels either way", false,
     ObjectKind::shell_walker},
    // A checkpoint that nobody can pass puts its stretch in at once and shifts the lift.
    {"a lift's hard X, shifted by a stretch", "area-0.zon", placements,
     "    .checkpoints = .{ .{ .trigger_x = 0, .y = -1000, .from = 16, .to = 32 } },\n"
     "    .placements = .{\n        .{ .kind = .lift, .x = 300, .y = 160, .type = .swaying, .hard_x = @ },\n",
     -bound, bound, "area-0.zon: a lift with hard_x @, more than 1048576 pixels either way", true},
    {"the warp zone's text", "area-0.zon", "    .coin_left = 154,\n",
     "    .coin_left = 154,\n    .warp_zone = .{ .from = 0, .text_x = @, .numbers = .{ 1, 2, 3 }, .pipes = .{} },\n",
     -bound, bound, "area-0.zon: a warp zone with text_x @, more than 1048576 pixels either way"},
    // Held at any value: compared, never added to.
    {"a boss's chase", "area-0.zon", placements,
     "    .placements = .{\n        .{ .kind = .boss, .x = 300, .y = 160, .chase = @ },\n", least, most, nullptr,
     false, ObjectKind::boss},
    {"a camera hold", "area-0.zon", "    .coin_left = 154,\n", "    .coin_left = 154,\n    .camera_holds = .{@},\n",
     0, most, nullptr},
    {"a swarm's end", "area-0.zon", "    .coin_left = 154,\n",
     "    .coin_left = 154,\n    .swarms = .{ .{ .kind = .fish, .from = 0, .to = @ } },\n", 1, most, nullptr},
    {"a checkpoint's trigger", "area-0.zon", "    .coin_left = 154,\n",
     "    .coin_left = 154,\n    .checkpoints = .{ .{ .trigger_x = @, .y = 176, .from = 16, .to = 32 } },\n", least, 32,
     nullptr},
    {"a checkpoint's height", "area-0.zon", "    .coin_left = 154,\n",
     "    .coin_left = 154,\n    .checkpoints = .{ .{ .trigger_x = 0, .y = @, .from = 16, .to = 32 } },\n", least, most,
     nullptr},
    {"a picture's offsets and mirror", "looks.zon", ".dy = 16 }, // 0 s_stand",
     ".dx = @, .dy = @, .mirror_x = @ }, // 0 s_stand", least, most, nullptr},
    {"a walker's despawn sides", "params.zon", ".walker = .{ .left = 88, .right = 160 },",
     ".walker = .{ .left = @, .right = @ },", least, most, nullptr, false, ObjectKind::walker},
    {"the sound's gain", "sound.zon", ".gain = .{ 2, 1 },", ".gain = .{ @, 1 },", 1, most, nullptr},
    {"the sound's gain divisor", "sound.zon", ".gain = .{ 2, 1 },", ".gain = .{ 1, @ },", 1, most, nullptr},
};

std::string replaced(std::string text, std::string_view piece, std::string_view by) {
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + by.size()))
        text.replace(at, piece.size(), by);
    return text;
}

// The built-in pack with the number written in; none, with the problem, when it is refused.
struct Changed {
    std::string text;
    std::vector<pack::PackFile> files;
    std::optional<pack::Pack> pack;
    std::string problem;
};

std::unique_ptr<Changed> load_with(const Number& n, int64_t value) {
    auto c = std::make_unique<Changed>();
    c->files = pack::pack_files_of(builtin::members());
    for (pack::PackFile& f : c->files) {
        if (f.name != n.member) continue;
        const std::string original(reinterpret_cast<const char*>(f.data.data()), f.data.size());
        const size_t at = original.find(n.anchor);
        EXPECT_NE(at, std::string::npos) << n.what << ": the anchor is not in " << n.member;
        EXPECT_EQ(original.find(n.anchor, at + 1), std::string::npos) << n.what << ": the anchor is there twice";
        if (at == std::string::npos) return c;
        c->text = original;
        c->text.replace(at, std::string_view(n.anchor).size(), replaced(n.with, "@", std::to_string(value)));
        f.data = std::span(reinterpret_cast<const uint8_t*>(c->text.data()), c->text.size());
    }
    Problem problem;
    Result<pack::Pack> loaded = pack::load_pack(pack::source_of_table(c->files, problem));
    if (loaded) c->pack = std::move(*loaded);
    else c->problem = problem.text;
    return c;
}

// Plays the first level: right and running for most of it, a while to the left (mirrored
// pictures), each update drawn, blended and not, and its sound rendered. Gives whether a
// figure of `kind` was in the game at some update.
bool play_first_level(const pack::Pack& pack, bool expert, std::optional<ObjectKind> kind) {
    Settings settings;
    settings.view = View::wide;
    settings.wide = 560;
    testing::BuiltinGame started(pack, 1, settings, expert);
    play::Play& play = started.play;
    const std::unique_ptr<game::Game>& game = started.game;

    auto frame = std::make_unique<draw::FrameBuffer>();
    auto snapshot = std::make_unique<draw::Snapshot>();
    sound::Synth synth = pack::synth_for_pack(pack);
    std::array<float, 800> samples{};
    bool seen = false;
    for (int step = 0; step < 240; ++step) {
        *snapshot = draw::snapshot_game(*game, pack);
        const Buttons buttons = step >= 150 && step < 190 ? button_left : button_right | button_run;
        const play::PlayResult result = play::step_play(play, {.one = buttons});
        if (result.game_stepped) {
            sound::apply_sound_commands(synth, std::span(game->sound_queue.words).first(game->sound_queue.count));
            sound::render_synth(synth, samples);
        }
        draw::draw_frame(play, *frame, {.snapshot = snapshot.get(), .fraction = 1u << 15, .on = step % 2 == 0});
        for (size_t i = 0; i < game->object_count; ++i)
            seen = seen || (kind && game::kind_of(game->objects[i]) == *kind);
    }
    return seen;
}

TEST(PackBounds, EachNumberPlaysAtItsEndsAndIsRefusedPastThem) {
    for (const Number& n : numbers) {
        for (const int64_t value : {n.low, n.high}) {
            SCOPED_TRACE(std::string(n.what) + " at " + std::to_string(value));
            const std::unique_ptr<Changed> c = load_with(n, value);
            ASSERT_TRUE(c->pack) << c->problem;
            const bool seen = play_first_level(*c->pack, n.expert, n.seen);
            if (n.seen) {
                EXPECT_TRUE(seen) << "the figure never came into view";
            }
        }
        if (n.refused == nullptr) continue;
        for (const int64_t value : {n.low - 1, n.high + 1, least, most}) {
            SCOPED_TRACE(std::string(n.what) + " at " + std::to_string(value));
            const std::unique_ptr<Changed> c = load_with(n, value);
            EXPECT_FALSE(c->pack);
            EXPECT_EQ(c->problem, replaced(n.refused, "@", std::to_string(value)));
        }
    }
}

}
}
