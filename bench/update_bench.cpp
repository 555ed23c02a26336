// The whole update as the window runs it, on each built-in level with a scripted player:
// the snapshot for blending, one engine step, the step's sound words applied and 800
// samples synthesised, and the 560-wide view drawn half-way between two updates. The
// counter x_real_time is how many times faster than real time (one update per 1/60 s) that
// is; the goal is at least 100, that is under 167 microseconds an update. On a machine busy
// with other work the wall time of an update swells: x_real_time_cpu counts this thread's
// processor time only.
//
// The crowded case times the same update in a closed box as wide as the view, full of
// walkers that keep meeting each other while the player stands on its roof: 0, 16, 64, 128
// and 212 of them. Goal: the update with 212 at most 3 times the update with 16.
#include "builtin/members.hpp"
#include "draw/blend.hpp"
#include "draw/frame.hpp"
#include "draw/target.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "game/object_table.hpp"
#include "play/play.hpp"
#include "game/step.hpp"
#include "pack/load.hpp"
#include "pack/synth.hpp"
#include "sound/synth.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace vorlanth;
using Clock = std::chrono::steady_clock;

double thread_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

constexpr size_t samples_per_update = 800;  // 48,000 a second at 60 updates

// Player one runs right and jumps for 20 updates out of every 48: enough to cross pits,
// meet enemies, hit blocks and now and then die, so every topic of the step runs.
Buttons scripted_buttons(uint64_t update) {
    Buttons b = button_right | button_run;
    if (update % 48 < 20) b |= button_jump;
    return b;
}

// Times whole updates of a game started on `level`: `prepare` runs once after the start
// (before any update is timed), then each update takes the buttons of `buttons`.
template <class Prepare>
void time_updates(benchmark::State& state, const pack::Pack& pack, uint16_t level, Prepare prepare,
                  Buttons (*buttons)(uint64_t)) {
    auto game = std::make_unique<game::Game>();
    Progress progress;
    progress.levels.resize(pack.levels.size());
    progress.expert_levels.resize(pack.levels.size());
    Settings settings;
    settings.view = View::wide;
    settings.wide = 560;
    play::Play play = play::init_play(pack, *game, progress, {.settings = settings});
    game->view_width = 560;
    play::start_level(play, {.level = level, .expert = false});
    prepare(*game);

    auto frame = std::make_unique<draw::FrameBuffer>();
    auto snapshot = std::make_unique<draw::Snapshot>();
    sound::Synth synth = pack::synth_for_pack(pack);
    std::array<float, samples_per_update> samples{};
    const draw::Blend blend{.snapshot = snapshot.get(), .fraction = 0x8000, .on = true};

    uint64_t updates = 0;
    double total_ns = 0;
    const double cpu_before = thread_cpu_ns();
    for (auto _ : state) {
        const auto start = Clock::now();
        *snapshot = draw::snapshot_game(*game, pack);
        game::step_game(*game, pack, buttons(updates));
        sound::apply_sound_commands(synth, std::span(game->sound_queue.words).first(game->sound_queue.count));
        sound::render_synth(synth, samples);
        draw::draw_frame(play, *frame, blend);
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
        total_ns += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        ++updates;
    }
    const double per_update = updates ? 1.0 / static_cast<double>(updates) / 1000 : 0;
    const double update_us = total_ns * per_update;
    const double cpu_us = (thread_cpu_ns() - cpu_before) * per_update;
    state.counters["update_us"] = update_us;
    state.counters["update_cpu_us"] = cpu_us;
    state.counters["x_real_time"] = update_us > 0 ? (1e6 / 60) / update_us : 0;
    state.counters["x_real_time_cpu"] = cpu_us > 0 ? (1e6 / 60) / cpu_us : 0;
}

Result<pack::Pack> builtin_pack(Problem& problem) {
    const std::vector<pack::PackFile> files = pack::pack_files_of(builtin::members());
    return pack::load_pack(pack::source_of_table(files, problem));
}

