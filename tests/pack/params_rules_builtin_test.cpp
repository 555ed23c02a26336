// The built-in params.zon passes the range check and every structural rule.
#include "pack/params_rules.hpp"
#include "params/params_read.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vorlanth::pack {
namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which BuiltInParamsPassBothChecks asserts against.
std::string builtin_params_text() {
    std::ifstream in(VORLANTH_SOURCE_DIR "/src/builtin/params.zon", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ParamsRulesBuiltin, BuiltInParamsPassBothChecks) {
    const std::string text = builtin_params_text();
    ASSERT_FALSE(text.empty());
    zon::Diagnostic diag;
    const Result<params::Params> p = params::read_params(text, diag);
    ASSERT_TRUE(p) << diag.message;

    params::ParamsPath path;
    Problem checked;
    EXPECT_TRUE(params::check_params(*p, path, checked)) << checked.text;
    // A walk that finds nothing must leave no part of a field path behind.
    EXPECT_EQ(path.length, 0u);
    EXPECT_TRUE(check_params_rules(*p, checked)) << checked.text;

    // The same record through the loader's step. The table is empty because the step works on the
    // parsed record; the file name serves the message.
    Problem problem;
    EXPECT_TRUE(check_params_member(source_of_table({}, problem), *p, "params.zon")) << problem.text;
    EXPECT_FALSE(problem.set);
}

// Values of the built-in file pushed just past a rule's bound are refused with its message.
TEST(ParamsRulesBuiltin, BuiltInParamsPushedPastTheirBounds) {
    zon::Diagnostic diag;
    const Result<params::Params> read = params::read_params(builtin_params_text(), diag);
    ASSERT_TRUE(read) << diag.message;

    params::Params p = *read;
    // Jumps must number one more than the band speeds, so an extra speed alone breaks the rule.
    p.player.band_speed.push_back(p.player.band_speed.back());
    Problem problem;
    EXPECT_FALSE(check_params_member(source_of_table({}, problem), p, "params.zon"));
    EXPECT_EQ(problem.text, "params.zon: player.jump_bands: one jump per band");

    p = *read;
    // Both counts are too large, but a single problem is reported, for boss_lob_frames.
    p.castle.boss_lob_frames = 65537;
    p.castle.collapse = 65537;
    problem = {};
    EXPECT_FALSE(check_params_member(source_of_table({}, problem), p, "params.zon"));
    EXPECT_EQ(problem.text, "params.zon: castle.boss_lob_frames: 65537 is out of bounds");
}

}
}
