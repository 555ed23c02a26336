/*
 * Reads area files written as ZON text and compares the filled Area, or the exact problem text,
 * with what is expected. area_text builds a valid file around the fields under test, so a failure
 * comes from those fields. Several layers are tested: parse_area takes an already parsed document,
 * zon::read_text gives a message and a note, read_area folds the message and its place into one
 * problem text, and load_area also decodes the grid and applies the area rules. The error values
 * differ too: WrongType, ParseZon and BadPack for the first three.
 */
#include "pack/area_read.hpp"

#include "zon/zon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth::pack {
namespace {

// An area file of the four required fields around `extra`, which stands on line 2.
std::string area_text(const std::string& extra, const std::string& rows = R"("0000", "0000")") {
    return ".{\n" + extra + "\n.backdrop = 0x1A1E26, .palettes = .{ .{ 0, 0xFFFFFF } },\n"
                            ".start = .{ .x = 0, .y = 0 }, .rows = .{ " + rows + " } }\n";
}

TEST(AreaRead, RequiredFieldsOnlyGiveTheDefaults) {
    zon::Diagnostic diag;
    Result<Area> a = zon::read_text<Area>(area_text(""), diag);
    ASSERT_TRUE(a) << diag.message;
    EXPECT_EQ(a->backdrop, 0x1A1E26u);
    EXPECT_EQ(a->palettes, (std::vector<Palette>{{0, 0xFFFFFF}}));
    EXPECT_EQ(a->rows, (std::vector<std::string>{"0000", "0000"}));
    // Leaving out an optional field must give false, 0, an empty list or no value, and not an
    // error.
    EXPECT_FALSE(a->water);
    EXPECT_FALSE(a->lead_in);
    EXPECT_FALSE(a->grouped_checks);
    EXPECT_FALSE(a->coin_left);
    EXPECT_FALSE(a->track);
    EXPECT_FALSE(a->warp_zone);
    EXPECT_FALSE(a->glow);
    EXPECT_EQ(a->look_set, 0);
    EXPECT_TRUE(a->placements.empty());
    EXPECT_TRUE(a->swarms.empty());
    EXPECT_TRUE(a->currents.empty());
    EXPECT_TRUE(a->checkpoints.empty());
    EXPECT_TRUE(a->camera_holds.empty());
    EXPECT_TRUE(a->figure_palettes.empty());
    EXPECT_TRUE(a->glow_palettes.empty());
}

TEST(AreaRead, EveryFieldIsRead) {
    // backdrop, palettes, start and rows come after these fields in the finished text, unlike in
    // the list of supported fields further down, so reading must go by name and not by position.
    const std::string extra = R"(
        .water = true, .coin_left = 154, .camera_holds = .{1344}, .lead_in = true,
        .placements = .{
            .{ .kind = .lift, .type = .swaying, .x = 400, .y = 128, .hard_x = 380, .narrow = true },
            .{ .kind = .walker, .x = 496, .y = 144 },
            .{ .kind = .spin_bar, .x = 1, .y = 2, .long = true, .fast = true, .counter_clockwise = true },
        },
        .swarms = .{ .{ .kind = .leaping_fish, .from = 10, .hard_only = true } },
        .currents = .{ .{ .from = 1, .to = 2 } },
        .warp_zone = .{ .from = 100, .numbers = .{ 2, null, 4 }, .pipes = .{} },
        .checkpoints = .{ .{ .trigger_x = 1, .y = 2, .from = 3, .to = 4 } },
        .grouped_checks = true,
        .figure_palettes = .{ .{ 1, 2 } }, .glow_palettes = .{ .{3}, .{4} },
        .look_set = 3, .track = 0,
        .glow = .{ .palette = 0, .colour = 1, .colours = .{ 0xFF0000 }, .step = 8 },)";
    zon::Diagnostic diag;
    Result<Area> a = zon::read_text<Area>(area_text(extra), diag);
    ASSERT_TRUE(a) << diag.message;
    EXPECT_TRUE(a->water);
    EXPECT_EQ(a->coin_left, 154);
    EXPECT_EQ(a->camera_holds, (std::vector<int64_t>{1344}));
    EXPECT_TRUE(a->lead_in);
    ASSERT_EQ(a->placements.size(), 3u);
    const Placement& lift = a->placements[0];
    EXPECT_EQ(lift.kind, PlacementKind::lift);
    EXPECT_EQ(lift.type, LiftType::swaying);
    EXPECT_EQ(lift.hard_x, 380);
    EXPECT_TRUE(lift.narrow);
    // The walker gives just kind, x and y; what follows are the defaults for the rest, such as a
    // count of 1 and no flight.
    const Placement& walker = a->placements[1];
    EXPECT_EQ(walker.count, 1);
    EXPECT_EQ(walker.flight, Flight::none);
    EXPECT_FALSE(walker.type);
    EXPECT_FALSE(walker.centre_y);
    EXPECT_FALSE(walker.hard_x);
    // The file's field is named long, a reserved word in C++, so it lands in long_bar.
    EXPECT_TRUE(a->placements[2].long_bar);
    EXPECT_TRUE(a->placements[2].fast);
    EXPECT_TRUE(a->placements[2].counter_clockwise);
    ASSERT_EQ(a->swarms.size(), 1u);
    EXPECT_EQ(a->swarms[0].kind, SwarmKind::leaping_fish);
    EXPECT_FALSE(a->swarms[0].to);
    EXPECT_TRUE(a->swarms[0].hard_only);
    EXPECT_EQ(a->currents, (std::vector<Current>{{1, 2}}));
    ASSERT_TRUE(a->warp_zone);
    EXPECT_EQ(a->warp_zone->text_x, 0);
    EXPECT_EQ(a->warp_zone->numbers[0], 2);
    // null keeps its place in the list: this entry is empty and 4 stays the third number.
    EXPECT_FALSE(a->warp_zone->numbers[1]);
    EXPECT_EQ(a->warp_zone->numbers[2], 4);
    EXPECT_TRUE(a->warp_zone->pipes.empty());
    EXPECT_EQ(a->checkpoints, (std::vector<Checkpoint>{{1, 2, 3, 4}}));
    EXPECT_TRUE(a->grouped_checks);
    EXPECT_EQ(a->glow_palettes.size(), 2u);
    EXPECT_EQ(a->look_set, 3);
    EXPECT_EQ(a->track, 0);
    ASSERT_TRUE(a->glow);
    EXPECT_EQ(a->glow->step, 8);
}

