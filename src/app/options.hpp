#pragma once
// The command line: the Options record and its parser, and the settings it overrides for
// the run.
#include "import/colour.hpp"
#include "play/settings.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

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

// Which settings the command line overrides for this run: each setting its bit of an
// override mask, by its place in this list, so that no two share a bit and the mask holds
// them all (a setting added here gets the next bit; one more than the mask holds does not
// build).
enum class Overridden : uint8_t { view, view_two, wide, fullscreen, status, classic_lives, speed, count };
using OverrideMask = uint8_t;
static_assert(static_cast<unsigned>(Overridden::count) <= 8 * sizeof(OverrideMask),
              "more settings than the override mask holds: widen OverrideMask");
constexpr OverrideMask override_bit(Overridden setting) {
    return static_cast<OverrideMask>(1u << static_cast<unsigned>(setting));
}
inline constexpr OverrideMask override_view = override_bit(Overridden::view);
inline constexpr OverrideMask override_view_two = override_bit(Overridden::view_two);
inline constexpr OverrideMask override_wide = override_bit(Overridden::wide);
inline constexpr OverrideMask override_fullscreen = override_bit(Overridden::fullscreen);
inline constexpr OverrideMask override_status = override_bit(Overridden::status);
inline constexpr OverrideMask override_classic_lives = override_bit(Overridden::classic_lives);
inline constexpr OverrideMask override_speed = override_bit(Overridden::speed);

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
    OverrideMask override_mask = 0;
    // The first output option given a second time: the run would write one of the two
    // files it names, so choose_tool refuses it.
    std::optional<std::string_view> output_twice;
};

// The tools a command line can choose (every tool but the window game), in the order in
// which they win: the swatch ends the run before anything else; of the others --map comes
// before --sound, --sound before --gallery, --gallery before a scripted run. A command line
// naming two is refused, and the line says the first of them is the run's. The checks of
// the option table below go through this list, so a tool missing from it fails the build
// at its first row (options.cpp).
inline constexpr Tool window_less_tools[] = {Tool::color_swatch, Tool::map, Tool::sound, Tool::gallery, Tool::script};

// A whole-number field of Options (a number, a word's value, a flag), read and set as one
// unsigned number, so that one table holds fields of every width.
struct OptionField {
    uint64_t (*get)(const Options&) = nullptr;
    void (*set)(Options&, uint64_t) = nullptr;
    // The largest number the field holds; 0 for no field. (The build's checks ask this, not
    // the pointers: the sanitizer build cannot compare a function's address with null at
    // compile time.)
    uint64_t most = 0;
};

// field_of<&Options::area>: the field `area` as an OptionField; set_to<&Options::blend>(false):
// that value of the field `blend` as an OptionSet.
template <auto field>
using OptionFieldType = std::remove_cvref_t<decltype(std::declval<Options&>().*field)>;

template <class T>
constexpr uint64_t most_of() {
    if constexpr (std::is_enum_v<T>) return std::numeric_limits<std::underlying_type_t<T>>::max();
    else return std::numeric_limits<T>::max();
}

template <auto field>
inline constexpr OptionField field_of{
    .get = [](const Options& o) { return static_cast<uint64_t>(o.*field); },
    .set = [](Options& o, uint64_t value) { o.*field = static_cast<OptionFieldType<field>>(value); },
    .most = most_of<OptionFieldType<field>>(),
};

// A value an option sets besides its own (a flag's whole work).
struct OptionSet {
    OptionField field;
    uint64_t value = 0;
};
template <auto field>
constexpr OptionSet set_to(OptionFieldType<field> value) {
    return {field_of<field>, static_cast<uint64_t>(value)};
}

// What follows an option's name on the command line, and so how the parser reads it.
enum class OptionKind : uint8_t {
    flag,    // nothing
    text,    // the next argument as it is (a path, a script, a name)
    number,  // the next argument, an unsigned decimal number the field holds, within the row's range
    word,    // the next argument, one of the row's words exactly; the field takes its index
};

// The words of --view and --status, in the order of their enums' values.
inline constexpr std::string_view view_words[] = {"classic", "wide"};
inline constexpr std::string_view status_words[] = {"classic", "modern"};
// What --slow takes: the game's speed in percent.
inline constexpr uint64_t slow_speeds[] = {50, 75, 100};

// One option of the command line: what follows its name, where its value goes, and what it
// asks of the run.
struct OptionRow {
    std::string_view name;
    OptionKind kind = OptionKind::flag;
    // A text: its field, the tool it belongs to (window: it serves every run, as --data
    // does), whether given alone it makes the run that tool (--hashes and --wav do not),
    // whether its value is a file the tool writes, and whether that file is open from the
    // run's start (the others are made at its end).
    std::optional<std::string_view> Options::*text = nullptr;
    Tool tool = Tool::window;
    bool chooses = false;
    bool output = false;
    bool opened_at_start = false;
    // Whether the text is a path of a file or folder the run reads or keeps (--import,
    // --data, --pack), as an output's always is (names_a_path). An empty one names none,
    // and is most often a launcher's variable left unset: choose_tool refuses it.
    bool path = false;
    // The swatch's colour settings: up to four numbers may follow the text into them.
    SwatchSettings Options::*numbers = nullptr;
    // A number or a word: its field; a number is within low..high and, when `only` lists
    // any, one of them. A number option states its range (high, or only): the field's type
    // alone lets through what the run may not take (a 0 it divides by, say).
    OptionField field{};
    uint64_t low = 0;
    uint64_t high = UINT64_MAX;
    std::span<const uint64_t> only{};
    std::span<const std::string_view> words{};
    // Every kind: a value it sets besides, and the settings it overrides for the run.
    OptionSet then{};
    OverrideMask overrides = 0;
};

