// Button scripts and command lines changed at random: a script reads as tokens to its end
// or stops at its one bad token, and what it read means the same written out again; a
// command line parses into options within their ranges, and into one tool that writes
// every output it names, or is refused.
#include "app/options.hpp"
#include "app/tools/script.hpp"
#include "app/tool.hpp"
#include "fuzz_knobs.hpp"

#include <gtest/gtest.h>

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

// The arguments a command line is made of: every option of the option table (so that a
// new one is fuzzed with the rest), the options that take a number or a word and the flags,
// which are no rows of it, and a few that are no option at all.
std::vector<std::string_view> option_names() {
    std::vector<std::string_view> names;
    for (const TextOption& t : text_options()) names.push_back(t.name);
    for (std::string_view other : {"--area", "--expert", "--players", "--frames", "--slow", "--view", "--wide",
                                   "--status", "--no-blend", "--lives", "--fullscreen", "--continue", "--", "-", ""})
        names.push_back(other);
    return names;
}

TEST(MutatedCommandLines, ParseWithinRangesOrAreRefused) {
    const std::vector<std::string_view> names = option_names();
    const std::string_view values[] = {
        "0", "1", "2", "3", "50", "75", "100", "255", "256", "426", "560", "561", "65535", "65536",
        "4294967295", "4294967296", "-1", "+1", "1.5", "1e3", "inf", "nan", "0x10", " 1", "classic",
        "wide", "modern", "out.png", "",
    };
    FuzzRandom r(0x0F7105);
    for (uint64_t round = 0; round < 4000 * fuzz_scale(); ++round) {
        std::vector<std::string> args;
        for (size_t n = r.below(8); n > 0; --n) {
            std::string a(r.below(2) ? names[r.below(names.size())] : values[r.below(std::size(values))]);
            if (r.below(6) == 0) edit_text(a, r);
            args.push_back(std::move(a));
        }
        const std::vector<std::string_view> views(args.begin(), args.end());
        std::string what = "round " + std::to_string(round) + ", " + seed_note() + ":";
        for (const std::string& a : args) what += " '" + a + "'";
        const std::optional<Options> o = parse_options(views);
        if (!o) continue;
        EXPECT_TRUE(o->players == 1 || o->players == 2) << what;
        EXPECT_TRUE(o->wide >= 256 && o->wide <= 560) << what;
        EXPECT_TRUE(o->speed == 50 || o->speed == 75 || o->speed == 100) << what;
        // Every text of the options is one of the arguments, not a copy.
        for (const TextOption& t : text_options()) {
            const std::optional<std::string_view>& text = (*o).*t.field;
            if (!text) continue;
            bool found = false;
            for (std::string_view v : views) found = found || v.data() == text->data();
            EXPECT_TRUE(found) << t.name << ", " << what;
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
        size_t named = 0;
        for (const TextOption& t : text_options()) named += t.output && (*o).*t.field ? 1 : 0;
        EXPECT_EQ(run->outputs.size(), named) << what;
    }
}

}
}
