// The level end: the goal pole with its flag and points, the walk into the castle, the
// clock counted into points, the castle flag and fireworks; the axe, the bridge's collapse,
// the end room with its messages; and the move to the next level.
#include "game/level_end.hpp"

#include "game/game.hpp"
#include "game/movement.hpp"
#include "game/object_table.hpp"
#include "game/player.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

namespace {

// Map cells are 16 pixels on a side, so pixel x 40 lies in column 2. The bridge's collapse uses
// this to find the cell under an object position.
constexpr int64_t cell_size = 16;

// The first object of a kind that is not gone, or null.
template <class T>
Object* first_live(Game& game) {
    for (Object& o : live_objects(game))
        if (!o.gone && payload_as<T>(o) != nullptr) return &o;
    return nullptr;
}

bool in_goal_or_castle(const Player& p) {
    const PlayerMode m = mode_of(p);
    return m == PlayerMode::goal || m == PlayerMode::castle;
}

// The player at the goal: player one when he is in the goal or castle mode, else player
// two when he is; or null.
const Player* goal_player(const Game& game) {
    if (game.player_count >= 1 && in_goal_or_castle(game.players[0])) return &game.players[0];
    if (game.player_count >= 2 && in_goal_or_castle(game.players[1])) return &game.players[1];
    return nullptr;
}

// Adding to the level index, rather than subtracting from the count, gives false for an empty
// level list instead of wrapping around.
bool has_next_level(const Game& game, const pack::Pack& pack) { return size_t{game.level} + 1 < pack.levels.size(); }

// The level's bonus: enough coins taken in the area make the next level's bonus block show.
void check_bonus(Game& game, const pack::Pack& pack) {
    // A level without a coin limit leaves the flag as it is, and nothing is cleared here. The
    // limit belongs to the level being left, so this has to run before go_to_next_level raises the
    // index.
    const auto& life_coins = current_level(game, pack).life_coins;
    if (life_coins && game.area_coins >= *life_coins) game.bonus_block = true;
}

// Moves the index at once but loads nothing: the entry is only recorded as a transition with its
// frame count. The midpoint flag must be cleared, or enter_level would start the new level in its
// last area. The index is not checked here, so callers ask has_next_level first.
void go_to_next_level(Game& game, const pack::Pack& pack) {
    const auto& flow = pack.params.flow;
    ++game.level;
    game.midpoint_reached = false;
    game.transition_frames = flow.area_change_frames + flow.screen_frames;
    game.transition = Transition{TransitionKind::enter_level, 0};
}

// Without sound in the pack track_done is not consulted, so a silent pack does not hold up the
// level end.
bool sound_waits(const Game& game, const pack::Pack& pack) { return pack.sound.has_value() && !game.sequencer.track_done; }

// The points of a grip at this height: the first entry, or the lowest later one at or above him.
uint32_t pole_points_at(const params::GoalParams& goal, int64_t y) {
    if (goal.pole_points.empty()) return 0;
    uint32_t points = goal.pole_points.front().points;
    // Heights grow downward and the last match in list order wins, so the entries should run from
    // top to bottom. With heights 40, 80 and 120, a grip at 100 takes the entry of 80; a grip at
    // 20 still gets the first entry's points.
    for (size_t i = 1; i < goal.pole_points.size(); ++i)
        if (goal.pole_points[i].y <= y) points = goal.pole_points[i].points;
    return points;
}

// How many fireworks the clock's last digit gives.
uint32_t fireworks_for_clock(const Game& game, const params::GoalParams& goal) {
    // A clock of 213 gives digit 3, and a level without a clock counts as digit 0. A digit missing
    // from the table gives no fireworks.
    const uint32_t digit = game.clock ? *game.clock % 10 : 0;
    uint32_t count = 0;
    for (const params::ClockFireworks& entry : goal.fireworks_by_clock)
        if (entry.digit == digit) count = entry.count;
    return count;
}

// The castle flag rises until it has reached its top.
bool castle_flag_rising(const Object& flag, const params::GoalParams& goal) {
    const CastleFlag* castle = payload_as<CastleFlag>(flag);
    return castle != nullptr && castle->raising && whole_pixels(flag.y) > goal.castle_flag.top;
}

// The first call sets the castle flag rising, and update_castle_flag then moves it. Once it is
// above its top, the first burst is due in that same call and each burst schedules the next one a
// gap later. The step ends when the flag has stopped rising and no bursts are left.
void step_fireworks(Game& game, const pack::Pack& pack, GoalMode& goal_mode) {
    const auto& goal = pack.params.goal;
    GoalFireworks& fw = std::get<GoalFireworks>(goal_mode.step);
    Object* flag = first_live<CastleFlag>(game);
    if (flag != nullptr) {
        if (fw.frames == 0) std::get<CastleFlag>(flag->payload).raising = true;
        else if (whole_pixels(flag->y) < goal.castle_flag.top && !fw.next) fw.next = fw.frames;
        if (fw.left > 0 && fw.next && *fw.next == fw.frames) {
            // Spots are used in turn: with three of them, the fourth burst is back at the first. A
            // spot's x is relative to the flag, its y is a height in the area.
            const Point spot =
                goal.firework.spots.empty() ? Point{} : goal.firework.spots[fw.shown % goal.firework.spots.size()];
            spawn_object(game, make_object(whole_pixels(flag->x) + spot.x, spot.y, Firework{}));
            --fw.left;
            ++fw.shown;
            fw.next = saturating_add(fw.frames, goal.firework.gap);
        }
    } else {
        // Without a castle flag nothing can burst over it.
        fw.left = 0;
    }
    fw.frames = saturating_increment(fw.frames);
    const bool rising = flag != nullptr && castle_flag_rising(*flag, goal);
    // This assignment replaces the GoalFireworks that fw refers to, so fw must not be used after
    // it.
    if (!rising && fw.left == 0) goal_mode.step = GoalWait{0};
}

// The end messages and the move to the next level (or the end of the game).
void finish_level(Game& game, const pack::Pack& pack, CastleMode& castle) {
    // Runs once per frame in castle state 2, beginning with frame 0. A level with end messages
    // stays here until their end frame; one without them moves on or halts in the first call.
    const pack::Level& level = current_level(game, pack);
    if (level.end_messages) {
        const pack::EndMessages& messages = *level.end_messages;
        for (size_t i = 0; i < messages.lines.size(); ++i) {
            if (messages.lines[i].at != castle.frames) continue;
            castle.lines = static_cast<uint8_t>(std::min(castle.lines + 1, 63));
            // The victory value is an index into the lines, so the event comes in the frame in
            // which that line is due.
            if (messages.victory && *messages.victory == i) set_event(game.events, Event::victory);
        }
        // Equality lets this pass on one exact frame: with end_at 300 and end_frames 60, on frame
        // 360. The 64-bit sum cannot wrap before it is compared.
        if (uint64_t{castle.frames} != uint64_t{messages.end_at} + pack.params.castle.end_frames) return;
        if (!has_next_level(game, pack)) {
            // State 3 has no timer; run_castle_stage waits there for a press of the run button and
            // then halts the game.
            castle.state = 3;
            return;
        }
        check_bonus(game, pack);
    } else {
        check_bonus(game, pack);
        if (!has_next_level(game, pack)) {
            game.halted = true;
            return;
        }
    }
    go_to_next_level(game, pack);
}

// One step of the bridge's collapse under the boss.
void collapse_bridge(Game& game, const pack::Pack& pack, Object& boss_object, CastleMode& castle) {
    Boss& boss = std::get<Boss>(boss_object.payload);
    set_event(game.events, Event::bridge_piece);
    boss.feet = !boss.feet;
    // The count picks the stage: call 1 only marks the bridge as collapsing, call 2 removes the
    // chains, and each later call takes one piece. A bridge of 13 pieces is therefore gone at call
    // 15.
    castle.collapses = saturating_increment(castle.collapses);
    Object* bridge_object = first_live<Bridge>(game);
    if (bridge_object == nullptr) return;
    Bridge& bridge = std::get<Bridge>(bridge_object->payload);
    bridge.collapse = BridgeState::collapsing;
    if (castle.collapses == 1) return;
    if (castle.collapses == 2) {
        // The chains go first.
        const size_t cells = size_t{game.rows} * game.columns;
        for (size_t i = 0; i < cells && i < max_cells; ++i) {
            const uint16_t tile = game.cells[i];
            if (tile != no_tile && tile < pack.tiles.size() && pack.tiles[tile].mark == pack::TileMark::chain)
                game.cells[i] = 0;
        }
        return;
    }
    // The count is unsigned, so taking one from zero would wrap.
    if (bridge.pieces == 0) return;
    --bridge.pieces;
    // After the decrement, pieces is the offset of the rightmost cell still standing, so the
    // bridge goes from right to left. A bridge at x 64 with 13 pieces loses column 4 + 12 = 16
    // first.
    const int64_t column = floor_div(whole_pixels(bridge_object->x), cell_size) + bridge.pieces;
    const int64_t row = floor_div(whole_pixels(bridge_object->y), cell_size);
    if (in_map(game, column, row)) game.cells[cell_index(game, column, row)] = 0;
    if (bridge.pieces > 0) return;
    bridge.collapse = BridgeState::gone;
    // Leaving the fighting state also stops run_castle_stage from calling this again for the same
    // boss.
    boss.defeat = BossDefeat::dropped;
    boss_object.dy = 0;
    set_event(game.events, Event::boss_falls);
}


}

