// The output guard's rules over what its looks found, without a disk: which place is an
// input or the game's own, and which output of a run is refused first, and why.
#include "app/guard/output_rules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

// A file or folder by where it is, one for each `n` (whatever else a FileId holds).
fs::FileId file_id(unsigned long long n) {
    fs::FileId id{};
    id.inode = n;
    return id;
}

// The folders and files of a run, by where they are.
const fs::FileId data = file_id(10), saves = file_id(11), packs = file_id(12), imported = file_id(13),
                 elsewhere = file_id(14);
const fs::FileId settings = file_id(20), script = file_id(30), shot = file_id(40);

// What a run on the data folder `data` with a script and an import into `imported` reads
// or keeps, as inputs_before_work finds it where saves/packs and the pack folder are there.
RunInputs run_inputs() {
    return {.read = {saves, packs, settings, script},
            .own = {{.folder = data, .name = "settings.zon", .kind = OwnNames::Kind::with_copies},
                    {.folder = data, .name = "saves", .kind = OwnNames::Kind::exactly},
                    {.folder = saves, .name = "builtin.zon", .kind = OwnNames::Kind::with_copies},
                    {.folder = saves, .name = "packs", .kind = OwnNames::Kind::exactly},
                    {.folder = packs, .name = {}, .kind = OwnNames::Kind::progress_files},
                    {.folder = imported, .name = {}, .kind = OwnNames::Kind::every_name}}};
}

// The name `name` in `folder`, with the files it is or is a copy of, and nothing there.
OutputPlace name_in(fs::FileId folder, std::string name, std::vector<std::string> copy_of = {}) {
    if (copy_of.empty()) copy_of.push_back(name);
    return {.folder = folder, .name = std::move(name), .copy_of = std::move(copy_of), .file = std::nullopt};
}

OutputPlace with_file(OutputPlace place, fs::FileId file) {
    place.file = file;
    return place;
}

// A pipe, a device or a socket, written straight: a file on no name.
OutputPlace straight(fs::FileId file) { return {.folder = std::nullopt, .name = {}, .copy_of = {}, .file = file}; }

TEST(OutputRules, APlaceIsAnInputByTheFileThereOrByTheGamesNameInItsFolder) {
    const struct {
        const char* what;
        OutputPlace place;
        bool input;
    } cases[] = {
        {"settings.zon, not there yet", name_in(data, "settings.zon"), true},
        {"a copy of settings.zon", name_in(data, "settings.zon.bad.2", {"settings.zon.bad.2", "settings.zon"}), true},
        {"no copy of settings.zon", name_in(data, "settings.zon.1"), false},
        {"settings.zon's name in another folder", name_in(elsewhere, "settings.zon"), false},
        {"settings.zon by another name", with_file(name_in(elsewhere, "hard.zon"), settings), true},
        {"the script by another name", with_file(name_in(elsewhere, "s.txt"), script), true},
        {"saves/ in the way, by any name", with_file(name_in(elsewhere, "link"), saves), true},
        {"a file that is no input", with_file(name_in(elsewhere, "shot.png"), shot), false},
        {"saves", name_in(data, "saves"), true},
        {"saves's name with a copy's ending", name_in(data, "saves.bad", {"saves.bad", "saves"}), false},
        {"savesx", name_in(data, "savesx"), false},
        {"saves/builtin.zon.changed", name_in(saves, "builtin.zon.changed", {"builtin.zon.changed", "builtin.zon"}),
         true},
        {"saves/settings.zon", name_in(saves, "settings.zon"), false},
        {"saves/packs", name_in(saves, "packs"), true},
        {"a pack's progress file", name_in(packs, "mine.zon"), true},
        {"a copy of one", name_in(packs, "a b.zon.bad.2", {"a b.zon.bad.2", "a b.zon"}), true},
        {"x.zon.zon", name_in(packs, "x.zon.zon"), true},
        {"a progress file with no pack's name", name_in(packs, ".zon"), false},
        {"no progress file", name_in(packs, "mine.zonk"), false},
        {"saves/packs/notes.txt", name_in(packs, "notes.txt"), false},
        {"a progress file's name elsewhere", name_in(saves, "mine.zon"), false},
        {"any name in the pack an import replaces", name_in(imported, "notes.txt"), true},
        {"the game's name on a pipe", {.folder = std::nullopt, .name = "settings.zon", .copy_of = {"settings.zon"}, .file = std::nullopt},
         false},
        {"a pipe that is the script", straight(script), true},
        {"a pipe that is no input", straight(shot), false},
    };
    const RunInputs inputs = run_inputs();
    for (const auto& c : cases) EXPECT_EQ(is_input(c.place, inputs), c.input) << c.what;
    for (const auto& c : cases) EXPECT_FALSE(is_input(c.place, RunInputs{})) << c.what << ", in a run without inputs";
}