TEST(AreaRead, ProblemsAndTheirNotes) {
    struct Case {
        const char* extra;
        const char* message;
        const char* note;  // empty: no note
    };
    // An unknown field or enum literal brings a note with the accepted names in a fixed order, so
    // adding or moving a name changes these texts. Missing fields and values of a wrong type or
    // size bring no note: 256 does not fit a u8, and 70000 is over 65535, the u16 limit. The
    // wording follows the type: flight cannot be null and wants an enum literal, while type may be
    // null and wants an optional one. numbers takes exactly three entries, and two or four of them
    // fail with different messages.
    const Case cases[] = {
        {".Water = true,", "unexpected field 'Water'",
         "supported: 'backdrop', 'palettes', 'water', 'coin_left', 'start', 'camera_holds', 'rows', 'lead_in', "
         "'placements', 'swarms', 'currents', 'warp_zone', 'checkpoints', 'grouped_checks', 'figure_palettes', "
         "'glow_palettes', 'look_set', 'track', 'glow'"},
        {".placements = .{ .{ .kind = .walker, .x = 1, .y = 2, .colour = 3 } },", "unexpected field 'colour'",
         "supported: 'kind', 'x', 'y', 'hard_only', 'count', 'edge_turning', 'armored', 'flight', 'centre_y', "
         "'type', 'small', 'narrow', 'hard_narrow', 'down', 'pair', 'lead', 'hard_x', 'fast', "
         "'counter_clockwise', 'long', 'chase'"},
        {".placements = .{ .{ .kind = .walk, .x = 1, .y = 2 } },", "unexpected enum literal 'walk'",
         "supported: 'walker', 'shell_walker', 'pipe_lurker', 'pulsing_swimmer', 'fish', 'lobber', 'drifter', "
         "'lava_jumper', 'cannon', 'spin_bar', 'boss', 'end_figure', 'lift', 'spring', 'flag', 'castle_flag'"},
        {".placements = .{ .{ .kind = .walker, .x = 1, .y = 2, .flight = .up } },", "unexpected enum literal 'up'",
         "supported: 'none', 'hop', 'horizontal', 'vertical'"},
        {".placements = .{ .{ .kind = .lift, .x = 1, .y = 2, .type = .rope } },", "unexpected enum literal 'rope'",
         "supported: 'endless', 'swinging', 'swaying', 'falling', 'pulley', 'cloud'"},
        {".swarms = .{ .{ .kind = .bats, .from = 1 } },", "unexpected enum literal 'bats'",
         "supported: 'fish', 'leaping_fish', 'flying_bullets', 'boss_flames', 'drifter'"},
        {".swarms = .{ .{ .kind = .fish, .from = 1, .till = 2 } },", "unexpected field 'till'",
         "supported: 'kind', 'from', 'to', 'hard_only'"},
        {".currents = .{ .{ .from = 1, .to = 2, .speed = 3 } },", "unexpected field 'speed'", "supported: 'from', 'to'"},
        {".checkpoints = .{ .{ .x = 1 } },", "unexpected field 'x'", "supported: 'trigger_x', 'y', 'from', 'to'"},
        {".warp_zone = .{ .from = 1, .to = 2 },", "unexpected field 'to'",
         "supported: 'from', 'text_x', 'numbers', 'pipes'"},
        {".warp_zone = .{ .from = 1, .numbers = .{ 1, 2, 3 }, .pipes = .{ .{ .x = 1, .y = 2 } } },",
         "unexpected field 'y'", "supported: 'x', 'world'"},
        {".glow = .{ .speed = 1 },", "unexpected field 'speed'", "supported: 'palette', 'colour', 'colours', 'step'"},
        {".start = .{ .x = 1, .y = 2, .z = 3 },", "unexpected field 'z'", "supported: 'x', 'y'"},
        {".placements = .{ .{ .x = 1, .y = 2 } },", "missing required field kind", ""},
        {".placements = .{ .{} },", "missing required field kind", ""},
        {".placements = .{ 5 },", "expected struct", ""},
        {".placements = .{ .{ .kind = .walker, .x = 1, .y = 2, .count = 256 } },", "type 'u8' cannot represent value",
         ""},
        {".placements = .{ .{ .kind = .walker, .x = 1, .y = 2, .flight = null } },", "expected enum literal", ""},
        {".placements = .{ .{ .kind = .lift, .x = 1, .y = 2, .type = 3 } },", "expected optional enum literal", ""},
        {".placements = .{ .{ .kind = .lift, .x = 1, .y = 2, .pair = 70000 } },", "type 'u16' cannot represent value",
         ""},
        {".placements = .{ .{ .kind = .boss, .x = 1, .y = 2, .chase = true } },", "expected type '?i64'", ""},
        {".swarms = .{ .{} },", "missing required field kind", ""},
        {".currents = .{ .{} },", "missing required field from", ""},
        {".checkpoints = .{ .{} },", "missing required field trigger_x", ""},
        {".warp_zone = .{ .from = 1, .numbers = .{ 1, 2 }, .pipes = .{} },", "expected 3 array elements; found 2", ""},
        {".warp_zone = .{ .from = 1, .numbers = .{ 1, 2, 3, 4 }, .pipes = .{} },",
         "index 3 outside of array of length 3", ""},
        {".warp_zone = .{ .from = 1, .numbers = .{ 1, 2, 3 }, .pipes = .{ .{ .x = 1 } } },",
         "missing required field world", ""},
        {".warp_zone = .{ .from = 1, .numbers = .{ 1, 2, 3 } },", "missing required field pipes", ""},
        {".warp_zone = 5,", "expected optional struct", ""},
        {".glow = 5,", "expected optional struct", ""},
        {".coin_left = \"x\",", "expected type '?u16'", ""},
        {".track = -1,", "type 'u16' cannot represent value", ""},
        {".look_set = null,", "expected type 'u16'", ""},
        {".camera_holds = \"x\",", "expected array", ""},
        {".rows = .{ 5 },", "expected string", ""},
        {".start = 16,", "expected struct", ""},
        {".start = .{ .x = 1 },", "missing required field y", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        zon::Diagnostic diag;
        // `rows` and `start` written in `extra` are written twice; leave them out below.
        std::string text = area_text(c.extra);
        const std::string extra = c.extra;
        if (extra.starts_with(".rows") || extra.starts_with(".start")) {
            // Just the one of the two that extra lacks is added, so no required field is missing
            // and the fault under test is the one reported. With .start = 16 in extra the text
            // gets an empty .rows, and with .rows = .{ 5 } it gets a start at (0, 0).
            text = ".{\n" + extra + "\n.backdrop = 0, .palettes = .{}," +
                   (extra.starts_with(".rows") ? " .start = .{ .x = 0, .y = 0 } }" : " .rows = .{} }");
        }
        Result<Area> a = zon::read_text<Area>(text, diag);
        ASSERT_FALSE(a);
        EXPECT_EQ(a.error(), Error::ParseZon);
        EXPECT_EQ(diag.message, c.message);
        // A missing note counts as empty text, so one comparison also catches a note that should
        // not be there.
        EXPECT_EQ(diag.note ? diag.note->message : "", c.note);
    }
}

TEST(AreaRead, ProblemTextHasThePlaceAndNoNote) {
    Problem problem;
    Result<Area> a = read_area("area-3.zon", area_text("  .Water = true,"), problem);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), Error::BadPack);
    EXPECT_EQ(problem.text, "area-3.zon: 2:4: error: unexpected field 'Water'\n");
}

