// params.zon as the importer writes it: the layout of the file and the text of each kind of
// value.
#include "import/output.hpp"
#include "import/params_zon.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorlanth::import {
namespace {

// Starts from an empty output string and returns what the writer has put there. A gtest ASSERT can
// only stand in a function returning void, so a failed write is recorded with EXPECT and the text
// is still compared.
std::string params_text(const params::Params& p) {
    zon::Writer w{{}, importer_write_options, 0};
    EXPECT_TRUE(write_params_zon(w, p));
    return w.out;
}

TEST(ImportParamsZon, FileLayout) {
    params::Params p;
    p.player.run_limit = {7, 2};
    p.player.band_speed = {{5, 4}, {3, 1}};
    const params::JumpBand band{{-25, 4}, {11, 32}, {3, 2}};
    // Three equal bands make the list long enough to show its layout. The search below covers the
    // first band in full and the opening brace of the second.
    p.player.jump_bands = {band, band, band};
    p.sound.invincible_music_left = 120;
    const std::string text = params_text(p);

    const std::string begins = ".{\n"
                               "    .player = .{\n"
                               "        .run_limit = .{ 7, 2 },\n";
    EXPECT_EQ(text.substr(0, begins.size()), begins);
    EXPECT_NE(text.find("        .run_linger = 0,\n"
                        "        .band_speed = .{ .{ 5, 4 }, .{ 3, 1 } },\n"
                        "        .jump_bands = .{\n"
                        "            .{\n"
                        "                .speed = .{ -25, 4 },\n"
                        "                .held_gravity = .{ 11, 32 },\n"
                        "                .fall_gravity = .{ 3, 2 },\n"
                        "            },\n"
                        "            .{\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("        },\n        .stroke = .{\n"), std::string::npos);
    const std::string ends = "    .sound = .{ .invincible_music_left = 120 },\n}";
    // Has to stop the test: the sizes are unsigned, so with a shorter text the subtraction below
    // would wrap to a huge position and substr would throw.
    ASSERT_GE(text.size(), ends.size());
    EXPECT_EQ(text.substr(text.size() - ends.size()), ends);
}

TEST(ImportParamsZon, ValueForms) {
    params::Params p;
    p.enemies.despawn.walker = {88, 160};
    // One side is left unset here and the other in the next line. An unset side is left out of the
    // text, so this gives only .left = 48, and egg, which has neither, gives .{}.
    p.enemies.despawn.shell_walker = {48, std::nullopt};
    p.enemies.despawn.item = {std::nullopt, 8};
    // Two names stay on one line, while the three of low_bounce go one to a line with a trailing
    // comma.
    p.enemies.stomp_rising = {params::EnemyKind::hopping_shell_walker, params::EnemyKind::flying_shell_walker};
    p.enemies.low_bounce = {params::EnemyKind::lobber, params::EnemyKind::bullet, params::EnemyKind::fish};
    p.enemies.walk_speed = {6, 4};
    // A single element is written without inner spaces, as .{19}; kick_points, left unset, becomes
    // .{}.
    p.enemies.combo_points = {19};
    // The same initialiser as boss_hop.speed below, but a different form in the file: the chance
    // names its parts n and d, the speed is a bare pair.
    p.castle.boss_lob_chance = {1, 2};
    p.castle.boss_hop.speed = {1, 2};
    p.blocks.coin_popup_rise = std::string{'\x02', '\x01'};
    p.boxes.item = {1, -8, 14, 16};
    p.castle.boss_rear = {8, 15};
    p.two_players.back_frames = 127;
    const std::string text = params_text(p);

    const std::string_view expected[] = {
        "            .walker = .{ .left = 88, .right = 160 },\n",
        "            .shell_walker = .{ .left = 48 },\n",
        "            .item = .{ .right = 8 },\n",
        "            .egg = .{},\n",
        "        .stomp_rising = .{ .hopping_shell_walker, .flying_shell_walker },\n",
        "        .low_bounce = .{\n            .lobber,\n            .bullet,\n            .fish,\n        },\n",
        "        .walk_speed = .{ 6, 4 },\n",
        "        .combo_points = .{19},\n",
        "        .kick_points = .{},\n",
        "        .boss_lob_chance = .{ .n = 1, .d = 2 },\n",
        "            .speed = .{ 1, 2 },\n",
        "        .coin_popup_rise = \"\\x02\\x01\",\n",
        "        .item_rise = \"\",\n",
        "        .item = .{\n            .x = 1,\n            .y = -8,\n            .w = 14,\n            .h = 16,\n        },\n",
        "        .boss_rear = .{ .x = 8, .y = 15 },\n",
        "    .two_players = .{ .back_frames = 127 },\n",
    };
    // Each piece is looked for on its own, so the order between pieces is not checked, and one run
    // reports each piece that is absent.
    for (std::string_view piece : expected) EXPECT_NE(text.find(piece), std::string::npos) << piece;
    EXPECT_EQ(text.find("null"), std::string::npos);
}

}
}
