#pragma once
// The built-in pack, a game started at its first level, stepped with held buttons.
#include "builtin/members.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "game/play.hpp"
#include "game/step.hpp"
#include "pack/load.hpp"
#include "pack/members.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorlanth::testing {

struct BuiltinGame {
    Problem problem;
    std::vector<pack::PackFile> files = pack::pack_files_of(builtin::members());
    pack::Pack pack;
    std::unique_ptr<game::Game> game = std::make_unique<game::Game>();
    Progress progress;
    game::Play play;

    explicit BuiltinGame(uint8_t players, Settings settings = {}) {
        auto loaded = pack::load_pack(pack::source_of_table(files, problem));
        EXPECT_TRUE(loaded) << problem.text;
        pack = std::move(*loaded);
        progress.levels.resize(pack.levels.size());
        progress.expert_levels.resize(pack.levels.size());
        play = game::init_play(pack, *game, progress, settings);
        play.players = players;
        game::start_level(play, 0, false);
        play.menu_open = false;
    }
    void run(uint16_t buttons, int steps) {
        for (int i = 0; i < steps; ++i) game::step_game(*game, pack, buttons);
    }
};

}
