// Checkpoints and stretches: judging, the map widened in place, what moves along, the
// area-x mapping and the two warnings.
#include "fixture.hpp"

#include "builtin/members.hpp"
#include "game/blocks.hpp"
#include "game/lives.hpp"
#include "game/object_table.hpp"
#include "game/stretches.hpp"
#include "pack/load.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth::game {
namespace {

// An area of eight columns: the section from x 32 to x 64 (columns 2 and 3) comes again
// unless a player stands at y 16 as the camera reaches x 48.
pack::Pack section_pack() {
    pack::Pack pack = testing::one_area_pack({
        "..o?....",
        "##BU##HP",
        "########",
    });
    pack.areas[0].checkpoints.push_back({48, 16, 32, 64});
    return pack;
}

std::string row_text(const Game& game, int64_t row) {
    static const std::string legend = ".#B?UHo|PS[]A=CDM*LVmc";
    std::string text;
    for (int64_t c = 0; c < game.columns; ++c) {
        const uint16_t tile = game.cells[cell_index(game, c, row)];
        text += tile < legend.size() ? legend[tile] : 'X';
    }
    return text;
}

void stand(Player& player, int64_t y, bool on_ground) {
    player.y = from_pixels(y);
    player.on_ground = on_ground;
}

// Judges the checkpoints with the camera at x and gives the warnings kept for the shell.
std::vector<Warning> judge_at(Game& game, const pack::Pack& pack, int64_t x) {
    game.camera.x = x;
    check_stretches(game, pack);
    return testing::take_warnings(game);
}

TEST(Stretches, AreaXUndoesTheStretchesNewestFirst) {
    Game game;
    game.area_state.stretches[0] = {64, 32, 32};    // x 32-64 again after x 64
    game.area_state.stretches[1] = {160, 48, 112};  // then x 112-160 again after x 160
    game.area_state.stretch_count = 2;
    const struct { int64_t x, want; } cases[] = {
        {0, 0}, {63, 63}, {64, 32}, {95, 63}, {96, 64}, {159, 127}, {160, 80}, {207, 127}, {208, 128}, {400, 320},
    };
    for (const auto& c : cases) EXPECT_EQ(area_x(game, c.x), c.want) << "x " << c.x;
}

TEST(Stretches, APlayerStandingAtTheHeightPreventsTheStretch) {
    const struct { int64_t y; bool on_ground; bool dying; bool stretched; } cases[] = {
        {16, true, false, false},
        {16, false, false, true},   // in the air at the height
        {32, true, false, true},    // on the ground at another height
        {16, true, true, true},     // dying does not count
    };
    for (const auto& c : cases) {
        auto s = testing::start_session(section_pack());
        Game& g = *s->game;
        stand(g.players[0], c.y, c.on_ground);
        if (c.dying) g.players[0].mode = DyingMode{};
        judge_at(g, s->pack, 47);
        EXPECT_EQ(g.area_state.stretch_count, 0) << "judged before the trigger";
        judge_at(g, s->pack, 48);
        EXPECT_EQ(g.area_state.stretch_count, c.stretched ? 1 : 0) << "y " << c.y;
        EXPECT_EQ(g.area_state.checkpoints[0].hit, !c.stretched);
    }
}

TEST(Stretches, AMissedCheckpointWidensTheMapAndComesAgainUntilHit) {
    auto s = testing::start_session(section_pack());
    Game& g = *s->game;
    // The coin at column 2 was taken and column 5 carries a mark: the copy brings the coin
    // back without marks, the old cells keep theirs and move along.
    g.cells[cell_index(g, 2, 0)] = 0;
    g.cell_marks[cell_index(g, 5, 1)] = 7;
    stand(g.players[0], 16, false);
    EXPECT_EQ(judge_at(g, s->pack, 48), std::vector<Warning>{});

    ASSERT_EQ(g.columns, 10);
    EXPECT_EQ(row_text(g, 0), "...?o?....");
    EXPECT_EQ(row_text(g, 1), "##BUBU##HP");
    EXPECT_EQ(row_text(g, 2), "##########");
    EXPECT_EQ(g.cell_marks[cell_index(g, 7, 1)], 7);
    EXPECT_EQ(g.cell_marks[cell_index(g, 5, 1)], 0);
    ASSERT_EQ(g.area_state.stretch_count, 1);
    EXPECT_EQ(g.area_state.stretches[0], (Stretch{64, 32, 32}));
    // The checkpoint moved into the copy and is judged there again.
    EXPECT_EQ(g.area_state.checkpoints[0], (CheckpointState{80, 16, 64, 96, false, false}));

    judge_at(g, s->pack, 80);  // missed again: the section comes a third time
    ASSERT_EQ(g.columns, 12);
    EXPECT_EQ(row_text(g, 1), "##BUBUBU##HP");
    EXPECT_EQ(g.area_state.stretches[1], (Stretch{96, 32, 64}));
    EXPECT_EQ(area_x(g, 96), 32);

    stand(g.players[0], 16, true);
    judge_at(g, s->pack, 112);
    EXPECT_EQ(g.columns, 12);
    EXPECT_TRUE(g.area_state.checkpoints[0].passed);
    EXPECT_TRUE(g.area_state.checkpoints[0].hit);
}

// What is kept by map cell moves with its cell: the judged marks of conditional cells, the
// coin timers, the bricks being broken and the bouncing blocks.
TEST(Stretches, CellStateRightOfTheSectionMovesWithItsCells) {
    pack::Pack pack = testing::one_area_pack({
        "........",
        "..c..c.m",
        "########",
    });
    pack.areas[0].checkpoints.push_back({48, 16, 32, 64});
    pack.areas[0].placements.clear();
    auto s = testing::start_session(std::move(pack));
    Game& g = *s->game;
    g.object_count = 0;
    // From x 64 the view meets only the conditional cell right of the section: it is the
    // bonus block and keeps its tile.
    g.camera.x = 64;
    ASSERT_TRUE(g.bonus_block);
    judge_conditional_cells(g, s->pack);
    ASSERT_FALSE(g.bonus_block);
    ASSERT_EQ(row_text(g, 1), "..c..c.m");
    g.area_state.coin_timers[0] = CoinTimer{7, 1, 5};
    g.area_state.coin_timer_count = 1;
    g.area_state.bumps[0] = Bump{6, 1, 2};
    g.area_state.bump_count = 1;
    spawn_object(g, make_object(96, 16, Bounce{6, 1, false, 0}));

    stand(g.players[0], 32, true);
    judge_at(g, s->pack, 64);
    ASSERT_EQ(g.columns, 10);
    EXPECT_TRUE(g.seen.test(cell_index(g, 7, 1))) << "the bonus block moved with its mark";
    EXPECT_FALSE(g.seen.test(cell_index(g, 5, 1)));
    EXPECT_FALSE(g.seen.test(cell_index(g, 4, 1))) << "the copy is judged afresh";
    EXPECT_EQ(g.area_state.coin_timers[0], (CoinTimer{9, 1, 5}));
    EXPECT_EQ(g.area_state.bumps[0], (Bump{8, 1, 2}));
    ASSERT_EQ(g.object_count, 1);
    EXPECT_EQ(*payload_as<Bounce>(g.objects[0]), (Bounce{8, 1, false, 0}));
    EXPECT_EQ(whole_pixels(g.objects[0].x), 128);

    // The bonus block keeps its tile; the conditional cell of the copy vanishes.
    judge_conditional_cells(g, s->pack);
    EXPECT_EQ(row_text(g, 1), "..c....c.m");
}

TEST(Stretches, AGroupPutsInItsLastStretchWhenAnyCheckpointWasMissed) {
    const struct { bool first_hit, second_hit; } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        pack::Pack pack = testing::one_area_pack({
            "................",
            "################",
        });
        pack.areas[0].checkpoints = {{48, 0, 32, 64}, {96, 0, 64, 112}};
        pack.areas[0].grouped_checks = true;
        ASSERT_EQ(pack.params.flow.repeat_group, 2u);
        auto s = testing::start_session(std::move(pack));
        Game& g = *s->game;
        stand(g.players[0], 0, c.first_hit);
        judge_at(g, s->pack, 48);
        EXPECT_EQ(g.area_state.group_count, 1u);
        EXPECT_EQ(g.area_state.stretch_count, 0);
        stand(g.players[0], 0, c.second_hit);
        judge_at(g, s->pack, 96);
        EXPECT_EQ(g.area_state.group_count, 0u);
        EXPECT_FALSE(g.area_state.group_missed);
        if (c.first_hit && c.second_hit) {
            EXPECT_EQ(g.area_state.stretch_count, 0);
            continue;
        }
        ASSERT_EQ(g.area_state.stretch_count, 1) << c.first_hit << c.second_hit;
        EXPECT_EQ(g.area_state.stretches[0], (Stretch{112, 48, 64}));
        EXPECT_EQ(g.columns, 19);
    }
}

