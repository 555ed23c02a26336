/*
 * Checks how a command line becomes an Options value, and which of its options change the run's
 * stored settings. Most tests parse in the test's own process and compare fields, while the usage
 * errors go through the built program, because their exit status and output streams are part of
 * what is checked. Two tests walk option_table itself, with values_taken supplying acceptable
 * values for each row, so a new row is covered without a new case. The data folder tests hand in
 * the environment and the folder entries as plain values, so their results do not depend on the
 * machine.
 */
#include "app/options.hpp"
#include "app/run.hpp"
#include "app/process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

// Taking a vector lets a test write its arguments as a braced list; parse({}) is a command line
// with no arguments. The views still point at the caller's text.
std::optional<Options> parse(std::vector<std::string_view> args) { return parse_options(args); }

// The usage text as the tree holds it, the file the build compiles in and scripts/play reads.
const std::string& usage_file() {
    // Read on the first call and kept for the rest of the process, so the loop below compares
    // against one copy.
    static const std::string text = testing::read_whole(VORLANTH_SOURCE_DIR "/src/app/usage.txt");
    return text;
}

// Command lines that are usage errors: the usage text alone on standard error, status 2.
TEST(CommandLine, UsageErrorsPrintTheUsageTextAndEndWithStatusTwo) {
    // Several values sit just outside a limit: 255 and 561 around the accepted widths 256 to 560,
    // 65536 one past sixteen bits, 4294967296 one past thirty-two. The last row shows that a valid
    // option does not save a later bad one, and that names are case-sensitive.
    const std::vector<std::vector<std::string>> cases = {
        {"--area"},
        {"--players", "0"},
        {"--players", "3"},
        {"--slow", "60"},
        {"--slow", "101"},
        {"--wide", "255"},
        {"--wide", "561"},
        {"--view", "WIDE"},
        {"--status", "Modern"},
        {"--area", "65536"},
        {"--area", "-1"},
        {"--area", "+1"},
        {"--area", "1x"},
        {"--area", ""},
        {"--frames", "4294967296"},
        {"--expert", "x"},
        {"--area=3"},
        {"game.nes"},
        {"--help"},
        {"--color-swatch", "s.png", "0.5", "x"},
        {"--color-swatch"},
        {"--no-blend", "--Lives"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (auto& a : args) shown += a + " ";
        testing::ProcessResult r = testing::run_vorlanth(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.err, usage_file()) << shown;
        EXPECT_EQ(r.out, "") << shown;
    }
}

TEST(Options, AcceptedValuesAndDefaults) {
    auto o = parse({});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->players, 1);
    EXPECT_EQ(o->frames, 600u);
    EXPECT_TRUE(o->blend);
    EXPECT_EQ(o->wide, 426);
    EXPECT_EQ(o->speed, 100);
    // Defaults do not count as overrides: with no arguments, no bit is set.
    EXPECT_EQ(o->override_mask, 0);
    EXPECT_FALSE(o->area_given);
    EXPECT_EQ(o->color_swatch, (SwatchSettings{0.25, 1, 1, 1}));

    struct Case {
        std::vector<std::string_view> args;
        uint8_t speed, players;
        uint16_t wide;
    };
    // Each row also pins the fields its option leaves alone: "--slow 75" must give speed 75 with
    // players still 1 and wide still 426.
    for (const Case& c : {Case{{"--slow", "100"}, 100, 1, 426}, Case{{"--slow", "75"}, 75, 1, 426},
                          Case{{"--slow", "50"}, 50, 1, 426}, Case{{"--players", "2"}, 100, 2, 426},
                          Case{{"--wide", "256"}, 100, 1, 256}, Case{{"--wide", "560"}, 100, 1, 560}}) {
        auto p = parse(c.args);
        // The message reads args[1], so each row here needs at least two arguments.
        ASSERT_TRUE(p) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(p->speed, c.speed);
        EXPECT_EQ(p->players, c.players);
        EXPECT_EQ(p->wide, c.wide);
    }
}

