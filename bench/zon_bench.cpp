// Reading and writing a mebibyte of ZON text with thousands of records.
#include "base/shapes.hpp"
#include "zon/zon.hpp"

#include <benchmark/benchmark.h>

namespace vorlanth::zon::bench {

enum class Kind : uint8_t { walker, shell_walker, prickler, lift };
// The names stand in the order of Kind's enumerators, so a kind added or moved there needs the
// same change here. The array is static so that the returned span still points at live storage.
inline std::span<const std::string_view> zon_literals(Kind) {
    static constexpr std::array<std::string_view, 4> names{"walker", "shell_walker", "prickler", "lift"};
    return names;
}

struct Thing {
    Point at{};
    Kind kind = Kind::walker;
    std::optional<uint16_t> group;
    std::string name;
    std::vector<uint8_t> flags;
    Fraction share{};
    bool hard = false;
};
template <class V>
constexpr void zon_fields(V& v, Thing& r) {
    v.required("at", r.at);
    v.field("kind", r.kind);
    v.field("group", r.group);
    v.field("name", r.name);
    v.field("flags", r.flags);
    v.field("share", r.share);
    v.field("hard", r.hard);
}

struct World {
    std::vector<Thing> things;
};
template <class V>
constexpr void zon_fields(V& v, World& r) {
    v.field("things", r.things);
}

// The result depends on nothing but the loop counter, so each call builds the same 3800 things and
// the three benchmarks work on equal data.
World sample_world() {
    World w;
    for (int64_t i = 0; w.things.size() < 3800; ++i) {
        Thing t;
        t.at = {i * 16, -i};
        t.kind = static_cast<Kind>(i % 4);
        // Only multiples of three get a group, so the optional is met both set and empty; the
        // largest, 3798, fits in uint16_t.
        if (i % 3 == 0) t.group = static_cast<uint16_t>(i);
        t.name = "thing \"" + std::to_string(i) + "\"";
        // The cast keeps the low eight bits: thing 300 gets the flags 1, 44 and 3.
        t.flags = {1, static_cast<uint8_t>(i), 3};
        t.share = {i, 7};
        t.hard = i % 2 == 0;
        w.things.push_back(std::move(t));
    }
    return w;
}

void read_mebibyte(benchmark::State& state) {
    // Built before the timed loop, so the cost of making and writing the sample stays out of the
    // reading time.
    const std::string text = write_text(sample_world());
    for (auto _ : state) {
        Diagnostic d;
        Result<World> w = read_text<World>(text, d);
        if (!w) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(w);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(read_mebibyte)->Unit(benchmark::kMillisecond);

void parse_mebibyte(benchmark::State& state) {
    const std::string text = write_text(sample_world());
    for (auto _ : state) {
        Diagnostic d;
        // Stops at a Document and fills no World, unlike read_mebibyte on the same text.
        Result<Document> doc = parse(text, d);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(parse_mebibyte)->Unit(benchmark::kMillisecond);

void write_mebibyte(benchmark::State& state) {
    const World w = sample_world();
    for (auto _ : state) {
        std::string text = write_text(w, WriteOptions{true});
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(write_mebibyte)->Unit(benchmark::kMillisecond);

}
