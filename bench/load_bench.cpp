// Loading packs from memory: the built-in pack (goal: at most 5 ms), a pack of five areas,
// a pack naming one area file many times, and the peak memory of reading one large ZON
// member of 16 MiB (goal: at most 8 times its size). Loading a pack folder with one large
// member, of 2^k - 1, 2^k + 1 and 3 * 2^k bytes up to the largest a member may have: its
// extra peak memory (goal: at most twice the member) and its extra processor time.
//
// The peak counts every block that operator new hands out while a member is read, plus the
// member's own bytes; a case whose peak passes its goal ends with an error.
#include "base/files.hpp"
#include "builtin/members.hpp"
#include "pack/area.hpp"
#include "pack/load.hpp"
#include "pack/pack_zon.hpp"
#include "zon/zon.hpp"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Live and peak bytes of operator new while `counting` is set.
struct HeapCount {
    bool counting = false;
    size_t live = 0;
    size_t peak = 0;
};
HeapCount heap;

void* counted_new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    if (heap.counting) {
        heap.live += malloc_usable_size(p);
        if (heap.live > heap.peak) heap.peak = heap.live;
    }
    return p;
}

void counted_delete(void* p) noexcept {
    if (!p) return;
    if (heap.counting) {
        const size_t size = malloc_usable_size(p);
        heap.live = heap.live > size ? heap.live - size : 0;
    }
    std::free(p);
}

}

// The replacement operators pair malloc with free; GCC cannot tell they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) { return counted_new(size); }
void* operator new[](size_t size) { return counted_new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted_new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, size_t) noexcept { counted_delete(p); }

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
        Problem problem;
        Result<pack::Pack> loaded = pack::load_pack(pack::source_of_table(bench.files, problem));
        if (!loaded) {
            state.SkipWithError(problem.text.c_str());
            break;
        }
        benchmark::DoNotOptimize(loaded->areas.data());
    }
}
BENCHMARK(load_five_areas)->Unit(benchmark::kMillisecond);

// A pack whose pack.zon names one small area file `names` times: read once, the load takes
// about the time of a pack that names it once.
void load_area_named(benchmark::State& state) {
    BenchPack bench;
    std::string areas;
    for (int64_t i = 0; i < state.range(0); ++i) areas += "\"small.zon\",";
    bench.members[0].second.clear();
    bench.add("small.zon", ".{ .backdrop = 0, .palettes = .{ .{ 0, 1, 2, 3 } }, .start = .{ .x = 40, .y = 0 }, "
                           ".rows = .{ \"" + std::string(64, '0') + "\", \"" + std::string(64, '0') + "\" } }");
    const std::string pack = ".{ .format = 1, .name = \"Bench\", .sheet = \"tiles.png\", .tiles = .{ .{} }, "
                             ".params = \"params.zon\", .areas = .{ " + areas + " }, "
                             ".levels = .{ .{ .world = 1, .level = 1, .areas = .{ 0 } } } }";
    bench.members[0].second.assign(pack.begin(), pack.end());
    bench.files.clear();
    for (const auto& [name, bytes] : bench.members) bench.files.push_back(pack::PackFile{name, bytes});
    for (auto _ : state) {
        Problem problem;
        Result<pack::Pack> loaded = pack::load_pack(pack::source_of_table(bench.files, problem));
        if (!loaded) {
            state.SkipWithError(problem.text.c_str());
            break;
        }
        benchmark::DoNotOptimize(loaded->areas.data());
    }
}
BENCHMARK(load_area_named)->Arg(1)->Arg(65536)->Unit(benchmark::kMillisecond);

// The whole built-in pack, as the program loads it at start (goal: at most 5 ms).
void load_builtin_pack(benchmark::State& state) {
    const std::vector<pack::PackFile> files = pack::pack_files_of(builtin::members());
    for (auto _ : state) {
        Problem problem;
        Result<pack::Pack> loaded =
            pack::load_pack(pack::source_of_table(files, problem, builtin::converted_samples()));
        if (!loaded) {
            state.SkipWithError(problem.text.c_str());
            break;
        }
        benchmark::DoNotOptimize(loaded->areas.data());
    }
}
BENCHMARK(load_builtin_pack)->Unit(benchmark::kMillisecond);

// A member of about 16 MiB: `head`, then `item` until the size is reached, then `tail`.
std::string member_of(std::string_view head, std::string_view item, std::string_view tail) {
    const size_t size = 16u << 20;
    std::string text;
    text.reserve(size + tail.size());
    text += head;
    while (text.size() + item.size() + tail.size() <= size) text += item;
    text += tail;
    return text;
}

