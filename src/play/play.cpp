#include "play/play.hpp"

#include "game/game.hpp"
#include "game/level.hpp"
#include "pack/pack.hpp"
#include "play/menu.hpp"

#include <algorithm>
#include <vector>

namespace vorlanth::play {

namespace {

// A new game of the Play's in the normal run: its players, and the view width that they
// and the settings give. The Game takes its player count and view width from the Play
// here (and the view width again, at once, when a view option changes: apply_option).
game::NewGame new_game_of(const Play& play) {
    return {.players = play.players,
            .classic_lives = play.settings.classic_lives,
            .view_width = view_width(play.settings, play.players)};
}

}

Play init_play(const pack::Pack& pack, game::Game& game, Progress& progress, PlayStart start) {
    Play play;
    play.pack = &pack;
    play.game = &game;
    play.progress = &progress;
    play.saved_settings = start.saved ? std::move(*start.saved) : start.settings;
    play.settings = std::move(start.settings);
    play.message = std::move(start.message);
    play.bindings = start.bindings;
    play.max_scale = start.max_scale;
    play.window_options = start.window_options;
    play.players = start.players;
    // Every other field of a new Play is its starting value: the title menu open, nothing
    // changed, no level run.

    game::clear_game(game, new_game_of(play));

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

void record_continue_point(Play& play) {
    if (!play.keep_continue) return;
    Progress& progress = *play.progress;
    const uint16_t level = play.game->level;
    const bool expert = play.game->expert;
    if (play.continue_recorded && progress.at == level && progress.at_expert == expert) return;
    progress.at = level;
    progress.at_expert = expert;
    play.continue_recorded = true;
    play.progress_changed = true;
}

void begin_level_run(Play& play) {
    const game::Game& game = *play.game;
    play.menu = {};
    play.keep_continue = true;
    std::vector<LevelRecord>& records = game.expert ? play.progress->expert_levels : play.progress->levels;
    if (game.level < records.size() && !records[game.level].reached) {
        records[game.level].reached = true;
        play.progress_changed = true;
    }
    play.run = LevelRun{.frames = 0, .level = game.level, .expert = game.expert, .clean = true};
}

void start_level(Play& play, const LevelStart& start) {
    play.message.clear();
    game::NewGame how = new_game_of(play);
    how.expert = start.expert;
    game::start_new_game(*play.game, *play.pack, start.level, how);
    begin_level_run(play);
}

}
