// The whole update as the window runs it, on each built-in level with a scripted player:
// the snapshot for blending, one engine step, the step's sound words applied and 800
// samples synthesised, and the 560-wide view drawn half-way between two updates. The
// counter x_real_time is how many times faster than real time (one update per 1/60 s) that
// is; the goal is at least 100, that is under 167 microseconds an update. On a machine busy
// with other work the wall time of an update swells: x_real_time_cpu counts this thread's
// processor time only.
#include "builtin/members.hpp"
#include "draw/blend.hpp"
#include "draw/frame.hpp"
#include "draw/target.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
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

void whole_update(benchmark::State& state) {
    Problem problem;
    const std::vector<pack::PackFile> files = pack::pack_files_of(builtin::members());
    auto loaded = pack::load_pack(pack::source_of_table(files, problem));
    if (!loaded) {
        state.SkipWithError(problem.text.c_str());
        return;
    }
    const pack::Pack& pack = *loaded;
    const auto level = static_cast<uint16_t>(state.range(0));
    if (level >= pack.levels.size()) {
        state.SkipWithError("the built-in pack has no such level");
        return;
    }

    auto game = std::make_unique<game::Game>();
    Progress progress;
    progress.levels.resize(pack.levels.size());
    progress.expert_levels.resize(pack.levels.size());
    Settings settings;
    settings.view = View::wide;
    settings.wide = 560;
    play::Play play = play::init_play(pack, *game, progress, settings);
    game->view_width = 560;
    play::start_level(play, level, false);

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
        game::step_game(*game, pack, scripted_buttons(updates));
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
    state.counters["x_real_time"] = update_us > 0 ? (1e6 / 60) / update_us : 0;
    state.counters["x_real_time_cpu"] = cpu_us > 0 ? (1e6 / 60) / cpu_us : 0;
}
BENCHMARK(whole_update)->DenseRange(0, 3)->ArgName("level")->Iterations(20000);

}
