#include "game/play.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

#include <algorithm>

namespace vorlanth::game {

Play init_play(const pack::Pack& pack, Game& game, Progress& progress, const Settings& settings) {
    Play play;
    play.pack = &pack;
    play.game = &game;
    play.progress = &progress;
    play.settings = settings;
    play.saved_settings = settings;
    // Every other field of a new Play is its starting value: the title menu open, one
    // player, the default bindings (the shell then puts in the settings' own).

    const uint16_t view_width = settings.view == View::wide ? settings.wide : 256;
    clear_game(game, 1, settings.classic_lives, view_width, false);

    // The distinct world numbers in the order the levels first use them, at most 64; the
    // walk stops at the 65th distinct number.
    for (const pack::Level& level : pack.levels) {
        const auto seen = play.worlds.begin() + static_cast<ptrdiff_t>(play.world_count);
        if (std::find(play.worlds.begin(), seen, level.world) != seen) continue;
        if (play.world_count == max_worlds) break;
        play.worlds[play.world_count++] = level.world;
    }
    return play;
}

}
