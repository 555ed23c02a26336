// Drawing the full 560-wide play view of the built-in first area with 30 figures, against
// one memset of the same frame buffer measured in the same run. The goal is at most 4
// times the memset (the counters x_memset and, less disturbed by other work on the
// machine, x_memset_best), and no allocation (the counter allocations).
#include "builtin/members.hpp"
#include "draw/view.hpp"
#include "game/level.hpp"
#include "game/play.hpp"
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
    game::Play play;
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
        play = game::init_play(pack, *game, progress, settings);
        game::start_level(play, 0, false);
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

// The least time of one memset of the whole 560 x 240 frame, in nanoseconds.
double memset_nanoseconds(draw::FrameBuffer& frame) {
    double best = 1e18;
    for (int round = 0; round < 200; ++round) {
        const auto start = Clock::now();
        std::memset(frame.pixels.data(), round & 0xFF, frame.pixels.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    return best;
}

void draw_wide_play_view(benchmark::State& state) {
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError(scene.problem.text.c_str());
        return;
    }
    const double memset_ns = memset_nanoseconds(*scene.frame);
    double total_ns = 0, best_ns = 1e18;
    const uint64_t allocated_before = allocations.load();
    for (auto _ : state) {
        const auto start = Clock::now();
        draw::draw_view(*scene.frame, *scene.game, scene.pack, draw::no_blend, StatusStyle::classic);
        benchmark::ClobberMemory();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        total_ns += ns;
        best_ns = std::min(best_ns, ns);
    }
    // The memset is its best time; the view both on average and at its best, since other
    // work on the machine slows single runs down.
    state.counters["allocations"] = static_cast<double>(allocations.load() - allocated_before);
    state.counters["memset_us"] = memset_ns / 1000;
    state.counters["x_memset"] = total_ns / static_cast<double>(state.iterations()) / memset_ns;
    state.counters["x_memset_best"] = best_ns / memset_ns;
}
BENCHMARK(draw_wide_play_view)->Unit(benchmark::kMicrosecond);

}
