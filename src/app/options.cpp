#include "app/options.hpp"

#include <charconv>
#include <cstdint>
#include <cmath>

namespace vorlanth {

namespace {

// An unsigned decimal number that fits T: digits only, the whole text.
template <class T>
std::optional<T> parse_unsigned(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    T value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A floating-point number, the whole text. Infinities and NaN count as no number: no
// swatch setting can use them.
std::optional<double> parse_finite_float(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// In the order in which the tools win: the swatch ends the run before anything else; of
// the others --map comes before --sound, --sound before --gallery, --gallery before a
// scripted run.
constexpr TextOption text_option_table[] = {
    {.name = "--color-swatch", .field = &Options::color_swatch_path, .tool = Tool::color_swatch, .chooses = true,
     .output = true, .numbers_follow = true},
    {.name = "--map", .field = &Options::map, .tool = Tool::map, .chooses = true, .output = true},
    {.name = "--sound", .field = &Options::sound_name, .tool = Tool::sound, .chooses = true},
    {.name = "--wav", .field = &Options::wav, .tool = Tool::sound, .output = true},
    {.name = "--gallery", .field = &Options::gallery, .tool = Tool::gallery, .chooses = true, .output = true},
    {.name = "--script", .field = &Options::script, .tool = Tool::script, .chooses = true},
    {.name = "--script-two", .field = &Options::script_two, .tool = Tool::script, .chooses = true},
    {.name = "--shot", .field = &Options::shot, .tool = Tool::script, .chooses = true, .output = true},
    {.name = "--hashes", .field = &Options::hashes, .tool = Tool::script, .output = true, .opened_at_start = true},
    {.name = "--import", .field = &Options::import_path},
    {.name = "--data", .field = &Options::data_folder},
    {.name = "--pack", .field = &Options::pack_folder},
};

// A row that chooses a tool or names an output belongs to that tool: no such option can
// leave the run a window run.
constexpr bool each_tool_option_names_its_tool() {
    for (const TextOption& o : text_option_table)
        if ((o.chooses || o.output) && o.tool == Tool::window) return false;
    return true;
}
static_assert(each_tool_option_names_its_tool());

// Whether `tool` is a value of Tool. The switch names every value, so that a value added to
// Tool fails the build here (-Wswitch; warnings are errors in the checked builds) until it
// is named, and so checked below.
constexpr bool is_tool(Tool tool) {
    switch (tool) {
    case Tool::window:
    case Tool::color_swatch:
    case Tool::map:
    case Tool::sound:
    case Tool::gallery:
    case Tool::script: return true;
    }
    return false;
}

// Whether every tool but the window has a row of the table with `flag` set.
constexpr bool each_tool_has_a_row_with(bool TextOption::*flag) {
    for (unsigned value = 0; value <= UINT8_MAX; ++value) {
        const auto tool = static_cast<Tool>(value);
        if (!is_tool(tool) || tool == Tool::window) continue;
        bool found = false;
        for (const TextOption& o : text_option_table) found = found || (o.tool == tool && o.*flag);
        if (!found) return false;
    }
    return true;
}

// A row chooses each tool: a tool no option chooses could never run, and its other options
// would be refused with no option to name ("vorlanth: --x goes only with ").
static_assert(each_tool_has_a_row_with(&TextOption::chooses), "a tool that no row of the table chooses");
// A row names each tool's output: the guard checks only those rows, and a tool gets nowhere
// to write but what it checked, so a tool whose row forgot `.output` would end every run
// with nothing written.
static_assert(each_tool_has_a_row_with(&TextOption::output), "a tool that no row of the table names an output of");

// Reads the numbers after --color-swatch, each only while the next argument is one; the
// first that is not is read as the next option. Returns the index after them.
size_t read_swatch_settings(Options& o, std::span<const std::string_view> args, size_t i) {
    double* settings[] = {&o.color_swatch.hue, &o.color_swatch.saturation, &o.color_swatch.contrast,
                          &o.color_swatch.gamma};
    for (double* setting : settings) {
        if (i >= args.size()) break;
        auto number = parse_finite_float(args[i]);
        if (!number) break;
        *setting = *number;
        i++;
    }
    return i;
}

// Reads one option that takes a number or a word. False when the value is bad or the option
// unknown.
bool read_value_option(Options& o, std::string_view arg, std::string_view value) {
    if (arg == "--area") {
        auto n = parse_unsigned<uint16_t>(value);
        if (!n) return false;
        o.area = *n;
        o.area_given = true;
    } else if (arg == "--expert") {
        auto n = parse_unsigned<uint16_t>(value);
        if (!n) return false;
        o.expert_world = *n;
        o.expert_given = true;
    } else if (arg == "--players") {
        auto n = parse_unsigned<uint8_t>(value);
        if (!n || *n < 1 || *n > 2) return false;
        o.players = *n;
    } else if (arg == "--frames") {
        auto n = parse_unsigned<uint32_t>(value);
        if (!n) return false;
        o.frames = *n;
    } else if (arg == "--slow") {
        auto n = parse_unsigned<uint8_t>(value);
        if (!n || (*n != 50 && *n != 75 && *n != 100)) return false;
        o.speed = *n;
        o.override_mask |= override_speed;
    } else if (arg == "--view") {
        auto v = parse_view_option(value);
        if (!v) return false;
        o.view = *v;
        o.override_mask |= override_view;
    } else if (arg == "--wide") {
        auto n = parse_unsigned<uint16_t>(value);
        if (!n || *n < narrowest_wide_view || *n > widest_wide_view) return false;
        o.wide = *n;
        o.view = View::wide;
        o.override_mask |= override_view | override_wide;
    } else if (arg == "--status") {
        auto s = parse_status_option(value);
        if (!s) return false;
        o.status = *s;
        o.override_mask |= override_status;
    } else {
        return false;
    }
    return true;
}

}

std::span<const TextOption> text_options() { return text_option_table; }

Settings merge_overrides(const Settings& stored, const Options& options) {
    const uint8_t mask = options.override_mask;
    Settings run = stored;
    if (mask & override_view) run.view = options.view;
    if (mask & override_view_two) run.view_two = options.view;
    if (mask & override_wide) run.wide = options.wide;
    if (mask & override_fullscreen) run.fullscreen = options.fullscreen;
    if (mask & override_status) run.status = options.status;
    if (mask & override_classic_lives) run.classic_lives = options.classic_lives;
    if (mask & override_speed) run.speed = options.speed;
    return run;
}

std::optional<View> parse_view_option(std::string_view text) {
    if (text == "classic") return View::classic;
    if (text == "wide") return View::wide;
    return std::nullopt;
}

std::optional<StatusStyle> parse_status_option(std::string_view text) {
    if (text == "classic") return StatusStyle::classic;
    if (text == "modern") return StatusStyle::modern;
    return std::nullopt;
}

std::optional<Options> parse_options(std::span<const std::string_view> args) {
    Options o;
    size_t i = 0;
    while (i < args.size()) {
        std::string_view arg = args[i++];
        // The flags take no value.
        if (arg == "--no-blend") {
            o.blend = false;
            continue;
        }
        if (arg == "--lives") {
            o.classic_lives = true;
            o.override_mask |= override_classic_lives;
            continue;
        }
        if (arg == "--fullscreen") {
            o.fullscreen = true;
            o.override_mask |= override_fullscreen;
            continue;
        }
        if (arg == "--continue") {
            o.continue_game = true;
            continue;
        }
        // Every other option takes the next argument as it is.
        if (i >= args.size()) return std::nullopt;
        std::string_view value = args[i++];
        const TextOption* text = nullptr;
        for (const TextOption& t : text_option_table)
            if (arg == t.name) text = &t;
        if (text) {
            // A second value replaces the first; for an output it would be a file not written.
            if ((o.*text->field).has_value() && text->output && !o.output_twice) o.output_twice = text->name;
            o.*text->field = value;
            if (text->numbers_follow) i = read_swatch_settings(o, args, i);
            continue;
        }
        if (!read_value_option(o, arg, value)) return std::nullopt;
    }
    // With two players a view given on the command line is the two-player view.
    if (o.players >= 2 && (o.override_mask & override_view) != 0) {
        o.override_mask &= static_cast<uint8_t>(~override_view);
        o.override_mask |= override_view_two;
    }
    return o;
}

}