TEST(Options, ALaterValueOverwritesAnEarlierOne) {
    auto o = parse({"--area", "3", "--area", "0"});
    ASSERT_TRUE(o);
    // With an area of 0 asked for, the number alone need not show that the option was given;
    // area_given does.
    EXPECT_TRUE(o->area_given);
    EXPECT_EQ(o->area, 0);
    o = parse({"--pack", "a", "--pack", "b", "--frames", "4294967295"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->pack_folder, "b");
    EXPECT_EQ(o->frames, 4294967295u);
    // --pack was given twice but names no output, so nothing is noted.
    EXPECT_FALSE(o->output_twice);
}

// An output given twice names two files of which the run would write one: the first such
// option is noted for the tool's choice to refuse; the value is still the last.
TEST(Options, AnOutputGivenTwiceIsNoted) {
    auto o = parse({"--script", "a", "--map", "x.png", "--script", "b", "--shot", "s", "--map", "y.png", "--shot", "t"});
    ASSERT_TRUE(o);
    // --script is the first option repeated, but it is no output. --map is the first output
    // repeated, and the later repeat of --shot does not displace it.
    EXPECT_EQ(o->output_twice, "--map");
    EXPECT_EQ(o->map, "y.png");
    EXPECT_EQ(o->script, "b");
}

// Values an option takes: a text, each of its words, a number option's listed numbers or else
// its bounds; none for a flag.
std::vector<std::string> values_taken(const OptionRow& option) {
    // The order matters to callers that take values.back(): it is the last word, the last listed
    // number, or the upper bound. An empty result marks a flag.
    std::vector<std::string> values;
    if (option.kind == OptionKind::text) values.push_back("value");
    for (std::string_view word : option.words) values.emplace_back(word);
    for (uint64_t n : option.only) values.push_back(std::to_string(n));
    if (option.kind == OptionKind::number && option.only.empty()) {
        values.push_back(std::to_string(option.low));
        // The upper bound is the smaller of the row's high and its field's most, so a row whose
        // high exceeds its field still yields a number the field can hold.
        values.push_back(std::to_string(std::min(option.high, option.field.most)));
    }
    return values;
}

// The option table is the parser's: each of its options is read into its own field, and
// each has its line in the usage text, so that an option added to the table is known to
// both.
TEST(Options, EveryOptionOfTheTableIsReadAndShownInTheUsageText) {
    for (const OptionRow& option : option_table) {
        const std::vector<std::string> values = values_taken(option);
        std::vector<std::string_view> args = {option.name};
        // This view points into values, which must therefore stay alive and unchanged until the
        // checks below are done.
        if (!values.empty()) args.push_back(values.back());
        const std::optional<Options> o = parse(args);
        ASSERT_TRUE(o) << option.name;
        if (option.kind == OptionKind::text) {
            EXPECT_EQ((*o).*option.text, values.back()) << option.name;
        }
        if (option.kind == OptionKind::number) {
            EXPECT_EQ(option.field.get(*o), std::stoull(values.back())) << option.name;
        }
        if (option.kind == OptionKind::word) {
            // A word is stored as its index in the row's list. The last word was passed, so a row
            // of two words must give 1.
            EXPECT_EQ(option.field.get(*o), option.words.size() - 1) << option.name;
        }
        // Some rows also set a second field to a fixed value; a row without one has no getter here
        // and is skipped.
        if (option.then.field.get) {
            EXPECT_EQ(option.then.field.get(*o), option.then.value) << option.name;
        }
        // Compares only the row's own bits, so further bits in the mask do not fail the check.
        EXPECT_EQ(o->override_mask & option.overrides, option.overrides) << option.name;
        // The newline and two spaces demand the name at the start of an indented line; a mention
        // inside another option's description does not count.
        EXPECT_NE(usage_file().find("\n  " + std::string(option.name)), std::string::npos) << option.name;
    }
}

// An option overrides a setting exactly when it writes a field merge_overrides lays over the
// run's settings: with its own mask it changes them for some value it takes, and so it does
// with every bit of the mask set; an option that overrides none changes them with neither.
TEST(Options, AnOptionChangesTheRunsSettingsWhenItOverridesOne) {
    const Settings stored;
    const auto every_bit = [](Options o) {
        o.override_mask = std::numeric_limits<decltype(o.override_mask)>::max();
        return o;
    };
    // The baseline for the every-bit comparison. Laying all default option values over the
    // settings may already differ from stored, so comparing with stored would blame the option for
    // that difference.
    const Settings every_default = merge_overrides(stored, every_bit(Options{}));
    for (const OptionRow& option : option_table) {
        std::vector<std::vector<std::string_view>> lines;
        const std::vector<std::string> values = values_taken(option);
        if (values.empty()) lines.push_back({option.name});
        // One value is not enough, since it may equal what is already there: "--slow 100" leaves
        // speed at its default of 100, and only another value such as 50 shows that the field is
        // written. The two flags gather the result over all values.
        for (const std::string& value : values) lines.push_back({option.name, value});
        bool changed = false;
        bool writes = false;
        for (const auto& args : lines) {
            const std::optional<Options> o = parse(args);
            ASSERT_TRUE(o) << args.back();
            changed = changed || merge_overrides(stored, *o) != stored;
            writes = writes || merge_overrides(stored, every_bit(*o)) != every_default;
        }
        EXPECT_EQ(changed, option.overrides != 0) << option.name << ": its mask";
        EXPECT_EQ(writes, option.overrides != 0) << option.name << ": every bit";
    }
}

TEST(Options, AValueIsTheNextArgumentEvenWhenItLooksLikeAnOption) {
    auto o = parse({"--data", "--lives", "--script", "--pack", "--sound", "death"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->data_folder, "--lives");
    EXPECT_EQ(o->script, "--pack");
    EXPECT_EQ(o->sound_name, "death");
    // The words taken as values must not be read as options as well: --lives and --pack leave no
    // trace of their own.
    EXPECT_FALSE(o->classic_lives);
    EXPECT_FALSE(o->pack_folder);
}

TEST(Options, OverrideMask) {
    struct Case {
        std::vector<std::string_view> args;
        OverrideMask mask;
        View view;
    };
    // Giving --wide also selects the wide view, hence two bits. Which view bit is set depends on
    // the final player count, even when --players comes after --wide: two players give
    // override_view_two, one gives override_view. Rows that choose no view expect the default,
    // View::classic.
    for (const Case& c : {
             Case{{"--view", "wide"}, override_view, View::wide},
             Case{{"--view", "classic"}, override_view, View::classic},
             Case{{"--wide", "300"}, override_view | override_wide, View::wide},
             Case{{"--wide", "300", "--players", "2"}, override_view_two | override_wide, View::wide},
             Case{{"--players", "2", "--view", "wide"}, override_view_two, View::wide},
             Case{{"--players", "1", "--view", "wide"}, override_view, View::wide},
             Case{{"--fullscreen"}, override_fullscreen, View::classic},
             Case{{"--status", "modern"}, override_status, View::classic},
             Case{{"--lives"}, override_classic_lives, View::classic},
             Case{{"--slow", "50"}, override_speed, View::classic},
             Case{{"--no-blend", "--continue", "--players", "2"}, 0, View::classic},
         }) {
        auto o = parse(c.args);
        ASSERT_TRUE(o) << c.args[0];
        EXPECT_EQ(o->override_mask, c.mask) << c.args[0];
        EXPECT_EQ(o->view, c.view) << c.args[0];
    }
    auto o = parse({"--wide", "300"});
    EXPECT_EQ(o->wide, 300);
    o = parse({"--fullscreen", "--lives", "--status", "modern", "--no-blend", "--continue"});
    EXPECT_TRUE(o->fullscreen);
    EXPECT_TRUE(o->classic_lives);
    EXPECT_EQ(o->status, StatusStyle::modern);
    EXPECT_FALSE(o->blend);
    EXPECT_TRUE(o->continue_game);
}

TEST(Options, ColorSwatchTakesUpToFourNumbers) {
    struct Case {
        std::vector<std::string_view> args;
        std::optional<SwatchSettings> settings;  // none: a usage error
    };
    for (const Case& c : {
             // Numbers left out keep their defaults, so "0.5" alone gives 0.5, 1, 1, 1. A leading
             // minus does not make "-2" an option.
             Case{{"--color-swatch", "s.png"}, SwatchSettings{0.25, 1, 1, 1}},
             Case{{"--color-swatch", "s.png", "0.5"}, SwatchSettings{0.5, 1, 1, 1}},
             Case{{"--color-swatch", "s.png", "0.5", "1.5", "-2", "3e-1"}, SwatchSettings{0.5, 1.5, -2, 0.3}},
             // A fifth number is no option.
             Case{{"--color-swatch", "s.png", "1", "2", "3", "4", "5"}, std::nullopt},
             // The word after the numbers is read as the next option.
             Case{{"--color-swatch", "s.png", "0.5", "--lives"}, SwatchSettings{0.5, 1, 1, 1}},
             Case{{"--color-swatch", "s.png", "0.5", "x"}, std::nullopt},
             // Numbers that are not finite end the list.
             Case{{"--color-swatch", "s.png", "nan"}, std::nullopt},
             Case{{"--color-swatch", "s.png", "0.5", "inf"}, std::nullopt},
             Case{{"--color-swatch", "s.png", "0.5", "-inf", "--no-blend"}, std::nullopt},
         }) {
        auto o = parse(c.args);
        // Compares presence first, so an expected usage error passes here and the loop moves on
        // before anything is dereferenced.
        ASSERT_EQ(o.has_value(), c.settings.has_value()) << c.args.size();
        if (!o) continue;
        EXPECT_EQ(o->color_swatch_path, "s.png");
        EXPECT_EQ(o->color_swatch, *c.settings);
    }
    // The table compares only the swatch fields; this shows that --lives after the numbers really
    // took effect.
    auto o = parse({"--color-swatch", "s.png", "0.5", "--lives"});
    EXPECT_TRUE(o->classic_lives);
}

TEST(Options, ViewAndStatusWordsAreExact) {
    EXPECT_EQ(parse_view_option("classic"), View::classic);
    EXPECT_EQ(parse_view_option("wide"), View::wide);
    EXPECT_EQ(parse_view_option("Wide"), std::nullopt);
    EXPECT_EQ(parse_view_option("wide "), std::nullopt);
    EXPECT_EQ(parse_status_option("modern"), StatusStyle::modern);
    EXPECT_EQ(parse_status_option("classic"), StatusStyle::classic);
    // A word that is valid for the view is still refused for the status.
    EXPECT_EQ(parse_status_option("wide"), std::nullopt);
}

TEST(DataFolder, CommandLineThenAppdataThenThePlatformsPlace) {
    Options none;
    Options given;
    given.data_folder = "mine";
    struct Case {
        const Options* options;
        Environment env;
        std::optional<std::string> folder;
    };
    for (const Case& c : {
             // A folder from the command line is used as it stands, while those from the
             // environment get "vorlanth" appended. The second variable counts only as an absolute
             // path: "xdg" and "./xdg/" fall through to the third. Empty strings count as unset,
             // and the trailing slash of "/home/x/" is not doubled.
             Case{&given, {"C:\\Users\\x\\AppData", "/xdg", "/home/x"}, "mine"},
             Case{&none, {"C:\\Users\\x\\AppData", "/xdg", "/home/x"}, "C:\\Users\\x\\AppData/vorlanth"},
             Case{&none, {std::nullopt, "/xdg", "/home/x"}, "/xdg/vorlanth"},
             Case{&none, {std::nullopt, "xdg", "/home/x"}, "/home/x/.local/share/vorlanth"},
             Case{&none, {std::nullopt, "./xdg/", "/home/x"}, "/home/x/.local/share/vorlanth"},
             Case{&none, {std::nullopt, "xdg", std::nullopt}, std::nullopt},
             Case{&none, {std::nullopt, std::nullopt, "/home/x"}, "/home/x/.local/share/vorlanth"},
             Case{&none, {"", "", "/home/x/"}, "/home/x/.local/share/vorlanth"},
             Case{&none, {std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
         }) {
        EXPECT_EQ(find_data_folder(*c.options, c.env), c.folder);
    }
}

TEST(DataFolder, FirstPackFolderByUnsignedBytes) {
    using E = fs::DirEntry;
    // "0" sorts first but is no folder, so it is skipped; "a" then comes before its own extension
    // "a2".
    EXPECT_EQ(first_pack_name(std::vector<E>{{"b", true}, {"a2", true}, {"a", true}, {"0", false}}), "a");
    // The first byte 0xC3 is 195, above 'z' at 122. Compared as signed chars it would be negative
    // and sort first.
    EXPECT_EQ(first_pack_name(std::vector<E>{{"\xc3\xa9t\xc3\xa9", true}, {"z", true}}), "z");
    EXPECT_EQ(first_pack_name(std::vector<E>{{"B", true}, {"a", true}}), "B");
    EXPECT_EQ(first_pack_name(std::vector<E>{{"file", false}}), std::nullopt);
    EXPECT_EQ(first_pack_name(std::vector<E>{}), std::nullopt);
    // A folder an unfinished import left is passed over; a pack merely named alike is not.
    EXPECT_EQ(first_pack_name(std::vector<E>{{".import-0123456789abcdef", true}, {"a", true}}), "a");
    // The capital F keeps this name from matching an import's leftover, so it counts as a pack,
    // and '.' sorts before 'a'.
    EXPECT_EQ(first_pack_name(std::vector<E>{{".import-0123456789abcdeF", true}, {"a", true}}), ".import-0123456789abcdeF");
    EXPECT_EQ(first_pack_name(std::vector<E>{{".import-0123", true}, {".nes", true}}), ".import-0123");
}

}
}
