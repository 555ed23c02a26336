// The rules of play read from a synthetic image: the record passes the checks a pack load
// makes and survives params.zon unchanged; each conversion form gives its value; every
// shape test and every guard refuses the image.
#include "import/output.hpp"
#include "import/params_rom.hpp"
#include "import/params_zon.hpp"
#include "pack/params_rules.hpp"
#include "params/check.hpp"
#include "params/params_read.hpp"
#include "rom_image.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vorlanth::import {
namespace {

using testing::build_rom;
using testing::overwrite;
using testing::TestRom;

using Bytes = std::vector<std::pair<size_t, uint8_t>>;

// Builds a new image on every call and applies the changes to it in order, so no case sees the
// bytes of another. The changes are raw offsets, which leaves the preset itself as the one valid
// image from which each case departs.
TestRom params_rom(const Bytes& changes = {}) {
    TestRom rom = build_rom({"params"});
    for (auto [offset, value] : changes) overwrite(rom, offset, value);
    return rom;
}

// Demands the particular error, so a reader that fails for another reason does not pass as having
// refused the image. The error is only looked at once the result is known to hold no value.
bool refused(const Result<params::Params>& p) { return !p && p.error() == Error::CannotImport; }

// A value as the importer writes it, without the line feed.
template <class T>
std::string text_of(const T& value) {
    // Uses the importer's own write options, so the expected strings in the tables follow the
    // layout of the real output, line breaks and indents included.
    std::string text = zon::write_text(value, importer_write_options);
    // Removes the final line feed, and relies on the writer having put one there.
    text.pop_back();
    return text;
}

TEST(ImportParams, SyntheticImageLoadsAndRoundTripsThroughParamsZon) {
    const TestRom rom = params_rom();
    // The result is dereferenced throughout the rest of the test, so a failure has to end it here.
    Result<params::Params> p = read_rom_params(rom.bytes);
    ASSERT_TRUE(p) << error_name(p.error());

    Problem problem;
    params::ParamsPath path;
    // The record must pass both checks before it is written out. On failure the problem text goes
    // into the message.
    ASSERT_TRUE(params::check_params(*p, path, problem)) << problem.text;
    ASSERT_TRUE(pack::check_params_rules(*p, problem)) << problem.text;

    Status written;
    // Two things can fail here: write_zon_text itself and the call inside the lambda. The inner
    // status is carried out through the captured variable, and the next line tests both.
    Result<std::string> text = write_zon_text([&](zon::Writer& w) { written = write_params_zon(w, *p); });
    ASSERT_TRUE(written && text);
    zon::Diagnostic diag;
    Result<params::Params> back = params::read_params(*text, diag);
    ASSERT_TRUE(back) << diag.message;
    // Section by section, so that a difference shows where it is.
    auto same = [](const auto& a, const auto& b) {
        // Compares the values first and turns them into text only when they differ, so that the
        // failure shows readable sections. If two different values gave the same text, nothing
        // would be reported here; the comparison of the whole record at the end covers that.
        if (!(a == b)) {
            EXPECT_EQ(text_of(a), text_of(b));
        }
    };
    same(back->player, p->player);
    same(back->camera, p->camera);
    same(back->blocks, p->blocks);
    same(back->items, p->items);
    same(back->power, p->power);
    same(back->enemies, p->enemies);
    same(back->objects, p->objects);
    same(back->spin_bars, p->spin_bars);
    same(back->goal, p->goal);
    same(back->castle, p->castle);
    same(back->swarms, p->swarms);
    same(back->lobbers, p->lobbers);
    same(back->bullets, p->bullets);
    same(back->drifters, p->drifters);
    same(back->lava_jumpers, p->lava_jumpers);
    same(back->leaping_fish, p->leaping_fish);
    same(back->water, p->water);
    same(back->boxes, p->boxes);
    same(back->flow, p->flow);
    same(back->two_players, p->two_players);
    same(back->looks, p->looks);
    same(back->sound, p->sound);
    // Also catches a difference in a section that has been added to the record but not to the list
    // above.
    EXPECT_TRUE(*back == *p);
}

// Each conversion form once, on the preset's bytes (T = 4) or a change of them.
TEST(ImportParams, ConversionForms) {
    using P = params::Params;
    // Fields of many types share one table because each case turns its own field into text. With
    // no changes the case reads the plain preset.
    struct Case {
        std::string_view form;
        Bytes changes;
        std::function<std::string(const P&)> field;
        std::string expected;
    };
    // Some of the sums behind the expected texts: bands[1] is 0xFB20, or -1248; hurt_frames is 4 x
    // 8 = 32; the nearer left limit is 72 - 16 = 56. Offset 1229 is the sixth entry of the points
    // table, so a 0 there leaves five combo values, and kick points from entry 5 keep only 800.
    // Offset 1232 is the ninth entry, so a 0 there leaves eight.
    const Case cases[] = {
        {"R/16", {}, [](const P& p) { return text_of(p.player.run_limit); }, ".{ 40, 16 }"},
        {"R/4096", {}, [](const P& p) { return text_of(p.player.walk_accel); }, ".{ 152, 4096 }"},
        {"S negative", {}, [](const P& p) { return text_of(p.player.brick_break_speed); }, ".{ -5, 1 }"},
        {"W(h, l) with a negative high byte", {},
         [](const P& p) { return text_of(p.player.jump_bands[1].speed); }, ".{ -1248, 256 }"},
        {"the stroke after the five bands", {},
         [](const P& p) { return text_of(p.player.current_stroke); },
         ".{\n    .speed = .{ -656, 256 },\n    .held_gravity = .{ 39, 256 },\n    .fall_gravity = .{ 119, 256 },\n}"},
        {"256 - R", {}, [](const P& p) { return text_of(p.power.grow_frames); }, "64"},
        {"256 - R with R = 0", {{12878, 0}}, [](const P& p) { return text_of(p.power.grow_frames); }, "256"},
        {"T x R", {}, [](const P& p) { return text_of(p.power.hurt_frames); }, "32"},
        {"a byte less 32", {}, [](const P& p) { return text_of(p.player.surface_y); }, "16"},
        {"256 x R - 288", {}, [](const P& p) { return text_of(p.power.pit_y); }, "-32"},
        {"P(n) of a points index", {}, [](const P& p) { return text_of(p.items.item_points); }, "500"},
        {"combo points: all eleven defined", {},
         [](const P& p) { return std::to_string(p.enemies.combo_points.size()) + " " + text_of(p.enemies.combo_points.back()); },
         "11 60000"},
        {"combo points: up to the first 0", {{1229, 0}},
         [](const P& p) { return text_of(p.enemies.combo_points) + " " + text_of(p.enemies.kick_points); },
         ".{\n    100,\n    200,\n    400,\n    500,\n    800,\n} .{800}"},
        {"combo points: eight, then the leading non-zero bytes of three", {{1232, 0}},
         [](const P& p) { return std::to_string(p.enemies.combo_points.size()); }, "8"},
        {"kick points empty from c + 1", {{1229, 0}, {22774, 6}},
         [](const P& p) { return text_of(p.enemies.kick_points); }, ".{}"},
        {"late kicks", {},
         [](const P& p) { return text_of(p.enemies.late_kick[2]); }, ".{ .frames = 8, .points = 8000 }"},
        {"despawn: both sides", {}, [](const P& p) { return text_of(p.enemies.despawn.walker); },
         ".{ .left = 72, .right = 160 }"},
        {"despawn: the nearer left alone", {}, [](const P& p) { return text_of(p.enemies.despawn.pipe_lurker); },
         ".{ .left = 56 }"},
        {"despawn: the nearer left and the right", {}, [](const P& p) { return text_of(p.enemies.despawn.lobber); },
         ".{ .left = 56, .right = 160 }"},
        {"despawn: the left alone", {}, [](const P& p) { return text_of(p.enemies.despawn.egg); },
         ".{ .left = 72 }"},
        {"stomp_rising from an object number", {}, [](const P& p) { return text_of(p.enemies.stomp_rising); },
         ".{\n    .flying_shell_walker,\n    .drifter,\n    .prickler,\n    .leaping_fish,\n}"},
        {"low_bounce in the table's order", {}, [](const P& p) { return text_of(p.enemies.low_bounce); },
         ".{\n    .walker,\n    .hopping_shell_walker,\n    .lava_jumper,\n}"},
        {"cannon waits: integer division", {},
         [](const P& p) { return text_of(p.bullets.cannon_waits) + " " + text_of(p.bullets.hard_cannon_waits); },
         ".{ .from = 0, .to = 341 } .{ .from = 0, .to = 170 }"},
        {"lava waits: distinct values in rising order", {}, [](const P& p) {
             std::string t;
             // The expected list equals 0x42 combined by OR with 0 to 15, without doubles, times
             // T: 66, 67, 70, 71, 74, 75, 78 and 79 become 264 to 316. A space follows every
             // number, the last one too.
             for (uint32_t w : p.lava_jumpers.lava_waits) t += std::to_string(w) + " ";
             return t;
         },
         "264 268 280 284 296 300 312 316 "},
        {"bytes less 16", {}, [](const P& p) { return text_of(p.water.swarm_heights[4]); }, "-6"},
        {"box by index", {}, [](const P& p) { return text_of(p.boxes.lift_wide); },
         ".{\n    .x = 12,\n    .y = 31,\n    .w = 23,\n    .h = 33,\n}"},
        {"box with base -8", {}, [](const P& p) { return text_of(p.boxes.lobber); },
         ".{\n    .x = 12,\n    .y = 23,\n    .w = 23,\n    .h = 33,\n}"},
        {"pole points: digit and exponent", {},
         [](const P& p) { return text_of(p.goal.pole_points[0]) + " " + text_of(p.goal.pole_points[4]); },
         ".{ .y = 42, .points = 50000 } .{ .y = 130, .points = 1 }"},
        {"fireworks by clock", {}, [](const P& p) { return text_of(p.goal.fireworks_by_clock[0]); },
         ".{ .digit = 1, .count = 6 }"},
        {"grow and shrink steps", {},
         [](const P& p) { return text_of(p.looks.grow_steps) + " " + text_of(p.looks.shrink_steps); },
         "\"\\x01\\x02\\x00\\x02\\x01\" \"\\x00\\x01\\x00\\x00\\x01\""},
        {"item rise", {}, [](const P& p) { return text_of(p.items.item_rise); }, "\"\\x01\\x00\\x00\\x00\""},
        {"fall exit by index", {}, [](const P& p) { return text_of(p.flow.fall_exit_y); }, "64"},
    };
    for (const Case& c : cases) {
        const TestRom rom = params_rom(c.changes);
        Result<params::Params> p = read_rom_params(rom.bytes);
        // A refused image ends the whole table here, since the field function needs a record; a
        // wrong value on the next line lets the remaining cases run.
        ASSERT_TRUE(p) << c.form;
        EXPECT_EQ(c.field(*p), c.expected) << c.form;
    }
}

// The spin positions: ball j of step k from row j - 1 of the position table (byte i of the
// preset's table is (7i + 3) & 63), mirrored by the step's quadrant byte (0, 1, 3, 2 for
// angle steps 0-7, 8-15, 16-23, 24-31).
TEST(ImportParams, SpinPositionQuadrants) {
    const TestRom rom = params_rom();
    Result<params::Params> p = read_rom_params(rom.bytes);
    ASSERT_TRUE(p);
    const auto& positions = p->spin_bars.spin_positions;
    // The cases index steps up to 31, so the size must be certain before they run.
    ASSERT_EQ(positions.size(), 32u);
    struct Case {
        size_t k, j;
        Point expected;
    };
    // Worked through for step 5, ball 1: bytes 5 and 3 of the first row are 38 and 24, and
    // quadrant 0 makes both negative. Ball 2 takes the same columns from the second row, bytes 14
    // and 12 of the table, which are 37 and 23. The last case reads bytes 91 and 97, the second of
    // them two short of the table's end, and comes to (0, 42).
    const Case cases[] = {
        {0, 0, {0, 0}},      // the centre
        {0, 1, {-3, -59}},   // quadrant 0: both negative
        {8, 1, {59, -3}},    // quadrant 1: y negative
        {16, 1, {3, 59}},    // quadrant 3: both positive
        {24, 1, {-59, 3}},   // quadrant 2: x negative
        {5, 1, {-38, -24}},  // s = 5: A from 5, B from 16 - 13 = 3
        {12, 1, {31, -31}},  // s = 12: both from 16 - 12 = 4
        {5, 2, {-37, -23}},  // the next row
        {31, 11, {-(((90 + 1) * 7 + 3) & 63), ((90 + 7) * 7 + 3) & 63}},  // the last row
    };
    for (const Case& c : cases) {
        // Checked for each step used, because the steps are separate lists and the next line
        // indexes into one of them.
        ASSERT_EQ(positions[c.k].size(), 12u);
        EXPECT_EQ(positions[c.k][c.j], c.expected) << "step " << c.k << " ball " << c.j;
    }
}

TEST(ImportParams, PointsValueBoxAndBytesLess16) {
    // The expected value is itself a result, so amounts and the refusal can stand in one table.
    struct PointsCase {
        uint8_t byte;
        Result<uint32_t> expected;
    };
    // The high half of the byte is the exponent e and the low half the digit d, with the value d x
    // 10^(6 - e). 0x43 is thus 3 x 100, and an exponent of 7 would leave a fraction.
    const PointsCase points[] = {
        {0x67, 7},                      // exponent 6: the digit itself
        {0x43, 300},                    // exponent 4: hundreds
        {0x09, 9000000},                // exponent 0: millions
        {0x71, fail(Error::CannotImport)},  // exponent 7
    };
    for (const PointsCase& c : points) {
        // The table starts at 1224 and is counted from 1, so offset 1226 is entry 3, the index
        // asked for on the next line.
        const TestRom rom = params_rom({{1226, c.byte}});
        EXPECT_EQ(read_points_value(rom.bytes, 3), c.expected) << int{c.byte};
    }
    const TestRom rom = params_rom();
    // The two indexes just outside the valid range of 1 to 11.
    EXPECT_EQ(read_points_value(rom.bytes, 0), fail(Error::CannotImport));
    EXPECT_EQ(read_points_value(rom.bytes, 12), fail(Error::CannotImport));
    // Box 0 has the corners 1, 20, 12, 30. The base of -8 moves the top from 20 to 12, and the
    // size counts both corners: 12 - 1 + 1 = 12 wide and 30 - 20 + 1 = 11 high.
    EXPECT_EQ(read_rom_box(rom.bytes, 0, -8), (Box{1, 12, 12, 11}));
    // Boxes are counted from 0, unlike points entries, so 12 is the first index past the twelve
    // boxes.
    EXPECT_EQ(read_rom_box(rom.bytes, 12, 0), fail(Error::CannotImport));
    EXPECT_EQ(read_rom_bytes_less_16(rom.bytes), (std::vector<int64_t>{80, 96, 112, 128, -6, 160, 176, 192}));
}

// One change of one clause each: the image is refused.
TEST(ImportParams, ShapeTestsRefuseTheImage) {
    // Each case names the clause it breaks; the name is the only thing that identifies it when the
    // test fails.
    struct Case {
        std::string_view clause;
        Bytes changes;
    };
    // Most changes move one byte by one from the preset's value, the smallest departure a clause
    // has to notice. The two pulse step cases change the byte and its copy together: otherwise the
    // copy test would refuse the image and the clause about dividing 12 would go unexercised. If a
    // preset value changes, its case here must be looked at again, or the change may turn into a
    // valid byte.
    const Case cases[] = {
        {"point table: a side height of 8", {{25536, 9}}},
        {"point table: a height of 32", {{25565, 31}}},
        {"point table: a copy of the foot inset", {{25544, 4}}},
        {"point table: 15 less the foot inset", {{25538, 11}}},
        {"point table: a copy of the side inset", {{25540, 3}}},
        {"point table: 15 less the side inset", {{25541, 12}}},
        {"point table: a copy of the side spacing", {{25569, 5}}},
        {"point table: 32 less the side spacing", {{25568, 27}}},
        {"point table: the side spacing plus 16", {{25581, 21}}},
        {"negation: walk speed", {{24772, 9}}},
        {"negation: shell fall", {{18913, 0xF1}}},
        {"negation: unwinged speed", {{22626, 0xED}}},
        {"negation: fly bob", {{19274, 0xFC}}},
        {"negation: boss slow step", {{20745, 0xFE}}},
        {"zero at 18912", {{18912, 1}}},
        {"zero at 18914", {{18914, 1}}},
        {"copy: shell rest", {{24737, 0x41}}},
        {"copy: repeat group", {{16672, 4}}},
        {"copy: flag drop high", {{14498, 2}}},
        {"copy: flag drop low", {{14490, 0x81}}},
        {"copy: firework rounds", {{18070, 4}}},
        {"copy: current side", {{14382, 2}}},
        {"copy: lobber jump, first", {{19014, 0xFB}}},
        {"copy: lobber jump, second", {{24908, 0xFB}}},
        {"copy: pulse step", {{19484, 4}}},
        {"copy: one more", {{17646, 0x20}}},
        {"copy: step count", {{28906, 4}}},
        {"copy: enemy step", {{26922, 9}}},
        {"copy: twice the cannon reach", {{14954, 0x31}}},
        {"single value 3", {{20801, 2}}},
        {"pulse step 0", {{19463, 0}, {19484, 0}}},
        {"pulse step not dividing the pulse", {{19463, 5}, {19484, 5}}},
    };
    for (const Case& c : cases) {
        const TestRom rom = params_rom(c.changes);
        // Does not stop at a failure, so one run lists every clause that lets its image through.
        EXPECT_TRUE(refused(read_rom_params(rom.bytes))) << c.clause;
    }
}

// Values that the conversion itself cannot hold (below 0, past a table, a division by 0),
// or tables read past their end: the image is refused.
TEST(ImportParams, GuardsRefuseTheImage) {
    struct Case {
        std::string_view what;
        Bytes changes;
    };
    // Several of these sit just past a limit set by the preset: 49 is one above popup_frames, 48;
    // 0x41 is one above the shell rest, 0x40; 32 and 12 ask for one step and one ball too many.
    // With the table cut to five entries, kick points may start at 6 but not at 7. The limits move
    // if the preset's bytes do.
    const Case cases[] = {
        {"a points exponent of 7", {{1224, 0x71}}},
        {"points index 0", {{22548, 0}}},
        {"points index 12", {{22548, 12}}},
        {"kick points from past c + 1", {{1229, 0}, {22774, 7}}},
        {"nine late kicks", {{22783, 9}}},
        {"run_linger from 0", {{13674, 0}}},
        {"push_rest from 0", {{24439, 0}}},
        {"lob_hold_frames below 129", {{15044, 128}}},
        {"popup_count_delay below 0", {{1263, 49}}},
        {"flat_frames below 0", {{19196, 0x41}}},
        {"prickler_cap from 0", {{17338, 0}}},
        {"throw_look_rows from 0", {{28542, 0}}},
        {"invincible_end_frames from 0", {{12136, 0}}},
        {"invincible_music_left from 0", {{12119, 0}}},
        {"bob_frames divided by 0", {{19590, 0}}},
        {"fall exit index 8", {{4395, 8}}},
        {"33 spin steps", {{19810, 32}}},
        {"13 balls: past the position table", {{19877, 12}}},
        {"box index 12", {{18492, 12}}},
        {"pole points exponent 7", {{14432, 7}}},
        {"fireworks clock exponent 7", {{21251, 7}}},
    };
    for (const Case& c : cases) {
        const TestRom rom = params_rom(c.changes);
        EXPECT_TRUE(refused(read_rom_params(rom.bytes))) << c.what;
    }
}

// A count past the rules' bound of 65,536 is converted as it is: the parameter checker,
// which every load runs, names it.
TEST(ImportParams, CountsPastTheRulesAreLeftToTheChecker) {
    // Unlike the guard cases, these expect a record from the reader and the complaint from the
    // checker.
    struct Case {
        std::string_view what;
        Bytes changes;
        std::string_view message;
    };
    // Offset 1224 is entry 1, the one the walker's defeat points select: 0x09 has exponent 0 and
    // digit 9, hence 9,000,000. The cannon case needs three changes at once to bring the wait to
    // 131072, twice the bound.
    const Case cases[] = {
        {"points of 9,000,000", {{1224, 0x09}}, "enemies.defeat_points.walker: 9000000 is out of bounds"},
        {"cannon waits past 65,536", {{14794, 0xFF}, {14847, 0xFF}, {14802, 0}},
         "bullets.cannon_waits.to: 131072 is out of bounds"},
    };
    for (const Case& c : cases) {
        const TestRom rom = params_rom(c.changes);
        Result<params::Params> p = read_rom_params(rom.bytes);
        // Reading must succeed here; a refusal would mean that the reader had taken over the
        // checker's part.
        ASSERT_TRUE(p) << c.what;
        params::ParamsPath path;
        Problem problem;
        // This call also fills in the problem text compared on the next line, so it has to come
        // first. The message holds the path of the field as well as the value, so renaming a field
        // changes the expected text.
        EXPECT_EQ(params::check_params(*p, path, problem), fail(Error::BadParams)) << c.what;
        EXPECT_EQ(problem.text, c.message);
    }
}

}
}
