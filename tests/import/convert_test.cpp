// The conversion driver: the whole image's member list, its levels and links as the pack
// loader reads them, the level values and the end scene, the camera-hold parity of links,
// and the refusals of the level table and the end scene.
#include "import/convert.hpp"

#include "pack/load.hpp"
#include "zon/write.hpp"
#include "whole_image.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vorlanth::pack {
// Levels in failure messages as their pack.zon text.
void PrintTo(const Level& l, std::ostream* os) { *os << zon::write_text(l, zon::WriteOptions{.omit_defaults = true}); }
}

namespace vorlanth::import {
namespace {

using pack::DefeatFigure;
using pack::EndMessageLine;
using pack::EndMessages;
using pack::Level;
using pack::Link;
using testing::TestRom;
using testing::build_rom;
using testing::overwrite;

// Loads the members as a pack the way the program loads a pack; the problem text on failure.
std::string load_problem(const MemberFiles& files) {
    // Returns an empty text only when the pack loads. A failure gives the loader's own message, or
    // the name of the error when no message was set, so the test output always says something
    // about the cause.
    const std::vector<pack::PackFile> table = pack_files_of(files);
    Problem problem;
    Result<pack::Pack> loaded = pack::load_pack(pack::source_of_table(table, problem));
    if (loaded) return {};
    return problem.set ? problem.text : std::string(error_name(loaded.error()));
}

// Reads only the pack record, where load_problem loads the entire pack. A failure is recorded with
// EXPECT, because ASSERT cannot be used in a function that returns a value. An empty record then
// goes back, so the caller's comparisons run on and fail instead of reading a missing result.
pack::PackRecord read_record(const MemberFiles& files) {
    const std::vector<pack::PackFile> table = pack_files_of(files);
    Problem problem;
    Result<pack::PackRecord> record = pack::read_pack_record(pack::source_of_table(table, problem));
    EXPECT_TRUE(record) << problem.text;
    return record ? std::move(*record) : pack::PackRecord{};
}

// Leaves the other fields at their defaults, so image_levels below states just what differs from a
// default level.
Level level_of(uint16_t world, uint16_t number, std::vector<uint16_t> areas) {
    Level l;
    l.world = world;
    l.level = number;
    l.areas = std::move(areas);
    return l;
}

// The change frames and the camera hold stay at their defaults; image_levels sets them afterwards
// on the links that need them.
Link link_of(uint16_t area, int64_t from, uint16_t to, int64_t entry_x) {
    Link l;
    l.area = area;
    l.from = from;
    l.to = to;
    l.entry_x = entry_x;
    return l;
}

// Each line pairs the time at which it appears with the number of its text. The victory is an
// index into the lines, not a text number: in the scenes here it points at the last line, so it is
// 3 for four lines and 1 for two.
EndMessages end_scene(std::vector<EndMessageLine> lines, uint32_t end_at, std::optional<uint16_t> victory = {}) {
    EndMessages m;
    m.lines = std::move(lines);
    m.end_at = end_at;
    m.victory = victory;
    return m;
}

// The levels of the whole image (whole_image.cpp). Areas 0 and 1 are the lead-in and the
// main area, 2 the bonus room reached by the main area's link, 3 the castle, 4 the water
// area, 5 the castle of world 2, and 6 to 36 the lead-ins after world 2's levels.
std::vector<Level> image_levels() {
    // The order of levels and of links matters, since the tests compare whole vectors. Link areas
    // are pack area numbers: the second link leaves area 1 at 80 and enters area 2 at 256.
    Level first = level_of(1, 1, {0, 1});
    first.links = {link_of(0, 112, 1, 0), link_of(1, 80, 2, 256), link_of(2, 48, 1, 0)};
    first.links[0].change_frames = 30;
    first.links[1].holds_camera = true;
    first.clock = 400;
    first.continue_point = true;
    first.midpoint = 256;

    Level castle = level_of(1, 2, {3});
    castle.clock = 300;
    castle.quiet_boss = true;
    castle.life_coins = 21;
    castle.end_room_x = 768;
    castle.defeat_figure = DefeatFigure::shell_walker;
    castle.end_messages = end_scene({{0, 0}, {24, 1}}, 48);

    Level water = level_of(2, 1, {4});
    water.clock = 400;
    water.continue_point = true;
    water.slow_share = Fraction{64, 256};

    Level last = level_of(2, 2, {5});
    last.clock = 300;
    last.hard = true;
    last.boss_lobs = true;
    last.life_coins = 22;
    last.end_room_x = 768;
    last.defeat_figure = DefeatFigure::drifter;
    last.end_messages = end_scene({{0, 0}, {24, 2}, {32, 3}, {40, 4}}, 48, 3);
    return {first, castle, water, last};
}

// Runs the conversion from the image bytes to the member files, then checks the result twice: once
// by loading it as a pack, and once by reading the record back and comparing it with image_levels.
TEST(ConvertRom, TheWholeImageBecomesAPackThatLoads) {
    const TestRom rom = build_rom({"image"});
    Result<MemberFiles> files = convert_rom(rom.bytes, "game");
    ASSERT_TRUE(files) << error_name(files.error());

    // The expected names stand in the order the conversion must produce them: the parameters and
    // tiles, the areas by number, the shared members, and pack.zon last.
    std::vector<std::string> names{"params.zon", "tiles.png"};
    for (int n = 0; n < 37; ++n) names.push_back("area-" + std::to_string(n) + ".zon");
    for (const char* name : {"looks.zon", "figures.png", "texts.zon", "font.png", "sound.zon", "pack.zon"})
        names.push_back(name);
    std::vector<std::string> got;
    for (const MemberFile& f : *files) {
        got.push_back(f.name);
        if (f.name.ends_with(".zon")) {
            const std::string text(f.bytes.begin(), f.bytes.end());
            EXPECT_TRUE(text.ends_with("}\n") && !text.ends_with("\n}\n\n")) << f.name;
        }
    }
    // Compares the order as well as the names, so a member that is added, missing or moved fails
    // here.
    EXPECT_EQ(got, names);

    EXPECT_EQ(load_problem(*files), "");
    const pack::PackRecord record = read_record(*files);
    EXPECT_EQ(record.name, "game");
    EXPECT_EQ(record.levels, image_levels());
    EXPECT_EQ(record.areas.size(), 37u);
    EXPECT_EQ(record.areas[36], "area-36.zon");
    EXPECT_EQ(record.rope_picture, std::optional<uint16_t>(258));
    EXPECT_EQ(record.expert, std::optional<pack::Expert>(pack::Expert{.armored_walkers = true}));
    EXPECT_EQ(record.looks, std::optional<std::string>("looks.zon"));
}

// The first level's areas are the only ones converted as first-level areas; every table
// entry is converted anew, a link target once per world and flag.
TEST(ConvertRom, AreaKeys) {
    // Calls build_levels directly instead of convert_rom, because the flags checked here are kept
    // in the context that build_levels fills and are not visible in the member files.
    const TestRom rom = build_rom({"image"});
    ConversionContext context;
    context.rom = rom.bytes;
    Result<std::vector<Level>> levels = build_levels(context);
    ASSERT_TRUE(levels) << error_name(levels.error());
    ASSERT_EQ(context.areas.size(), 37u);
    for (size_t i = 0; i < context.areas.size(); ++i) {
        const ImportedArea& a = context.areas[i];
        // Areas 0 to 2 belong to the first level, the bonus room included, because it is reached
        // through that level's link.
        EXPECT_EQ(a.not_first_level, i >= 3) << i;
        // Worlds count from 0 here, unlike the world numbers in the levels: area 4 is the first
        // one of world 2 and so has world 1.
        EXPECT_EQ(a.world, i >= 4 ? 1 : 0) << i;
    }
    // Both castles come from the same area reference but are two entries, one for each world.
    // Merging them by reference alone would lose the second world's own conversion.
    EXPECT_EQ(context.areas[3].area_ref, testing::castle_area);
    EXPECT_EQ(context.areas[5].area_ref, testing::castle_area);
    EXPECT_EQ(context.area_names[5], "area-5.zon");
}

// Variations of the whole image and what each changes in the levels.
TEST(ConvertRom, LevelValues) {
    // Each case overwrites a few bytes of the image, given as offset and value, and states the
    // expected result as an edit of image_levels. Since all levels are compared, a byte that also
    // alters some other level or field fails the case.
    struct Case {
        const char* what;
        std::vector<std::pair<size_t, uint8_t>> bytes;
        std::function<void(std::vector<Level>&)> change;
    };
    // Index 0 is level 1-1, 1 is 1-2, 2 is 2-1 and 3 is 2-2.
    const Case cases[] = {
        {"hard from world 1's second level", {{4171, 0}},
         [](std::vector<Level>& l) { l[1].hard = l[2].hard = l[3].hard = true; }},
        {"hard from world 1's first level", {{4171, 0}, {4180, 0}},
         [](std::vector<Level>& l) { for (Level& level : l) level.hard = true; }},
        {"the midpoint of an even level in the low four bits", {{4557, 0x02}, {4559, 0x03}},
         [](std::vector<Level>& l) {
             // One byte serves two levels of a world, and the four-bit value counts in steps of
             // 256. 0x02 has 0 in its high half, so level 1-1 loses its midpoint, and 2 in its low
             // half, so level 1-2 gets 2 * 256 = 512.
             l[0].midpoint.reset();
             l[1].midpoint = 512;
             l[3].midpoint = 768;
         }},
        {"clocks of other time codes", {{4414, 1}, {4415, 2}},
         [](std::vector<Level>& l) {
             // The byte at 4414 is shared by the first levels of both worlds and the one at 4415
             // by the second levels; code 1 gives 100 and code 2 gives 200.
             l[0].clock = l[2].clock = 100;
             l[1].clock = l[3].clock = 200;
         }},
        {"life coins in the first levels", {{13076, 1}},
         [](std::vector<Level>& l) {
             // The byte picks which level of each world has the life coins, while the number stays
             // with the world: 21 in world 1 and 22 in world 2.
             l[0].life_coins = 21;
             l[2].life_coins = 22;
             l[1].life_coins = l[3].life_coins = std::nullopt;
         }},
        {"quiet bosses in no world", {{20833, 2}}, [](std::vector<Level>& l) { l[1].quiet_boss = false; }},
        {"quiet bosses in every world but 2", {{20829, 0}, {20833, 1}},
         [](std::vector<Level>& l) { l[1].quiet_boss = false; l[3].quiet_boss = true; }},
        {"boss lobs from world 1", {{20779, 0}}, [](std::vector<Level>& l) { l[1].boss_lobs = true; }},
        {"defeat figures", {{22342, 5}, {22343, 1}},
         [](std::vector<Level>& l) {
             // The two bytes are consecutive, one for each world's castle. A value may also stand
             // for no figure at all, as 1 does here.
             l[1].defeat_figure = DefeatFigure::lobber;
             l[3].defeat_figure = std::nullopt;
         }},
        {"the slow share of another world", {{18120, 0}}, [](std::vector<Level>& l) { l[2].slow_share = Fraction{192, 256}; }},
        {"one end-scene step of 16 frames", {{1112, 16}},
         [](std::vector<Level>& l) {
             // Every time in both scenes is double that of image_levels, 24 becoming 48 and the
             // end 48 becoming 96, while the texts and the victory index stay.
             l[1].end_messages = end_scene({{0, 0}, {48, 1}}, 96);
             l[3].end_messages = end_scene({{0, 0}, {48, 2}, {64, 3}, {80, 4}}, 96, 3);
         }},
        {"the final world's shortest end scene", {{1052, 5}},
         [](std::vector<Level>& l) {
             // The second line now comes at 40 instead of 24, which leaves no room for the two
             // lines after it. The victory index drops from 3 to 1 because it follows the line
             // that is now last.
             l[3].end_messages = end_scene({{0, 0}, {40, 2}}, 48, 1);
         }},
        {"world 1 as the final world", {{1080, 0}, {1048, 0}, {1146, 0}},
         [](std::vector<Level>& l) {
             // The two end scenes change places. All three bytes must name the same world;
             // RefusedImages shows that changing just the one at 1048 or at 1146 is refused.
             l[1].end_messages = end_scene({{0, 0}, {24, 2}, {32, 3}, {40, 4}}, 48, 3);
             l[3].end_messages = end_scene({{0, 0}, {24, 1}}, 48);
         }},
    };
    // The image is built anew for each case, so overwritten bytes do not carry over into the next
    // one.
    for (const Case& c : cases) {
        TestRom rom = build_rom({"image"});
        for (const auto& [at, value] : c.bytes) overwrite(rom, at, value);
        ConversionContext context;
        context.rom = rom.bytes;
        Result<std::vector<Level>> levels = build_levels(context);
        ASSERT_TRUE(levels) << c.what << ": " << error_name(levels.error());
        std::vector<Level> expected = image_levels();
        c.change(expected);
        EXPECT_EQ(*levels, expected) << c.what;
    }
}

// Either byte alone is enough to clear the flag. The expert record itself must still be present,
// with its defaults, rather than disappear.
TEST(ConvertRom, ArmoredWalkersFollowTwoBytes) {
    // The first element spells out its type because the type of the list is deduced from it; a
    // bare pair of braces has none.
    for (const auto& [at, value] : {std::pair<size_t, uint8_t>{16910, 5}, {16919, 3}}) {
        TestRom rom = build_rom({"image"});
        overwrite(rom, at, value);
        Result<MemberFiles> files = convert_rom(rom.bytes, "game");
        ASSERT_TRUE(files);
        EXPECT_EQ(read_record(*files).expert, std::optional<pack::Expert>(pack::Expert{})) << at;
    }
}

// Each case damages an image that otherwise converts, so the refusal comes from the listed bytes
// alone.
TEST(ConvertRom, RefusedImages) {
    struct Case {
        const char* what;
        std::vector<std::pair<size_t, uint8_t>> bytes;
    };
    // Steps 255 and 0 are one apart only if a byte wraps round, so that case checks that the steps
    // are compared without wrapping.
    const Case cases[] = {
        {"end-scene steps not one apart", {{1085, 7}}},
        {"end-scene steps 255 and 0", {{1089, 255}, {1085, 0}, {1093, 255}}},
        {"the second message at the last step", {{1061, 5}}},
        {"the victory before the last step", {{1093, 4}}},
        {"another final world at 1048", {{1048, 0}}},
        {"another final world at 1146", {{1146, 2}}},
        {"end-scene steps of no frames", {{1112, 0}}},
        {"more end messages than the texts have", {{1125, 9}, {1052, 3}}},
        {"a victory line past the last line", {{1093, 6}}},
        {"the last step before the first", {{1052, 7}}},
        {"world 7 running past the table", {{7371, 40}}},
        {"world 1 running past the table", {{7364, 30}, {7365, 40}}},
        {"a fifth level in a world", {{7372 + 5, 0x60}, {7372 + 6, 0x60}, {7372 + 7, 0x60}}},
        {"an area of type 3 number 31 without its lists", {{7372 + 1, 0x7F}}},
    };
    for (const Case& c : cases) {
        TestRom rom = build_rom({"image"});
        for (const auto& [at, value] : c.bytes) overwrite(rom, at, value);
        Result<MemberFiles> files = convert_rom(rom.bytes, "game");
        // ASSERT rather than EXPECT, because the next check reads the error, which exists only
        // after a refusal.
        ASSERT_FALSE(files) << c.what;
        EXPECT_EQ(files.error(), Error::CannotImport) << c.what;
    }
}

// A link holds the camera when its entry point lies inside an odd number of spans. Both ends of a
// span belong to it: the stop at column 10 covers 112 to 160, so 111 and 161 are outside.
TEST(ConvertRom, LinksHoldTheCameraByTheParityOfSpans) {
    // View offset k = 1: a camera stop at column c holds from 16 (c - 3) to 16c.
    TestRom rom = testing::blank_rom();
    // Stores the view offset k that the spans depend on.
    testing::put(rom, 4155, 1);
    // Specials 5, 6 and 7 count as camera stops in the cases below, and only in row 13.
    const auto stop = [](uint16_t column, uint8_t special = 6) {
        return AreaObject{.column = column, .row = 13, .code = static_cast<uint8_t>(0x40 | special)};
    };
    struct Case {
        const char* what;
        std::vector<AreaObject> objects;
        int64_t entry_x;
        bool holds;
    };
    // The stop at column 12 covers 144 to 192. Entry 150 is therefore in two spans, which cancel,
    // and 180 is in the second one only. Three stops in one column leave an odd count, so they
    // hold like a single one.
    const Case cases[] = {
        {"no camera stop", {}, 100, false},
        {"inside one span", {stop(10)}, 112, true},
        {"at the span's left end", {stop(10)}, 112, true},
        {"at the span's right end", {stop(10)}, 160, true},
        {"right of the span", {stop(10)}, 161, false},
        {"left of the span", {stop(10)}, 111, false},
        {"a span cut at 0", {stop(2)}, 0, true},
        {"two stops in one column cancel", {stop(10), stop(10)}, 120, false},
        {"three stops in one column count once", {stop(10), stop(10, 7), stop(10, 5)}, 120, true},
        {"two overlapping spans cancel", {stop(10), stop(12)}, 150, false},
        {"one of two spans", {stop(10), stop(12)}, 180, true},
        {"row 12 is no camera stop", {AreaObject{.column = 10, .row = 12, .code = 0x46}}, 120, false},
        {"special 8 is no camera stop", {stop(10, 8)}, 120, false},
    };
    // Only the target's objects are filled in; the rest of the area keeps its defaults, as no
    // other field is needed for the answer.
    for (const Case& c : cases) {
        ImportedArea target;
        target.objects = c.objects;
        EXPECT_EQ(link_holds_camera(rom.bytes, target, c.entry_x), c.holds) << c.what;
    }
}

}
}