void grip_pole(Game& game, const pack::Pack& pack, Player& player, int64_t cell_x) {
    const auto& goal = pack.params.goal;
    player.x = from_pixels(cell_x - pack.params.player.hang_dx);
    player.y = floor_fixed(player.y);
    player.vx = 0;
    player.vy = 0;
    player.facing = Side::right;
    player.mode = GoalMode{GoalSlide{}};
    // Zero marks a grip not yet stepped: the first step_goal_mode call sends the pole event on it,
    // and update_flag holds the flag still until it has changed.
    player.goal_frames = 0;
    hold_other_players(game, player);

    // The points are fixed by the height of the grip, before the slide changes it. They travel in
    // the PolePoints object and reach the score only when update_flag finds the flag down.
    const uint32_t points = pole_points_at(goal, whole_pixels(player.y));
    if (Object* flag = first_live<Flag>(game)) {
        std::get<Flag>(flag->payload).dropping = true;
        const int64_t x = whole_pixels(flag->x) + goal.pole_points_at.dx;
        spawn_object(game, make_object(x, goal.pole_points_at.y, PolePoints{points}));
    }
}

// Runs one frame of the goal sequence: slide, swung, walk, count, fireworks, wait. Only the walk
// moves the player through update_player, and only then is the result true; `move` is filled in
// only if the clear event went out in an earlier frame.
bool step_goal_mode(Game& game, const pack::Pack& pack, Player& player, PlayerMove& move) {
    const auto& goal = pack.params.goal;
    const uint32_t frames_before = player.goal_frames;
    player.goal_frames = saturating_increment(player.goal_frames);
    GoalMode& goal_mode = std::get<GoalMode>(player.mode);

    switch (step_of(goal_mode)) {
    case GoalStep::slide: {
        if (frames_before == 0) set_event(game.events, Event::goal_pole);
        if (whole_pixels(player.y) < goal.pole_foot) player.y += fraction_to_fixed(goal.pole_slide);
        const Object* flag = first_live<Flag>(game);
        // The player stays on the pole, even at its foot, until update_flag reports the flag down.
        // With no flag object there is nothing to wait for.
        if (flag != nullptr && !std::get<Flag>(flag->payload).down) return false;
        player.x += from_pixels(pack.params.player.side_step_round);
        player.facing = Side::left;
        // The count starts at 1, so this frame is part of the wait: with pole_wait 30, the
        // step-off comes in the 30th call after this one.
        goal_mode.step = GoalSwung{1};
        return false;
    }
    case GoalStep::swung: {
        GoalSwung& swung = std::get<GoalSwung>(goal_mode.step);
        if (swung.frames < goal.pole_wait) {
            ++swung.frames;
            return false;
        }
        player.x += from_pixels(pack.params.player.side_step_out);
        player.vx = 0;
        goal_mode.step = GoalWalk{false};
        land_player(game, pack, player);
        return false;
    }
    case GoalStep::walk: {
        const bool clear_before = std::get<GoalWalk>(goal_mode.step).clear_sent;
        const PlayerMove walked = update_player(game, pack, player, button_right);
        // update_player may change the player's mode, so the goal mode is looked up again instead
        // of trusting the reference taken before the call.
        GoalMode* still = mode_as<GoalMode>(player);
        if (still != nullptr && step_of(*still) == GoalStep::walk) {
            GoalWalk& walk = std::get<GoalWalk>(still->step);
            if (!walk.clear_sent && whole_pixels(player.y) >= goal.pole_land_y) {
                walk.clear_sent = true;
                set_event(game.events, Event::level_clear);
            }
            // The fireworks are chosen at the door because the count step then runs the clock down
            // to zero and its last digit is lost.
            if (walked.at_door) still->step = GoalCount{0, fireworks_for_clock(game, goal)};
        }
        if (clear_before) move = walked;
        return true;
    }
    case GoalStep::count: {
        GoalCount& count = std::get<GoalCount>(goal_mode.step);
        count.frames = saturating_increment(count.frames);
        // One clock unit becomes points per call. A clock of 3 takes three calls, and the third
        // goes straight on to the fireworks; a clock that is absent or already zero goes on in the
        // first call.
        if (game.clock && *game.clock > 0) {
            --*game.clock;
            game.score = saturating_add(game.score, goal.time_points);
            if (goal.tick_every != 0 && count.frames % goal.tick_every == 0) set_event(game.events, Event::time_tick);
            if (*game.clock > 0) return false;
        }
        // The new step is built in full before it replaces the GoalCount, so reading
        // count.fireworks here still works.
        goal_mode.step = GoalFireworks{0, count.fireworks, std::nullopt, 0};
        return false;
    }
    case GoalStep::fireworks:
        step_fireworks(game, pack, goal_mode);
        return false;
    case GoalStep::wait: {
        GoalWait& wait = std::get<GoalWait>(goal_mode.step);
        wait.frames = saturating_increment(wait.frames);
        // Both conditions must be met: the minimum wait has passed, and the sound track, if there
        // is sound, is done.
        if (wait.frames < goal.castle_wait || sound_waits(game, pack)) return false;
        check_bonus(game, pack);
        if (has_next_level(game, pack)) go_to_next_level(game, pack);
        else game.halted = true;
        return false;
    }
    }
    return false;
}

