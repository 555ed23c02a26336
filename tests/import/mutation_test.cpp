// The synthetic whole image with random bytes changed among those its presets wrote: the
// conversion gives a pack or an error, never a crash; a pack it gives is loaded as the
// program loads an imported one, and a pack that loads is played a while with random
// buttons (the play step, the sound words and the drawing).
#include "draw/frame.hpp"
#include "play/play_step.hpp"
#include "draw/target.hpp"
#include "fuzz_knobs.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "play/play.hpp"
#include "import/convert.hpp"
#include "pack/load.hpp"
#include "whole_image.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vorlanth::import {
namespace {

using vorlanth::testing::FuzzRandom;
using vorlanth::testing::fuzz_scale;
using vorlanth::testing::seed_note;

void play_a_while(const pack::Pack& pack, FuzzRandom& r, uint64_t steps) {
    if (pack.levels.empty()) return;
    auto game = std::make_unique<game::Game>();
    Progress progress;
    progress.levels.resize(pack.levels.size());
    progress.expert_levels.resize(pack.levels.size());
    play::Play play = play::init_play(pack, *game, progress, {.players = static_cast<uint8_t>(1 + r.below(2))});
    play::start_level(play, {.level = static_cast<uint16_t>(r.below(pack.levels.size())), .expert = false});
    auto frame = std::make_unique<draw::FrameBuffer>();
    Buttons held = 0;
    for (uint64_t step = 0; step < steps; ++step) {
        if (step % 20 == 0) held = static_cast<Buttons>(r.below(2) ? (button_right | (r.below(2) ? button_jump : 0)) : r.below(64));
        const play::PlayResult result = play::step_play(play, play::PlayInput{.one = held, .two = held});
        if (step % 8 == 0) draw::draw_frame(play, *frame, draw::no_blend);
        if (result.quit || (play.menu.open && step % 100 == 99))
            play::start_level(play, {.level = static_cast<uint16_t>(r.below(pack.levels.size())), .expert = false});
    }
}

TEST(MutatedImages, ConvertOrFailAndPlayWhatLoads) {
    const testing::TestRom base = testing::build_rom({"image"});
    std::vector<size_t> claimed;
    for (size_t i = 0; i < base.claimed_by.size(); ++i)
        if (base.claimed_by[i] != 0) claimed.push_back(i);
    ASSERT_FALSE(claimed.empty());
    FuzzRandom r(0x1A6E5);
    for (uint64_t round = 0; round < 40 * fuzz_scale(); ++round) {
        std::vector<uint8_t> bytes = base.bytes;
        for (size_t k = 1 + r.below(8); k > 0; --k) {
            const size_t at = r.below(8) == 0 ? r.below(bytes.size()) : claimed[r.below(claimed.size())];
            bytes[at] = static_cast<uint8_t>(r.below(3) == 0 ? bytes[at] ^ (1u << r.below(8)) : r.next());
        }
        const std::string what = "round " + std::to_string(round) + ", " + seed_note();
        Result<MemberFiles> files = convert_rom(bytes, "game");
        if (!files) continue;
        const std::vector<pack::PackFile> table = pack_files_of(*files);
        Problem problem;
        Result<pack::Pack> loaded = pack::load_pack(pack::source_of_table(table, problem));
        if (!loaded) {
            EXPECT_TRUE(problem.set && !problem.text.empty()) << what;
            continue;
        }
        play_a_while(*loaded, r, 600);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}
}
