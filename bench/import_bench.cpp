// Importing the whole synthetic image (preset "image" of the importer's tests) into a pack
// folder: reading, the identity test, the conversion and the writing of every member
// (goal: under 50 ms, as a whole process would take).
//
// The image is built by the tests' own builder, which this benchmark links with the
// importer's preset files.
#include "import/convert.hpp"
#include "import/import.hpp"
#include "import/rom_image.hpp"  // tests/import

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace stdfs = std::filesystem;
using namespace vorlanth;

void BM_ImportWholeImage(benchmark::State& state) {
    std::string pattern = (stdfs::temp_directory_path() / "vorlanth-bench-XXXXXX").string();
    const stdfs::path folder = ::mkdtemp(pattern.data());
    const import::testing::TestRom rom = import::testing::build_rom({"image"});
    const import::RomIdentity identity = import::testing::identity_of(rom);
    import::testing::save_rom(rom, folder / "game.nes");
    stdfs::create_directories(folder / "data");
    const DataFolder data = hold_data_folder((folder / "data").string());
    const std::string image = (folder / "game.nes").string();
    for (auto _ : state) {
        Result<import::Imported> path = import::import_rom_with_identity(data, image, identity);
        if (!path) {
            state.SkipWithError(std::string(error_name(path.error())).c_str());
            break;
        }
        benchmark::DoNotOptimize(path);
    }
    std::error_code ec;
    stdfs::remove_all(folder, ec);
}
BENCHMARK(BM_ImportWholeImage)->Unit(benchmark::kMillisecond);

// The conversion alone, in memory.
void BM_ConvertWholeImage(benchmark::State& state) {
    const import::testing::TestRom rom = import::testing::build_rom({"image"});
    for (auto _ : state) {
        Result<import::MemberFiles> files = import::convert_rom(rom.bytes, "game");
        if (!files) {
            state.SkipWithError(std::string(error_name(files.error())).c_str());
            break;
        }
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_ConvertWholeImage)->Unit(benchmark::kMillisecond);

}
