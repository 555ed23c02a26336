// Imports run end to end by the program as it is but for the digest it admits
// (vorlanth-synthetic takes the importer tests' synthetic image), over an old pack folder
// that holds a file of the user's, with faults put into the renames by a preloaded
// library: a file system that cannot swap two names, renames that fail as on a failing
// disk, and a signal right after the old folder is moved aside.
#include "app/process.hpp"
#include "import/pack_folder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;
using testing::TempFolder;
using testing::names_in;

// The faults of one run: the renameat2 and renameat calls that fail ("<call>=<errno>",
// ...; the first renameat2 is the swap of the two folders), and the signal sent once the
// old folder is moved aside (0 for none).
struct Faults {
    std::string renameat2;
    std::string renameat;
    int signal = 0;
};

// Runs `vorlanth-synthetic --data data --import game.nes --script n0` in t's folder.
testing::ProcessResult import_game(const TempFolder& t, const Faults& f) {
    stdfs::copy_file(VORLANTH_SYNTHETIC_IMAGE, t.path / "game.nes", stdfs::copy_options::overwrite_existing);
    std::vector<std::string> vars = {std::string("LD_PRELOAD=") + VORLANTH_FILE_FAULTS,
                                     "VORLANTH_FAIL_RENAMEAT2=" + f.renameat2, "VORLANTH_FAIL_RENAMEAT=" + f.renameat};
    if (f.signal != 0)
        vars.insert(vars.end(), {"VORLANTH_TEST_RENAMED_TO=" + import::aside_folder_name("game"),
                                 "VORLANTH_TEST_SIGNAL=" + std::to_string(f.signal)});
    return testing::run_program_file(VORLANTH_SYNTHETIC_EXE, {"--data", "data", "--import", "game.nes", "--script", "n0"},
                                     {.vars = vars, .cwd = t.path.string(), .default_signals = true});
}

// Where the old pack (a member and the user's file) is afterwards and what the run said.
// The swap of the two names is refused in every case, as on a file system that cannot
// swap: the old folder is moved aside, the new one takes its name.
TEST(ImportRun, AnImportThatCannotSwapLosesNoFileOfTheUsers) {
    const std::string aside = "data/packs/" + import::aside_folder_name("game");
    const std::string cannot_write = "vorlanth: cannot import game.nes: cannot write the pack: InputOutput\n";
    const std::string kept = "vorlanth: data/packs/game could not be put back; its old pack is kept as " + aside + "\n";
    struct Case {
        const char* what;
        Faults faults;
        int status;           // -1 when ended by the signal
        std::string err;
        std::string old_at;   // the folder that holds the old pack; empty when the new one is in place
    };
    const Case cases[] = {
        {"the new pack takes the name", {"1=22", ""}, 0, "vorlanth: imported into data/packs/game\n", ""},
        {"the new pack cannot take it: the old goes back", {"1=22", "1=5"}, 1, cannot_write, "data/packs/game"},
        {"nor can the old go back: it stays aside, named", {"1=22", "1=5,2=5"}, 1, cannot_write + kept, aside},
        // The signal waits for the new folder to take the name, or the old one to go back.
        {"a signal", {"1=22", "", SIGTERM}, -1, "", ""},
        {"a signal, and the new pack cannot take the name", {"1=22", "1=5", SIGTERM}, -1, "", "data/packs/game"},
        {"a signal, and neither can take it", {"1=22", "1=5,2=5,3=5", SIGTERM}, -1, kept, aside},
    };
    for (const Case& c : cases) {
        TempFolder t;
        t.write("data/packs/game/pack.zon", "the old pack");
        t.write("data/packs/game/notes.txt", "mine");
        const testing::ProcessResult r = import_game(t, c.faults);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.signal, c.status == -1 ? c.faults.signal : 0) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        const std::string pack = c.old_at.empty() ? "data/packs/game" : c.old_at;
        EXPECT_EQ(names_in(t.path / "data/packs"), std::set<std::string>{stdfs::path(pack).filename().string()})
            << c.what;
        EXPECT_EQ(testing::read_whole(t.path / pack / "notes.txt"), "mine") << c.what;
        EXPECT_EQ(testing::read_whole(t.path / pack / "pack.zon") == "the old pack", !c.old_at.empty()) << c.what;

        // The next import puts an old pack kept aside back first, and replaces it.
        const testing::ProcessResult next = import_game(t, {});
        EXPECT_EQ(next.err, "vorlanth: imported into data/packs/game\n") << c.what;
        EXPECT_EQ(names_in(t.path / "data/packs"), std::set<std::string>{"game"}) << c.what;
        EXPECT_EQ(testing::read_whole(t.path / "data/packs/game/notes.txt"), "mine") << c.what;
    }

    // An old pack kept aside that the next import cannot put back either (its first rename
    // fails) stays there, and is named again.
    TempFolder t;
    t.write("data/packs/game/pack.zon", "the old pack");
    t.write("data/packs/game/notes.txt", "mine");
    ASSERT_EQ(import_game(t, {"1=22", "1=5,2=5"}).err, cannot_write + kept);
    const testing::ProcessResult r = import_game(t, {"1=5", ""});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, cannot_write + kept);
    EXPECT_EQ(names_in(t.path / "data/packs"), std::set<std::string>{stdfs::path(aside).filename().string()});
    EXPECT_EQ(testing::read_whole(t.path / aside / "notes.txt"), "mine");
}

}
}
