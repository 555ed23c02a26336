/*
 * Builds the lines the program prints to its user and compares each with its whole expected text,
 * prefix and line feed included. Fixed wording is tested first, then the same builders given a
 * name full of awkward bytes, which must come out escaped. Two helpers turn the functions that
 * append to a string or fill a fixed buffer into ones that return a string, so they fit the same
 * tables. The last tests follow a Problem, which gathers warnings as text up to a bound and holds
 * the one message that stopped the run.
 */
#include "app/messages.hpp"
#include "base/warning.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace vorlanth {
namespace {

// Despite the name, two rows don't end in exactly one line feed. The text given to
// broken_pack_line brings its own line feed and the builder adds another, so two are expected.
// left_out_head gives only the start of a line and ends without one.
TEST(Messages, EachIsOneLine) {
    struct Case {
        std::string line;
        std::string text;
    };
    // Players are counted from 0 in the calls and named in the text, so index 0 reads "player one"
    // and 1 "player two". The last argument of too_many_bindings_line picks the wording: false for
    // keys, true for pad buttons.
    const Case cases[] = {
        {error_name_line(Error::Sdl), "vorlanth: Sdl\n"},
        {error_name_line(Error::WriteFailed), "vorlanth: WriteFailed\n"},
        {no_area_line(65535), "vorlanth: the pack has no area 65535\n"},
        {no_expert_run_line(), "vorlanth: the pack has no expert run\n"},
        {no_level_in_world_line(9), "vorlanth: the pack has no level in world 9\n"},
        {broken_pack_line("pack.zon: 3:5: error: expected struct\n"),
         "vorlanth: the pack is broken: pack.zon: 3:5: error: expected struct\n\n"},
        {cannot_open_line("packs/a", Error::AccessDenied), "vorlanth: cannot open packs/a: AccessDenied\n"},
        {cannot_read_line("data/packs", Error::NotDir), "vorlanth: cannot read data/packs: NotDir\n"},
        {no_data_directory_line(), "vorlanth: no data directory; give one with --data\n"},
        {no_sound_line(), "vorlanth: the pack has no sound\n"},
        {no_such_sound_line("jump"), "vorlanth: the sound has no effect or track jump\n"},
        {no_track_line("area7"), "vorlanth: no track area7\n"},
        {bad_area_track_line(), "vorlanth: name an area's track as area<n>\n"},
        {no_looks_line(), "vorlanth: the pack has no looks\n"},
        {cannot_read_script_line("s.txt", Error::FileNotFound),
         "vorlanth: cannot read the script s.txt: FileNotFound\n"},
        {bad_script_token_line(), "vorlanth: bad script token\n"},
        {cannot_write_line("out.png", Error::NoSpaceLeft), "vorlanth: cannot write out.png: NoSpaceLeft\n"},
        {env_parse_line(Error::OutOfMemory),
         "vorlanth: failed to parse environment variables: OutOfMemory\n"},
        {imported_into_line("data/packs/game"), "vorlanth: imported into data/packs/game\n"},
        {cannot_remove_old_pack_line("data/packs/.import-8adaa57204312527", Error::AccessDenied),
         "vorlanth: cannot remove the old pack data/packs/.import-8adaa57204312527: AccessDenied\n"},
        {nothing_saved_line(), "vorlanth: no data directory; nothing is saved\n"},
        {cannot_make_line("data", Error::NotDir), "vorlanth: cannot make data: NotDir\n"},
        {sdl_error_line("none not available"), "vorlanth: SDL: none not available\n"},
        {cannot_lock_line("data", Error::InputOutput), "vorlanth: cannot lock data: InputOutput; nothing is saved\n"},
        {left_out_head("settings.zon"), "vorlanth: settings.zon is left out"},
        {bad_speed_line(), "vorlanth: settings.zon: the speed is 100, 75 or 50; the default settings are used\n"},
        {bad_volume_or_scale_line(),
         "vorlanth: settings.zon: the volume is 0 to 100, the scale 1 to 16; the default settings are used\n"},
        {bad_wide_line(), "vorlanth: settings.zon: the wide view is 256 to 560 px wide; the default settings are used\n"},
        {unknown_binding_line("Left Shoe", 1),
         "vorlanth: settings.zon: no key or pad button \"Left Shoe\"; player two has his default keys\n"},
        {no_longer_read_only_line("settings.zon"), "vorlanth: settings.zon is no longer read-only\n"},
        {changed_on_disk_line("saves/builtin.zon"), "vorlanth: saves/builtin.zon changed on disk while the game ran\n"},
        {too_many_bindings_line(0, "run", false),
         "vorlanth: settings.zon: player one's run has more than four keys; player one has his default keys\n"},
        {too_many_bindings_line(1, "jump", true),
         "vorlanth: settings.zon: player two's jump has more than four pad buttons; player two has his default keys\n"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every line whose wording
    // has changed. The failure prints both strings, which is enough to find the row.
    for (const Case& c : cases) EXPECT_EQ(c.line, c.text);
}

// A name the user gave goes out with a line feed, an escape, a NUL, a C1 control and a
// byte that is no UTF-8 written as \xNN; the rest of it, é included, as it is.
// The lines of outputs not put in place, appended in the room made for them: the text is
// never moved to a larger block, whatever the names.
std::string not_placed(const std::string& path, const std::string& folder, const std::string& kept, bool old_kept) {
    const NotPlaced output{.path = path, .kept_folder = folder, .kept = kept};
    std::string out;
    // The room is asked for one output but has to hold both lines appended below, with the path
    // written in each of them and at its escaped length.
    out.reserve(not_placed_room(std::span(&output, 1)));
    // Taken after the reserve and before the first append. A std::string changes its block only
    // when it outgrows its capacity, so finding the same address at the end shows that nothing was
    // reallocated on the way.
    const char* const block = out.data();
    append_cannot_write_line(out, path, Error::InputOutput);
    // With old_kept true the line ends by naming the folder and the kept file, joined as they are,
    // so the folder must bring its own slash. With false it says that the path holds the new file,
    // and the kept name does not appear.
    append_not_put_back_line(out, output, old_kept);
    EXPECT_EQ(out.data(), block) << "the lines outgrew their room";
    return out;
}

// The line of an old pack kept aside, made into its fixed buffer as the importer is handed
// it.
std::string old_pack_kept_line(std::string_view pack_path, std::string_view kept_path) {
    const auto out = std::make_unique<FixedLine>();
    old_pack_kept_line_into(*out, pack_path, kept_path);
    // The view is copied into a string here because the buffer it looks into is freed when this
    // function returns.
    return std::string(out->view());
}

TEST(Messages, NamesTheUserGaveAreWrittenEscaped) {
    // The length is given because the name holds a NUL, at which a plain literal would end after 8
    // of its 15 bytes. The bytes c2 9b are well-formed UTF-8 for a control character, so they test
    // more than a check for broken encoding; c3 a9 is the é that must stay.
    const std::string name("a\nb\x1b[31m\0c\xc2\x9b\xff\xc3\xa9", 15);
    // Six of the bytes become four characters each and the other nine stay, so 15 bytes grow to
    // 33. Anything that sets room aside for a name has to count the longer form.
    const std::string shown = "a\\x0ab\\x1b[31m\\x00c\\xc2\\x9b\\xff\xc3\xa9";
    struct Case {
        std::string line;
        std::string text;
    };
    const Case cases[] = {
        {cannot_open_line(name, Error::AccessDenied), "vorlanth: cannot open " + shown + ": AccessDenied\n"},
        {cannot_read_line(name, Error::NotDir), "vorlanth: cannot read " + shown + ": NotDir\n"},
        {[&] {
             // The note is appended to a text already begun, hence its leading semicolon and the
             // lack of a line feed.
             std::string note;
             append_kept_as_note(note, name + ".bad");
             return note;
         }(),
         "; kept as " + shown + ".bad"},
        {left_out_head(name), "vorlanth: " + shown + " is left out"},
        {no_such_sound_line(name), "vorlanth: the sound has no effect or track " + shown + "\n"},
        {no_track_line(name), "vorlanth: no track " + shown + "\n"},
        {cannot_read_script_line(name, Error::AccessDenied),
         "vorlanth: cannot read the script " + shown + ": AccessDenied\n"},
        {cannot_write_line(name, Error::NoSpaceLeft), "vorlanth: cannot write " + shown + ": NoSpaceLeft\n"},
        {not_placed(name, "", "." + name + ".part", true),
         "vorlanth: cannot write " + shown + ": InputOutput\nvorlanth: " + shown +
             " could not be put back; its old file is kept as ." + shown + ".part\n"},
        {not_placed(name, name + "/", "." + name + ".part", true),
         "vorlanth: cannot write " + shown + ": InputOutput\nvorlanth: " + shown +
             " could not be put back; its old file is kept as " + shown + "/." + shown + ".part\n"},
        {not_placed(name, "", {}, false),
         "vorlanth: cannot write " + shown + ": InputOutput\nvorlanth: " + shown +
             " could not be put back; it holds the new file\n"},
        {old_pack_kept_line(name, "." + name + ".old"),
         "vorlanth: " + shown + " could not be put back; its old pack is kept as ." + shown + ".old\n"},
        {imported_into_line(name), "vorlanth: imported into " + shown + "\n"},
        {cannot_remove_old_pack_line(name, Error::AccessDenied),
         "vorlanth: cannot remove the old pack " + shown + ": AccessDenied\n"},
        {cannot_make_line(name, Error::NotDir), "vorlanth: cannot make " + shown + ": NotDir\n"},
        {sdl_error_line(name), "vorlanth: SDL: " + shown + "\n"},
        {cannot_lock_line(name, Error::AccessDenied), "vorlanth: cannot lock " + shown + ": AccessDenied; nothing is saved\n"},
        {unknown_binding_line(name, 0),
         "vorlanth: settings.zon: no key or pad button \"" + shown + "\"; player one has his default keys\n"},
        {no_longer_read_only_line(name), "vorlanth: " + shown + " is no longer read-only\n"},
        {changed_on_disk_line(name), "vorlanth: " + shown + " changed on disk while the game ran\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.line, c.text);
}

// The warnings the engine and the menus kept reach the run's problem record worded, after
// those it holds, in the order they arose, and once.
TEST(Messages, KeptWarningsReachTheProblemRecordWordedOnce) {
    Warnings warnings;
    warn(warnings, Warning::objects_full);
    warn(warnings, Warning::keys_not_kept, Error::OutOfMemory);
    warn(warnings, Warning::stretch_too_long);
    warn(warnings, Warning::stretches_full);
    Problem problem;
    // Put into the record after the four warnings above were raised, yet expected first:
    // keep_warnings appends to what the record already holds and does not sort by time.
    warn(problem, nothing_saved_line());
    keep_warnings(warnings, problem);
    // The second call must add nothing, so a caller may hand over the same warnings repeatedly
    // without doubling the text.
    keep_warnings(warnings, problem);
    EXPECT_EQ(problem.warnings, nothing_saved_line() +
                                    "vorlanth: more objects at once than the engine holds: one left out\n"
                                    "vorlanth: cannot keep the keys: OutOfMemory\n"
                                    "vorlanth: a stretch longer than the engine holds does not come again\n"
                                    "vorlanth: more stretches put in than the engine holds\n");
}

// A run without a window keeps its warnings to its end: past the bound whole lines are
// dropped, so that a pack that warns at every update cannot take up memory without end.
TEST(Messages, KeptWarningsAreBounded) {
    Problem problem;
    // 999 letters and the line feed make 1000 bytes, which keeps the sums below simple.
    const std::string line = std::string(999, 'x') + '\n';
    // Offers about twice what may be kept. Were the bound 2500, five lines would be offered.
    for (size_t i = 0; i < 2 * max_warnings_size / line.size(); ++i) warn(problem, line);
    // The division drops the remainder before the multiplication, giving the largest number of
    // whole lines that fit. With a bound of 2500 that is two lines, 2000 bytes, and the last 500
    // stay unused rather than taking part of a line.
    EXPECT_EQ(problem.warnings.size(), max_warnings_size / line.size() * line.size());
    EXPECT_TRUE(problem.warnings.ends_with(line));
}

// A run keeps the first message that stops it; the error goes on to the caller.
TEST(Messages, TheFirstStopStays) {
    Problem problem;
    EXPECT_EQ(stop(problem, no_area_line(3), Error::BadPack), fail(Error::BadPack));
    // The second stop still returns its own error, BadScript, though its message is dropped. The
    // caller therefore gets the latest error while the text below still tells of area 3.
    EXPECT_EQ(stop(problem, bad_script_token_line(), Error::BadScript), fail(Error::BadScript));
    EXPECT_TRUE(problem.set);
    EXPECT_EQ(problem.text, "vorlanth: the pack has no area 3\n");
}

}
}
