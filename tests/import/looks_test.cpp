// Looks from the image: the placement order that fixes every picture's number and place,
// the reuse of equal player pictures, the shape of the record, the consistency tests of
// the image, the points of the popups, figures.png, and the text of looks.zon.
#include "import/looks.hpp"

#include "import/colour.hpp"
#include "import/output.hpp"
#include "pack/image.hpp"
#include "pack/looks_check.hpp"
#include "pack/members.hpp"
#include "pack/picture_check.hpp"
#include "rom_image.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vorlanth::import {
namespace {

using testing::build_rom;
using testing::overwrite;
using testing::put;
using testing::TestRom;

using Numbers = std::vector<uint16_t>;

// An image whose figures draw: every tile slot holds tile 0 (which has pixels), so every
// player picture of four rows is 16 x 32, every object picture 16 x 24. The player poses
// use layouts of their own so that the requests differ, but the big form's stand is the
// first picture of the change up. The consistency tests of the tables hold.
void put_figures(TestRom& rom) {
    testing::put_pattern(rom, sprite_patterns, 0,
                         {"12300000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000001"});
    put(rom, 28793, 2);  // walking and swimming pictures
    put(rom, 28798, 2);  // climbing pictures
    // Big: jump 0, swim 1-2, stand 3, skid 4, walk 5-6, climb 7-8, crouch 9, throw 10.
    put(rom, big_player_poses, {0, 8, 24, 32, 40, 56, 72, 80});
    // Small: jump 11, swim 12-13, stand 14, skid 15, walk 16-17, climb 18-19; defeated 20;
    // the change up from layout 3.
    put(rom, small_player_poses, {88, 96, 112, 120, 128, 144, 160, 24});
    put(rom, 28407, 0);  // the big form's kick tile: every swim layout has it already
    put(rom, 28408, 5);  // the small form's kick tile
    put(rom, 28357, 6);  // and the tile that needs none
    put(rom, player_layout_table + 8 * 13 + 6, 6);
    put(rom, 28607, 24 * 8);  // the lives figure: layout 24, two rows, not mirrored
    put(rom, 28595, 2);
    put(rom, 28591, 1);
    put(rom, 26311, 0x80);
    put(rom, 15411, 1);  // a block's coin pays 100: popup 1
    put(rom, 1224, 0x41);
    put(rom, 1225, 0x32);
    put(rom, 28002, {0x80});
    put(rom, 28007, {0x40});
    put(rom, 28012, {0xC0});
    put(rom, 21060, 0x80);
    put(rom, 21104, 2);  // flames two tiles long
    put(rom, 14427, 5);  // the first pole popup: 5 at the thousands
    put(rom, 14432, 3);
    put(rom, 1515, {0x0F, 0x16, 0x27, 0x18, 0x0F, 0x37, 0x27, 0x16});
}
const testing::PresetRegistration figures{"figures", put_figures};

FigureLooks import_looks(const TestRom& rom) {
    Result<FigureLooks> looks = build_figure_looks(rom.bytes);
    EXPECT_TRUE(looks) << error_name(looks.error());
    return looks ? std::move(*looks) : FigureLooks{};
}

Numbers pictures_of(const pack::OptionalPose& pose) { return pose ? pose->pictures : Numbers{}; }

TEST(FigureLooks, PlacementOrderFixesNumbersAndPlaces) {
    const FigureLooks imported = import_looks(build_rom({"figures"}));
    const pack::Looks& looks = imported.looks;
    const pack::Poses& p = looks.poses;
    struct Row {
        int step;
        const pack::OptionalPose* pose;
        Numbers pictures;
        uint16_t x, y;  // of the pose's first picture
    };
    const Row rows[] = {
        {1, &p.player.big.defeated, {0}, 0, 0},
        {2, &p.player.big.walk, {1, 2}, 16, 0},
        {2, &p.player.big.swim, {3, 4}, 48, 0},
        {2, &p.player.big.swim_kick, {3, 4}, 48, 0},
        {2, &p.player.big.stand, {5}, 80, 0},
        {2, &p.player.big.jump, {7}, 112, 0},
        {2, &p.player.big.throw_, {11}, 176, 0},
        {3, &p.player.small.walk, {12, 13}, 192, 0},
        {3, &p.player.small.swim, {14, 16}, 224, 0},
        {3, &p.player.small.swim_kick, {15, 16}, 240, 0},
        {3, &p.player.small.stand, {17}, 16, 32},
        {3, &p.player.small.climb, {20, 21}, 64, 32},
        {4, &p.player.grow, {5, 22, 23}, 80, 0},
        {5, &p.player.shrink, {3, 14}, 48, 0},
        {6, &p.lives_figure, {24}, 128, 32},
        {7, &p.walker.move, {25, 26}, 144, 32},
        {10, &p.shell_walker.plain.move, {29, 30}, 208, 32},
        {11, &p.shell_walker.edge_turning.move, {35, 36}, 48, 64},
        {12, &p.shell_walker.armored.upside_down_legs, {46}, 224, 64},
        {13, &p.shell_walker.horizontal, {49, 50}, 16, 88},
        {14, &p.pipe_lurker, {53, 54}, 80, 88},
        {15, &p.pulsing_swimmer.closed, {55}, 112, 88},
        {16, &p.leaping_fish.defeated, {66}, 32, 112},
        {17, &p.drifter.move, {67}, 48, 112},
        {18, &p.prickler.egg, {70, 71}, 96, 112},
        {20, &p.lobber.holding, {77, 78}, 208, 112},
        {21, &p.lava_jumper.rising, {80}, 0, 136},
        {23, &p.boss.rear_defeated, {88}, 128, 136},
        {24, &p.spring, {89, 90, 91, 92, 93}, 144, 136},
        {25, &p.items.invincibility, {96}, 0, 160},
        {26, &p.coin, {98, 99, 100, 101}, 32, 160},
        {27, &p.fireball, {102, 103, 104, 105}, 64, 160},
        {28, &p.explosion, {106, 107, 108}, 96, 160},
        {29, &p.fragment, {109, 110, 111, 112}, 144, 160},
        {30, &p.lob, {113}, 176, 160},
        {31, &p.flame, {114, 115}, 184, 160},
        {33, &p.castle_flag, {117}, 232, 160},
        {34, &p.vine_top, {118}, 248, 160},
        {35, &p.vine_stalk, {119}, 0, 176},
        {36, &p.bubble, {120}, 8, 176},
        {39, &looks.sets.at(0).end_figure, {137}, 16, 184},
        {39, &looks.sets.at(4).end_figure, {138}, 32, 184},
        {40, &looks.sets.at(0).bumped, {139}, 48, 184},
        {40, &looks.sets.at(1).lift, {141}, 80, 184},
        {40, &looks.sets.at(2).lift, {144}, 120, 184},
        {40, &looks.sets.at(7).used, {143}, 104, 184},
    };
    ASSERT_EQ(looks.pictures.size(), 145u);
    for (const Row& row : rows) {
        SCOPED_TRACE("step " + std::to_string(row.step));
        ASSERT_EQ(pictures_of(*row.pose), row.pictures);
        const pack::Picture& first = looks.pictures[row.pictures[0]];
        EXPECT_EQ(first.x, row.x);
        EXPECT_EQ(first.y, row.y);
    }
    // The popups' pictures, then the pole popups', the last in a new row.
    EXPECT_EQ(p.popups.at(0).picture, 121);
    EXPECT_EQ(looks.pictures[121].x, 16);
    EXPECT_EQ(p.pole_popups.at(0).picture, 132);
    EXPECT_EQ(p.pole_popups.at(4).picture, 136);
    EXPECT_EQ(looks.pictures[136].x, 0);
    EXPECT_EQ(looks.pictures[136].y, 184);
}

TEST(FigureLooks, ShapeOfTheRecord) {
    const FigureLooks imported = import_looks(build_rom({"figures"}));
    const pack::Looks& looks = imported.looks;
    const pack::Poses& p = looks.poses;
    EXPECT_EQ(looks.sheet, "figures.png");
    EXPECT_EQ(looks.player_palette, 0);

    // Every pose is present but the small form's crouch and throw.
    std::vector<bool> present;
    pack::for_each_single_pose(p, [&](const pack::OptionalPose& pose) { present.push_back(pose.has_value()); });
    for (size_t id = 0; id < present.size(); ++id) {
        const auto pose = static_cast<pack::PoseId>(id);
        const bool missing = pose == pack::PoseId::player_small_crouch || pose == pack::PoseId::player_small_throw;
        EXPECT_EQ(present[id], !missing) << pack::name_pose_id(pose);
    }
    EXPECT_EQ(p.player.small.defeated, p.player.big.defeated);

    // Shared pictures, placed once.
    EXPECT_EQ(p.spin_ball, p.fireball);
    EXPECT_EQ(p.fireball->step, 4);
    EXPECT_EQ(pictures_of(p.firework), pictures_of(p.explosion));
    EXPECT_EQ(p.explosion->step, 2);
    EXPECT_EQ(p.coin->step, 2);

    // Popups and look sets.
    ASSERT_EQ(p.popups.size(), 11u);
    EXPECT_EQ(p.popups[0].points, 100u);
    EXPECT_EQ(p.popups[1].points, 2000u);
    EXPECT_EQ(p.popups[2].points, std::nullopt);
    ASSERT_EQ(p.pole_popups.size(), 5u);
    EXPECT_EQ(p.pole_popups[0].points, 5000u);
    EXPECT_EQ(p.pole_popups[1].points, 0u);  // always present
    ASSERT_EQ(looks.sets.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(looks.sets[i].bumped, looks.sets[i & 1].bumped);
        EXPECT_EQ(looks.sets[i].lift, looks.sets[(i >> 1) & 1 ? 2 : 0].lift);
        EXPECT_EQ(looks.sets[i].end_figure, looks.sets[i >> 2 ? 4 : 0].end_figure);
    }
    EXPECT_NE(looks.sets[0].used, looks.sets[1].used);

    // The colours: four fire colours, player two's four for both forms, the fire ones for fire.
    std::vector<uint32_t> fire, two;
    for (uint8_t i : {0x0F, 0x37, 0x27, 0x16}) fire.push_back(compute_console_colour(i, importer_colours));
    for (uint8_t i : {0x0F, 0x16, 0x27, 0x18}) two.push_back(compute_console_colour(i, importer_colours));
    EXPECT_EQ(looks.fire_colours, fire);
    EXPECT_EQ(looks.player_two_palettes.small, two);
    EXPECT_EQ(looks.player_two_palettes.big, two);
    EXPECT_EQ(looks.player_two_palettes.fire, fire);

    // Drawing details the order table does not show.
    EXPECT_EQ(looks.pictures[95].glow_rows, 8);   // fire
    EXPECT_EQ(looks.pictures[96].glow_rows, 16);  // invincibility
    EXPECT_EQ(looks.pictures[94].glow_rows, std::nullopt);
    EXPECT_TRUE(looks.pictures[117].behind);  // castle flag
    EXPECT_EQ(looks.pictures[70].dy, -8);     // the egg
    EXPECT_EQ(looks.pictures[24].h, 16);      // the lives figure's two rows

    // figures.png: 256 wide, as high as the bottom of the last row.
    pack::Sheet sheet;
    std::string error_text;
    ASSERT_EQ(pack::decode_png_sheet(imported.figures_png, sheet, error_text), pack::PngFailure::none);
    EXPECT_EQ(sheet.width, 256u);
    EXPECT_EQ(sheet.height, 208u);
    EXPECT_EQ(sheet.at(0, 0), 1);  // the defeated player's first tile
    EXPECT_EQ(sheet.at(8, 31), 1);  // the right tile of its lowest row, mirrored: "10000000"
}

TEST(FigureLooks, ConsistencyTestsRefuseTheImage) {
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    const Case cases[] = {
        {"lives figure of five rows", 28595, 5},
        {"lives figure attribute with a palette", 28592, 1},
        {"lives figure direction 0", 28591, 0},
        {"lives figure direction 3", 28591, 3},
        {"walker layout copy", 26998, 1},
        {"walker layout copy 2", 27019, 1},
        {"lobber layout copy", 27119, 1},
        {"lobber layout copy 2", 27130, 1},
        {"coin attribute", 26311, 0x81},
        {"no popup for the block's coin", 15411, 2},
        {"block coin popup left tile", 26246, 1},
        {"block coin popup right tile", 26251, 1},
        {"explosion attribute h", 28002, 0},
        {"explosion attribute v", 28007, 0},
        {"explosion attribute h v", 28012, 0xC1},
        {"four lobs", 25861, 4},
        {"flame attribute", 21060, 0x81},
        {"lift tile", 26117, 1},
        {"points digit position 7", 1225, 0x71},
        {"pole points position 7", 14433, 7},
        {"no flame tiles", 21104, 0},
        {"a flame wider than the sheet", 21104, 33},
        {"the egg past the layouts", 27006, 252},
        {"a spring of kind 27", 26761, 27},
        {"walking from layout 25 on", 28187, 25 * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestRom rom = build_rom({"figures"});
        overwrite(rom, c.offset, c.value);
        EXPECT_EQ(build_figure_looks(rom.bytes), fail(Error::CannotImport));
    }
}

TEST(FigureLooks, PointsOfPopups) {
    struct Case {
        uint8_t byte;
        std::optional<uint32_t> points;
    };
    const Case cases[] = {{0x25, 50000}, {0x41, 100}, {0x65, 5}, {0x0F, 15000000}, {0, std::nullopt}};
    for (const Case& c : cases) {
        TestRom rom = build_rom({});
        put(rom, 1223 + 4, c.byte);
        Result<std::optional<uint32_t>> points = read_optional_points_value(rom.bytes, 4);
        ASSERT_TRUE(points);
        EXPECT_EQ(*points, c.points) << int(c.byte);
    }
    TestRom rom = build_rom({});
    put(rom, 1223 + 4, 0x71);
    EXPECT_EQ(read_optional_points_value(rom.bytes, 4), fail(Error::CannotImport));
}

pack::Picture rectangle(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    pack::Picture p;
    p.x = x, p.y = y, p.w = w, p.h = h;
    return p;
}

// A record with most shapes of looks.zon, and its text.
pack::Looks sample_looks() {
    pack::Looks looks;
    looks.sheet = "figures.png";
    looks.pictures.push_back(rectangle(0, 0, 16, 8));
    looks.pictures.push_back(pack::Picture{.x = 16, .y = 0, .w = 8, .h = 8, .dx = -4, .dy = 0, .palette = 2,
                                           .mirror_x = 0, .behind = true, .glow_rows = 4});
    looks.player_palette = 3;
    looks.fire_colours = {0xFFFFFF};
    looks.player_two_palettes.small = {1, 2, 3};
    looks.poses.fish_slow.move = pack::Pose{.pictures = {7}};
    looks.poses.boss.front = pack::Pose{.pictures = {8, 16}, .step = 4};
    looks.poses.coin = pack::Pose{.pictures = {0, 1, 2}};
    looks.poses.popups = {pack::PopupLook{.points = std::nullopt, .picture = 110},
                          pack::PopupLook{.points = 100, .picture = 1}};
    looks.sets.emplace_back().bumped = pack::Pose{.pictures = {0}};
    return looks;
}

const char* const sample_text = R"(.{
    .sheet = "figures.png",
    .pictures = .{ .{
        .x = 0,
        .y = 0,
        .w = 16,
        .h = 8,
    }, .{
        .x = 16,
        .y = 0,
        .w = 8,
        .h = 8,
        .dx = -4,
        .palette = 2,
        .mirror_x = 0,
        .behind = true,
        .glow_rows = 4,
    } },
    .player_palette = 3,
    .fire_colours = .{16777215},
    .player_two_palettes = .{ .small = .{
        1,
        2,
        3,
    } },
    .poses = .{
        .fish_slow = .{ .move = .{ .pictures = .{7} } },
        .boss = .{ .front = .{ .pictures = .{ 8, 16 }, .step = 4 } },
        .coin = .{ .pictures = .{
            0,
            1,
            2,
        } },
        .popups = .{ .{ .picture = 110 }, .{ .points = 100, .picture = 1 } },
    },
    .sets = .{.{ .bumped = .{ .pictures = .{0} } }},
}
)";

