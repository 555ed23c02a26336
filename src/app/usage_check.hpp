#pragma once
// The usage text's option lines held to the option table: a line for each row, in the
// table's order, showing a value as the parser takes it. The build checks the text it
// compiles in (messages.cpp) and names the first option that differs.
#include "app/options.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorlanth {

// Whether `value` is the usage text's value of `row`, in a form scripts/play reads too:
// nothing for a flag, "<...>" for a text (" [...]" after it for the swatch's numbers), the
// words for a word ("classic|wide"), and for a number "<...>" or numbers it takes ("1|2").
constexpr bool shows_value(const OptionRow& row, std::string_view value) {
    switch (row.kind) {
    case OptionKind::flag: return value.empty();
    case OptionKind::text: return value.starts_with('<') && (row.numbers != nullptr) == value.contains(" [");
    case OptionKind::word: {
        std::string_view rest = value;
        for (size_t i = 0; i < row.words.size(); ++i) {
            if (i > 0 && !rest.starts_with('|')) return false;
            if (i > 0) rest.remove_prefix(1);
            if (!rest.starts_with(row.words[i])) return false;
            rest.remove_prefix(row.words[i].size());
        }
        return rest.empty();
    }
    case OptionKind::number: {
        if (value.starts_with('<')) return true;
        if (!value.contains('|')) return false;
        uint64_t n = 0;
        bool digits = false;
        for (size_t i = 0; i <= value.size(); ++i) {
            if (i == value.size() || value[i] == '|') {
                if (!digits || !takes_number(row, n)) return false;
                n = 0;
                digits = false;
            } else if (value[i] >= '0' && value[i] <= '9' && n < UINT64_MAX / 10) {
                n = n * 10 + static_cast<uint64_t>(value[i] - '0');
                digits = true;
            } else {
                return false;
            }
        }
        return true;
    }
    }
    return false;
}

// How the usage text's option lines differ from the table, at the first place they do.
enum class UsageFault : uint8_t {
    none,
    no_line,   // the option's row has no line there: the next line is a later row's, or none
    no_row,    // a line for an option that has no row there: none at all, or an earlier one
    value,     // the option's line shows its value otherwise than the parser takes it
    unended,   // the text's last line has no line end
};
struct UsageDifference {
    UsageFault fault = UsageFault::none;
    std::string_view option;  // the option's name; empty for none and unended
    bool operator==(const UsageDifference&) const = default;
};

// The first difference between the usage text's option lines and the option table. An
// option line is "  --name", then after one space its value, up to two spaces or the
// line's end; lines that begin otherwise (the head, a note, an option's further lines) are
// text.
constexpr UsageDifference first_usage_difference(std::string_view usage) {
    size_t next = 0;  // the row of the table whose line comes next
    while (!usage.empty()) {
        const size_t end = usage.find('\n');
        if (end == std::string_view::npos) return {UsageFault::unended, {}};
        std::string_view line = usage.substr(0, end);
        usage.remove_prefix(end + 1);
        if (!line.starts_with("  --")) continue;
        line.remove_prefix(2);
        const std::string_view name = line.substr(0, line.find(' '));
        if (next == std::size(option_table) || option_table[next].name != name) {
            for (size_t later = next + 1; later < std::size(option_table); ++later)
                if (option_table[later].name == name) return {UsageFault::no_line, option_table[next].name};
            return {UsageFault::no_row, name};
        }
        line.remove_prefix(name.size());
        std::string_view value;
        if (line.starts_with(' ') && !line.starts_with("  ")) value = line.substr(1, line.find("  ", 1) - 1);
        if (!shows_value(option_table[next], value)) return {UsageFault::value, option_table[next].name};
        next++;
    }
    if (next < std::size(option_table)) return {UsageFault::no_line, option_table[next].name};
    return {};
}

// Stops the build at the first difference with its own message; the line before it names
// the option ("In instantiation of 'struct vorlanth::UsageLineOf<vorlanth::OptionName<5>{"--wav"},
// vorlanth::UsageFault::no_line>'").
template <OptionName option, UsageFault fault>
struct UsageLineOf {
    static_assert(fault != UsageFault::no_line,
                  "the usage text (src/app/usage.txt) has no line for the option named above, where the option table "
                  "(app/options.hpp) has its row: a line for each row, in the table's order");
    static_assert(fault != UsageFault::no_row,
                  "the usage text (src/app/usage.txt) has a line for the option named above, where the option table "
                  "(app/options.hpp) has no row for it: a line for each row, in the table's order");
    static_assert(fault != UsageFault::value,
                  "the usage text's line for the option named above (src/app/usage.txt) shows its value otherwise than "
                  "the parser takes it: nothing for a flag, <...> for a text, the words for a word, <...> or "
                  "numbers it takes (1|2) for a number");
    static_assert(fault != UsageFault::unended, "the usage text's last line (src/app/usage.txt) has no line end");
    static constexpr bool checked = true;
};

// True, or the build stops at the first difference of `usage` from the option table.
template <const std::string_view& usage>
inline constexpr UsageDifference usage_difference = first_usage_difference(usage);
template <const std::string_view& usage>
inline constexpr std::string_view usage_difference_option = usage_difference<usage>.option;
template <const std::string_view& usage>
inline constexpr bool usage_lines_checked =
    UsageLineOf<option_name<usage_difference_option<usage>>(), usage_difference<usage>.fault>::checked;

}