TEST(Stretches, WhatCannotBePutInWarnsOnceAndStaysOut) {
    const struct { const char* name; int64_t rows, columns, from, to; uint16_t stretches; Warning warning; } cases[] = {
        {"beyond the map", 2, 8, 32, 16 * 9, 0, Warning::stretch_too_long},
        {"more cells than the map holds", 2, 20000, 0, 16 * 16000, 0, Warning::stretch_too_long},
        {"more columns than a row holds", 1, 32768, 0, 16 * 32768, 0, Warning::stretch_too_long},
        {"a full table", 2, 8, 32, 64, max_stretches, Warning::stretches_full},
    };
    for (const auto& c : cases) {
        pack::Pack pack = testing::empty_pack();
        const std::string row(static_cast<size_t>(c.columns), '#');
        if (c.rows == 1) testing::add_level(pack, {testing::add_area(pack, {row})});
        else testing::add_level(pack, {testing::add_area(pack, {row, row})});
        pack.areas[0].checkpoints.push_back({c.from, 999, c.from, c.to});
        auto s = testing::start_session(std::move(pack));
        Game& g = *s->game;
        g.area_state.stretch_count = c.stretches;
        EXPECT_EQ(judge_at(g, s->pack, c.from), std::vector<Warning>{c.warning}) << c.name;
        EXPECT_EQ(judge_at(g, s->pack, c.from + 16), std::vector<Warning>{}) << c.name << ": warned again";
        EXPECT_EQ(g.columns, c.columns) << c.name;
        EXPECT_EQ(g.area_state.stretch_count, c.stretches) << c.name;
        EXPECT_TRUE(g.area_state.checkpoints[0].passed) << c.name;
    }
}

