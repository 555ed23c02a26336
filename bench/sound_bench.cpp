// Sixty seconds of the built-in pack's first area track: the sequencer, the register
// writes and the synthesiser, step by step as the game runs them. The goal is at least
// 600 times real time on one core (the "x_real_time" counter).
#include "builtin/members.hpp"
#include "pack/load.hpp"
#include "pack/synth.hpp"
#include "sound/sequencer.hpp"
#include "sound/synth.hpp"

#include <benchmark/benchmark.h>

#include <array>

namespace {

using namespace vorlanth;

const pack::Pack& builtin_pack() {
    static const pack::Pack pack = [] {
        Problem problem;
        const std::vector<pack::PackFile> files = pack::pack_files_of(builtin::members());
        return std::move(pack::load_pack(pack::source_of_table(files, problem)).value());
    }();
    return pack;
}

void render_area_track(benchmark::State& state) {
    const pack::Pack& pack = builtin_pack();
    constexpr int seconds = 60;
    std::array<float, 800> out;
    for (auto _ : state) {
        sound::Synth synth = pack::synth_for_pack(pack);
        sound::Sequencer seq{};
        sound::start_track(seq, *pack.sound, sound::TrackWord{.index = 0, .kind = sound::TrackKind::area});
        for (int frame = 0; frame < seconds * 60; ++frame) {
            sound::SoundQueue queue;
            sound::step_sequencer(seq, *pack.sound, queue);
            sound::apply_sound_commands(synth, std::span(queue.words).first(queue.count));
            sound::render_synth(synth, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["x_real_time"] = benchmark::Counter(seconds * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(render_area_track)->Unit(benchmark::kMillisecond);

}
