// Loading a pack of five areas from memory: pack.zon, a 256 x 160 tile sheet, the built-in
// params.zon and five areas of 15 rows by 212 columns. The goal is a few milliseconds.
#include "pack/load.hpp"

#include <benchmark/benchmark.h>
#include <png.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vorlanth;

std::vector<uint8_t> gray_png(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / width + i % width) % 4);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

std::string area_text(int n) {
    std::string text = ".{ .backdrop = 0x5C94FC, .palettes = .{ .{ 0, 0x111111, 0x222222, 0x333333 } },"
                       " .start = .{ .x = 40, .y = 176 }, .rows = .{\n";
    for (int r = 0; r < 15; ++r) {
        text += "\"";
        for (int c = 0; c < 212; ++c) text += r >= 13 ? "01" : ((c + n) % 17 == 0 && r == 9 ? "02" : "00");
        text += "\",\n";
    }
    return text + "} }\n";
}

struct BenchPack {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> members;
    std::vector<pack::PackFile> files;

    void add(std::string name, std::string_view text) {
        members.emplace_back(std::move(name), std::vector<uint8_t>(text.begin(), text.end()));
    }

    BenchPack() {
        std::string levels;
        for (int i = 0; i < 5; ++i) levels += ".{ .world = 1, .level = " + std::to_string(i + 1) + ", .areas = .{ " +
                                               std::to_string(i) + " } },";
        add("pack.zon", ".{ .format = 1, .name = \"Bench\", .sheet = \"tiles.png\", .tiles = .{ .{}, "
                        ".{ .kind = .solid, .graphic = 1 }, .{ .kind = .coin, .graphic = 2 } }, .params = \"params.zon\", "
                        ".areas = .{ \"area-0.zon\", \"area-1.zon\", \"area-2.zon\", \"area-3.zon\", \"area-4.zon\" }, "
                        ".levels = .{ " + levels + " } }");
        members.emplace_back("tiles.png", gray_png(256, 160));
        std::ifstream in(VORLANTH_SOURCE_DIR "/src/builtin/params.zon", std::ios::binary);
        std::ostringstream params;
        params << in.rdbuf();
        add("params.zon", params.str());
        for (int i = 0; i < 5; ++i) add("area-" + std::to_string(i) + ".zon", area_text(i));
        for (const auto& [name, bytes] : members) files.push_back(pack::PackFile{name, bytes});
    }
};

void load_five_areas(benchmark::State& state) {
    BenchPack bench;
    for (auto _ : state) {
        pack::Problem problem;
        Result<pack::Pack> loaded = pack::load_pack(pack::source_of_table(bench.files, problem));
        if (!loaded) {
            state.SkipWithError(problem.text.c_str());
            break;
        }
        benchmark::DoNotOptimize(loaded->areas.data());
    }
}
BENCHMARK(load_five_areas)->Unit(benchmark::kMillisecond);

}