TEST(Stretches, EnemiesLeaveAndWhatIsRightOfTheSectionMovesAlong) {
    pack::Pack pack = testing::one_area_pack({
        "................................",
        "################################",
    });
    using pack::PlacementKind;
    auto& placements = pack.areas[0].placements;
    placements = {
        testing::placement(PlacementKind::walker, 40, 0),   // 0: waiting inside the section
        testing::placement(PlacementKind::walker, 200, 0),  // 1: live right of it
        testing::placement(PlacementKind::cannon, 100, 0),  // 2: a live cannon stays live
        testing::placement(PlacementKind::walker, 10, 0),   // 3: done left of it
        testing::placement(PlacementKind::walker, 48, 0),   // 4: gone inside it, re-armed
        testing::placement(PlacementKind::walker, 20, 0),   // 5: live left of it, its walker beaten
    };
    pack.areas[0].checkpoints.push_back({48, 999, 32, 64});
    auto s = testing::start_session(std::move(pack));
    Game& g = *s->game;
    g.area_state.placement_fates[0] = PlacementFate::waiting;
    g.area_state.placement_fates[1] = PlacementFate::live;
    g.area_state.placement_fates[2] = PlacementFate::live;
    g.area_state.placement_fates[3] = PlacementFate::done;
    g.area_state.placement_fates[4] = PlacementFate::gone;
    g.area_state.placement_rearm.set(4);
    g.area_state.placement_fates[5] = PlacementFate::live;
    g.object_count = 0;
    Walker live;
    live.enemy.placement = 1;
    Walker beaten;
    beaten.enemy.placement = 5;
    beaten.enemy.beaten = true;
    spawn_object(g, make_object(200, 0, live));
    spawn_object(g, make_object(100, 0, Cannon{}));
    spawn_object(g, make_object(20, 0, beaten));
    spawn_object(g, make_object(300, 0, Spring{}));
    spawn_object(g, make_object(64, 0, Popup{}));
    spawn_object(g, make_object(63, 0, Popup{}));
    g.objects[4].prev_x = from_pixels(60);

    judge_at(g, s->pack, 48);
    ASSERT_EQ(g.area_state.stretch_count, 1);
    ASSERT_EQ(g.object_count, 3);
    EXPECT_EQ(kind_of(g.objects[0]), ObjectKind::cannon);
    EXPECT_EQ(whole_pixels(g.objects[0].x), 132);
    EXPECT_EQ(whole_pixels(g.objects[1].x), 96);
    EXPECT_EQ(whole_pixels(g.objects[1].prev_x), 92);
    EXPECT_EQ(whole_pixels(g.objects[2].x), 63);

    const struct { PlacementFate fate; bool rearm; int64_t shift; } want[] = {
        {PlacementFate::waiting, false, 32}, {PlacementFate::gone, false, 32}, {PlacementFate::live, false, 32},
        {PlacementFate::done, false, 0},     {PlacementFate::waiting, false, 32}, {PlacementFate::done, false, 0},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(g.area_state.placement_fates[i], want[i].fate) << "placement " << i;
        EXPECT_EQ(g.area_state.placement_rearm.test(i), want[i].rearm) << "placement " << i;
        EXPECT_EQ(g.area_state.placement_shift[i], want[i].shift) << "placement " << i;
    }
}

