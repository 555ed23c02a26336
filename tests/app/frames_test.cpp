// Frames of the built-in pack written as PNG files into test-output/draw/ under the folder
// the test runs in, for people to look at (they are not compared).
#include "app/tools/save_png.hpp"
#include "app/output_at.hpp"
#include "builtin_game.hpp"
#include "draw/frame.hpp"
#include "draw/view.hpp"
#include "game/buttons.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace vorlanth::testing {
namespace {

TEST(BuiltinFrames, AreWrittenForPeopleToLookAt) {
    const std::filesystem::path out = std::filesystem::current_path() / "test-output" / "draw";
    std::filesystem::create_directories(out);
    auto frame = std::make_unique<draw::FrameBuffer>();
    // A failed ASSERT returns from this lambda alone, so the test is marked failed but the later
    // pictures are still drawn and tried.
    auto save = [&](const char* name) {
        const std::string path = (out / name).string();
        Result<CheckedOutput> output = output_at(path);
        ASSERT_TRUE(output);
        // Rows are packed at the frame's current width, so only the first width * frame_rows
        // pixels belong to this picture.
        ASSERT_TRUE(save_png(std::span<const uint32_t>(frame->pixels.data(), frame->width * draw::frame_rows),
                             static_cast<uint32_t>(frame->width), draw::frame_rows, output->target));
        // A drawn frame is never one colour.
        std::set<uint32_t> colours(frame->pixels.begin(), frame->pixels.begin() + frame->width * draw::frame_rows);
        EXPECT_GT(colours.size(), 3u) << name;
    };

    constexpr uint16_t right = button_right, running = button_run, jump = button_jump;
    // The first three pictures share this game, each run going on from where the last stopped, so
    // changing one step count alters the later pictures too.
    BuiltinGame one(1);
    draw::draw_frame(one.play, *frame, draw::no_blend);
    save("1-first-frame.png");
    one.run(0, 200);
    draw::draw_frame(one.play, *frame, draw::no_blend);
    save("2-level-1-1.png");
    one.run(right | running, 90);
    one.run(right | running | jump, 20);
    // Taken before the last single step, so that the blend has the states on both sides of it; it
    // must outlive the draw_frame call that gets its address.
    const draw::Snapshot before = draw::snapshot_game(*one.game, one.pack);
    one.run(right | running, 1);
    draw::draw_frame(one.play, *frame, draw::Blend{.snapshot = &before, .fraction = 32768, .on = true});
    save("3-running-blended.png");

    Settings wide;
    wide.view_two = View::wide;
    wide.wide = 560;
    wide.status = StatusStyle::modern;
    BuiltinGame two(2, wide);
    two.play.settings = wide;
    two.run(0, 200);
    // The second player's buttons sit eight bits above the first's, so both hold right.
    two.run(right | (right << 8), 60);
    draw::draw_frame(two.play, *frame, draw::no_blend);
    EXPECT_EQ(frame->width, 560u);
    save("4-two-players-wide-modern.png");
}

}
}
