// The built-in pack's params.zon: every value of the record written in the file, read as
// written, within the checker's ranges, and the spin bars' ball positions on their circle.
#include "builtin/members.hpp"
#include "params/check.hpp"
#include "params/params_read.hpp"
#include "params/params_values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace vorlanth::params {
namespace {

std::string_view builtin_member(std::string_view name) {
    for (const builtin::Member& m : builtin::members()) {
        if (m.name == name) return {reinterpret_cast<const char*>(m.bytes.data()), m.bytes.size()};
    }
    ADD_FAILURE() << name << " is no member of the built-in pack";
    return {};
}

// The file gives every field of the record (none but the empty optional ones is left to a
// default the reader fills in), the reader takes each value as written, and the values
// pass the range check.
TEST(ParamsBuiltin, TheMemberWritesEveryValueAndReadsAsWritten) {
    const std::string_view text = builtin_member("params.zon");
    zon::Diagnostic diag;
    Result<Params> read = read_params(text, diag);
    ASSERT_TRUE(read) << diag.message << " at byte " << diag.offset;
    EXPECT_EQ(testing::zon_values(zon::write_text(*read)), testing::zon_values(text));
    ParamsPath path;
    Problem problem;
    EXPECT_TRUE(check_params(*read, path, problem)) << problem.text;
}

// Ball n of the row for angle step s: 8n pixels out on a circle of 40 steps, step 0
// pointing right, turning clockwise on the screen.
std::vector<std::vector<Point>> spin_positions_by_rule() {
    std::vector<std::vector<Point>> rows;
    for (int s = 0; s < 40; ++s) {
        std::vector<Point> row;
        for (int n = 0; n < 7; ++n) {
            double angle = 2.0 * std::numbers::pi * s / 40.0;
            row.push_back({std::lround(8.0 * n * std::cos(angle)), std::lround(8.0 * n * std::sin(angle))});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TEST(ParamsBuiltin, SpinPositionsFollowTheCircleRule) {
    // Rows the format lists for the rule, angle step and the points of balls 0 to 6.
    struct Row {
        int step;
        std::vector<Point> points;
    };
    const Row rows[] = {
        {0, {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {40, 0}, {48, 0}}},
        {1, {{0, 0}, {8, 1}, {16, 3}, {24, 4}, {32, 5}, {40, 6}, {47, 8}}},
        {5, {{0, 0}, {6, 6}, {11, 11}, {17, 17}, {23, 23}, {28, 28}, {34, 34}}},
        {10, {{0, 0}, {0, 8}, {0, 16}, {0, 24}, {0, 32}, {0, 40}, {0, 48}}},
        {20, {{0, 0}, {-8, 0}, {-16, 0}, {-24, 0}, {-32, 0}, {-40, 0}, {-48, 0}}},
        {39, {{0, 0}, {8, -1}, {16, -3}, {24, -4}, {32, -5}, {40, -6}, {47, -8}}},
    };
    const std::vector<std::vector<Point>> by_rule = spin_positions_by_rule();
    ASSERT_EQ(by_rule.size(), 40u);
    for (const Row& row : rows) EXPECT_EQ(by_rule[row.step], row.points) << "step " << row.step;

    zon::Diagnostic diag;
    Result<Params> read = read_params(builtin_member("params.zon"), diag);
    ASSERT_TRUE(read) << diag.message;
    EXPECT_EQ(read->spin_bars.spin_positions, by_rule);
}

}
}
