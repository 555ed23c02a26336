// The built-in pack's params.zon against the format's tables.
#include "builtin/members.hpp"
#include "params/params_read.hpp"
#include "params/params_tables.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace vorlanth::params {
namespace {

std::string_view builtin_member(std::string_view name) {
    for (const builtin::Member& m : builtin::members()) {
        if (m.name == name) return {reinterpret_cast<const char*>(m.bytes.data()), m.bytes.size()};
    }
    ADD_FAILURE() << name << " is no member of the built-in pack";
    return {};
}

TEST(ParamsBuiltin, TheMemberReadsToTheTabledValues) {
    zon::Diagnostic diag;
    Result<Params> read = read_params(builtin_member("params.zon"), diag);
    ASSERT_TRUE(read) << diag.message << " at byte " << diag.offset;
    const Params& p = *read;
    const Params want = testing::builtin_params_from_tables();
    EXPECT_TRUE(p.player == want.player);
    EXPECT_TRUE(p.camera == want.camera);
    EXPECT_TRUE(p.blocks == want.blocks);
    EXPECT_TRUE(p.items == want.items);
    EXPECT_TRUE(p.power == want.power);
    EXPECT_TRUE(p.enemies == want.enemies);
    EXPECT_TRUE(p.objects == want.objects);
    EXPECT_TRUE(p.spin_bars == want.spin_bars);
    EXPECT_TRUE(p.goal == want.goal);
    EXPECT_TRUE(p.castle == want.castle);
    EXPECT_TRUE(p.swarms == want.swarms);
    EXPECT_TRUE(p.lobbers == want.lobbers);
    EXPECT_TRUE(p.bullets == want.bullets);
    EXPECT_TRUE(p.drifters == want.drifters);
    EXPECT_TRUE(p.lava_jumpers == want.lava_jumpers);
    EXPECT_TRUE(p.leaping_fish == want.leaping_fish);
    EXPECT_TRUE(p.water == want.water);
    EXPECT_TRUE(p.boxes == want.boxes);
    EXPECT_TRUE(p.flow == want.flow);
    EXPECT_TRUE(p.two_players == want.two_players);
    EXPECT_TRUE(p.looks == want.looks);
    EXPECT_TRUE(p.sound == want.sound);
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
    const std::vector<std::vector<Point>> by_rule = testing::spin_positions_by_rule();
    ASSERT_EQ(by_rule.size(), 40u);
    for (const Row& row : rows) EXPECT_EQ(by_rule[row.step], row.points) << "step " << row.step;

    zon::Diagnostic diag;
    Result<Params> read = read_params(builtin_member("params.zon"), diag);
    ASSERT_TRUE(read) << diag.message;
    EXPECT_EQ(read->spin_bars.spin_positions, by_rule);
}

}
}
