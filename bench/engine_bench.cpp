// Steps of the built-in pack's first level with one idle player: the time of one engine
// step, and the memory it allocates (goal: well under 20 microseconds a step and no
// allocation at all).
#include "builtin/members.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "play/play.hpp"
#include "game/step.hpp"
#include "pack/load.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<uint64_t> allocations{0};

}

// Every allocation of the program is counted. (Kept out of line, so the compiler does not
// pair the inlined malloc and free across the replaced operators.)
[[gnu::noinline]] void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace vorlanth;

void BM_EngineStep(benchmark::State& state) {
    Problem problem;
    const std::vector<pack::PackFile> files = pack::pack_files_of(builtin::members());
    auto loaded = pack::load_pack(pack::source_of_table(files, problem));
    if (!loaded) {
        state.SkipWithError("the built-in pack does not load");
        return;
    }
    const pack::Pack& pack = *loaded;
    auto game = std::make_unique<game::Game>();
    Progress progress;
    progress.levels.resize(pack.levels.size());
    progress.expert_levels.resize(pack.levels.size());
    play::Play play = play::init_play(pack, *game, progress, {});
    play::start_level(play, {.level = 0, .expert = false});

    uint64_t steps = 0;
    const uint64_t before = allocations.load();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) game::step_game(*game, pack, 0);
        steps += 10000;
        benchmark::DoNotOptimize(game->frames_in_area);
    }
    const uint64_t allocated = allocations.load() - before;
    state.counters["step"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
    state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMillisecond);

}
