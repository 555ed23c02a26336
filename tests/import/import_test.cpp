// The import entry end to end: the pack name of a path, the pack folder written from the
// whole synthetic image and loaded by the pack loader, re-imports, every failure with its
// reason, the command line's failure line, and a scripted run of the imported pack.
#include "import/import.hpp"

#include "app/process.hpp"
#include "import/convert.hpp"
#include "pack/load.hpp"
#include "pack/member_names.hpp"
#include "data_folder_at.hpp"
#include "temp_folder.hpp"
#include "whole_image.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <variant>
#include <string>
#include <vector>

namespace vorlanth::import {
namespace {

namespace stdfs = std::filesystem;
using testing::TestRom;
using vorlanth::testing::TempFolder;
using vorlanth::testing::read_whole;

TEST(ImportEntry, PackNames) {
    struct Case {
        std::string_view path;
        std::string_view name;  // empty: refused with BadName
    };
    const Case cases[] = {
        {"C:\\roms\\game.nes", "game"},
        {"C:game.nes", "game"},
        {"roms/game.nes", "game"},
        {"/home/me/roms\\game.nes", "game"},
        {"\\\\server\\share\\game.nes", "game"},
        {"//server/share/roms/game.nes", "game"},
        {"game", "game"},
        {".nes", ".nes"},
        {"a.b.nes", "a.b"},
        {"x.", "x"},
        {"roms/game.nes/", "game"},
        {"roms\\game.nes\\\\", "game"},
        {"roms/.hidden", ".hidden"},
        {"my..game.nes", ""},
        {"..nes", ""},
        {"...nes", ""},
        {"", ""},
        {"/", ""},
        {"C:", ""},
        {"C:\\", ""},
        {"\\\\server\\share", ""},
        {"roms/esc\x1b[31m.nes", ""},
        {"a\nb.nes", ""},
        {"del\x7f.nes", ""},
        {"c1\xc2\x9b.nes", ""},
        {"caf\xc3\xa9.nes", "caf\xc3\xa9"},
        {"latin\xe9.nes", "latin\xe9"},
    };
    for (const Case& c : cases) {
        Result<std::string> name = pack_name_of_path(c.path);
        if (c.name.empty()) {
            EXPECT_EQ(name, fail(Error::BadName)) << c.path;
        } else {
            EXPECT_EQ(name, Result<std::string>(std::string(c.name))) << c.path;
        }
    }
}

TEST(ImportEntry, ReasonTexts) {
    const std::pair<Error, std::string_view> reasons[] = {
        {Error::OutOfMemory, "out of memory"},
        {Error::CannotRead, "cannot read the file"},
        {Error::NotSupported, "not the supported version"},
        {Error::BadName, "bad file name for a pack"},
        {Error::CannotImport, "data the importer cannot read"},
        {Error::CannotWrite, "cannot write the pack"},
        {Error::NoData, "no data directory"},
        {Error::BrokenPack, "the imported pack is broken"},
    };
    for (const auto& [e, text] : reasons) EXPECT_EQ(describe_import_error(e), text) << error_name(e);
    // A failed allocation of the conversion stays what it is; every other error of a step
    // is data the importer cannot read.
    for (Error e : {Error::CannotImport, Error::Sdl, Error::ParseZon, Error::BadPack})
        EXPECT_EQ(import_error_of_conversion(e), Error::CannotImport) << error_name(e);
    EXPECT_EQ(import_error_of_conversion(Error::OutOfMemory), Error::OutOfMemory);
}

// The names of the files in a folder, sorted.
std::set<std::string> listing(const stdfs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The pack in a folder as the program loads it, or the problem that stops the load.
std::variant<pack::Pack, std::string> load_folder(const std::string& path) {
    Result<fs::Dir> dir = fs::open_dir(fs::cwd(), path);
    if (!dir) return std::string(error_name(dir.error()));
    Problem problem;
    Result<pack::Pack> loaded = pack::load_pack(pack::source_of_folder(*dir, problem));
    if (loaded) return std::move(*loaded);
    return problem.set ? problem.text : std::string(error_name(loaded.error()));
}

std::string load_folder_problem(const std::string& path) {
    auto loaded = load_folder(path);
    return std::holds_alternative<std::string>(loaded) ? std::get<std::string>(loaded) : std::string();
}

TEST(ImportEntry, TheWholeImageImportsIntoAFolderThatLoads) {
    TempFolder t;
    const TestRom rom = testing::build_rom({"image"});
    const RomIdentity identity = testing::identity_of(rom);
    testing::save_rom(rom, t.path / "game.nes");
    const DataFolder data = vorlanth::testing::made_data_folder(t.path / "data");

    Result<Imported> imported = import_rom_with_identity(data, (t.path / "game.nes").string(), identity);
    ASSERT_TRUE(imported) << error_name(imported.error());
    EXPECT_EQ(imported->old_pack_left, std::nullopt);
    const std::string path = imported->folder;
    EXPECT_EQ(path, data.path + "/packs/game");
    EXPECT_EQ(imported->in_data, "packs/game");
    {
        auto loaded = load_folder(path);
        ASSERT_TRUE(std::holds_alternative<pack::Pack>(loaded)) << std::get<std::string>(loaded);
        // The pack is named after the file, with the four levels of the image's two worlds.
        EXPECT_EQ(std::get<pack::Pack>(loaded).name, "game");
        EXPECT_EQ(std::get<pack::Pack>(loaded).levels.size(), 4u);
    }

    // Exactly the members, with the bytes the conversion made.
    Result<MemberFiles> files = convert_rom(rom.bytes, "game");
    ASSERT_TRUE(files);
    std::set<std::string> names;
    for (const MemberFile& f : *files) {
        names.insert(f.name);
        EXPECT_EQ(read_whole(stdfs::path(path) / f.name), std::string(f.bytes.begin(), f.bytes.end())) << f.name;
    }
    EXPECT_EQ(listing(path), names);

    // Again, with a file of the user's in the folder and a member changed: the same
    // members come back and the user's file stays.
    t.write("data/packs/game/notes.txt", "mine");
    t.write("data/packs/game/pack.zon", "changed");
    Result<Imported> again = import_rom_with_identity(data, (t.path / "game.nes").string(), identity);
    ASSERT_TRUE(again) << error_name(again.error());
    EXPECT_EQ(again->folder, path);
    names.insert("notes.txt");
    EXPECT_EQ(listing(path), names);
    EXPECT_EQ(listing(t.path / "data/packs"), std::set<std::string>{"game"});
    EXPECT_EQ(read_whole(t.path / "data/packs/game/notes.txt"), "mine");
    EXPECT_EQ(load_folder_problem(path), "");
}

TEST(ImportEntry, Failures) {
    const TestRom image = testing::build_rom({"image"});
    const RomIdentity identity = testing::identity_of(image);
    TestRom broken = testing::build_rom({"image"});
    testing::overwrite(broken, 1085, 9);
    std::vector<uint8_t> other_digest = image.bytes;
    other_digest[20000] ^= 1;

    struct Case {
        const char* what;
        std::string file;                                       // the image's file name
        std::function<void(const TempFolder&)> setup;           // writes the image and more
        Error error;
        bool data_made = false;                                 // the data folder exists after
        std::optional<RomIdentity> own_identity = std::nullopt;  // else the whole image's
        std::string_view cause = {};                            // of CannotWrite
    };
    const auto bytes = [](std::vector<uint8_t> b) {
        return [b](const TempFolder& t) { t.write("roms/game.nes", std::string(b.begin(), b.end())); };
    };
    const auto text_of = [](const TestRom& rom) { return std::string(rom.bytes.begin(), rom.bytes.end()); };
    const auto named = [&](const char* name) {
        return [&, name](const TempFolder& t) { t.write(stdfs::path("roms") / name, text_of(image)); };
    };
    std::vector<uint8_t> short_image(image.bytes.begin(), image.bytes.end() - 1);
    std::vector<uint8_t> bad_header = image.bytes;
    bad_header[3] = 0x1B;
    const Case cases[] = {
        {"a missing file", "game.nes", [](const TempFolder& t) { t.write("roms/other.nes", ""); }, Error::CannotRead},
        {"a file over 4 MiB", "game.nes", bytes(std::vector<uint8_t>(rom_read_limit, 0)), Error::CannotRead},
        {"an empty file", "game.nes", bytes({}), Error::NotSupported},
        {"one byte short", "game.nes", bytes(short_image), Error::NotSupported},
        {"a bad header", "game.nes", bytes(bad_header), Error::NotSupported},
        {"one byte of another digest", "game.nes", bytes(other_digest), Error::NotSupported},
        {"an unsupported file with a bad name", "my..game.nes",
         [&](const TempFolder& t) { t.write("roms/my..game.nes", "NES"); }, Error::NotSupported},
        {"two full stops in a row", "my..game.nes", named("my..game.nes"), Error::BadName},
        {"a name of one full stop", "..nes", named("..nes"), Error::BadName},
        {"a broken consistency byte", "game.nes",
         [&](const TempFolder& t) { t.write("roms/game.nes", text_of(broken)); }, Error::CannotImport,
         false, testing::identity_of(broken)},
        {"the pack folder is a plain file", "game.nes",
         [&](const TempFolder& t) {
             t.write("roms/game.nes", text_of(image));
             t.write("data/packs/game", "a file");
         },
         Error::CannotWrite, true, std::nullopt, "NotDir"},
        {"the packs folder is a plain file", "game.nes",
         [&](const TempFolder& t) {
             t.write("roms/game.nes", text_of(image));
             t.write("data/packs", "a file");
         },
         Error::CannotWrite, true, std::nullopt, "NotDir"},
    };
    for (const Case& c : cases) {
        TempFolder t;
        c.setup(t);
        const std::set<std::string> before = stdfs::exists(t.path / "data") ? listing(t.path / "data") : std::set<std::string>{};
        Problem problem;
        // Held as the run holds it, where the setup made it.
        Result<Imported> path = import_rom_with_identity(hold_data_folder((t.path / "data").string()),
                                                         (t.path / "roms" / c.file).string(),
                                                         c.own_identity.value_or(identity), &problem);
        ASSERT_FALSE(path) << c.what;
        EXPECT_EQ(path.error(), c.error) << c.what << ": " << error_name(path.error());
        if (!c.cause.empty()) {
            // The failure line, made by the write (a caller gives it its head).
            EXPECT_EQ(problem.text, "cannot write the pack: " + std::string(c.cause) + "\n") << c.what;
        }
        EXPECT_EQ(stdfs::exists(t.path / "data"), c.data_made) << c.what;
        if (c.data_made) {
            EXPECT_EQ(listing(t.path / "data"), before) << c.what;
            if (stdfs::is_directory(t.path / "data/packs")) {
                EXPECT_EQ(listing(t.path / "data/packs"), std::set<std::string>{"game"}) << c.what;
            }
        }
    }
    // A folder where a member would go, in an existing pack folder: the import fails and
    // writes nothing, the folder stays.
    TempFolder t;
    testing::save_rom(image, t.path / "game.nes");
    stdfs::create_directories(t.path / "data/packs/game/looks.zon/mine");
    Problem problem;
    Result<Imported> path = import_rom_with_identity(vorlanth::testing::made_data_folder(t.path / "data"),
                                                     (t.path / "game.nes").string(), identity, &problem);
    EXPECT_EQ(path, fail(Error::CannotWrite));
    EXPECT_EQ(problem.text, "cannot write the pack: IsDir\n");
    EXPECT_EQ(listing(t.path / "data/packs"), std::set<std::string>{"game"});
    EXPECT_EQ(listing(t.path / "data/packs/game"), std::set<std::string>{"looks.zon"});
    EXPECT_EQ(listing(t.path / "data/packs/game/looks.zon"), std::set<std::string>{"mine"});
}

// A pack that the loader refuses is not written, and its problem line is the reason's
// end: one byte of the whole image makes a grow step the rules do not allow, another a
// points value of 9,000,000 that no count may hold.
TEST(ImportEntry, APackTheLoaderRefusesIsNotWritten) {
    struct Case {
        size_t offset;
        uint8_t value;
        const char* problem;
    };
    const Case cases[] = {
        {28846, 64, "params.zon: looks.grow_steps: past 2"},
        {1224, 0x09, "params.zon: enemies.defeat_points.walker: 9000000 is out of bounds"},
    };
    for (const Case& c : cases) {
        TempFolder t;
        TestRom rom = testing::build_rom({"image"});
        testing::overwrite(rom, c.offset, c.value);
        testing::save_rom(rom, t.path / "game.nes");
        Problem problem;
        Result<Imported> path = import_rom_with_identity(hold_data_folder((t.path / "data").string()),
                                                         (t.path / "game.nes").string(), testing::identity_of(rom),
                                                         &problem);
        ASSERT_FALSE(path) << c.offset;
        EXPECT_EQ(path.error(), Error::BrokenPack) << c.offset;
        EXPECT_EQ(problem.text, c.problem);
        EXPECT_EQ(import_failure_reason(path.error(), problem), std::string("the imported pack is broken: ") + c.problem);
        EXPECT_FALSE(stdfs::exists(t.path / "data")) << c.offset;
    }
}

// A write that fails in a pack folder the import made: the folder goes again, so that no
// broken pack is left for a later start to pick. (Files may grow to 1,000 bytes only while
// the import runs.)
TEST(ImportEntry, AFailedWriteLeavesNoNewFolder) {
    TempFolder t;
    const TestRom image = testing::build_rom({"image"});
    testing::save_rom(image, t.path / "game.nes");
    stdfs::create_directories(t.path / "data" / "packs");
    const auto import_under_limit = [&] {
        rlimit old{};
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 1000;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        Problem problem;
        Result<Imported> path = import_rom_with_identity(vorlanth::testing::made_data_folder(t.path / "data"),
                                                         (t.path / "game.nes").string(), testing::identity_of(image),
                                                         &problem);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(path, fail(Error::CannotWrite));
        return problem.text;
    };
    EXPECT_EQ(import_under_limit(), "cannot write the pack: FileTooBig\n");
    EXPECT_TRUE(listing(t.path / "data" / "packs").empty());

    // Over an older pack of that name: the old pack stays whole.
    t.write("data/packs/game/pack.zon", "the old pack");
    t.write("data/packs/game/notes.txt", "mine");
    EXPECT_EQ(import_under_limit(), "cannot write the pack: FileTooBig\n");
    EXPECT_EQ(listing(t.path / "data" / "packs"), std::set<std::string>{"game"});
    EXPECT_EQ(listing(t.path / "data/packs/game"), (std::set<std::string>{"notes.txt", "pack.zon"}));
    EXPECT_EQ(read_whole(t.path / "data/packs/game/pack.zon"), "the old pack");
}

TEST(ImportEntry, TheCommandLineNamesTheFileAndTheReason) {
    TempFolder t;
    t.write("roms/x.bin", "not an image");
    const vorlanth::testing::ProcessResult r =
        vorlanth::testing::run_vorlanth({"--data", "data", "--import", "roms/x.bin"}, {{}, t.path.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: cannot import roms/x.bin: not the supported version\n");
    EXPECT_FALSE(stdfs::exists(t.path / "data" / "packs"));
}

// The imported pack plays: a scripted run of its first level gives one hash line a step,
// the same lines each time.
TEST(ImportEntry, TheImportedPackPlays) {
    TempFolder t;
    const TestRom rom = testing::build_rom({"image"});
    testing::save_rom(rom, t.path / "game.nes");
    Result<Imported> path = import_rom_with_identity(vorlanth::testing::made_data_folder(t.path / "data"),
                                                     (t.path / "game.nes").string(), testing::identity_of(rom));
    ASSERT_TRUE(path) << error_name(path.error());
    const auto run = [&](const char* hashes) {
        return vorlanth::testing::run_vorlanth(
            {"--pack", path->folder, "--script", "r60 jr10 r80 n50 l40 j6 n54", "--hashes", hashes}, {{}, t.path.string()});
    };
    const vorlanth::testing::ProcessResult first = run("first.txt");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    const std::string lines = read_whole(t.path / "first.txt");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 300);
    const vorlanth::testing::ProcessResult second = run("second.txt");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(read_whole(t.path / "second.txt"), lines);
}

// The conversion of an image writes every member of the table of member names, and its
// area files from area-0.zon on.
TEST(ImportEntry, TheConversionWritesEveryMemberOfTheTable) {
    Result<MemberFiles> files = convert_rom(testing::build_rom({"image"}).bytes, "game");
    ASSERT_TRUE(files);
    std::set<std::string> written;
    for (const MemberFile& f : *files) written.insert(f.name);
    for (std::string_view name : pack::member_names) EXPECT_TRUE(written.contains(std::string(name))) << name;
    EXPECT_TRUE(written.contains("area-0.zon"));
}

}
}
