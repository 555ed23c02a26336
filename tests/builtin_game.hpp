#pragma once
// The built-in pack, a game started at its first level, stepped with held buttons.
#include "builtin_pack.hpp"
#include "game/game.hpp"
#include "game/step.hpp"
#include "play/play.hpp"

#include <memory>

namespace vorlanth::testing {

// (Or another pack's game, started at its first level, expert or not.)
struct BuiltinGame {
    const pack::Pack& pack;
    std::unique_ptr<game::Game> game = std::make_unique<game::Game>();
    Progress progress;
    play::Play play;

    explicit BuiltinGame(uint8_t players, Settings settings = {}) : BuiltinGame(builtin_pack(), players, settings) {}
    BuiltinGame(const pack::Pack& of, uint8_t players, Settings settings, bool expert = false) : pack(of) {
        progress.levels.resize(pack.levels.size());
        progress.expert_levels.resize(pack.levels.size());
        play = play::init_play(pack, *game, progress, {.settings = settings, .players = players});
        play::start_level(play, {.level = 0, .expert = expert});
        play.menu.open = false;
    }
    void run(uint16_t buttons, int steps) {
        for (int i = 0; i < steps; ++i) game::step_game(*game, pack, buttons);
    }
};

}