TEST(AreaRead, MissingRequiredFieldsInOrderAtTheRootBrace) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {".{}", "a.zon: 1:2: error: missing required field backdrop\n"},
        {"  .{ .rows = .{}, .start = .{ .x = 0, .y = 0 } }", "a.zon: 1:4: error: missing required field backdrop\n"},
        {".{ .backdrop = 0, .rows = .{} }", "a.zon: 1:2: error: missing required field palettes\n"},
        {".{ .backdrop = 0, .palettes = .{}, .rows = .{} }", "a.zon: 1:2: error: missing required field start\n"},
        {".{ .backdrop = 0, .palettes = .{}, .start = .{ .x = 0, .y = 0 } }",
         "a.zon: 1:2: error: missing required field rows\n"},
        {"\n 16", "a.zon: 2:2: error: expected struct\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Problem problem;
        EXPECT_FALSE(read_area("a.zon", c.text, problem));
        EXPECT_EQ(problem.text, c.problem);
    }
}

TEST(AreaRead, ParseAreaRefusesARootThatIsNoRecord) {
    zon::Diagnostic diag;
    // A bare 16 is a valid document, so parsing succeeds and the refusal must come from
    // parse_area.
    Result<zon::Document> doc = zon::parse("16", diag);
    ASSERT_TRUE(doc);
    Area a;
    Status s = parse_area(*doc, doc->root, a, diag);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), Error::WrongType);

    Result<zon::Document> good = zon::parse(area_text(""), diag);
    ASSERT_TRUE(good);
    EXPECT_TRUE(parse_area(*good, good->root, a, diag));
    EXPECT_EQ(a.rows.size(), 2u);
}