void whole_update(benchmark::State& state) {
    Problem problem;
    auto loaded = builtin_pack(problem);
    if (!loaded) {
        state.SkipWithError(problem.text.c_str());
        return;
    }
    const auto level = static_cast<uint16_t>(state.range(0));
    if (level >= loaded->levels.size()) {
        state.SkipWithError("the built-in pack has no such level");
        return;
    }
    time_updates(state, *loaded, level, [](game::Game&) {}, scripted_buttons);
}
BENCHMARK(whole_update)->DenseRange(0, 3)->ArgName("level")->Iterations(20000);

// The built-in pack with its first area made a closed box 35 cells wide (the wide view's
// 560 pixels): a roof at row 2, on which the player starts, walls at both ends, shelves at
// rows 5, 8 and 11 and a floor at rows 13 and 14, on which the walkers stand in four rows.
// Nothing else is placed.
pack::Pack crowded_pack(pack::Pack pack) {
    uint16_t solid = 0;
    while (solid < pack.tiles.size() && pack.tiles[solid].kind != pack::TileKind::solid) ++solid;
    pack::Area& area = pack.areas[pack.levels[0].areas[0]];
    constexpr uint16_t columns = 35, rows = 15;
    area.grid.column_count = columns;
    area.grid.row_count = rows;
    area.grid.cells.assign(size_t{columns} * rows, 0);
    for (uint16_t r = 0; r < rows; ++r) {
        for (uint16_t c = 0; c < columns; ++c) {
            const bool across = r == 2 || r == 5 || r == 8 || r == 11 || r >= 13;
            const bool wall = r > 2 && (c == 0 || c == columns - 1);
            if (across || wall) area.grid.cells[size_t{r} * columns + c] = solid;
        }
    }
    area.start = {32, 0};
    area.water = false;
    area.lead_in = false;
    area.camera_holds.clear();
    area.placements.clear();
    area.swarms.clear();
    area.currents.clear();
    area.warp_zone.reset();
    area.checkpoints.clear();
    return pack;
}

// Puts `count` walkers into the box, a quarter of them on each shelf and the floor, spread
// evenly from wall to wall and setting off in turn to the left and to the right.
void put_walkers(game::Game& game, const pack::Pack& pack, int64_t count) {
    const game::Fixed speed = game::fraction_to_fixed(pack.params.enemies.walk_speed);
    constexpr std::array<int64_t, 4> floor_rows{5, 8, 11, 13};
    for (int64_t i = 0; i < count; ++i) {
        const int64_t row = i % 4;
        const int64_t on_row = count / 4 + (row < count % 4 ? 1 : 0);
        const int64_t slot = i / 4;
        const int64_t x = 16 + slot * 512 / on_row;
        game::Object o = game::make_object(x, floor_rows[static_cast<size_t>(row)] * 16 - 16, game::Walker{});
        o.dx = slot % 2 == 0 ? speed : -speed;
        game::spawn_object(game, o);
    }
}

Buttons no_buttons(uint64_t) { return 0; }

void crowded_update(benchmark::State& state) {
    Problem problem;
    auto loaded = builtin_pack(problem);
    if (!loaded) {
        state.SkipWithError(problem.text.c_str());
        return;
    }
    const pack::Pack pack = crowded_pack(std::move(*loaded));
    const int64_t walkers = state.range(0);
    time_updates(state, pack, 0, [&](game::Game& game) {
        // Past the level's opening screen, into the box.
        for (int i = 0; i < 1000 && (game.screen != game::GameScreen::none || game.transition_frames > 0); ++i)
            game::step_game(game, pack, 0);
        put_walkers(game, pack, walkers);
        // Every walker past its first step, fallen onto its shelf and meeting the others.
        for (int i = 0; i < 60; ++i) game::step_game(game, pack, 0);
        size_t live = 0;
        for (const game::Object& o : game::live_objects(game)) live += game::payload_as<game::Walker>(o) != nullptr;
        if (live != static_cast<size_t>(walkers)) state.SkipWithError("a walker left the box");
    }, no_buttons);
}
BENCHMARK(crowded_update)->Arg(0)->Arg(16)->Arg(64)->Arg(128)->Arg(212)->ArgName("walkers")->Iterations(5000);

}
