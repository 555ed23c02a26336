// Drawing the full 560-wide play view of the built-in first area with 30 figures, against
// one memset of the same frame buffer, the two timed in turn in every iteration. The goal
// is at most 3 times the memset, median against median (the counter x_memset; the median
// of each keeps a run that other work on the machine interrupts from moving it), and no
// allocation (the counter allocations).
#include "builtin/members.hpp"
#include "draw/view.hpp"
#include "game/level.hpp"
#include "play/play.hpp"
#include "game/poses.hpp"
#include "game/step.hpp"
#include "pack/load.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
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
using Clock = std::chrono::steady_clock;

struct Scene {
    Problem problem;
    std::vector<pack::PackFile> files = pack::pack_files_of(builtin::members());
    pack::Pack pack;
    std::unique_ptr<game::Game> game = std::make_unique<game::Game>();
    Progress progress;
    play::Play play;
    std::unique_ptr<draw::FrameBuffer> frame = std::make_unique<draw::FrameBuffer>();
    bool ok = false;

    Scene() {
        auto loaded = pack::load_pack(pack::source_of_table(files, problem));
        if (!loaded) return;
        pack = std::move(*loaded);
        Settings settings;
        settings.view = View::wide;
        settings.wide = 560;
        progress.levels.resize(pack.levels.size());
        progress.expert_levels.resize(pack.levels.size());
        play = play::init_play(pack, *game, progress, {.settings = settings});
        play::start_level(play, {.level = 0, .expert = false});
        game->camera.x = 600;
        // 30 figures spread over the view: walkers, shell walkers, coins flying out of
        // blocks, fish and pricklers, with their looks from the pose stage.
        for (int i = 0; i < 30; ++i) {
            game::Object& o = game->objects[game->object_count++];
            o = game::Object{};
            o.serial = game->next_serial++;
            o.x = game::from_pixels(600 - 152 + 18 * i);
            o.y = game::from_pixels(96 + 16 * (i % 5));
            o.age = static_cast<uint32_t>(7 * i);
            switch (i % 5) {
            case 0: o.payload = game::Walker{}; break;
            case 1: o.payload = game::ShellWalker{}; break;
            case 2: o.payload = game::BlockCoin{}; break;
            case 3: o.payload = game::Fish{}; break;
            default: o.payload = game::Prickler{}; break;
            }
        }
        game::update_poses(*game, pack);
        ok = true;
    }
};

double median(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void draw_wide_play_view(benchmark::State& state) {
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError(scene.problem.text.c_str());
        return;
    }
    std::vector<double> draw_ns, memset_ns;
    draw_ns.reserve(1 << 20);
    memset_ns.reserve(1 << 20);
    const uint64_t allocated_before = allocations.load();
    int round = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::memset(scene.frame->pixels.data(), ++round & 0xFF, scene.frame->pixels.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
        auto stop = Clock::now();
        if (memset_ns.size() < memset_ns.capacity()) memset_ns.push_back(std::chrono::duration<double, std::nano>(stop - start).count());
        start = Clock::now();
        draw::draw_view(*scene.frame, *scene.game, scene.pack, draw::no_blend, StatusStyle::classic);
        benchmark::ClobberMemory();
        stop = Clock::now();
        if (draw_ns.size() < draw_ns.capacity()) draw_ns.push_back(std::chrono::duration<double, std::nano>(stop - start).count());
    }
    const uint64_t allocated = allocations.load() - allocated_before;
    const double memset_median = median(memset_ns), draw_median = median(draw_ns);
    state.counters["allocations"] = static_cast<double>(allocated);
    state.counters["memset_us"] = memset_median / 1000;
    state.counters["draw_us"] = draw_median / 1000;
    state.counters["x_memset"] = draw_median / memset_median;
}
BENCHMARK(draw_wide_play_view)->Unit(benchmark::kMicrosecond);

}