// Reads the member as T (the outcome does not matter) and reports the peak as a multiple of
// the member's size. With `goal`, more than 8 times fails the case. The text and its tree
// take at most 5 times the text; what the record itself takes comes on top, and for some
// record types that alone passes the goal: 8 bytes an i64 for the 2 bytes of "0,", and 32
// bytes a std::string for the 3 bytes of "\"\",". Those cases are reported, not held to it.
template <class T>
void peak_of_reading(benchmark::State& state, const std::string& text, bool goal = true) {
    double ratio = 0;
    for (auto _ : state) {
        heap.live = 0;
        heap.peak = 0;
        heap.counting = true;
        {
            zon::Diagnostic diag;
            Result<T> value = zon::read_text<T>(text, diag);
            benchmark::DoNotOptimize(value);
        }
        heap.counting = false;
        ratio = static_cast<double>(heap.peak + text.size()) / static_cast<double>(text.size());
    }
    state.counters["peak_per_byte"] = ratio;
    state.counters["member_bytes"] = static_cast<double>(text.size());
    if (goal && ratio > 8) {
        const std::string why = "reading the member took " + std::to_string(ratio) + " times its size, more than 8";
        state.SkipWithError(why.c_str());
    }
}

// A pack.zon whose tiles are a list of numbers: the reader refuses the first of them.
void peak_refused_list(benchmark::State& state) {
    peak_of_reading<pack::PackRecord>(state, member_of(".{ .format = 1, .tiles = .{ ", "0,", "} }"));
}
BENCHMARK(peak_refused_list)->Unit(benchmark::kMillisecond)->Iterations(3);

// A level whose areas are a list of small numbers, read whole (u16 each).
void peak_list_of_numbers(benchmark::State& state) {
    peak_of_reading<pack::PackRecord>(
        state, member_of(".{ .levels = .{ .{ .world = 1, .level = 1, .areas = .{ ", "0,", "} } } }"));
}
BENCHMARK(peak_list_of_numbers)->Unit(benchmark::kMillisecond)->Iterations(3);

// An area whose camera holds are a list of small numbers, read whole (i64 each).
void peak_list_of_wide_numbers(benchmark::State& state) {
    peak_of_reading<pack::Area>(state, member_of(".{ .camera_holds = .{ ", "0,", "} }"), false);
}
BENCHMARK(peak_list_of_wide_numbers)->Unit(benchmark::kMillisecond)->Iterations(3);

// A pack.zon naming empty tiles, read whole.
void peak_list_of_records(benchmark::State& state) {
    peak_of_reading<pack::PackRecord>(state, member_of(".{ .tiles = .{ ", ".{},", "} }"));
}
BENCHMARK(peak_list_of_records)->Unit(benchmark::kMillisecond)->Iterations(3);

// A pack.zon naming empty area files, read whole.
void peak_list_of_strings(benchmark::State& state) {
    peak_of_reading<pack::PackRecord>(state, member_of(".{ .areas = .{ ", "\"\",", "} }"), false);
}
BENCHMARK(peak_list_of_strings)->Unit(benchmark::kMillisecond)->Iterations(3);

// One long string, read whole.
void peak_long_string(benchmark::State& state) {
    peak_of_reading<pack::PackRecord>(state, member_of(".{ .name = \"", "ab", "\" }"));
}
BENCHMARK(peak_long_string)->Unit(benchmark::kMillisecond)->Iterations(3);

// A record of many fields: the duplicate-name check sorts its names.
void peak_record_of_fields(benchmark::State& state) {
    std::string text = ".{ ";
    for (size_t i = 0; text.size() < (16u << 20); ++i) text += ".f" + std::to_string(i) + "=0,";
    text += "}";
    peak_of_reading<pack::PackRecord>(state, text);
}
BENCHMARK(peak_record_of_fields)->Unit(benchmark::kMillisecond)->Iterations(3);


// The process's processor time, in nanoseconds.
double cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// A pack folder holding the built-in pack's members, its texts.zon padded at the end with
// comment lines to `size` bytes (0: as it is). Removed when done.
struct PackFolder {
    std::filesystem::path path;