TEST(AreaRead, LoadAreaDecodesTheGridAndAppliesTheRules) {
    std::vector<Tile> tiles(2);
    tiles[1].kind = TileKind::solid;
    // One entry per tile: tile 1 goes up to colour 1, and the palette in area_text has two
    // entries, just enough.
    const std::vector<uint8_t> colours{0, 1};
    {
        Problem problem;
        Result<Area> a = load_area("area-0.zon", area_text("", R"("000100", "010000")"), tiles, colours, 1, problem);
        ASSERT_TRUE(a) << problem.text;
        EXPECT_EQ(a->grid.row_count, 2);
        EXPECT_EQ(a->grid.column_count, 3);
        EXPECT_EQ(a->grid.cells, (std::vector<uint16_t>{0, 1, 0, 1, 0, 0}));
    }
    {
        Problem problem;
        // The rows are well formed but name tile 2 of a list that ends at tile 1, so the grid
        // check refuses them and its text reaches the caller.
        EXPECT_FALSE(load_area("area-0.zon", area_text("", R"("0002")"), tiles, colours, 1, problem));
        EXPECT_EQ(problem.text, "area-0.zon: row 0 column 1: no tile 2");
    }
    {
        // 32 pixels wide: the start at x 0 passes, a placement at X 32 is outside.
        Problem problem;
        // The rules measure in pixels, 2 columns of 16 each, so the grid's column count must be
        // known before they run.
        EXPECT_FALSE(load_area("area-0.zon", area_text(".placements = .{ .{ .kind = .spring, .x = 32, .y = 0 } },"),
                               tiles, colours, 1, problem));
        EXPECT_EQ(problem.text, "area-0.zon: a spring at X 32, outside");
    }
}

}
}
