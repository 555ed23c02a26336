#include "app/options.hpp"

#include <charconv>
#include <cstdint>
#include <cmath>

namespace vorlanth {

namespace {

// An unsigned decimal number: digits only, the whole text, at most 64 bits.
std::optional<uint64_t> parse_unsigned(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    uint64_t value = 0;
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

// The rules of the table's rows, kept by the build.

// Whether `tool` is one of the tools a command line can choose.
constexpr bool is_window_less_tool(Tool tool) {
    for (Tool t : window_less_tools)
        if (t == tool) return true;
    return false;
}

// Whether every row is whole for its kind and holds nothing of another kind's: a number or
// a word without its field, or a value range on a text, would be read as something else.
constexpr bool each_row_is_whole_for_its_kind() {
    for (const OptionRow& o : option_table) {
        const bool text = o.kind == OptionKind::text;
        const bool number = o.kind == OptionKind::number;
        const bool word = o.kind == OptionKind::word;
        if (!o.name.starts_with("--") || find_option(o.name) != &o) return false;
        if (text != (o.text != nullptr)) return false;
        if ((number || word) != (o.field.most != 0)) return false;
        if (word != !o.words.empty()) return false;
        if (!number && (o.low != 0 || o.high != UINT64_MAX || !o.only.empty())) return false;
        if (!text && (o.tool != Tool::window || o.chooses || o.output || o.numbers)) return false;
        if (o.opened_at_start && !o.output) return false;
        if (o.path && (!text || o.output)) return false;
        if (number && (o.low > o.high || o.low > o.field.most)) return false;
        for (uint64_t n : o.only)
            if (!takes_number(o, n)) return false;
        if (word && o.words.size() - 1 > o.field.most) return false;
    }
    return true;
}
static_assert(each_row_is_whole_for_its_kind(), "a row of the option table that its kind cannot read");

// What is wrong with a number option's range, at the first row where something is.
enum class RangeFault : uint8_t {
    none,
    // Neither .high nor .only: the field's type alone would let through what the run may not
    // take.
    no_range,
    // A .high past what the field holds: it would say the option takes numbers the parser
    // refuses (a .high of 300 on an 8-bit field takes 255 at most). Listed numbers are held
    // to the field by the row check above.
    high_past_field,
};
struct RangeDifference {
    RangeFault fault = RangeFault::none;
    std::string_view option;
};
constexpr RangeDifference first_range_fault() {
    for (const OptionRow& o : option_table) {
        if (o.kind != OptionKind::number || !o.only.empty()) continue;
        if (o.high == UINT64_MAX) return {RangeFault::no_range, o.name};
        if (o.high > o.field.most) return {RangeFault::high_past_field, o.name};
    }
    return {};
}

// Stops the build at the first fault with its one message; the line before it names the
// option ("In instantiation of 'struct vorlanth::{anonymous}::NumberRangeOf<vorlanth::
// OptionName<8>{"--frames"}, vorlanth::{anonymous}::RangeFault::no_range>'").
template <OptionName option, RangeFault fault>
struct NumberRangeOf {
    static_assert(fault != RangeFault::no_range, "a number option without its range: give it .high (and .low) or .only");
    static_assert(fault != RangeFault::high_past_field, "a number option whose .high is more than its field holds");
    static constexpr bool checked = true;
};
constexpr RangeDifference range_fault = first_range_fault();
constexpr std::string_view range_fault_option = range_fault.option;
static_assert(NumberRangeOf<option_name<range_fault_option>(), range_fault.fault>::checked);

// Whether each number and word option's default is a value it takes: a run without the
// option is then one the option could have asked for.
constexpr bool each_default_is_taken() {
    const Options defaults;
    for (const OptionRow& o : option_table) {
        if (o.kind == OptionKind::number && !takes_number(o, o.field.get(defaults))) return false;
        if (o.kind == OptionKind::word && o.field.get(defaults) >= o.words.size()) return false;
    }
    return true;
}
static_assert(each_default_is_taken(), "an option whose default it would refuse");

// A row that chooses a tool or names an output belongs to one of the tools a command line
// can choose: no such option can leave the run a window run, nor name a tool that is not in
// window_less_tools (which the checks below go through). The first row that breaks this;
// none where no row does.
constexpr std::string_view first_row_of_an_unlisted_tool() {
    for (const OptionRow& o : option_table) {
        if ((o.chooses || o.output) && o.tool == Tool::window) return o.name;
        if (o.tool != Tool::window && !is_window_less_tool(o.tool)) return o.name;
    }
    return {};
}
// Stops the build at that row with one message; the line before it names the option ("In
// instantiation of 'struct vorlanth::{anonymous}::ToolOfRow<vorlanth::OptionName<8>{"--script"},
// false>'").
template <OptionName option, bool listed>
struct ToolOfRow {
    static_assert(listed, "a tool option whose tool window_less_tools does not list");
    static constexpr bool checked = true;
};
constexpr std::string_view row_of_an_unlisted_tool = first_row_of_an_unlisted_tool();
static_assert(ToolOfRow<option_name<row_of_an_unlisted_tool>(), row_of_an_unlisted_tool.empty()>::checked);

// Whether window_less_tools lists each tool once, and not the window game.
constexpr bool each_tool_is_listed_once() {
    for (size_t i = 0; i < std::size(window_less_tools); ++i) {
        if (window_less_tools[i] == Tool::window) return false;
        for (size_t j = 0; j < i; ++j)
            if (window_less_tools[i] == window_less_tools[j]) return false;
    }
    return true;
}
static_assert(each_tool_is_listed_once(), "window_less_tools lists a tool twice, or the window game");

// Whether a row of the table for `tool` has `flag` set.
constexpr bool has_row_with(Tool tool, bool OptionRow::*flag) {
    for (const OptionRow& o : option_table)
        if (o.tool == tool && o.*flag) return true;
    return false;
}

// What a tool's rows lack, the first of: a row that chooses it (a tool no option chooses
// could never run, and its other options would be refused with no option to name: "vorlanth:
// --x goes only with "), then a row that names its output (the guard checks only those rows,
// and a tool gets nowhere to write but what it checked, so a tool whose row forgot `.output`
// would end every run with nothing written).
enum class RowsFault : uint8_t { none, no_choosing_row, no_output_row };
constexpr RowsFault rows_fault(Tool tool) {
    if (!has_row_with(tool, &OptionRow::chooses)) return RowsFault::no_choosing_row;
    if (!has_row_with(tool, &OptionRow::output)) return RowsFault::no_output_row;
    return RowsFault::none;
}
// The first tool whose rows lack one; the window game (which needs no row) where none does.
constexpr Tool first_tool_short_of_rows() {
    for (Tool tool : window_less_tools)
        if (rows_fault(tool) != RowsFault::none) return tool;
    return Tool::window;
}

// Stops the build at that tool with one message; the line before it names the tool ("In
// instantiation of 'struct vorlanth::{anonymous}::RowsOfTool<vorlanth::Tool::map,
// vorlanth::{anonymous}::RowsFault::no_choosing_row>'").
template <Tool tool, RowsFault fault>
struct RowsOfTool {
    static_assert(fault != RowsFault::no_choosing_row, "a tool that no row of the table chooses");
    static_assert(fault != RowsFault::no_output_row, "a tool that no row of the table names an output of");
    static constexpr bool checked = true;
};
constexpr Tool tool_short_of_rows = first_tool_short_of_rows();
static_assert(RowsOfTool<tool_short_of_rows, tool_short_of_rows == Tool::window ? RowsFault::none
                                                                                 : rows_fault(tool_short_of_rows)>::checked);

// Reads the numbers after --color-swatch, each only while the next argument is one; the
// first that is not is read as the next option. Returns the index after them.
size_t read_swatch_settings(SwatchSettings& swatch, std::span<const std::string_view> args, size_t i) {
    double* settings[] = {&swatch.hue, &swatch.saturation, &swatch.contrast, &swatch.gamma};
    for (double* setting : settings) {
        if (i >= args.size()) break;
        auto number = parse_finite_float(args[i]);
        if (!number) break;
        *setting = *number;
        i++;
    }
    return i;
}

// The index of `text` among `words`; none when it is none of them.
std::optional<uint64_t> word_index(std::span<const std::string_view> words, std::string_view text) {
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == text) return i;
    return std::nullopt;
}

// Reads the value of an option that takes one. False when it does not parse or is out of
// range.
bool read_value(const OptionRow& row, Options& o, std::string_view value) {
    switch (row.kind) {
    case OptionKind::flag: break;  // it has none
    case OptionKind::text:
        // A second value replaces the first; for an output it would be a file not written.
        if ((o.*row.text).has_value() && row.output && !o.output_twice) o.output_twice = row.name;
        o.*row.text = value;
        return true;
    case OptionKind::number: {
        const std::optional<uint64_t> n = parse_unsigned(value);
        if (!n || !takes_number(row, *n)) return false;
        row.field.set(o, *n);
        return true;
    }
    case OptionKind::word: {
        const std::optional<uint64_t> index = word_index(row.words, value);
        if (!index) return false;
        row.field.set(o, *index);
        return true;
    }
    }
    return false;
}

}

Settings merge_overrides(const Settings& stored, const Options& options) {
    const OverrideMask mask = options.override_mask;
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
    static_assert(view_words[std::to_underlying(View::classic)] == "classic" && view_words[std::to_underlying(View::wide)] == "wide");
    if (const auto index = word_index(view_words, text)) return static_cast<View>(*index);
    return std::nullopt;
}

std::optional<StatusStyle> parse_status_option(std::string_view text) {
    static_assert(status_words[std::to_underlying(StatusStyle::classic)] == "classic" &&
                  status_words[std::to_underlying(StatusStyle::modern)] == "modern");
    if (const auto index = word_index(status_words, text)) return static_cast<StatusStyle>(*index);
    return std::nullopt;
}

std::optional<Options> parse_options(std::span<const std::string_view> args) {
    Options o;
    size_t i = 0;
    while (i < args.size()) {
        const OptionRow* row = find_option(args[i++]);
        if (!row) return std::nullopt;
        // Every option but a flag takes the next argument as it is.
        if (row->kind != OptionKind::flag) {
            if (i >= args.size() || !read_value(*row, o, args[i++])) return std::nullopt;
        }
        if (row->then.field.set) row->then.field.set(o, row->then.value);
        o.override_mask |= row->overrides;
        if (row->numbers) i = read_swatch_settings(o.*row->numbers, args, i);
    }
    // With two players a view given on the command line is the two-player view.
    if (o.players >= 2 && (o.override_mask & override_view) != 0) {
        o.override_mask &= static_cast<OverrideMask>(~override_view);
        o.override_mask |= override_view_two;
    }
    return o;
}

}
