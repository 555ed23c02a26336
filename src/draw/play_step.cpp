/*
 * Advances the game, or the menu lying over it, by one update. menu_open as it stands on entry
 * picks the path, so a menu opened during a step takes over at the next call. On the game path the
 * engine steps first, and the pause menu, the level progress and the title menu then follow from
 * the state it left. Both paths work on the one Play and tell the caller what to do through
 * PlayResult.
 */
#include "draw/play_step.hpp"

#include "game/game.hpp"
#include "game/play.hpp"
#include "game/step.hpp"
#include "pack/pack.hpp"

#include <vector>

namespace vorlanth::draw {

namespace {

// Player one fills the low byte, player two the high one: 0x01 and 0x80 give 0x8001.
uint16_t button_word(Buttons one, Buttons two) { return static_cast<uint16_t>(one | two << 8); }

void open_menu(game::Play& play, game::MenuScreen screen, bool over_game, Buttons held) {
    play.screen = screen;
    play.over_game = over_game;
    play.cursor = 0;
    play.world_choice = 0;
    play.held = held;
    play.capturing = false;
    play.capture_action = 0;
    play.controls_player = 0;
    play.menu_open = true;
}

std::vector<LevelRecord>& records_of(Progress& progress, bool expert) {
    return expert ? progress.expert_levels : progress.levels;
}

// The run that was timed ends: a clean run may set a best time (i), the game's level is
// reached (ii), the next run starts (iii) and the continue point follows (iv).
void finish_run(game::Play& play, bool best_and_continue) {
    const game::Game& g = *play.game;
    Progress& progress = *play.progress;
    game::LevelRun& run = play.run;
    if (best_and_continue && run.clean) {
        // The ended run's own mode picks the list, as the game may already be in the other one.
        std::vector<LevelRecord>& records = records_of(progress, run.expert);
        if (run.level < records.size()) {
            LevelRecord& r = records[run.level];
            // An equal time changes nothing, so it does not mark the progress as changed.
            if (!r.best || run.frames < *r.best) {
                r.best = run.frames;
                play.progress_changed = true;
            }
        }
    }
    std::vector<LevelRecord>& now = records_of(progress, g.expert);
    if (g.level < now.size() && !now[g.level].reached) {
        now[g.level].reached = true;
        play.progress_changed = true;
    }
    // Must come after the best time, which still needs the old run's level and frames.
    run = game::LevelRun{0, g.level, g.expert, true};
    if (best_and_continue && play.keep_continue) {
        progress.at = g.level;
        progress.at_expert = g.expert;
        play.progress_changed = true;
    }
}

void keep_level_progress(game::Play& play) {
    const game::Game& g = *play.game;
    game::LevelRun& run = play.run;
    // Tested first, since a halt may leave the level number unchanged and would then pass for a
    // run still going on.
    if (g.halted) {
        finish_run(play, true);
        if (!play.progress->beaten) {
            play.progress->beaten = true;
            play.progress_changed = true;
        }
    } else if (g.level == run.level && g.expert == run.expert) {
        if (g.transition_frames != 0 && (g.transition.kind == game::TransitionKind::game_over ||
                                         g.transition.kind == game::TransitionKind::retry_level))
            run.clean = false;
        // Transitions and pauses do not count towards the time.
        if (!g.in_transition && !g.paused) ++run.frames;
    } else if (g.level > run.level && g.expert == run.expert) {
        finish_run(play, true);
    } else {
        // A lower level or a change of mode: going from level 4 to 2 sets no best time and leaves
        // the continue point.
        finish_run(play, false);
    }
}

PlayResult step_game_path(game::Play& play, const PlayInput& input) {
    game::Game& g = *play.game;
    // Taken before Escape adds its start bit, so the menu sees only buttons really held.
    const Buttons both = input.one | input.two;
    Buttons one = input.one;
    // Escape gives player one a start edge, which toggles the pause.
    if (input.escape && g.transition_frames == 0 && !g.paused && (g.players[0].last_buttons & button_start) == 0)
        one |= button_start;
    game::step_game(g, *play.pack, button_word(one, input.two));
    if (g.paused) open_menu(play, game::MenuScreen::paused, true, both);
    keep_level_progress(play);
    if (g.halted) {
        open_menu(play, game::MenuScreen::title, false, both);
        return {.game_stepped = true, .reset_synth = true};
    }
    return {.game_stepped = true};
}

// The paused game is stepped with no buttons, so presses made in the menu do not reach it.
PlayResult step_menu_path(game::Play& play, const PlayInput& input) {
    play.held = input.one | input.two;
    if (play.over_game) {
        // The paused game only runs its sound.
        game::step_game(*play.game, *play.pack, 0);
        return {.game_stepped = true};
    }
    return {};
}

}

PlayResult step_play(game::Play& play, const PlayInput& input) {
    return play.menu_open ? step_menu_path(play, input) : step_game_path(play, input);
}

}