void land_on_axe(Game& game, const pack::Pack& pack, Player& player, int64_t column, int64_t row) {
    if (in_map(game, column, row)) game.cells[cell_index(game, column, row)] = 0;
    player.mode = CastleMode{};
    hold_other_players(game, player);
    player.vx = fraction_to_fixed(pack.params.castle.axe_walk_speed);
    if (player.on_ground) start_player_jump(player, pack.params, std::nullopt, 0);
}

// Acts only in state 1, the walk to the end room. The player is steered by a made-up right button
// while the camera scrolls at its own speed, and at_end is set only once both have arrived.
void step_castle_mode(Game& game, const pack::Pack& pack, Player& player) {
    CastleMode& castle = std::get<CastleMode>(player.mode);
    if (castle.state != 1) return;
    const std::optional<int64_t> end_room = current_level(game, pack).end_room_x;
    if (!end_room) return;
    Buttons buttons = 0;
    if (whole_pixels(player.x) < *end_room + pack.params.castle.end_stand) buttons = button_right;
    else if (game.camera.x >= *end_room) castle.at_end = true;
    if (game.camera.x < *end_room) {
        // view_x keeps the fraction that the whole-pixel camera cannot hold. At 1.5 pixels a
        // frame, adding to the camera itself would lose half a pixel each time.
        castle.view_x += fraction_to_fixed(pack.params.castle.end_scroll);
        game.camera.x = whole_pixels(castle.view_x);
    }
    update_player(game, pack, player, buttons);
}

