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

// The bounds of a number option as its usage text states them, which scripts/play reads to
// refuse a value before it builds the game: the numbers its value lists ("1|2") and the
// numbers a parenthesis of its text opens with ("(1)", "(100: full speed)") are all it
// takes; a value shown as "<...>" takes any number, or those of the range its text states
// ("(256 to 560"). The text is the rest of the option's line and the lines that go on it
// (those that begin with a space but not with "  --"), each line read on its own. A text
// option's states no range: scripts/play would hold its value to it.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal number `text` begins with, and how many digits it takes (none: no digit, or
// too many for 64 bits).
struct LeadingNumber {
    uint64_t value = 0;
    size_t digits = 0;
};
constexpr LeadingNumber leading_number(std::string_view text) {
    LeadingNumber n;
    while (n.digits < text.size() && is_digit(text[n.digits])) {
        const uint64_t digit = static_cast<uint64_t>(text[n.digits] - '0');
        if (n.value > (UINT64_MAX - digit) / 10) return {};
        n.value = n.value * 10 + digit;
        n.digits++;
    }
    return n;
}

// What the text of an option says of its numbers.
struct StatedNumbers {
    // The numbers parentheses open with, "(N)" or "(N:" (more than the room: too_many), and
    // whether one is not a number the row takes.
    uint64_t named[8]{};
    size_t named_count = 0;
    bool too_many = false;
    bool names_one_not_taken = false;
    // Ranges, "(A to B", and whether one is not the row's low..high.
    size_t ranges = 0;
    bool other_range = false;
};
constexpr void read_stated(std::string_view line, const OptionRow& row, StatedNumbers& stated) {
    for (size_t at = line.find('('); at != std::string_view::npos; at = line.find('(', at + 1)) {
        const std::string_view after = line.substr(at + 1);
        const LeadingNumber first = leading_number(after);
        if (first.digits == 0 || first.digits == after.size()) continue;
        const std::string_view rest = after.substr(first.digits);
        if (rest[0] == ')' || rest[0] == ':') {
            if (stated.named_count == std::size(stated.named)) stated.too_many = true;
            else stated.named[stated.named_count++] = first.value;
            if (row.kind != OptionKind::number || !takes_number(row, first.value)) stated.names_one_not_taken = true;
        } else if (rest.starts_with(" to ") && leading_number(rest.substr(4)).digits > 0) {
            stated.ranges++;
            if (first.value != row.low || leading_number(rest.substr(4)).value != row.high) stated.other_range = true;
        }
    }
}
constexpr StatedNumbers stated_numbers(const OptionRow& row, std::string_view rest, std::string_view following) {
    StatedNumbers stated;
    read_stated(rest, row, stated);
    while (following.starts_with(' ') && !following.starts_with("  --")) {
        const size_t end = following.find('\n');
        read_stated(following.substr(0, end), row, stated);
        following.remove_prefix(end == std::string_view::npos ? following.size() : end + 1);
    }
    return stated;
}

// Whether the list `value` ("1|2") holds the number `n`.
constexpr bool lists_number(std::string_view value, uint64_t n) {
    while (!value.empty()) {
        const LeadingNumber listed = leading_number(value);
        if (listed.digits > 0 && listed.value == n) return true;
        const size_t bar = value.find('|');
        value.remove_prefix(bar == std::string_view::npos ? value.size() : bar + 1);
    }
    return false;
}

// The most numbers a list with its parentheses can name.
inline constexpr uint64_t most_listed = 64;

// Whether the usage text states the numbers a row takes as above: a list of numbers with
// the parentheses' numbers all it takes, and those only; "<...>" with the range its text
// states where the row's range is narrower than its field, and a range the row's own; a text
// with no range. `value` is shown as the parser takes it (shows_value); `rest` is the rest
// of its line and `following` the text after that line.
constexpr bool states_numbers(const OptionRow& row, std::string_view value, std::string_view rest,
                              std::string_view following) {
    const StatedNumbers stated = stated_numbers(row, rest, following);
    if (row.kind == OptionKind::text) return stated.ranges == 0;
    if (row.kind != OptionKind::number) return true;
    if (value.starts_with('<')) {
        const bool narrower = row.low != 0 || row.high != row.field.most;
        return row.only.empty() && !stated.other_range && (!narrower || stated.ranges > 0);
    }
    if (stated.too_many || stated.names_one_not_taken || stated.ranges > 0) return false;
    const auto stands = [&](uint64_t n) {
        if (lists_number(value, n)) return true;
        for (size_t i = 0; i < stated.named_count; ++i)
            if (stated.named[i] == n) return true;
        return false;
    };
    if (!row.only.empty()) {
        for (uint64_t n : row.only)
            if (!stands(n)) return false;
        return true;
    }
    if (row.high - row.low >= most_listed) return false;
    for (uint64_t n = row.low; n <= row.high; ++n)
        if (!stands(n)) return false;
    return true;
}

// How the usage text's option lines differ from the table, at the first place they do.
enum class UsageFault : uint8_t {
    none,
    no_line,   // the option's row has no line there: the next line is a later row's, or none
    no_row,    // a line for an option that has no row there: none at all, or an earlier one
    value,     // the option's line shows its value otherwise than the parser takes it
    numbers,   // the option's line and text state the numbers it takes otherwise than the table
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
        const std::string_view rest = value.empty() ? line : line.substr(1 + value.size());
        if (!states_numbers(option_table[next], value, rest, usage))
            return {UsageFault::numbers, option_table[next].name};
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
    static_assert(fault != UsageFault::numbers,
                  "the usage text's lines for the option named above (src/app/usage.txt) state the numbers it takes "
                  "otherwise than the option table (app/options.hpp), and scripts/play, which refuses a value by "
                  "them, would refuse one the game takes or take one it refuses: a list of numbers (1|2) with the "
                  "numbers that parentheses open with, \"(100: full speed)\", names all the numbers it takes; <...> "
                  "takes any, or the range its text states, \"(256 to 560\", which a range narrower than the field's "
                  "must; a text states no range");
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