// Every option, in the order of the usage text (usage.txt, which the build checks against
// this table in messages.cpp). The parser, the choice of the run's tool (choose_tool, which
// goes through the tools in the order of window_less_tools), the option tests and the random
// command lines all read this one table: an option missing from it is unknown to all of
// them, and the command line naming it is refused.
inline constexpr OptionRow option_table[] = {
    {.name = "--import", .kind = OptionKind::text, .text = &Options::import_path, .path = true},
    {.name = "--data", .kind = OptionKind::text, .text = &Options::data_folder, .path = true},
    {.name = "--pack", .kind = OptionKind::text, .text = &Options::pack_folder, .path = true},
    {.name = "--area",
     .kind = OptionKind::number,
     .field = field_of<&Options::area>,
     .high = UINT16_MAX,
     .then = set_to<&Options::area_given>(true)},
    {.name = "--continue", .then = set_to<&Options::continue_game>(true)},
    {.name = "--expert",
     .kind = OptionKind::number,
     .field = field_of<&Options::expert_world>,
     .high = UINT16_MAX,
     .then = set_to<&Options::expert_given>(true)},
    {.name = "--players", .kind = OptionKind::number, .field = field_of<&Options::players>, .low = 1, .high = 2},
    {.name = "--script", .kind = OptionKind::text, .text = &Options::script, .tool = Tool::script, .chooses = true},
    {.name = "--script-two",
     .kind = OptionKind::text,
     .text = &Options::script_two,
     .tool = Tool::script,
     .chooses = true},
    {.name = "--shot",
     .kind = OptionKind::text,
     .text = &Options::shot,
     .tool = Tool::script,
     .chooses = true,
     .output = true},
    {.name = "--hashes",
     .kind = OptionKind::text,
     .text = &Options::hashes,
     .tool = Tool::script,
     .output = true,
     .opened_at_start = true},
    {.name = "--map", .kind = OptionKind::text, .text = &Options::map, .tool = Tool::map, .chooses = true, .output = true},
    {.name = "--gallery",
     .kind = OptionKind::text,
     .text = &Options::gallery,
     .tool = Tool::gallery,
     .chooses = true,
     .output = true},
    {.name = "--sound", .kind = OptionKind::text, .text = &Options::sound_name, .tool = Tool::sound, .chooses = true},
    {.name = "--frames", .kind = OptionKind::number, .field = field_of<&Options::frames>, .high = UINT32_MAX},
    {.name = "--wav", .kind = OptionKind::text, .text = &Options::wav, .tool = Tool::sound, .output = true},
    {.name = "--lives", .then = set_to<&Options::classic_lives>(true), .overrides = override_classic_lives},
    {.name = "--slow",
     .kind = OptionKind::number,
     .field = field_of<&Options::speed>,
     .only = slow_speeds,
     .overrides = override_speed},
    {.name = "--no-blend", .then = set_to<&Options::blend>(false)},
    {.name = "--view",
     .kind = OptionKind::word,
     .field = field_of<&Options::view>,
     .words = view_words,
     .overrides = override_view},
    {.name = "--wide",
     .kind = OptionKind::number,
     .field = field_of<&Options::wide>,
     .low = narrowest_wide_view,
     .high = widest_wide_view,
     .then = set_to<&Options::view>(View::wide),
     .overrides = override_view | override_wide},
    {.name = "--status",
     .kind = OptionKind::word,
     .field = field_of<&Options::status>,
     .words = status_words,
     .overrides = override_status},
    {.name = "--fullscreen", .then = set_to<&Options::fullscreen>(true), .overrides = override_fullscreen},
    {.name = "--color-swatch",
     .kind = OptionKind::text,
     .text = &Options::color_swatch_path,
     .tool = Tool::color_swatch,
     .chooses = true,
     .output = true,
     .numbers = &Options::color_swatch},
};

// An option's name as a constant of the build, so that a message of the build shows it:
// "OptionName<5>{"--wav"}".
template <size_t size>
struct OptionName {
    char text[size + 1]{};
};
template <const std::string_view& name>
constexpr OptionName<name.size()> option_name() {
    OptionName<name.size()> made;
    for (size_t i = 0; i < name.size(); ++i) made.text[i] = name[i];
    return made;
}

// Whether the row's value is a path: an output, or a file or folder the run reads.
constexpr bool names_a_path(const OptionRow& row) { return row.output || row.path; }

// Whether a number option takes `n`: the field holds it, it is within the row's range and,
// when the row lists its numbers, one of them.
constexpr bool takes_number(const OptionRow& row, uint64_t n) {
    if (n > row.field.most || n < row.low || n > row.high) return false;
    if (row.only.empty()) return true;
    for (uint64_t allowed : row.only)
        if (n == allowed) return true;
    return false;
}

// The row of the option named `name`; none for an argument that is no option.
constexpr const OptionRow* find_option(std::string_view name) {
    for (const OptionRow& row : option_table)
        if (row.name == name) return &row;
    return nullptr;
}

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