void run_castle_stage(Game& game, const pack::Pack& pack, Player& player, Buttons buttons) {
    CastleMode& castle = std::get<CastleMode>(player.mode);
    Object* boss = first_live<Boss>(game);

    switch (castle.state) {
    case 0:
        if (boss != nullptr) {
            const uint32_t every = pack.params.castle.collapse;
            // Frame 0 is left out because it divides evenly by any interval, and an interval of
            // zero must not reach the remainder. With an interval of 4, the collapse steps fall on
            // frames 4, 8, 12 and so on.
            if (std::get<Boss>(boss->payload).defeat == BossDefeat::fighting && castle.frames != 0 && every != 0 &&
                castle.frames % every == 0)
                collapse_bridge(game, pack, *boss, castle);
        } else if (castle.frames != 0) {
            set_event(game.events, Event::castle_clear);
            castle.state = 1;
            castle.frames = 0;
            // The scroll in step_castle_mode continues from view_x, so it must start at the
            // current camera position or the view would jump.
            castle.view_x = from_pixels(game.camera.x);
            return;
        }
        break;
    case 1:
        if (castle.at_end) {
            castle.state = 2;
            castle.frames = 0;
            // Called in the same frame as the state change so that a message due at frame 0 is not
            // missed; the increment below then moves on to frame 1.
            finish_level(game, pack, castle);
        }
        break;
    case 2:
        finish_level(game, pack, castle);
        break;
    default:
        // Only a fresh press counts: a run button still held from the frame before does not end
        // the game.
        if ((buttons & button_run) != 0 && (player.last_buttons & button_run) == 0) game.halted = true;
        break;
    }
    castle.frames = saturating_increment(castle.frames);
}

