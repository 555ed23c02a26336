#include "game/game.hpp"

#include "base/invariant.hpp"
#include "game/visit.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

// The Game's walk takes each of its members; the walks of the records in it are checked
// wherever a walk reaches them.
static_assert(check_walk<Game>());

const pack::Level& current_level(const Game& game, const pack::Pack& pack) {
    VORLANTH_ASSERT(game.level < pack.levels.size());
    return pack.levels[game.level];
}

const pack::Area& current_area(const Game& game, const pack::Pack& pack) {
    VORLANTH_ASSERT(game.area < pack.areas.size());
    return pack.areas[game.area];
}

void clear_game(Game& game, const NewGame& how) {
    // The level map and its cell marks are left: the next area load fills the part in use.
    game.area = 0;
    game.rows = 0;
    game.columns = 0;
    game.camera = Camera{};
    game.view_width = how.view_width;
    game.players.fill(Player{});
    game.player_count = how.players;
    game.out_counter = 0;
    game.next_serial = 0;
    game.sequencer = sound::Sequencer{};
    game.random = RandomState{};
    game.score = 0;
    game.coins = 0;
    game.lives = 0;
    game.level = 0;
    game.expert = how.expert;
    game.clock.reset();
    game.midpoint_reached = false;
    game.classic_lives = how.classic_lives;
    game.bonus_block = true;
    game.time_up = false;
    game.transition_frames = 0;
    game.transition = Transition{};
    game.paused = false;
    game.halted = false;
    clear_area_state(game);
    clear_step_state(game);
}

void clear_area_state(Game& game) {
    game.objects.fill(Object{});
    game.object_count = 0;
    game.bounce_count = 0;
    game.area_state = AreaState{};
    game.random.state = random_seed;
    game.frames_in_area = 0;
    game.clock_tick.reset();
    game.area_coins = 0;
    game.seen.reset();
    game.swarms = SwarmTable{};
}

void clear_step_state(Game& game) {
    game.camera.scrolled = 0;
    game.events.reset();
    sound::clear_queue(game.sound_queue);
    game.screen = GameScreen::none;
    game.in_transition = false;
    game.area_loaded = false;
}

}
