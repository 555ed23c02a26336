// pack.zon of an imported pack: the exact text of the fields left out and written, and the
// pack loader's reading of it back to the same record.
#include "import/pack_zon.hpp"
#include "pack/members.hpp"

#include <gtest/gtest.h>

namespace vorlanth::import {
namespace {

using pack::Gives;
using pack::TileKind;
using pack::TileMark;

// Takes the text through the pack loader: a file list of one member, its pack table, then
// read_pack_record. The table holds pack.zon alone, so the record has to read back even though the
// sheet, the areas and the other members it names are absent.
pack::PackRecord read_back(const std::string& text) {
    MemberFiles files;
    EXPECT_TRUE(add_member(files, pack::Member::pack, text));
    const std::vector<pack::PackFile> table = pack_files_of(files);
    Problem problem;
    Result<pack::PackRecord> record = pack::read_pack_record(pack::source_of_table(table, problem));
    EXPECT_TRUE(record) << problem.text;
    // A failed read is already reported above; the empty record lets the caller's comparison go on
    // without touching a missing value.
    return record ? *record : pack::PackRecord{};
}

// A pack of the plainest values: the defaults are left out wherever they may be.
pack::PackRecord plain_pack() {
    pack::PackRecord p;
    p.format = 1;
    p.name = "game";
    p.sheet = "tiles.png";
    // Tile 0 keeps its defaults and is still written, as .{}: a tile is known by its place in the
    // list, so leaving it out would shift the other three.
    p.tiles.resize(4);
    p.tiles[1].kind = TileKind::solid;
    p.tiles[1].graphic = 17;
    p.tiles[2].kind = TileKind::question;
    p.tiles[2].graphic = 5;
    p.tiles[2].palette = 3;
    p.tiles[2].gives = Gives::extra_life;
    p.tiles[3].mark = TileMark::pipe_left;
    p.tiles[3].conditional = true;
    p.params = "params.zon";
    p.areas = {"area-0.zon", "area-1.zon", "area-2.zon"};
    pack::Level bare;
    bare.world = 1;
    bare.level = 1;
    bare.areas = {0};
    pack::Level full;
    full.world = 8;
    full.level = 4;
    full.areas = {1, 2};
    full.links.resize(1);
    full.links[0].area = 1;
    full.links[0].from = -16;
    full.links[0].to = 2;
    full.links[0].entry_x = 40;
    full.clock = 300;
    full.continue_point = true;
    full.midpoint = 1280;
    full.hard = true;
    full.quiet_boss = true;
    full.boss_lobs = true;
    full.slow_share = Fraction{3, 4};
    full.life_coins = 21;
    full.end_room_x = 3584;
    full.defeat_figure = pack::DefeatFigure::armored_shell_walker;
    // A line's zeros are written out, as .at = 0 and .message = 0, while the nullopt victory is
    // left out. That leaves two fields, lines and end_at, which share one line of text.
    full.end_messages = pack::EndMessages{{{0, 0}, {128, 5}}, std::nullopt, 640};
    p.levels = {bare, full};
    // An Expert with default contents still counts as set, so the text holds .expert = .{} for it.
    p.expert = pack::Expert{};
    return p;
}

TEST(ImportPackZon, WritesOnlyWhatDiffersFromTheDefaults) {
    const pack::PackRecord p = plain_pack();
    Result<std::string> text = pack_zon_text(p);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              ".{\n"
              "    .format = 1,\n"
              "    .name = \"game\",\n"
              "    .sheet = \"tiles.png\",\n"
              "    .tiles = .{\n"
              "        .{},\n"
              "        .{ .kind = .solid, .graphic = 17 },\n"
              "        .{\n"
              "            .kind = .question,\n"
              "            .graphic = 5,\n"
              "            .palette = 3,\n"
              "            .gives = .extra_life,\n"
              "        },\n"
              "        .{ .mark = .pipe_left, .conditional = true },\n"
              "    },\n"
              "    .params = \"params.zon\",\n"
              "    .areas = .{\n"
              "        \"area-0.zon\",\n"
              "        \"area-1.zon\",\n"
              "        \"area-2.zon\",\n"
              "    },\n"
              "    .levels = .{ .{\n"
              "        .world = 1,\n"
              "        .level = 1,\n"
              "        .areas = .{0},\n"
              "    }, .{\n"
              "        .world = 8,\n"
              "        .level = 4,\n"
              "        .areas = .{ 1, 2 },\n"
              "        .links = .{.{\n"
              "            .area = 1,\n"
              "            .from = -16,\n"
              "            .to = 2,\n"
              "            .entry_x = 40,\n"
              "        }},\n"
              "        .clock = 300,\n"
              "        .continue_point = true,\n"
              "        .midpoint = 1280,\n"
              "        .hard = true,\n"
              "        .quiet_boss = true,\n"
              "        .boss_lobs = true,\n"
              "        .slow_share = .{ 3, 4 },\n"
              "        .life_coins = 21,\n"
              "        .end_room_x = 3584,\n"
              "        .defeat_figure = .armored_shell_walker,\n"
              "        .end_messages = .{ .lines = .{ .{ .at = 0, .message = 0 }, .{ .at = 128, .message = 5 } }, .end_at = 640 },\n"
              "    } },\n"
              "    .expert = .{},\n"
              "}\n");
    // Checks the fields left out of the text: each has to return with the value it had in p.
    EXPECT_EQ(read_back(*text), p);
}

TEST(ImportPackZon, OptionalMembersAndFlagsReadBack) {
    pack::PackRecord p = plain_pack();
    p.looks = "looks.zon";
    p.texts = "texts.zon";
    p.sound = "sound.zon";
    p.rope_picture = 272;
    p.expert = pack::Expert{true};
    // Refers into p, so the vectors of levels and links must not grow while link is in use.
    pack::Link& link = p.levels[1].links[0];
    // Zero is a value of its own here: the text must hold .change_frames = 0, whereas plain_pack
    // leaves the field untouched and its text has no such line.
    link.change_frames = 0;
    link.rises = true;
    link.holds_camera = true;
    link.fall = true;
    // This brings end_messages to three fields, so it changes from one line to a line for each
    // field, as the .victory fragment below expects.
    p.levels[1].end_messages->victory = 1;
    // The largest unsigned 32-bit and 16-bit values. No fragment below holds them; the comparison
    // of the whole record at the end covers them.
    p.levels[1].end_messages->lines.push_back({4294967295u, 65535});
    // An empty areas is written as .{}, unlike the same level's empty links, which are left out.
    p.levels[0].areas = {};

    MemberFiles files;
    ASSERT_TRUE(append_pack_zon(p, files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "pack.zon");
    const std::string text(files[0].bytes.begin(), files[0].bytes.end());
    // Each fragment starts at a line break and keeps its indentation, which ties it to a depth: 4
    // spaces in the pack, 8 in a level, 12 in a link or in end_messages. The second one runs to
    // the closing bracket, so expert has to be the last field.
    for (std::string_view line : {"\n    .looks = \"looks.zon\",\n    .texts = \"texts.zon\",\n    .sound = \"sound.zon\",\n",
                                  "\n    .rope_picture = 272,\n    .expert = .{ .armored_walkers = true },\n}\n",
                                  "\n            .change_frames = 0,\n            .rises = true,\n"
                                  "            .holds_camera = true,\n            .fall = true,\n",
                                  "\n            .victory = 1,\n            .end_at = 640,\n",
                                  "\n        .areas = .{},\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    EXPECT_EQ(read_back(text), p);
}

}
}
