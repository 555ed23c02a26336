/*
 * Checks how read_pack_record turns the text of pack.zon into a PackRecord or into one problem
 * text. pack_text wraps the varying parts in an otherwise complete record, and read puts the
 * result into a table with that single member and parses it. The tests go from defaults, through a
 * text with most fields written out, to refused texts, whose messages are compared first without
 * and then with their line and column.
 */
#include "pack/pack_files.hpp"
#include "pack/pack_zon.hpp"

#include <gtest/gtest.h>

namespace vorlanth::pack {
namespace {

using testing::MemberTable;

// The fields every pack.zon needs, around the text of `tiles` and `levels`.
std::string pack_text(std::string_view tiles, std::string_view levels, std::string_view more = "") {
    // `more` lands straight after the levels, so it has to bring its own leading comma: ".{}" with
    // ", .tile = 1" ends the text as ".levels = .{}, .tile = 1 }".
    std::string t = ".{ .format = 1, .name = \"T\", .sheet = \"tiles.png\", .tiles = ";
    t.append(tiles).append(", .params = \"params.zon\", .areas = .{ \"area-0.zon\" }, .levels = ");
    t.append(levels).append(more).append(" }");
    return t;
}

// The static table keeps the text's bytes alive after the return, until the next call clears them,
// so a caller should be done with one result before it reads again.
Result<PackRecord> read(std::string_view text, Problem& problem) {
    static MemberTable t;
    t.storage.clear();
    t.add_text("pack.zon", text);
    return read_pack_record(source_of_table(t.table(), problem));
}

TEST(PackZon, EmptyTileAndExpertTakeEveryDefault) {
    Problem problem;
    // Optional fields in three states: .expert = .{} is present and filled with defaults,
    // .rope_picture = null is absent, and .looks, not written at all, is absent too.
    Result<PackRecord> r = read(pack_text(".{ .{} }", ".{}", ", .expert = .{}, .rope_picture = null"), problem);
    ASSERT_TRUE(r) << problem.text;
    ASSERT_EQ(r->tiles.size(), 1u);
    const Tile& t = r->tiles[0];
    EXPECT_EQ(t.kind, TileKind::empty);
    EXPECT_EQ(t.graphic, 0);
    EXPECT_EQ(t.palette, 0);
    EXPECT_EQ(t.gives, Gives::nothing);
    EXPECT_EQ(t.mark, TileMark::none);
    EXPECT_FALSE(t.conditional);
    ASSERT_TRUE(r->expert);
    EXPECT_FALSE(r->expert->armored_walkers);
    EXPECT_FALSE(r->rope_picture);
    EXPECT_FALSE(r->looks);
    // An empty list of levels is accepted at this step, which reads the record and its types.
    EXPECT_TRUE(r->levels.empty());
}

TEST(PackZon, ReadsEveryField) {
    Problem problem;
    std::string text = pack_text(
        ".{ .{}, .{ .kind = .question, .graphic = 3, .gives = .coin }, .{ .kind = .solid, .graphic = 71, .mark = .mouth, "
        ".palette = 2, .conditional = true } }",
        ".{ .{ .world = 1, .level = 2, .areas = .{ 1, 2 }, .links = .{ .{ .area = 1, .from = 1456, .to = 2, .entry_x = 0, "
        ".change_frames = 30, .rises = true, .holds_camera = true } }, .clock = 240, .midpoint = 1120, .hard = true, "
        ".quiet_boss = true, .boss_lobs = true, .continue_point = true, .slow_share = .{ 1, 4 }, .life_coins = 21, "
        ".end_room_x = 2272, .defeat_figure = .lobber, .end_messages = .{ .lines = .{ .{ .at = 40, .message = 0 } }, "
        ".victory = 0, .end_at = 160 } } }",
        ", .looks = \"looks.zon\", .texts = \"texts.zon\", .sound = \"sound.zon\", .rope_picture = 155");
    Result<PackRecord> r = read(text, problem);
    ASSERT_TRUE(r) << problem.text;
    EXPECT_EQ(r->name, "T");
    // Fields are matched by name, not by position: the text of the next tile writes .mark before
    // .palette, yet palette 2 arrives in its own place.
    EXPECT_EQ(r->tiles[1], (Tile{TileKind::question, 3, 0, Gives::coin, TileMark::none, false}));
    EXPECT_EQ(r->tiles[2], (Tile{TileKind::solid, 71, 2, Gives::nothing, TileMark::mouth, true}));
    ASSERT_EQ(r->levels.size(), 1u);
    const Level& l = r->levels[0];
    EXPECT_EQ(l.areas, (std::vector<uint16_t>{1, 2}));
    // The last false stands for a field that the text leaves out, so it shows the default beside
    // values that were read.
    EXPECT_EQ(l.links[0], (Link{1, 1456, 2, 0, 30u, true, true, false}));
    EXPECT_EQ(l.clock, 240);
    EXPECT_EQ(l.slow_share, (Fraction{1, 4}));
    EXPECT_EQ(l.defeat_figure, DefeatFigure::lobber);
    ASSERT_TRUE(l.end_messages);
    EXPECT_EQ(l.end_messages->lines[0], (EndMessageLine{40, 0}));
    EXPECT_EQ(l.end_messages->victory, 0);
    EXPECT_EQ(l.end_messages->end_at, 160u);
    EXPECT_EQ(r->rope_picture, 155);
    EXPECT_EQ(r->sound, "sound.zon");
}

// Each row: a whole pack.zon text and the problem it gives (message with line and column,
// without the note).
TEST(PackZon, StrictReadingProblems) {
    struct Row {
        std::string text;
        std::string problem;
    };
    // Left open on purpose: each row that uses it appends its own fields and then closes the
    // braces.
    const std::string level = ".{ .world = 1, .level = 1, .areas = .{ 0 }";
    // Number rows go past a type's range: -1 for a u32, and 70000 and 65536 for a u16, whose
    // largest value is 65535. The last two rows skip pack_text, one to leave out required fields
    // and one to give a number where a struct belongs.
    const Row rows[] = {
        {pack_text(".{ .{} }", ".{ " + level + ", .links = .{ .{ .area = 0, .from = 0, .to = 0, .entry_x = 0, "
                                               ".change_frames = -1 } } } }"),
         "type 'u32' cannot represent value"},
        {pack_text(".{ .{} }", ".{ .{ .level = 1 } }"), "missing required field world"},
        {pack_text(".{ .{} }", ".{ .{ .world = 1 } }"), "missing required field level"},
        {pack_text(".{ .{} }", ".{ " + level + ", .links = .{ .{} } } }"), "missing required field area"},
        {pack_text(".{ .{} }", ".{ " + level + ", .end_messages = .{} } }"), "missing required field lines"},
        {pack_text(".{ .{} }", ".{ " + level + ", .end_messages = .{ .lines = .{ .{ .message = 1 } }, .end_at = 1 } } }"),
         "missing required field at"},
        {pack_text(".{ .{} }", ".{ " + level + ", .slow_share = .{ 1 } } }"), "missing tuple field with index 1"},
        {pack_text(".{ .{} }", ".{ .{ .world = 1, .level = 1, .areas = .{ 0, 70000 } } }"),
         "type 'u16' cannot represent value"},
        {pack_text(".{ .{ .kind = .lava } }", ".{}"), "unexpected enum literal 'lava'"},
        {pack_text(".{ .{} }", ".{}", ", .tile = 1"), "unexpected field 'tile'"},
        {pack_text(".{ .{} }", ".{}", ", .rope_picture = 65536"), "type 'u16' cannot represent value"},
        {".{ .format = 1 }", "missing required field name"},
        {"7", "expected struct"},
    };
    for (const Row& row : rows) {
        Problem problem;
        Result<PackRecord> r = read(row.text, problem);
        // Has to stop the test here, because r.error() below means something only when the read
        // failed.
        ASSERT_FALSE(r) << row.text;
        EXPECT_EQ(r.error(), Error::BadPack);
        ASSERT_TRUE(problem.text.starts_with("pack.zon: ")) << problem.text;
        // Prefix and ending are compared apart, which leaves the line and column between them
        // open; the next test pins those down.
        EXPECT_TRUE(problem.text.ends_with(": error: " + row.problem + "\n")) << problem.text;
    }
}

TEST(PackZon, ProblemTextCarriesLineAndColumnButNoNote) {
    Problem a;
    EXPECT_FALSE(read(".{\n  .fromat = 1,\n}", a));
    // Lines and columns count from 1, and the column is that of the name, not of its dot: two
    // spaces and the dot put the name at column 4.
    EXPECT_EQ(a.text, "pack.zon: 2:4: error: unexpected field 'fromat'\n");
    Problem b;
    EXPECT_FALSE(read("\n\n   42\n", b));
    EXPECT_EQ(b.text, "pack.zon: 3:4: error: expected struct\n");
    Problem c;
    EXPECT_FALSE(read(pack_text(".{ .{} }", ".{}", ", .format = 2"), c));  // duplicate name
    EXPECT_TRUE(c.text.find("duplicate struct field name") != std::string::npos) << c.text;
    // Of the two .format fields the first is pointed at: its name follows ".{ ." and so stands at
    // column 5, while the second is at the end of the text.
    EXPECT_TRUE(c.text.starts_with("pack.zon: 1:5: error: ")) << c.text;
}

}
}