pack::Looks read_back(const std::string& text) {
    Problem problem;
    const pack::PackSource source = pack::source_of_table({}, problem);
    Result<pack::Looks> looks = pack::read_looks_text(source, "looks.zon", text);
    EXPECT_TRUE(looks) << problem.text;
    return looks ? std::move(*looks) : pack::Looks{};
}

TEST(LooksWriter, WritesTheLayout) {
    const pack::Looks sample = sample_looks();
    EXPECT_EQ(write_looks_text(sample), std::string(sample_text));

    // Only the sheet and the pictures: the top level stays on one line.
    pack::Looks bare;
    bare.sheet = "f.png";
    bare.pictures.push_back(rectangle(1, 2, 3, 4));
    bare.poses.walker = pack::WalkerPoses{};  // a group whose poses are all absent
    EXPECT_EQ(write_looks_text(bare), std::string(".{ .sheet = \"f.png\", .pictures = .{.{\n"
                                                  "    .x = 1,\n"
                                                  "    .y = 2,\n"
                                                  "    .w = 3,\n"
                                                  "    .h = 4,\n"
                                                  "}} }\n"));

    // The writer appends to a writer at level 0 and adds no line feed.
    zon::Writer w{{}, importer_write_options, 0};
    ASSERT_TRUE(write_looks_zon(w, bare));
    EXPECT_TRUE(w.out.ends_with("}} }"));
    EXPECT_EQ(w.level, 0);

    for (const pack::Looks* looks : std::array<const pack::Looks*, 2>{&sample, &bare}) {
        Result<std::string> text = write_looks_text(*looks);
        ASSERT_TRUE(text);
        EXPECT_EQ(read_back(*text), *looks);
    }
}

TEST(LooksWriter, ImportedLooksReadBackAndPassTheLoadersChecks) {
    const FigureLooks imported = import_looks(build_rom({"figures"}));
    Result<std::string> text = write_looks_text(imported.looks);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with(".{\n    .sheet = \"figures.png\",\n"));
    EXPECT_EQ(text->find("player_palette"), std::string::npos);
    EXPECT_EQ(text->find("null"), std::string::npos);
    const pack::Looks looks = read_back(*text);
    EXPECT_EQ(looks, imported.looks);

    pack::Sheet sheet;
    std::string error_text;
    ASSERT_EQ(pack::decode_png_sheet(imported.figures_png, sheet, error_text), pack::PngFailure::none);
    std::string problem_text;
    EXPECT_FALSE(pack::check_pictures(looks, sheet.width, sheet.height, problem_text)) << problem_text;
    Problem problem;
    EXPECT_TRUE(pack::check_player_colours("looks.zon", looks, pack::count_sheet_colours(sheet), problem))
        << problem.text;
}

}
}
