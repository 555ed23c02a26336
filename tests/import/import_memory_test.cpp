// The import when memory runs out part way: it gives OutOfMemory and leaves the user's
// packs folder with a whole pack in place (the old one, or the new one once it has taken
// the place) and nothing of its own beside it: no working folder, no old folder set aside.
// The pack it wrote, loaded when memory runs out, is no broken pack.
#include "app/process.hpp"
#include "base/failing_new.hpp"
#include "data_folder_at.hpp"
#include "import/import.hpp"
#include "import/pack_folder.hpp"
#include "pack/load.hpp"
#include "rom_image.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace vorlanth::import {
namespace {

namespace stdfs = std::filesystem;
using vorlanth::testing::failing_new;
using vorlanth::testing::TempFolder;

// Every entry below a folder with its bytes ("/" for a folder), by path.
std::map<std::string, std::string> tree(const stdfs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& e : stdfs::recursive_directory_iterator(folder)) {
        const std::string name = stdfs::relative(e.path(), folder).string();
        entries[name] = e.is_directory() ? std::string("/") : vorlanth::testing::read_whole(e.path());
    }
    return entries;
}

// The old pack the import replaces: a member and files of the user's, one in a folder.
void write_old_pack(const TempFolder& t) {
    t.write("data/packs/game/pack.zon", "the old pack");
    t.write("data/packs/game/notes.txt", "mine");
    t.write("data/packs/game/art/sketch.txt", "drawn");
}

struct Run {
    Status status;
    bool cut_short = false;  // the allocation set to fail was reached
};

// The data folder, held, and the image's path an import is given, made before any
// allocation is set to fail.
struct Paths {
    DataFolder data;
    std::string rom;
};

using Import = std::function<Status(const Paths&)>;

// Runs the import with allocation `fail_at` failing (none for 0), in a fresh folder that
// holds the old pack and the image; `after` sees the data folder's tree.
Run import_failing_at(long fail_at, const Import& import, const std::vector<uint8_t>& image,
                      std::map<std::string, std::string>& after) {
    TempFolder t;
    write_old_pack(t);
    t.write("game.nes", std::string(image.begin(), image.end()));
    const Paths paths{vorlanth::testing::made_data_folder(t.path / "data"), (t.path / "game.nes").string()};
    failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
    Run run{import(paths)};
    run.cut_short = fail_at > 0 && failing_new.count >= fail_at;
    failing_new.armed = false;
    after = tree(t.path / "data");
    return run;
}

// Fails the allocations `points` gives one at a time: each run that was cut short gives
// OutOfMemory and leaves the tree of the old pack or of the new one.
void check_failing_at(const Import& import, const std::vector<uint8_t>& image,
                      const std::function<std::vector<long>(long allocations)>& points) {
    std::map<std::string, std::string> before, replaced;
    {
        TempFolder t;
        write_old_pack(t);
        before = tree(t.path / "data");
    }
    const Run whole = import_failing_at(0, import, image, replaced);
    const long allocations = failing_new.count;
    ASSERT_TRUE(whole.status) << error_name(whole.status.error());
    ASSERT_NE(replaced, before);
    for (long fail_at : points(allocations)) {
        std::map<std::string, std::string> after;
        const Run run = import_failing_at(fail_at, import, image, after);
        if (!run.cut_short) {
            EXPECT_TRUE(run.status) << "allocation " << fail_at;
            EXPECT_EQ(after, replaced) << "allocation " << fail_at;
            continue;
        }
        EXPECT_EQ(run.status, fail(Error::OutOfMemory)) << "allocation " << fail_at;
        EXPECT_TRUE(after == before || after == replaced) << "allocation " << fail_at << " of " << allocations;
    }
}

// The writing of the pack folder over an old one, with every one of its allocations
// failing in turn: the unwinding takes the working folder away, and puts the old folder
// back when it was moved aside.
TEST(ImportMemory, EveryFailureWritingThePackFolderLeavesAWholePack) {
    const MemberFiles files = {{"pack.zon", {'n', 'e', 'w'}}, {"looks.zon", {'.', '{', '}'}}};
    check_failing_at(
        [&](const Paths& p) -> Status {
            // Under the import's catch, as the import runs it.
            return catching_out_of_memory([&]() -> Status {
                Result<PackWritten> written = write_pack_folder(p.data, "game", files);
                if (!written) return fail(written.error());
                if (written->memory_ran_out) return fail(Error::OutOfMemory);
                return {};
            });
        },
        {}, [](long allocations) {
            std::vector<long> every;
            for (long at = 1; at <= allocations + 1; ++at) every.push_back(at);
            return every;
        });
}

