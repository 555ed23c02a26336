// A ROM image imported from the window, in process: all or nothing, the new pack with its
// saves and progress, memory that runs out, the data folder's lock, and the Play rebuilt on
// the new pack. Importers stand in for the ROM importer.
#include "app/window/window_import.hpp"

#include "app/one_area_pack.hpp"
#include "app/saves_at.hpp"
#include "base/failing_new.hpp"
#include "base/out_of_memory.hpp"
#include "builtin/members.hpp"
#include "game/game.hpp"
#include "import/import.hpp"
#include "pack/pack.hpp"
#include "builtin_pack.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace vorlanth {
namespace {

using testing::TempFolder;
using testing::builtin_pack;

// Importers standing in for the ROM importer.
Result<import::Imported> import_copy_of_builtin(const DataFolder& data, std::string_view, Problem*) {
    const std::filesystem::path folder = std::filesystem::path(data.path) / "packs" / "copy";
    std::filesystem::create_directories(folder);
    for (const builtin::Member& m : builtin::members())
        std::ofstream(folder / std::string(m.name), std::ios::binary)
            .write(reinterpret_cast<const char*>(m.bytes.data()), static_cast<std::streamsize>(m.bytes.size()));
    return import::Imported{folder.string(), "packs/copy", std::nullopt};
}
// As import_copy_of_builtin, with the old folder of the pack left beside it.
Result<import::Imported> import_leaving_the_old_folder(const DataFolder& data, std::string_view rom, Problem* problem) {
    Result<import::Imported> imported = import_copy_of_builtin(data, rom, problem);
    imported->old_pack_left = import::OldPackLeft{"packs/.import-0123456789abcdef", Error::AccessDenied};
    return imported;
}
Result<import::Imported> import_broken(const DataFolder& data, std::string_view, Problem*) {
    const std::filesystem::path folder = std::filesystem::path(data.path) / "packs" / "broken";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "pack.zon") << ".{ .name = ";
    return import::Imported{folder.string(), "packs/broken", std::nullopt};
}
Result<import::Imported> import_missing(const DataFolder& data, std::string_view, Problem*) {
    return import::Imported{(std::filesystem::path(data.path) / "packs" / "gone").string(), "packs/gone", std::nullopt};
}
Result<import::Imported> import_refused(const DataFolder&, std::string_view, Problem*) {
    return fail(Error::NotSupported);
}
// A write that failed, and the old pack folder that could not be put back.
constexpr std::string_view kept_aside_line =
    "vorlanth: packs/game could not be put back; its old pack is kept as packs/.import-0123456789abcdef\n";
constexpr std::string_view cannot_write_line = "vorlanth: cannot import game.nes: cannot write the pack: InputOutput\n";
Result<import::Imported> import_keeping_the_old_pack_aside(const DataFolder&, std::string_view, Problem* problem) {
    problem->text = std::string(cannot_write_line) + std::string(kept_aside_line);
    problem->set = true;
    return fail(Error::CannotWrite);
}

// The same, failing the allocations after it returns from the fail_at-th on.
long fail_after_import_at = 0;
Result<import::Imported> import_keeping_the_old_pack_aside_then_failing(const DataFolder& data, std::string_view rom,
                                                                        Problem* problem) {
    Result<import::Imported> failed = import_keeping_the_old_pack_aside(data, rom, problem);
    testing::failing_new = {.armed = true, .count = 0, .fail_at = fail_after_import_at};
    return failed;
}

// The pack, saves and progress of a window run before it imports; a failed import leaves
// them as they were.
struct OldRun {
    pack::Pack pack = [] {
        pack::Pack p = builtin_pack();
        p.name = "the old pack";
        return p;
    }();
    Saves saves = [] {
        Saves s;
        s.progress_path = "saves/builtin.zon";
        return s;
    }();
    Progress progress = [] {
        Progress p;
        p.at = 3;
        return p;
    }();

    bool as_it_was() const {
        return pack.name == "the old pack" && saves.progress_path == "saves/builtin.zon" && progress.at == 3;
    }
};