    explicit PackFolder(size_t size) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlanth-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        for (const builtin::Member& m : builtin::members()) {
            std::string bytes(reinterpret_cast<const char*>(m.bytes.data()), m.bytes.size());
            if (m.name == "texts.zon" && size > 0) {
                const std::string line = "// " + std::string(76, 'x') + "\n";
                while (bytes.size() + line.size() <= size) bytes += line;
                const size_t rest = size - bytes.size();
                bytes += rest >= 3 ? "//" + std::string(rest - 3, 'x') + "\n" : std::string(rest, '\n');
            }
            std::ofstream(path / std::string(m.name), std::ios::binary) << bytes;
        }
    }
    ~PackFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    PackFolder(const PackFolder&) = delete;
    PackFolder& operator=(const PackFolder&) = delete;
};

// What `cat` does with the pack's files: each read through one buffer of 128 KiB.
void read_as_cat(const std::filesystem::path& folder) {
    static std::vector<unsigned char> buffer(128 * 1024);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        Result<fs::File> file = fs::open_file(fs::cwd(), entry.path().string());
        if (!file) continue;
        while (true) {
            Result<size_t> n = fs::read_some(*file, buffer);
            if (!n || *n == 0) break;
        }
    }
}

// Loads the pack folder and gives the peak of operator new's live bytes while it loads.
size_t peak_of_loading(const std::filesystem::path& folder, benchmark::State& state) {
    Result<fs::Dir> dir = fs::open_dir(fs::cwd(), folder.string());
    if (!dir) {
        state.SkipWithError("cannot open the pack folder");
        return 0;
    }
    heap.live = 0;
    heap.peak = 0;
    heap.counting = true;
    {
        Problem problem;
        Result<pack::Pack> loaded = pack::load_pack(pack::source_of_folder(*dir, problem));
        if (!loaded) state.SkipWithError(problem.text.c_str());
        benchmark::DoNotOptimize(loaded);
    }
    heap.counting = false;
    return heap.peak;
}

// A pack folder whose texts.zon has the given size, against the same pack with its own
// texts.zon: the load's extra peak per byte of the member (goal: at most 2) and its extra
// processor time, beside the time of reading the large pack's files as `cat` does. The
// benchmark's time is the large pack's load.
//
// Blocks of 1 MiB and more come fresh from the system at each load, as in a program that
// loads once: glibc's adaptive threshold would keep a block that one load freed and hand it
// to the next with its pages already in place. (On a virtual machine a fresh page can cost
// tens of microseconds; `cat` reuses one buffer.)
void load_large_member(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    const auto size = static_cast<size_t>(state.range(0));
    const PackFolder plain(0);
    const PackFolder large(size);
    double load_ns = 0, plain_ns = 0, cat_ns = 0;
    size_t peak = 0, plain_peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double start = cpu_ns();
        read_as_cat(large.path);
        cat_ns += cpu_ns() - start;
        start = cpu_ns();
        plain_peak = std::max(plain_peak, peak_of_loading(plain.path, state));
        plain_ns += cpu_ns() - start;
        state.ResumeTiming();
        start = cpu_ns();
        peak = std::max(peak, peak_of_loading(large.path, state));
        load_ns += cpu_ns() - start;
    }
    const double extra_peak = peak > plain_peak ? static_cast<double>(peak - plain_peak) : 0;
    state.counters["member_bytes"] = static_cast<double>(size);
    state.counters["extra_peak_per_byte"] = extra_peak / static_cast<double>(size);
    state.counters["extra_cpu_ms"] = (load_ns - plain_ns) / static_cast<double>(state.iterations()) / 1e6;
    state.counters["cat_cpu_ms"] = cat_ns / static_cast<double>(state.iterations()) / 1e6;
    if (extra_peak > 2.0 * static_cast<double>(size)) {
        const std::string why = "loading the member took " + std::to_string(extra_peak / static_cast<double>(size)) +
                                " times its size more, more than 2";
        state.SkipWithError(why.c_str());
    }
}
BENCHMARK(load_large_member)
    ->Arg((1 << 12) - 1)->Arg((1 << 12) + 1)->Arg(3 << 12)
    ->Arg((1 << 16) - 1)->Arg((1 << 16) + 1)->Arg(3 << 16)
    ->Arg((1 << 20) - 1)->Arg((1 << 20) + 1)->Arg(3 << 20)
    ->Arg((1 << 24) - 1)->Arg((1 << 24) + 1)->Arg(3 << 24)
    ->Arg((1 << 26) - 1)
    ->Unit(benchmark::kMillisecond);

}
