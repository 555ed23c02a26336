#pragma once
// Play test fixtures: a play session (a pack built with the engine fixture, its Game and
// progress, and the Play on them), and the menu tests' pack of three levels in worlds
// 1, 2 and 2 on one flat area.
#include "game/fixture.hpp"
#include "play/play.hpp"

#include <memory>

namespace vorlanth::play::testing {

// A Play on a pack, with its Game and progress, after init_play. Held by pointer, so the
// Play's references stay put.
struct Session {
    pack::Pack pack;
    std::unique_ptr<game::Game> game = std::make_unique<game::Game>();
    Progress progress;
    Play play;
};

// A session after init_play only, with this many players: no level started, the title menu
// open.
inline std::unique_ptr<Session> new_session(pack::Pack pack, uint8_t players = 1) {
    auto s = std::make_unique<Session>();
    s->pack = std::move(pack);
    s->progress.levels.resize(s->pack.levels.size());
    s->progress.expert_levels.resize(s->pack.levels.size());
    s->play = init_play(s->pack, *s->game, s->progress, {.players = players});
    return s;
}

// A session on the pack, started at level 0 (start_level) with this many players.
inline std::unique_ptr<Session> start_session(pack::Pack pack, uint8_t players = 1, bool expert = false) {
    auto s = new_session(std::move(pack), players);
    start_level(s->play, {.level = 0, .expert = expert});
    return s;
}

// Three levels of worlds 1, 2 and 2 on one flat area, with an expert run when asked.
inline pack::Pack menu_pack(bool expert = true) {
    pack::Pack pack = game::testing::empty_pack();
    const uint16_t area = game::testing::add_area(pack, {
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "################",
        "################",
    });
    for (uint16_t world : {1, 2, 2}) {
        game::testing::add_level(pack, {area});
        pack.levels.back().world = world;
    }
    if (expert) pack.expert = pack::Expert{};
    return pack;
}

// A session on the menu pack after init_play: the title menu is open.
inline std::unique_ptr<Session> menu_session(bool expert = true) { return new_session(menu_pack(expert)); }

}
