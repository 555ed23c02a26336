/*
 * Builds the texts of the shell's messages. Most functions hand a brace list of parts to line(),
 * which joins them, adds the line end and returns the finished string. Paths are made printable on
 * the way in, while error names and option names go in as they are. A few functions append to text
 * the caller owns instead, so that a caller with enough room reserved can finish a line without an
 * allocation. The functions at the end connect the wording to the run's Problem record: warnings
 * are added as they come, while of the lines that end a run only the first is stored.
 */
#include "app/messages.hpp"

#include "app/options.hpp"
#include "app/usage_check.hpp"
#include "base/problem.hpp"
#include "base/sdl_on_demand.hpp"
#include "usage_file.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace vorlanth {

// The usage text is the file src/app/usage.txt, compiled in (cmake/usage_text.cmake):
// each option's lines in the order of the option table (options.hpp), as the build checks
// below. scripts/play reads the same file, before it builds, to check the options it is
// given.
constexpr std::string_view usage_text = usage_file_text;

namespace {

// The usage text's option lines are the option table's (usage_check.hpp); the build stops
// at the first option that differs, and names it.
static_assert(usage_lines_checked<usage_text>);

// line() takes views, so the string returned here must outlive the call. It does, as a temporary
// lives to the end of the full expression that calls line(); a list of parts stored for later
// would be left with dangling views.
std::string number(uint64_t n) { return std::to_string(n); }

// The parts one after another and a line end.
std::string line(std::initializer_list<std::string_view> parts) {
    // Nothing is reserved, so the text may allocate more than once as it grows. A line that must
    // be finished when memory may be short is made with the append functions instead.
    std::string text;
    for (std::string_view part : parts) text += part;
    text += '\n';
    return text;
}

}

std::string error_name_line(Error e) { return line({"vorlanth: ", error_name(e)}); }

std::string no_area_line(uint64_t area) { return line({"vorlanth: the pack has no area ", number(area)}); }
std::string no_expert_run_line() { return line({"vorlanth: the pack has no expert run"}); }
std::string no_level_in_world_line(uint64_t world) {
    return line({"vorlanth: the pack has no level in world ", number(world)});
}
std::string broken_pack_line(std::string_view problem) { return line({"vorlanth: the pack is broken: ", problem}); }
std::string cannot_open_line(std::string_view folder, Error e) {
    return line({"vorlanth: cannot open ", printable_text(folder), ": ", error_name(e)});
}
std::string cannot_read_line(std::string_view path, Error e) {
    return line({"vorlanth: cannot read ", printable_text(path), ": ", error_name(e)});
}
std::string no_data_directory_line() { return line({"vorlanth: no data directory; give one with --data"}); }
std::string no_sound_line() { return line({"vorlanth: the pack has no sound"}); }
std::string no_such_sound_line(std::string_view name) {
    return line({"vorlanth: the sound has no effect or track ", printable_text(name)});
}
std::string no_track_line(std::string_view name) { return line({"vorlanth: no track ", printable_text(name)}); }
std::string bad_area_track_line() { return line({"vorlanth: name an area's track as area<n>"}); }
std::string no_looks_line() { return line({"vorlanth: the pack has no looks"}); }
std::string cannot_read_script_line(std::string_view path, Error e) {
    return line({"vorlanth: cannot read the script ", printable_text(path), ": ", error_name(e)});
}
std::string bad_script_token_line() { return line({"vorlanth: bad script token"}); }
// Goes through the append function so that both ways of telling a failed write share one wording.
// The string starts without reserved room, so unlike the append function used alone this can
// allocate.
std::string cannot_write_line(std::string_view path, Error e) {
    std::string out;
    append_cannot_write_line(out, path, e);
    return out;
}
namespace {

// These words are constants because not_placed_room counts their sizes and the append functions
// write them: a change of wording then changes the room with it.
constexpr std::string_view program_words = "vorlanth: ";
constexpr std::string_view cannot_write_words = "vorlanth: cannot write ";
constexpr std::string_view not_put_back_words = " could not be put back; ";
constexpr std::string_view old_file_kept_words = "its old file is kept as ";
constexpr std::string_view new_file_words = "it holds the new file";

// The room a text takes made printable: at most four bytes a byte.
constexpr size_t printable_room(std::string_view text) { return 4 * text.size(); }

}

// Counts both lines for each output, though an output may need one or neither, since the room is
// wanted before it is known what will fail. It only counts; the caller has to reserve.
size_t not_placed_room(std::span<const NotPlaced> outputs) {
    size_t room = 0;
    for (const NotPlaced& o : outputs) {
        // The 2 is for ": " and the 1 for the line end. A path of 5 bytes takes 23 + 20 + 2 + 1 =
        // 46 bytes and the longest error name.
        room += cannot_write_words.size() + printable_room(o.path) + 2 + longest_error_name_size() + 1;
        // Takes the longer of the two endings, as only one is written. For a path of 5 bytes, no
        // kept folder and a kept name of 5 bytes: 10 + 20 + 24 + max(21, 24 + 0 + 1 + 20) + 1 =
        // 100. The slash is counted even where none is written.
        room += program_words.size() + printable_room(o.path) + not_put_back_words.size() +
                std::max(new_file_words.size(),
                         old_file_kept_words.size() + printable_room(o.kept_folder) + 1 + printable_room(o.kept)) +
                1;
    }
    return room;
}