// A pack that does not load leaves its failure line for standard error, since the screen
// has no room for the loader's reason.
TEST(ImportFromTheWindow, AllOrNothing) {
    struct Case {
        const char* what;
        ImportRom importer;
        bool data_folder;
        Error error;
        std::string warning_start;
    };
    const Case cases[] = {
        {"no data folder", import_copy_of_builtin, false, Error::NoData, ""},
        {"the importer's own error", import_refused, true, Error::NotSupported, ""},
        {"a folder that cannot be opened", import_missing, true, Error::CannotWrite, ""},
        {"a pack that does not load", import_broken, true, Error::BrokenPack,
         "vorlanth: cannot import game.nes: the imported pack is broken: pack.zon: 1:"},
        // Where the old pack is follows the failure.
        {"an old pack that could not be put back", import_keeping_the_old_pack_aside, true, Error::CannotWrite,
         std::string(cannot_write_line) + std::string(kept_aside_line)},
    };
    for (const Case& c : cases) {
        TempFolder t;
        OldRun old;
        auto& [pack, saves, progress] = old;
        std::optional<DataFolder> data;
        if (c.data_folder) data = hold_data_folder(t.path.string());
        Problem problem;
        ::testing::internal::CaptureStderr();
        Status s = import_and_open_pack(data ? &*data : nullptr, "game.nes", pack, saves, progress, c.importer, problem);
        // What the player reads: what is printed now, then the lines kept for later.
        const std::string read = ::testing::internal::GetCapturedStderr() + problem.warnings;
        ASSERT_FALSE(s) << c.what;
        EXPECT_TRUE(read.starts_with(c.warning_start)) << c.what << ": " << read;
        EXPECT_EQ(read.empty(), c.warning_start.empty()) << c.what;
        EXPECT_EQ(s.error(), c.error) << c.what;
        EXPECT_TRUE(old.as_it_was()) << c.what;
    }
}

TEST(ImportFromTheWindow, TheNewPackWithItsSavesAndProgress) {
    TempFolder t;
    t.write("saves/packs/copy.zon", ".{ .at = 2, .at_expert = false, .beaten = true, .levels = .{}, .expert_levels = .{} }\n");
    pack::Pack pack = builtin_pack();
    pack.name = "the old pack";
    Saves saves;
    Progress progress;
    Problem problem;
    DataFolder data = hold_data_folder(t.path.string());
    ASSERT_TRUE(import_and_open_pack(&data, "game.nes", pack, saves, progress, import_copy_of_builtin, problem));
    EXPECT_EQ(problem.warnings, "");
    EXPECT_NE(pack.name, "the old pack");
    EXPECT_NE(saves.use, FolderUse::none);
    EXPECT_EQ(saves.progress_path, "saves/packs/copy.zon");
    EXPECT_EQ(progress.at, 2);
    EXPECT_TRUE(progress.beaten);
    EXPECT_EQ(progress.levels.size(), pack.levels.size());

    // An old folder that could not be removed: the new pack plays, and standard error says
    // which folder is left.
    Problem left;
    ASSERT_TRUE(import_and_open_pack(&data, "game.nes", pack, saves, progress, import_leaving_the_old_folder, left));
    EXPECT_EQ(left.warnings, "vorlanth: cannot remove the old pack packs/.import-0123456789abcdef: AccessDenied\n");
}

// The pack folder "pack" that the test wrote in the data folder, as the importer leaves one.
Result<import::Imported> import_written(const DataFolder& data, std::string_view, Problem*) {
    return import::Imported{(std::filesystem::path(data.path) / "pack").string(), "pack", std::nullopt};
}

// Memory that runs out at any one allocation of opening an imported pack, as the window
// runs it (under its catch): OutOfMemory, whose reason the screen shows ("out of memory"),
// never a pack that is broken; the old pack, saves and progress stay.
TEST(ImportFromTheWindow, MemoryThatRunsOutIsNoBrokenPack) {
    TempFolder t;
    testing::write_small_pack(t);
    DataFolder data = hold_data_folder(t.path.string());
    for (long fail_at = 1;; ++fail_at) {
        std::filesystem::remove_all(t.path / "saves");
        OldRun old;
        auto& [pack, saves, progress] = old;
        Problem problem;
        testing::failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
        const Status s = catching_out_of_memory([&] {
            return import_and_open_pack(&data, "game.nes", pack, saves, progress, import_written, problem);
        });
        const bool cut_short = testing::failing_new.count >= fail_at;
        testing::failing_new.armed = false;
        const std::string at = "allocation " + std::to_string(fail_at) + ": " + problem.warnings;
        if (!cut_short) {
            ASSERT_TRUE(s) << at;
            EXPECT_EQ(pack.name, "Small");
            break;
        }
        EXPECT_EQ(problem.warnings.find("broken"), std::string::npos) << at;
        if (s) continue;  // a step that goes on without what it could not make
        EXPECT_EQ(s.error(), Error::OutOfMemory) << at;
        EXPECT_EQ(import::describe_import_error(s.error()), "out of memory") << at;
        EXPECT_TRUE(old.as_it_was()) << at;
    }
}

