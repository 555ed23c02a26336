#pragma once
// The command line: the Options record and its parser, and the settings it overrides for
// the run.
#include "import/colour.hpp"
#include "play/settings.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorlanth {

// Which tool a run is.
enum class Tool : uint8_t {
    window,        // no tool: the window game
    color_swatch,  // --color-swatch, which ends the run before the data folder and the pack
    map,           // --map
    sound,         // --sound, and its --wav
    gallery,       // --gallery
    script,        // a scripted run: --script, --script-two or --shot, and its --hashes
};

// Which settings the command line overrides for this run (bits of an override mask).
inline constexpr uint8_t override_view = 0x01;
inline constexpr uint8_t override_view_two = 0x02;
inline constexpr uint8_t override_wide = 0x04;
inline constexpr uint8_t override_fullscreen = 0x08;
inline constexpr uint8_t override_status = 0x10;
inline constexpr uint8_t override_classic_lives = 0x20;
inline constexpr uint8_t override_speed = 0x40;

// What --color-swatch renders with: the console colour settings, the importer's by default.
using SwatchSettings = import::ColourSettings;

// The parsed command line. Every text is a view into the argument list, which outlives it.
struct Options {
    std::optional<std::string_view> import_path;
    std::optional<std::string_view> data_folder;
    std::optional<std::string_view> pack_folder;
    std::optional<std::string_view> script;
    std::optional<std::string_view> script_two;
    std::optional<std::string_view> shot;
    std::optional<std::string_view> hashes;
    std::optional<std::string_view> map;
    std::optional<std::string_view> gallery;
    std::optional<std::string_view> wav;
    std::optional<std::string_view> sound_name;
    std::optional<std::string_view> color_swatch_path;
    SwatchSettings color_swatch;
    uint16_t area = 0;
    bool area_given = false;
    uint16_t expert_world = 0;
    bool expert_given = false;
    bool continue_game = false;
    uint8_t players = 1;
    uint32_t frames = 600;
    bool blend = true;
    // The settings this run overrides; which of them count says override_mask.
    View view = View::classic;
    uint16_t wide = 426;
    StatusStyle status = StatusStyle::classic;
    bool classic_lives = false;
    bool fullscreen = false;
    uint8_t speed = 100;
    uint8_t override_mask = 0;
    // The first output option given a second time: the run would write one of the two
    // files it names, so choose_tool refuses it.
    std::optional<std::string_view> output_twice;
};

// An option whose value is a text (a path, a script, a name), with what it asks of the
// run. The parser and the choice of the run's tool (choose_tool) read this one table, in
// its order, which is also the order in which the tools win: an option missing from it is
// unknown to both, and the command line naming it is refused.
struct TextOption {
    std::string_view name;
    std::optional<std::string_view> Options::*field;
    Tool tool = Tool::window;    // the tool it belongs to; window: it serves every run (--data)
    bool chooses = false;        // given alone, it makes the run its tool (--hashes and --wav do not)
    bool output = false;         // its value is a file the tool writes
    bool opened_at_start = false; // that file is open from the run's start (the others are made at its end)
    bool numbers_follow = false; // up to four numbers may follow it: the swatch's colour settings
};
std::span<const TextOption> text_options();

// The arguments after the program name. None when an argument matches no option, a
// value is missing, or a value does not parse or is out of range: the caller then
// prints the usage text and ends with status 2. An option given again replaces the
// earlier value, but for an output, which is noted in `output_twice`.
std::optional<Options> parse_options(std::span<const std::string_view> args);

// The run's settings: the stored ones with the command line's overrides laid over them, as
// the override mask says (with two players the parser has made a view given the
// two-player view's).
Settings merge_overrides(const Settings& stored, const Options& options);

// "classic" or "wide"; "classic" or "modern". Exact and case-sensitive.
std::optional<View> parse_view_option(std::string_view text);
std::optional<StatusStyle> parse_status_option(std::string_view text);

}
