/*
 * Plants one fault at a time in the real usage text and checks which difference
 * first_usage_difference reports. The text is read once from the source tree, and the helpers
 * return edited copies of it, finding a line by the words it begins with. Each case pairs such a
 * copy with the expected fault and option, or with an empty difference where the edit must be
 * accepted. The cases therefore depend on the wording of the usage text as well as on the check.
 */
#include "app/usage_check.hpp"
#include "app/process.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth {
namespace {

// The usage text as the tree holds it, which the build compiles in.
const std::string& usage_file() {
    // Read at the first call and kept for the rest of the run; callers that edit the text take a
    // copy.
    static const std::string text = testing::read_whole(VORLANTH_SOURCE_DIR "/src/app/usage.txt");
    return text;
}

// The usage text with the whole line that begins with `start` replaced by `by` (a line
// end included, or nothing: the line left out).
std::string replaced_line(std::string_view start, std::string_view by) {
    std::string text = usage_file();
    // The line end in front ties the match to the beginning of a line, so the very first line of
    // the text cannot be found. The first match wins, which is why most callers end the name with
    // a space: "  --script " does not match the line of --script-two.
    const size_t at = text.find(std::string("\n") + std::string(start));
    // A start that is not found gives this note in place of the text, so a case never runs on an
    // unedited usage by mistake.
    if (at == std::string::npos) return "(no line begins with " + std::string(start) + ")";
    const size_t end = text.find('\n', at + 1);
    // The count takes in the line's own end: with at = 10 and end = 30, the 20 characters from 11
    // to 30 go. A replacement therefore has to bring its own line end.
    text.replace(at + 1, end - at, by);
    return text;
}

// The usage text with the lines of `first` and `second` (each the line that begins with it)
// swapped.
std::string swapped_lines(std::string_view first, std::string_view second) {
    const std::string text = usage_file();
    // Gives the whole line with its end, taken from the unedited text. Both starts must be
    // present, as a missing one is not reported here.
    const auto line_at = [&](std::string_view start) {
        const size_t at = text.find(std::string("\n") + std::string(start)) + 1;
        return text.substr(at, text.find('\n', at) + 1 - at);
    };
    // A placeholder holds the first line's place. Putting the second line there at once would
    // leave two lines with the same beginning, and the next search could find the wrong one. Lines
    // M, G become placeholder, G, then placeholder, M, and at last G, M.
    std::string swapped = replaced_line(first, "\x01\n");
    // Searched again in the edited copy, because the placeholder has shifted the positions.
    const size_t at = swapped.find(std::string("\n") + std::string(second)) + 1;
    swapped.replace(at, swapped.find('\n', at) + 1 - at, line_at(first));
    // The 2 covers the placeholder and its line end, since line_at brings a line end of its own.
    swapped.replace(swapped.find('\x01'), 2, line_at(second));
    return swapped;
}

// The usage text with a fault planted, and the first difference the check names: the
// option, and how its line (or the text that goes with it) differs.
TEST(UsageCheck, NamesTheFirstOptionWhoseLineDiffers) {
    struct Case {
        std::string what;
        std::string usage;
        // Left empty when the check must find no difference.
        UsageDifference expected;
    };
    const std::string whole = usage_file();
    // A missing line is named by the table's option, a surplus one by the option in the text. With
    // --map and --gallery swapped, --map is the one reported. Edits replace a single line, so an
    // option that goes on over a second line keeps that second line, and a fault planted there is
    // still reported under its option, as with --slow.
    const std::vector<Case> cases = {
        {"the text as it is", whole, {}},
        {"the first option's line left out", replaced_line("  --import ", ""), {UsageFault::no_line, "--import"}},
        {"a line in the middle left out", replaced_line("  --wav ", ""), {UsageFault::no_line, "--wav"}},
        {"the last option's line left out", replaced_line("  --color-swatch ", ""),
         {UsageFault::no_line, "--color-swatch"}},
        {"an option of two lines left out", replaced_line("  --script-two", ""), {UsageFault::no_line, "--script-two"}},
        {"two lines out of the table's order", swapped_lines("  --map ", "  --gallery "),
         {UsageFault::no_line, "--map"}},
        {"a line for an option without a row", replaced_line("  --frames ", "  --frob <n>\n  --frames <n>\n"),
         {UsageFault::no_row, "--frob"}},
        {"an option's line twice", replaced_line("  --frames ", "  --frames <n>\n  --frames <n>\n"),
         {UsageFault::no_row, "--frames"}},
        {"a line past the table's last row", whole + "  --later\n", {UsageFault::no_row, "--later"}},
        {"a flag with a value", replaced_line("  --continue ", "  --continue <x>  go on\n"),
         {UsageFault::value, "--continue"}},
        {"a text without its <...>", replaced_line("  --wav ", "  --wav out.wav  save it\n"),
         {UsageFault::value, "--wav"}},
        {"a number it does not take", replaced_line("  --players ", "  --players 1|3  the players\n"),
         {UsageFault::value, "--players"}},
        {"a word it does not have", replaced_line("  --view ", "  --view classic|tall  the view\n"),
         {UsageFault::value, "--view"}},
        {"the swatch without its numbers", replaced_line("  --color-swatch ", "  --color-swatch <out.png>\n"),
         {UsageFault::value, "--color-swatch"}},
        {"the last line without its end", whole.substr(0, whole.size() - 1), {UsageFault::unended, {}}},
        {"a note between two options", replaced_line("  --frames ", "A note.\n  --frames <n>\n"), {}},
        // The numbers an option takes, as scripts/play reads them to refuse a value.
        {"a list that leaves out a number it takes, in parentheses on the line that goes on",
         replaced_line("                           speed (100: ", "                           speed\n"),
         {UsageFault::numbers, "--slow"}},
        {"a list's default without its parentheses",
         replaced_line("  --players ", "  --players 1|2            the players a game starts with\n"), {}},
        {"a number in parentheses that it does not take",
         replaced_line("  --players ", "  --players 1|2            the players a game starts with (3)\n"),
         {UsageFault::numbers, "--players"}},
        {"a list with a range",
         replaced_line("  --players ", "  --players 1|2            the players (1 to 2)\n"),
         {UsageFault::numbers, "--players"}},
        {"a range that is not the row's",
         replaced_line("  --wide ", "  --wide <px>              the wide view, this wide (256 to 600; 426\n"),
         {UsageFault::numbers, "--wide"}},
        {"a narrower range not stated", replaced_line("  --wide ", "  --wide <px>              the wide view, this wide\n"),
         {UsageFault::numbers, "--wide"}},
        {"the whole range of the field stated", replaced_line("  --area ", "  --area <n>  start in area n (0 to 65535)\n"),
         {}},
        {"a range on a text",
         replaced_line("  --script ", "  --script <text or file>  play these buttons (1 to 9 lines)\n"),
         {UsageFault::numbers, "--script"}},
    };
    for (const Case& c : cases) {
        const UsageDifference found = first_usage_difference(c.usage);
        // Both parts are compared, since the right fault under the wrong option would mislead
        // whoever has to mend the text.
        EXPECT_EQ(found.fault, c.expected.fault) << c.what;
        EXPECT_EQ(found.option, c.expected.option) << c.what;
    }
}

}
}