// The words of a write over an old pack with files of the user's, with each of its
// allocations failing, alone and to the exit: from the moment the new pack has its name,
// the line that says so is kept (room was made for it before anything moved) and nothing
// after says the import failed; before, there is no such line, and the old pack is whole in
// its place.
TEST(ImportMemory, TheWordsOfAWriteFollowTheDisk) {
    const MemberFiles files = {{"pack.zon", {'n', 'e', 'w'}}, {"looks.zon", {'.', '{', '}'}}};
    const std::string imported = "imported\n";
    std::map<std::string, std::string> before, replaced;
    for (const bool to_the_exit : {false, true}) {
        for (long fail_at = 0;; ++fail_at) {
            TempFolder t;
            write_old_pack(t);
            if (fail_at == 0) before = tree(t.path / "data");
            const DataFolder data = vorlanth::testing::made_data_folder(t.path / "data");
            Problem problem;
            vorlanth::testing::failing_to_the_exit = to_the_exit;
            failing_new = {.armed = fail_at > 0, .count = 0, .fail_at = fail_at};
            const Result<PackWritten> written = catching_out_of_memory([&]() -> Result<PackWritten> {
                return write_pack_folder(data, "game", files, &problem,
                                         {.head = "H: ", .kept_aside_line = nullptr, .imported_line = imported});
            });
            const bool cut_short = fail_at > 0 && failing_new.count >= fail_at;
            failing_new.armed = false;
            vorlanth::testing::failing_to_the_exit = false;
            const std::map<std::string, std::string> after = tree(t.path / "data");
            const std::string at = std::string(to_the_exit ? "to the exit, " : "") + "allocation " +
                                   std::to_string(fail_at);
            if (fail_at == 0) {
                ASSERT_TRUE(written);
                replaced = after;
                ASSERT_NE(replaced, before);
            }
            if (after == replaced) {
                EXPECT_TRUE(written) << at;
                EXPECT_EQ(problem.warnings, imported) << at;
                EXPECT_FALSE(problem.set) << at;
            } else {
                EXPECT_EQ(after, before) << at;
                EXPECT_FALSE(written) << at;
                EXPECT_EQ(problem.warnings, "") << at;
            }
            if (fail_at > 0 && !cut_short) {
                EXPECT_EQ(after, replaced) << at;
                EXPECT_FALSE(written && written->memory_ran_out) << at;
                break;
            }
        }
    }
}

// The whole import from the image, with failures spread over its allocations (the
// conversion's many small ones, the load check's and the writing's) and at its last few.
TEST(ImportMemory, FailuresSpreadOverTheImportGiveOutOfMemory) {
    const testing::TestRom rom = testing::build_rom({"image"});
    const RomIdentity identity = testing::identity_of(rom);
    check_failing_at(
        [&](const Paths& p) -> Status {
            Result<Imported> imported =
                import_rom_with_identity(p.data, p.rom, identity);
            if (!imported) return fail(imported.error());
            if (imported->memory_ran_out) return fail(Error::OutOfMemory);
            return {};
        },
        rom.bytes, [](long allocations) {
            std::vector<long> points;
            constexpr long spread = 40;
            for (long k = 0; k < spread; ++k) points.push_back(1 + k * allocations / spread);
            for (long at = allocations - 3; at <= allocations + 1; ++at) points.push_back(at);
            return points;
        });
}

// The pack folder the import wrote from the tests' image, loaded as the start after an
// import loads it, with failures at its first allocations (pack.zon's bytes are the first)
// and spread over the rest: each load gives OutOfMemory and no problem, never a member it
// "cannot read" for want of memory.
TEST(ImportMemory, TheImportedPackLoadsOrRunsOutOfMemory) {
    const testing::TestRom rom = testing::build_rom({"image"});
    TempFolder t;
    t.write("game.nes", std::string(rom.bytes.begin(), rom.bytes.end()));
    const Result<Imported> imported =
        import_rom_with_identity(vorlanth::testing::made_data_folder(t.path / "data"), (t.path / "game.nes").string(),
                                 testing::identity_of(rom));
    ASSERT_TRUE(imported) << error_name(imported.error());
    const Result<fs::Dir> folder = fs::open_dir(fs::cwd(), imported->folder);
    ASSERT_TRUE(folder);
    const auto load = [&](long fail_at, Problem& problem) {
        failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
        Result<pack::Pack> loaded = pack::load_pack(pack::source_of_folder(*folder, problem));
        failing_new.armed = false;
        return loaded.has_value() ? Status{} : fail(loaded.error());
    };
    Problem whole;
    ASSERT_TRUE(load(0, whole)) << whole.text;
    const long allocations = failing_new.count;
    constexpr long spread = 100;
    std::vector<long> points = {1, 2, 3};
    for (long k = 1; k < spread; ++k) points.push_back(k * allocations / spread);
    for (long fail_at : points) {
        Problem problem;
        EXPECT_EQ(load(fail_at, problem), fail(Error::OutOfMemory)) << "allocation " << fail_at << ": " << problem.text;
        EXPECT_FALSE(problem.set) << "allocation " << fail_at << ": " << problem.text;
    }
}

}
}