void update_flag(Game& game, const pack::Pack& pack, Object& object) {
    const auto& goal = pack.params.goal;
    Flag& flag = std::get<Flag>(object.payload);
    if (!flag.dropping || flag.down) return;
    const Player* player = goal_player(game);
    if (player == nullptr || player->goal_frames == 0) return;
    const Fixed drop = fraction_to_fixed(goal.flag_drop);
    object.y += drop;
    // The points rise by the same amount as the flag drops.
    for (Object& o : live_objects(game))
        if (payload_as<PolePoints>(o) != nullptr) o.y -= drop;
    // The flag counts as down as soon as either it or the player has reached his mark, whichever
    // comes first.
    if (whole_pixels(object.y) < goal.flag_bottom && whole_pixels(player->y) < goal.pole_count_y) return;
    flag.down = true;
    for (Object& o : live_objects(game)) {
        const PolePoints* points = payload_as<PolePoints>(o);
        if (points == nullptr || o.gone) continue;
        // Scoring and removal go together, and the down flag ends later calls early, so the points
        // are added once.
        game.score = saturating_add(game.score, points->points);
        o.gone = true;
    }
}

void update_castle_flag(Game&, const pack::Pack& pack, Object& object) {
    const auto& goal = pack.params.goal;
    // The flag still moves when exactly at its top, so it comes to rest just above it. With top 80
    // and speed 1 it stops at 79, which is the sign step_fireworks waits for before the first
    // burst.
    if (!std::get<CastleFlag>(object.payload).raising || whole_pixels(object.y) < goal.castle_flag.top) return;
    object.y -= fraction_to_fixed(goal.castle_flag.speed);
}

void update_firework(Game& game, const pack::Pack& pack, Object& object) {
    const auto& firework = pack.params.goal.firework;
    // The event and the points come when the firework's frames have run out, not when it is
    // spawned.
    if (object.age < firework.frames) return;
    set_event(game.events, Event::firework);
    game.score = saturating_add(game.score, firework.points);
    object.gone = true;
}

}