TEST(Stretches, TheMidpointCountsInTheAreasOwnCoordinates) {
    pack::Pack pack = section_pack();
    pack.levels[0].midpoint = 100;
    auto s = testing::start_session(std::move(pack));
    Game& g = *s->game;
    stand(g.players[0], 0, false);
    judge_at(g, s->pack, 48);
    ASSERT_EQ(g.area_state.stretch_count, 1);
    g.camera.x = 131;  // x 99 of the area
    check_midpoint(g, s->pack);
    EXPECT_FALSE(g.midpoint_reached);
    g.camera.x = 132;
    check_midpoint(g, s->pack);
    EXPECT_TRUE(g.midpoint_reached);
}

// The keep of the built-in pack (level 1-4) has a group of two checkpoints at y 80: its
// section comes again each time the group is missed, and no more once it is passed.
TEST(Stretches, TheBuiltInKeepRepeatsItsSectionUntilTheUpperRoadIsTaken) {
    std::vector<pack::PackFile> files;
    for (const builtin::Member& m : builtin::members()) files.push_back({m.name, m.bytes});
    Problem problem;
    auto loaded = pack::load_pack(pack::source_of_table(files, problem));
    ASSERT_TRUE(loaded) << problem.text;
    auto s = testing::new_session(*loaded);
    start_new_game(*s->game, s->pack, 3, NewGame{});
    Game& g = *s->game;
    const pack::Area& area = s->pack.areas[g.area];
    ASSERT_TRUE(area.grouped_checks);
    ASSERT_EQ(g.area_state.checkpoint_count, 2);
    const uint16_t columns = g.columns;
    const int64_t upper = g.area_state.checkpoints[0].y;

    const struct { bool upper; uint16_t stretches; } passes[] = {{false, 1}, {false, 2}, {true, 2}};
    for (const auto& pass : passes) {
        const int64_t first = g.area_state.checkpoints[0].trigger_x;
        const int64_t last = std::max(g.area_state.checkpoints[0].trigger_x, g.area_state.checkpoints[1].trigger_x);
        for (int64_t x = first; x <= last; x += 16) {
            stand(g.players[0], pass.upper ? upper : upper + 16, true);
            judge_at(g, s->pack, x);
        }
        ASSERT_EQ(g.area_state.stretch_count, pass.stretches);
    }
    int64_t put_in = 0;
    for (uint16_t i = 0; i < g.area_state.stretch_count; ++i) {
        // Each copy holds the section as the area file gives it.
        const Stretch stretch = g.area_state.stretches[i];
        put_in += stretch.length / 16;
        for (int64_t row = 0; row < g.rows; ++row)
            for (int64_t c = 0; c < stretch.length / 16; ++c)
                EXPECT_EQ(g.cells[cell_index(g, stretch.end / 16 + c, row)],
                          area.grid.cells[row * area.grid.column_count + area_x(g, stretch.end + 16 * c) / 16]);
    }
    EXPECT_EQ(g.columns, columns + put_in);
}

}
}