// The line naming an old pack folder kept aside reaches the player as the importer made it,
// after the lines kept before it, whichever allocation fails once the folder is aside.
TEST(ImportFromTheWindow, AnOldPackKeptAsideIsNamedWhicheverAllocationFails) {
    TempFolder t;
    DataFolder data = hold_data_folder(t.path.string());
    const std::string earlier = "vorlanth: a line kept before the import\n";
    for (fail_after_import_at = 1;; ++fail_after_import_at) {
        OldRun old;
        auto& [pack, saves, progress] = old;
        Problem problem;
        problem.warnings = earlier;
        ::testing::internal::CaptureStderr();
        const Status s = catching_out_of_memory([&] {
            return import_and_open_pack(&data, "game.nes", pack, saves, progress,
                                        import_keeping_the_old_pack_aside_then_failing, problem);
        });
        const bool cut_short = testing::failing_new.count >= fail_after_import_at;
        testing::failing_new.armed = false;
        // What the player reads: what is printed now, then the lines kept for later.
        const std::string read = ::testing::internal::GetCapturedStderr() + problem.warnings;
        const std::string at = "allocation " + std::to_string(fail_after_import_at);
        EXPECT_EQ(read, earlier + std::string(cannot_write_line) + std::string(kept_aside_line)) << at;
        EXPECT_FALSE(s) << at;
        EXPECT_TRUE(old.as_it_was()) << at;
        if (!cut_short) break;
    }
}

// A new pack from the window keeps the data folder's lock on a second handle of the open
// folder, which outlives the first: a copy that wrote goes on writing and keeps the lock. A
// second copy imports nothing into the folder the first holds, and says so.
TEST(ImportFromTheWindow, TheDataFoldersLockGoesOnWithTheNewPack) {
    TempFolder t;
    pack::Pack pack = builtin_pack();
    Progress progress;
    Problem kept;
    Saves first = testing::saves_at(t.path.string(), std::nullopt, kept);
    Saves second = testing::saves_at(t.path.string(), std::nullopt, kept);
    ASSERT_EQ(first.use, FolderUse::writes);
    ASSERT_EQ(second.use, FolderUse::reads_only);
    DataFolder data = hold_data_folder(t.path.string());
    ASSERT_TRUE(import_and_open_pack(&data, "game.nes", pack, first, progress, import_copy_of_builtin, kept));
    EXPECT_EQ(first.progress_path, "saves/packs/copy.zon");
    EXPECT_EQ(first.use, FolderUse::writes);
    EXPECT_EQ(withheld_notice(first, Withheld::saved), "");

    std::filesystem::remove_all(t.path / "packs");
    Problem refused;
    EXPECT_EQ(import_and_open_pack(&data, "game.nes", pack, second, progress, import_copy_of_builtin, refused),
              fail(Error::CannotWrite));
    EXPECT_EQ(refused.warnings, "vorlanth: another copy of the game uses " + t.path.string() + "; nothing is imported\n");
    EXPECT_FALSE(std::filesystem::exists(t.path / "packs")) << "nothing is imported";
    EXPECT_EQ(second.progress_path, "saves/builtin.zon");
    EXPECT_EQ(withheld_notice(second, Withheld::imported), "another copy of the game is running. nothing is imported.");
    Problem problem;
    EXPECT_EQ(testing::saves_at(t.path.string(), std::nullopt, problem).use, FolderUse::reads_only) << "the first copy holds the lock still";
}

TEST(ImportFromTheWindow, RebuiltPlayKeepsWhatTheWindowOwns) {
    pack::Pack pack = builtin_pack();
    auto game = std::make_unique<game::Game>();
    Progress progress;
    progress.levels.resize(pack.levels.size());
    progress.expert_levels.resize(pack.levels.size());
    Settings run_settings;
    run_settings.speed = 75;
    play::Play old = play::init_play(pack, *game, progress, {.settings = run_settings});
    old.saved_settings.volume = 40;
    old.bindings[1] = old.bindings[0];
    old.max_scale = 5;
    old.window_options = false;
    old.players = 2;
    old.menu.screen = play::MenuScreen::controls;
    old.menu.cursor = 3;
    old.message = "a notice";

    Progress new_progress = progress;
    const play::Play play = rebuild_play(old, pack, new_progress, "the new notice");
    EXPECT_EQ(play.settings.speed, 75);
    EXPECT_EQ(play.saved_settings.volume, 40);
    EXPECT_EQ(play.bindings[1], old.bindings[0]);
    EXPECT_EQ(play.max_scale, 5);
    EXPECT_FALSE(play.window_options);
    EXPECT_EQ(play.players, 2);
    EXPECT_EQ(game->player_count, 2) << "the Game takes the players with the Play";
    EXPECT_EQ(game->view_width, 426) << "the settings' wide view for two players";
    EXPECT_EQ(play.game, game.get());
    EXPECT_EQ(play.progress, &new_progress);
    EXPECT_EQ(play.menu.screen, play::MenuScreen::title);
    EXPECT_EQ(play.menu.cursor, 0);
    EXPECT_EQ(play.message, "the new notice") << "not the old Play's";
    EXPECT_TRUE(play.menu.open);
}

}
}