// Writes the same pieces that not_placed_room counts for its first line; a piece added here must
// be counted there too, or the text may outgrow its room and allocate.
void append_cannot_write_line(std::string& out, std::string_view path, Error e) {
    out += cannot_write_words;
    append_printable_text(out, path);
    out += ": ";
    out += error_name(e);
    out += '\n';
}

// `kept` alone chooses the ending: when it is false, output.kept and output.kept_folder are not
// read, even if they are filled in.
void append_not_put_back_line(std::string& out, const NotPlaced& output, bool kept) {
    out += program_words;
    append_printable_text(out, output.path);
    out += not_put_back_words;
    if (kept) {
        out += old_file_kept_words;
        if (!output.kept_folder.empty()) {
            append_printable_text(out, output.kept_folder);
            // "old" and "old/" both give "old/name". An empty folder gets no slash at all, since
            // "/name" would point to the root folder.
            if (!output.kept_folder.ends_with('/')) out += '/';
        }
        append_printable_text(out, output.kept);
    } else {
        out += new_file_words;
    }
    out += '\n';
}
std::string wav_too_long_line() {
    return line({"vorlanth: --wav takes at most 2684354 frames, the most a WAV file holds"});
}

std::string one_tool_line(std::string_view option, std::string_view chosen) {
    return line({"vorlanth: ", option, " cannot go with ", chosen, ": one tool a run"});
}

// `options` is put in as one ready text. An empty one would leave the sentence without its end,
// which is why the build checks that each window-less tool has a row that chooses it.
std::string needs_tool_line(std::string_view option, std::string_view options) {
    return line({"vorlanth: ", option, " goes only with ", options});
}

std::string output_twice_line(std::string_view option) {
    return line({"vorlanth: ", option, " is given twice: one file an output"});
}

std::string empty_path_line(std::string_view option) {
    return line({"vorlanth: ", option, " is given an empty path"});
}

std::string import_failure_head(std::string_view rom_path) {
    return "vorlanth: cannot import " + printable_text(rom_path) + ": ";
}
// The head has made the path printable already, so only the reason still needs it here.
std::string import_failure_line(std::string_view rom_path, std::string_view reason) {
    return line({import_failure_head(rom_path), printable_text(reason)});
}
std::string env_parse_line(Error e) { return line({"vorlanth: failed to parse environment variables: ", error_name(e)}); }

std::string imported_into_line(std::string_view path) { return line({"vorlanth: imported into ", printable_text(path)}); }
std::string cannot_remove_old_pack_line(std::string_view path, Error e) {
    return line({"vorlanth: cannot remove the old pack ", printable_text(path), ": ", error_name(e)});
}
// Appends piece by piece because line() would build a std::string, which can allocate.
void old_pack_kept_line_into(FixedLine& out, std::string_view pack_path, std::string_view kept_path) {
    out.append("vorlanth: ");
    append_printable_text(out, pack_path);
    out.append(" could not be put back; its old pack is kept as ");
    append_printable_text(out, kept_path);
    out.append("\n");
}
std::string nothing_saved_line() { return line({"vorlanth: no data directory; nothing is saved"}); }
namespace {
// Anything but `saved` reads as imported, so a new Withheld value needs its own words here and in
// another_copy_notice.
std::string_view nothing_is(Withheld what) {
    return what == Withheld::saved ? "nothing is saved" : "nothing is imported";
}
}
std::string another_copy_line(std::string_view folder, Withheld what) {
    return line({"vorlanth: another copy of the game uses ", printable_text(folder), "; ", nothing_is(what)});
}
std::string cannot_lock_line(std::string_view folder, Error e, Withheld what) {
    return line({"vorlanth: cannot lock ", printable_text(folder), ": ", error_name(e), "; ", nothing_is(what)});
}
// Ends without a line end, as the caller goes on with the same line.
std::string left_out_head(std::string_view file) { return "vorlanth: " + printable_text(file) + " is left out"; }
std::string bad_speed_line() {
    return line({"vorlanth: settings.zon: the speed is 100, 75 or 50; the default settings are used"});
}
std::string bad_volume_or_scale_line() {
    return line({"vorlanth: settings.zon: the volume is 0 to 100, the scale 1 to 16; the default settings are used"});
}
std::string bad_wide_line() {
    return line({"vorlanth: settings.zon: the wide view is 256 to 560 px wide; the default settings are used"});
}
// Player 0 is "one" and every other index is "two".
std::string unknown_binding_line(std::string_view name, size_t player) {
    return line({"vorlanth: settings.zon: no key or pad button \"", printable_text(name), "\"; player ",
                 player == 0 ? "one" : "two", " has his default keys"});
}
std::string too_many_bindings_line(size_t player, std::string_view action, bool pad) {
    const std::string_view who = player == 0 ? "one" : "two";
    return line({"vorlanth: settings.zon: player ", who, "'s ", action, " has more than four ",
                 pad ? "pad buttons" : "keys", "; player ", who, " has his default keys"});
}
namespace {
// Shared by the room and the note, so the two cannot drift apart.
constexpr std::string_view kept_as = "; kept as ";
}
// Each byte of the name is written as at most four (\xNN).
size_t kept_as_note_room(size_t name_size) { return kept_as.size() + 4 * name_size; }
void append_kept_as_note(std::string& out, std::string_view kept) {
    out += kept_as;
    append_printable_text(out, kept);
}
std::string cannot_read_unsaved_line(std::string_view path, Error e) {
    return line({"vorlanth: cannot read ", printable_text(path), ": ", error_name(e), "; this run saves nothing to it"});
}
std::string cannot_keep_line(std::string_view path, Error e) {
    return line({"vorlanth: cannot keep ", printable_text(path), ": ", error_name(e), "; it is not written over"});
}
std::string_view read_only_note() { return "; it is read-only, so it stays as it is"; }
std::string no_longer_read_only_line(std::string_view path) {
    return line({"vorlanth: ", printable_text(path), " is no longer read-only"});
}
std::string changed_on_disk_line(std::string_view path) {
    return line({"vorlanth: ", printable_text(path), " changed on disk while the game ran"});
}
std::string cannot_make_line(std::string_view folder, Error e) {
    return line({"vorlanth: cannot make ", printable_text(folder), ": ", error_name(e)});
}

