#include "game/step.hpp"

#include "game/blocks.hpp"
#include "game/boss.hpp"
#include "game/enemies.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "game/level_end.hpp"
#include "game/lives.hpp"
#include "game/object_table.hpp"
#include "game/objects.hpp"
#include "game/poses.hpp"
#include "game/sound_stage.hpp"
#include "game/stretches.hpp"
#include "game/water.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

namespace {

void keep_last_buttons(Game& game, uint16_t buttons) {
    for (size_t i = 0; i < game.player_count && i < max_players; ++i)
        game.players[i].last_buttons = buttons_of(buttons, i);
}

// The first player, in index order, in the goal or the castle mode.
Player* ending_player(Game& game) {
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        const PlayerMode m = mode_of(game.players[i]);
        if (m == PlayerMode::goal || m == PlayerMode::castle) return &game.players[i];
    }
    return nullptr;
}

// A press: the bit is set now and was clear in the player's previous step.
bool pressed(const Game& game, uint16_t buttons, size_t player, Buttons bit) {
    return (buttons_of(buttons, player) & bit) != 0 && (game.players[player].last_buttons & bit) == 0;
}

}

bool start_pressed(const Game& game, uint16_t buttons) {
    return (game.player_count >= 1 && pressed(game, buttons, 0, button_start)) ||
           (game.player_count >= 2 && pressed(game, buttons, 1, button_start));
}

void step_game(Game& game, const pack::Pack& pack, uint16_t buttons) {
    if (game.halted) return;

    clear_step_state(game);
    const bool has_sound = pack.sound.has_value();

    // A running transition instead of everything else; its steps silence the sound, but for
    // the game over screen's track.
    if (game.transition_frames > 0) {
        step_transition(game, pack, buttons);
        transition_sound(game, pack);
        keep_last_buttons(game, buttons);
        return;
    }

    // The pause toggle, then the paused path, where only the sequencer runs.
    if (start_pressed(game, buttons)) {
        game.paused = !game.paused;
        game.events = event_mask({Event::pause});
        if (has_sound) pause_sound(game, pack);
    }
    if (game.paused || has_event(game.events, Event::pause)) {
        if (has_sound) step_paused_sound(game, pack);
        keep_last_buttons(game, buttons);
        return;
    }

    // Blocks.
    count_coin_timers(game, pack);
    judge_conditional_cells(game, pack);
    count_bumps(game, pack);

    // Players and the camera.
    choose_followed_players(game, pack);
    run_player_stage(game, pack, buttons);
    check_midpoint(game, pack);
    if (in_water_area(game, pack)) update_bubbles(game, pack);
    check_stretches(game, pack);
    spawn_placements(game, pack);

    // Objects: each player's fireballs, the enemies meeting each other, every other
    // object, then the swarms and what they sent in this step.
    prepare_objects(game, pack);
    for (size_t i = 0; i < game.player_count && i < max_players; ++i)
        update_objects(game, pack, 0, static_cast<uint8_t>(i), ObjectPass::fireballs_of_player);
    collide_enemies(game, pack);
    update_objects(game, pack, 0, 0, ObjectPass::all_but_fireballs);
    remove_gone_objects(game);
    const size_t sent_from = game.object_count;
    send_swarms(game, pack);
    update_objects(game, pack, sent_from, 0, ObjectPass::all_but_fireballs);
    remove_gone_objects(game);

    if (Player* ending = ending_player(game); ending != nullptr && mode_of(*ending) == PlayerMode::castle) {
        run_castle_stage(game, pack, *ending, buttons_of(buttons, get_player_index(game, *ending)));
        // The castle's first step stops the swarms and clears the enemies.
        if (const CastleMode* castle = mode_as<CastleMode>(*ending); castle != nullptr && castle->state == 0 && castle->frames == 1)
            stop_swarms_for_castle(game);
    }
    run_clock(game, pack);
    settle_deaths(game, pack);
    update_poses(game, pack);
    if (has_sound) run_sound_stage(game, pack);
    game.frames_in_area = saturating_increment(game.frames_in_area);
    keep_last_buttons(game, buttons);
}

}
