// Button scripts and command lines changed at random: a script reads as tokens to its end
// or stops at its one bad token, and what it read means the same written out again; a
// command line parses into options within their ranges, and into one tool that writes
// every output it names, or is refused.
#include "app/options.hpp"
#include "app/tools/script.hpp"
#include "app/tool.hpp"
#include "fuzz_knobs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {
namespace {

using testing::edit_text;
using testing::FuzzRandom;
using testing::fuzz_scale;
using testing::seed_note;

// The tokens of a script up to its end; none at a bad token. Each token takes at least
// one character, so a reader that does not move on fails here rather than hanging.
std::optional<std::vector<ScriptToken>> tokens_of(std::string_view text) {
    ScriptReader reader{text};
    std::vector<ScriptToken> tokens;
    for (size_t n = 0; n <= text.size(); ++n) {
        Result<std::optional<ScriptToken>> token = next_script_token(reader);
        if (!token) {
            EXPECT_EQ(token.error(), Error::BadScript);
            return std::nullopt;
        }
        if (!*token) return tokens;
        tokens.push_back(**token);
    }
    ADD_FAILURE() << "more tokens than characters";
    return std::nullopt;
}

std::string text_of(const ScriptToken& t) {
    std::string s;
    const char letters[] = "lrudjxs";
    for (int bit = 0; bit < 7; ++bit)
        if (t.buttons & (1u << bit)) s += letters[bit];
    if (t.big) s += 'b';
    if (t.fire) s += 'f';
    if (t.title) s += 't';
    if (t.escape) s += 'm';
    return s + std::to_string(t.steps);
}

TEST(MutatedScripts, ReadToTheEndOrStopAtABadToken) {
    const std::string bases[] = {
        "r60 jr20 x40", "30 n30\tbs1\r\nfjr4294967295 t1 m2 lrudjxsn7", "jr12\n\n  d0 u1 ", "bf1 mt3 xl999",
    };
    FuzzRandom r(0x5C21B7);
    for (uint64_t round = 0; round < 4000 * fuzz_scale(); ++round) {
        std::string text = bases[r.below(std::size(bases))];
        for (size_t k = 1 + r.below(3); k > 0; --k) edit_text(text, r);
        const std::string what = "round " + std::to_string(round) + ", " + seed_note() + "\n" + text.substr(0, 500);
        const auto tokens = tokens_of(text);
        if (!tokens) continue;
        std::string again;
        for (const ScriptToken& t : *tokens) again += text_of(t) + " ";
        const auto reread = tokens_of(again);
        ASSERT_TRUE(reread) << again << what;
        EXPECT_EQ(*reread, *tokens) << again << what;
    }
}

// The arguments a command line is made of: every option of the option table (so that a new
// one is fuzzed with the rest) and a few that are no option at all.
std::vector<std::string_view> option_names() {
    std::vector<std::string_view> names;
    for (const OptionRow& row : option_table) names.push_back(row.name);
    for (std::string_view other : {"--", "-", ""}) names.push_back(other);
    return names;
}

// The values: for each number option its bounds, the numbers it lists, its default and the
// largest its field holds, each with its neighbours; each word option's words; and texts
// that no option takes as a number.
std::vector<std::string> option_values() {
    std::vector<std::string> values;
    const auto add_around = [&](uint64_t n) {
        if (n > 0) values.push_back(std::to_string(n - 1));
        values.push_back(std::to_string(n));
        if (n < UINT64_MAX) values.push_back(std::to_string(n + 1));
    };
    for (const OptionRow& row : option_table) {
        if (row.kind == OptionKind::number) {
            for (uint64_t n : {row.low, std::min(row.high, row.field.most), row.field.get(Options{}), row.field.most})
                add_around(n);
            for (uint64_t n : row.only) add_around(n);
        }
        for (std::string_view word : row.words) values.emplace_back(word);
    }
    for (std::string_view other : {"-1", "+1", "1.5", "1e3", "inf", "nan", "0x10", " 1", "18446744073709551616",
                                   "out.png", ""})
        values.emplace_back(other);
    return values;
}

TEST(MutatedCommandLines, ParseWithinRangesOrAreRefused) {
    const std::vector<std::string_view> names = option_names();
    const std::vector<std::string> values = option_values();
    FuzzRandom r(0x0F7105);
    for (uint64_t round = 0; round < 4000 * fuzz_scale(); ++round) {
        std::vector<std::string> args;
        for (size_t n = r.below(8); n > 0; --n) {
            std::string a(r.below(2) ? names[r.below(names.size())] : values[r.below(values.size())]);
            if (r.below(6) == 0) edit_text(a, r);
            args.push_back(std::move(a));
        }
        const std::vector<std::string_view> views(args.begin(), args.end());
        std::string what = "round " + std::to_string(round) + ", " + seed_note() + ":";
        for (const std::string& a : args) what += " '" + a + "'";
        const std::optional<Options> o = parse_options(views);
        if (!o) continue;
        // Every number and word is one its option takes, and every text is one of the
        // arguments, not a copy.
        for (const OptionRow& row : option_table) {
            if (row.kind == OptionKind::number) {
                EXPECT_TRUE(takes_number(row, row.field.get(*o))) << row.name << ", " << what;
            }
            if (row.kind == OptionKind::word) {
                EXPECT_LT(row.field.get(*o), row.words.size()) << row.name << ", " << what;
            }
            if (row.kind != OptionKind::text || !((*o).*row.text)) continue;
            const std::string_view text = *((*o).*row.text);
            bool found = false;
            for (std::string_view v : views) found = found || v.data() == text.data();
            EXPECT_TRUE(found) << row.name << ", " << what;
        }
        // One tool, whose outputs are every output the command line names; or a refusal
        // that has its one line, which names what an option goes only with.
        Problem problem;
        const Result<RunTool> run = choose_tool(*o, problem);
        if (!run) {
            EXPECT_EQ(run.error(), Error::BadOptions) << what;
            EXPECT_TRUE(problem.set && problem.text.starts_with("vorlanth: --") && problem.text.ends_with("\n")) << what;
            EXPECT_FALSE(problem.text.ends_with(" with \n")) << problem.text << what;
            continue;
        }
        size_t named = 0, written = 0;
        for (const OptionRow& row : option_table) named += row.output && (*o).*row.text ? 1 : 0;
        each_output(run->outputs, [&](const ToolOutput&) { ++written; });
        EXPECT_EQ(written, named) << what;
    }
}

}
}
