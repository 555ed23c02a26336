#include "game/game.hpp"

#include "base/invariant.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

const pack::Level& current_level(const Game& game, const pack::Pack& pack) {
    VORLANTH_ASSERT(game.level < pack.levels.size());
    return pack.levels[game.level];
}

const pack::Area& current_area(const Game& game, const pack::Pack& pack) {
    VORLANTH_ASSERT(game.area < pack.areas.size());
    return pack.areas[game.area];
}

void clear_game(Game& game, const ClearedGame& start) {
    game.area = 0;
    game.rows = 0;
    game.columns = 0;
    // cells and cell_marks are left: the next area load fills the part in use.
    game.camera = Camera{};
    game.view_width = start.view_width;
    game.players.fill(Player{});
    game.player_count = start.player_count;
    game.out_counter = 0;
    game.objects.fill(Object{});
    game.object_count = 0;
    game.bounce_count = 0;
    game.next_serial = 0;
    game.placement_fates.fill(PlacementFate::waiting);
    game.placement_rearm.reset();
    game.placement_shift.fill(0);
    game.bumps.fill(Bump{});
    game.bump_count = 0;
    game.checkpoints.fill(CheckpointState{});
    game.checkpoint_count = 0;
    game.group_count = 0;
    game.group_missed = false;
    game.stretches.fill(Stretch{});
    game.stretch_count = 0;
    game.bubble_random = RandomState{};
    game.coin_timers.fill(CoinTimer{});
    game.coin_timer_count = 0;
    game.events.reset();
    game.sequencer = sound::Sequencer{};
    sound::clear_queue(game.sound_queue);
    game.random = RandomState{};
    game.frames_in_area = 0;
    game.score = 0;
    game.coins = 0;
    game.lives = 0;
    game.level = 0;
    game.expert = start.expert;
    game.clock.reset();
    game.clock_tick.reset();
    game.midpoint_reached = false;
    game.classic_lives = start.classic_lives;
    game.bonus_block = true;
    game.area_coins = 0;
    game.seen.reset();
    game.time_up = false;
    game.transition_frames = 0;
    game.transition = Transition{};
    game.swarm_active.reset();
    game.swarm_state.fill(SwarmState{});
    game.swarm_started.reset();
    game.screen = GameScreen::none;
    game.paused = false;
    game.halted = false;
    game.in_transition = false;
    game.area_loaded = false;
}

}