// Returns one of two whole literals rather than joining nothing_is() to a common start: a view of
// a string joined here would dangle on return.
std::string_view another_copy_notice(Withheld what) {
    return what == Withheld::saved ? "another copy of the game is running. nothing is saved."
                                   : "another copy of the game is running. nothing is imported.";
}
// Made without line(), as a notice has neither the program's name before it nor a line end. Full
// stops stand where the terminal's line has a colon and a semicolon.
std::string cannot_lock_notice(Error e, Withheld what) {
    return "the data folder cannot be locked. " + std::string(error_name(e)) + ". " + std::string(nothing_is(what)) +
           ".";
}
std::string_view drop_the_file_notice() { return "drop the file on the window"; }

std::string sdl_error_line(std::string_view text) { return line({"vorlanth: SDL: ", printable_text(text)}); }
// With no load failure on record the reason reads "unknown".
std::string cannot_load_sdl_line() {
    return line({"vorlanth: cannot load SDL: ", printable_text(sdl_load_failure().value_or("unknown"))});
}

namespace {

// The line of a warning a library handed up.
std::string warning_line(const WarningNote& note) {
    switch (note.warning) {
    case Warning::objects_full: return line({"vorlanth: more objects at once than the engine holds: one left out"});
    case Warning::stretch_too_long: return line({"vorlanth: a stretch longer than the engine holds does not come again"});
    case Warning::stretches_full: return line({"vorlanth: more stretches put in than the engine holds"});
    // A note that carries no cause is reported as OutOfMemory.
    case Warning::keys_not_kept:
        return line({"vorlanth: cannot keep the keys: ", error_name(note.cause.value_or(Error::OutOfMemory))});
    }
    // Reached only by a value that is none of the cases above, which gives an empty line.
    return {};
}

}

void keep_warnings(Warnings& warnings, Problem& problem) {
    for (const WarningNote& note : kept_warnings(warnings)) warn(problem, warning_line(note));
    // Without this the next call would word the same warnings again; it comes after the loop,
    // which still needs the notes.
    warnings.count = 0;
}

// Only the text is first come, first kept: a second call leaves the stored line alone but still
// returns its own error `e`, so the printed line and the returned error can come from different
// failures.
std::unexpected<Error> stop(Problem& problem, std::string line, Error e) {
    // The flag decides, not whether the text is empty, because stop_reported stores an empty line
    // on purpose.
    if (!problem.set) {
        problem.text = std::move(line);
        problem.set = true;
    }
    return fail(e);
}

// The empty line marks the record as set, so a later stop() on the way up cannot add a line. If a
// line was stored before, it stays.
std::unexpected<Error> stop_reported(Problem& problem, Error e) { return stop(problem, {}, e); }

Status saved_or_stop(Status saved, std::string_view path, Problem& problem) {
    // Wording the line would itself need memory, so OutOfMemory skips it and leaves the record
    // unset. Success falls through as it came.
    if (!saved && saved.error() != Error::OutOfMemory) return stop(problem, cannot_write_line(path, saved.error()), saved.error());
    return saved;
}

}
