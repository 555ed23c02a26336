#pragma once
// The shell's messages to the user, each a whole line with its line end. A name the user
// gave (a path, a sound's name) is written with its control characters and bytes that are
// no UTF-8 as \xNN, so that it can neither split the line nor reach the terminal as a
// command.
//
// A message that ends the run goes into the run's problem record (stop), and the error
// goes up to main, which alone prints it and ends the process: with status 1, or with 2
// and the usage text for options it cannot take (Error::BadOptions; or the line kept for
// them, for options that parse but cannot go together). Without a message of
// its own an error is printed as "vorlanth: <ErrorName>". A message that does not end the
// run is kept in the same record (warn) and printed by the window loop after an update,
// or by main at the end. What the libraries hand up without stopping the run (a warning
// code with its data) is worded here too.
#include "base/error.hpp"
#include "base/problem.hpp"
#include "base/warning.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorlanth {

// The usage text, src/app/usage.txt as the build compiles it in (no "vorlanth: " prefix;
// it stands alone).
extern const std::string_view usage_text;

// "vorlanth: <ErrorName>"
std::string error_name_line(Error e);

std::string no_area_line(uint64_t area);
std::string no_expert_run_line();
std::string no_level_in_world_line(uint64_t world);
std::string broken_pack_line(std::string_view problem);
std::string cannot_open_line(std::string_view folder, Error e);
// "vorlanth: cannot read <path>: <ErrorName>"
std::string cannot_read_line(std::string_view path, Error e);
std::string no_data_directory_line();
std::string no_sound_line();
std::string no_such_sound_line(std::string_view name);
std::string no_track_line(std::string_view name);
std::string bad_area_track_line();
std::string no_looks_line();
std::string cannot_read_script_line(std::string_view path, Error e);
std::string bad_script_token_line();
std::string cannot_write_line(std::string_view path, Error e);
// The lines of outputs that could not all be put in place: "vorlanth: cannot write <path>:
// <ErrorName>" for the one that failed, then for each output that could not be given back
// what it held "vorlanth: <path> could not be put back; its old file is kept as
// <kept_folder>/<kept>", or, with no `kept`, "...; it holds the new file". They are
// appended to a text that has the room not_placed_room gives, without allocating, so that
// what happened on disk is told however little memory is left by then.
struct NotPlaced {
    std::string_view path;
    std::string_view kept_folder;  // where the output's old file would be kept ("" for here)
    std::string_view kept;         // the name it would be kept under
};
size_t not_placed_room(std::span<const NotPlaced> outputs);
void append_cannot_write_line(std::string& out, std::string_view path, Error e);
void append_not_put_back_line(std::string& out, const NotPlaced& output, bool kept);
std::string wav_too_long_line();
// "vorlanth: <option> cannot go with <chosen>: one tool a run": a command line asking for
// two tools, or for an output of another tool than the one it runs.
std::string one_tool_line(std::string_view option, std::string_view chosen);
// "vorlanth: <option> goes only with <options>": an output no tool of the run writes.
std::string needs_tool_line(std::string_view option, std::string_view options);
// "vorlanth: <option> is given twice: one file an output": a run writes one file for each
// output option.
std::string output_twice_line(std::string_view option);
// "vorlanth: <option> is given an empty path": an empty path names no file or folder.
std::string empty_path_line(std::string_view option);
// "vorlanth: cannot import <path>: <reason>", and its head, "vorlanth: cannot import
// <path>: ", which the importer completes itself for a write that fails
// (import::FailureWords).
std::string import_failure_line(std::string_view rom_path, std::string_view reason);
std::string import_failure_head(std::string_view rom_path);
// "vorlanth: failed to parse environment variables: <ErrorName>": the environment could
// not be read before the run.
std::string env_parse_line(Error e);
std::string imported_into_line(std::string_view path);
// "vorlanth: cannot remove the old pack <path>: <ErrorName>": an import whose new pack is
// in place, with the old folder still beside it.
std::string cannot_remove_old_pack_line(std::string_view path, Error e);
// "vorlanth: <pack> could not be put back; its old pack is kept as <kept>": an old pack
// folder an import moved aside and could not give its name back. The importer is handed
// this wording (import::FailureWords) and makes the line before it moves anything, so
// that a signal that ends the run meanwhile writes it whole, and it follows the failure
// line without an allocation between; the line is made into a buffer of its own, so that
// a start can make it for a pack left aside where memory has run out.
void old_pack_kept_line_into(FixedLine& out, std::string_view pack_path, std::string_view kept_path);
std::string nothing_saved_line();
// What a data folder whose lock another copy of the game holds, or that cannot be locked,
// keeps a run from doing: saving the user's files, or importing a pack into it.
enum class Withheld : unsigned char { saved, imported };
// "vorlanth: another copy of the game uses <folder>; nothing is saved" (or "imported")
std::string another_copy_line(std::string_view folder, Withheld what = Withheld::saved);
// "vorlanth: cannot lock <folder>: <ErrorName>; nothing is saved" (or "imported")
std::string cannot_lock_line(std::string_view folder, Error e, Withheld what = Withheld::saved);
// "vorlanth: <file> is left out": the head of the report of a user file whose text has
// problems, which a colon, the line end and the problem lines follow (a note of what became
// of the file goes before the colon).
std::string left_out_head(std::string_view file);
// The one line of a settings.zon whose values are out of range, the first check that
// fails ("vorlanth: settings.zon: the speed is 100, 75 or 50; the default settings are
// used").
std::string bad_speed_line();
std::string bad_volume_or_scale_line();
std::string bad_wide_line();
// "vorlanth: settings.zon: no key or pad button "<name>"; player one has his default keys"
// (player 0 is one, 1 is two).
std::string unknown_binding_line(std::string_view name, size_t player);
// "vorlanth: settings.zon: player one's <action> has more than four keys; player one has
// his default keys" ("pad buttons" for a pad list).
std::string too_many_bindings_line(size_t player, std::string_view action, bool pad);
// "; kept as <path>", the note of a user file moved out of the way, appended to `out`; and
// the room it takes for a name of `name_size` bytes at most. It allocates nothing while
// `out` has that room: for a line made before the file is moved and finished once it has
// moved.
size_t kept_as_note_room(size_t name_size);
void append_kept_as_note(std::string& out, std::string_view kept);
// "vorlanth: cannot read <path>: <ErrorName>; this run saves nothing to it": a user file
// that is there but could not be read stays as it is.
std::string cannot_read_unsaved_line(std::string_view path, Error e);
// "vorlanth: cannot keep <path>: <ErrorName>; it is not written over"
std::string cannot_keep_line(std::string_view path, Error e);
// "; it is read-only, so it stays as it is": the end of the message of a user file that
// cannot be used and is left in place.
std::string_view read_only_note();
// "vorlanth: <path> is no longer read-only": a file left in place because it was read-only,
// made writable while the game ran, and kept before a change is written over it.
std::string no_longer_read_only_line(std::string_view path);
// "vorlanth: <path> changed on disk while the game ran"
std::string changed_on_disk_line(std::string_view path);
std::string cannot_make_line(std::string_view folder, Error e);
// The notices under the title menu, one text each, drawn in the pack's font (so in words
// of letters, digits, spaces and full stops): why nothing is saved this run, and what to
// do when the file dialog failed.
std::string_view another_copy_notice(Withheld what = Withheld::saved);
std::string cannot_lock_notice(Error e, Withheld what = Withheld::saved);
std::string_view drop_the_file_notice();

// "vorlanth: SDL: <text>" for a failing SDL call, with SDL's own text (which may name a
// file the user chose).
std::string sdl_error_line(std::string_view text);
// "vorlanth: cannot load SDL: <reason>", with the dynamic loader's reason.
std::string cannot_load_sdl_line();

// Words the warnings that the engine and the menus kept into the run's problem record, in
// the order they arose, and empties their table. The shell's loops call it after every
// update.
void keep_warnings(Warnings& warnings, Problem& problem);

// Keeps the line that ends the run in the problem record (the first one stays) and gives
// the error to return:
//     if (!pack.looks) return stop(problem, no_looks_line(), Error::BadPack);
std::unexpected<Error> stop(Problem& problem, std::string line, Error e);

// Ends the run with an error whose line was given already, as a warning (a write of the
// user's files that failed at the end): main adds no line of its own.
std::unexpected<Error> stop_reported(Problem& problem, Error e);

// What a tool returns after save_png: a picture that could not be written stops the run
// with "vorlanth: cannot write <path>: <ErrorName>"; OutOfMemory goes up without a line.
Status saved_or_stop(Status saved, std::string_view path, Problem& problem);

}