// "<index> <cause>", or "none".
std::string refusal_text(std::optional<Refusal> refusal) {
    if (!refusal) return "none";
    return std::to_string(refusal->output) + " " + std::string(error_name(refusal->cause));
}

TEST(OutputRules, AnInputComesFirstThenASecondOutputOnAFileThenWhatCannotBeWritten) {
    // The outputs of a run, each by what was found of it.
    const OutputFacts written{.place = name_in(elsewhere, "shot.png"), .same_file_as = {}, .writable = {}};
    const OutputFacts own{.place = name_in(data, "settings.zon"), .same_file_as = {}, .writable = {}};
    const OutputFacts again{.place = name_in(elsewhere, "shot.png"), .same_file_as = 0, .writable = {}};
    const auto failing = [](Error e, bool at_start = false) {
        return OutputFacts{.place = name_in(elsewhere, "x"), .same_file_as = {}, .writable = fail(e),
                           .opened_at_start = at_start};
    };
    // saves/ named as an output: a folder, in the way, that is the game's.
    const OutputFacts own_folder{.place = with_file(name_in(data, "link"), saves), .same_file_as = {},
                                 .writable = fail(Error::IsDir)};
    // A folder that is not there: nothing in the way, and nothing found.
    const OutputFacts nowhere{.place = std::nullopt, .same_file_as = {}, .writable = fail(Error::FileNotFound)};
    const struct {
        const char* what;
        std::vector<OutputFacts> outputs;
        const char* refused;
    } cases[] = {
        {"no output", {}, "none"},
        {"outputs that can be written", {written, written}, "none"},
        {"the game's own file", {written, own}, "1 SameAsInput"},
        {"a folder of the game's, as the game's and not as a folder", {own_folder}, "0 SameAsInput"},
        {"the game's after a second output on one file", {written, again, own}, "2 SameAsInput"},
        {"the game's after one that cannot be written", {failing(Error::AccessDenied, true), own}, "1 SameAsInput"},
        {"a second output on one file", {written, again}, "1 SameAsOutput"},
        {"a second output on one file after one that cannot be written",
         {failing(Error::AccessDenied, true), again},
         "1 SameAsOutput"},
        {"one that cannot be written", {written, failing(Error::AccessDenied)}, "1 AccessDenied"},
        {"one found nowhere", {nowhere, written}, "0 FileNotFound"},
        {"the first of two that cannot be written", {failing(Error::IsDir), failing(Error::NotDir)}, "0 IsDir"},
        {"the one open from the start before the others",
         {failing(Error::AccessDenied), failing(Error::PathAlreadyExists, true)},
         "1 PathAlreadyExists"},
        {"the others once those open from the start can be written",
         {failing(Error::AccessDenied), written, failing(Error::IsDir)},
         "0 AccessDenied"},
    };
    const RunInputs inputs = run_inputs();
    for (const auto& c : cases) EXPECT_EQ(refusal_text(first_refusal(c.outputs, inputs)), c.refused) << c.what;
}

TEST(OutputRules, AProgressFileIsAPacksNameEndingInZon) {
    for (const char* name : {"mine.zon", "a b.zon", "x.zon.zon", "..zon"}) EXPECT_TRUE(is_progress_file_name(name)) << name;
    for (const char* name : {".zon", "zon", "mine.zonk", "mine.zon.bad", "", "mine"})
        EXPECT_FALSE(is_progress_file_name(name)) << name;
}

}
}
