/*
 * Tests how the text of a looks file becomes a Looks value, and what is reported when it cannot.
 * Most cases go through read_looks with a one-file table in memory and compare either the fields
 * or the exact problem text. One test checks full messages with their line and column, a later one
 * just the wording, so places are pinned once. The notes that list supported fields are tested on
 * the zon reader directly, because the problem text does not carry them.
 */
#include "pack/looks.hpp"
#include "pack/members.hpp"
#include "zon/zon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth::pack {
namespace {

// Keeps the result and the problem text together, since the Problem itself ends with the call to
// read.
struct Read {
    Result<Looks> looks;
    std::string problem;
};

// Runs a text through the same path as a pack member named looks.zon. The bytes are a view of the
// caller's text and are not copied here, so the text has to live until the call returns. The
// problem text is picked up after read_looks has had its chance to fill it.
Read read(std::string_view text) {
    Problem problem;
    const std::span<const uint8_t> bytes{reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    const PackFile files[] = {{"looks.zon", bytes}};
    Result<Looks> looks = read_looks(source_of_table(files, problem), "looks.zon");
    return {std::move(looks), problem.text};
}

// The looks of `text`, which must read without a problem.
Looks good(std::string_view text) {
    // A failure is recorded without stopping, because the fatal gtest checks cannot be used in a
    // function that returns a value. The caller then goes on with empty Looks, so its own checks
    // may fail as well.
    Read r = read(text);
    EXPECT_TRUE(r.looks.has_value()) << text << "\n" << r.problem;
    return r.looks ? *r.looks : Looks{};
}

// The sheet and the pictures are the two fields without a default; an empty picture list is
// allowed.
constexpr std::string_view minimal = R"(.{ .sheet = "figures.png", .pictures = .{} })";

TEST(ReadLooks, MinimalFileTakesEveryDefault) {
    Looks expected;
    expected.sheet = "figures.png";
    EXPECT_EQ(good(minimal), expected);
}

// A problem reads file, line, column and message, and ends with a line feed. Places count from 1.
// A wrong value is reported where it starts, as for the 7 in column 13; an unknown field at its
// name after the dot, as for shet in column 6; a missing field at the opening brace of its record,
// so column 2 for the root.
TEST(ReadLooks, ProblemsOfTheRoot) {
    struct Case {
        std::string_view text;
        std::string problem;
    };
    const Case cases[] = {
        {".{}", "looks.zon: 1:2: error: missing required field sheet\n"},
        {".{ .sheet = \"f.png\" }", "looks.zon: 1:2: error: missing required field pictures\n"},
        {".{\n    .shet = \"f.png\",\n}", "looks.zon: 2:6: error: unexpected field 'shet'\n"},
        {"12", "looks.zon: 1:1: error: expected struct\n"},
        {".{ .sheet = 7, .pictures = .{} }", "looks.zon: 1:13: error: expected string\n"},
        {".{ .sheet = \"f\", .pictures = 7 }", "looks.zon: 1:30: error: expected array\n"},
        {".{ .sheet = \"f\", .pictures = .{}, .fire_colours = \"ab\" }", "looks.zon: 1:51: error: expected array\n"},
        {".{ .sheet = \"f\", .pictures = .{}, .player_two_palettes = null }",
         "looks.zon: 1:58: error: expected struct\n"},
        {".{ .sheet = \"f\", .pictures = .{}, .player_palette = 256 }",
         "looks.zon: 1:53: error: type 'u8' cannot represent value\n"},
        // The first problem in the text wins over a missing field.
        {".{ .pictures = .{ .{} } }", "looks.zon: 1:20: error: missing required field x\n"},
    };
    for (const Case& c : cases) {
        Read r = read(c.text);
        EXPECT_FALSE(r.looks.has_value()) << c.text;
        if (!r.looks) {
            EXPECT_EQ(r.looks.error(), Error::BadPack) << c.text;
        }
        EXPECT_EQ(r.problem, c.problem) << c.text;
    }
}

// Without a file there is no text to point into, so the problem has no line or column and no line
// feed at the end.
TEST(ReadLooks, MemberThatCannotBeRead) {
    Problem problem;
    Result<Looks> looks = read_looks(source_of_table({}, problem), "looks.zon");
    ASSERT_FALSE(looks.has_value());
    EXPECT_EQ(looks.error(), Error::BadPack);
    EXPECT_EQ(problem.text, "looks.zon: cannot read it (FileNotFound)");
}

// The message of the problem of a file that gives `fields` (and an empty `pictures` when
// they do not give it) after `sheet`; empty when it reads. Places are checked above.
std::string message_of(std::string_view fields) {
    std::string text = ".{ .sheet = \"f.png\", ";
    // Adding the empty list as well when the case brings its own pictures would give the field
    // twice.
    if (!fields.starts_with(".pictures")) text += ".pictures = .{}, ";
    text += fields;
    text += " }";
    Read r = read(text);
    if (r.looks) return "";
    const std::string_view marker = "error: ";
    const size_t at = r.problem.find(marker);
    // A problem in some other form is returned whole, so that the failed comparison shows it.
    if (at == std::string::npos || !r.problem.ends_with('\n')) return r.problem;
    // Cuts off the file and place in front and the line feed behind. In "looks.zon: 1:30: error:
    // expected array" with its line feed the marker is at 17 of 39 characters, so 14 characters
    // from 24 on remain: "expected array".
    return r.problem.substr(at + marker.size(), r.problem.size() - at - marker.size() - 1);
}

// Number cases use the first value past the type's range, such as 65536 for u16 or -1 below zero.
// The records that group poses must be structs, so null is refused for walker, while the poses
// inside them are optional and say so in the message. When several fields are missing just one is
// named: a picture with x and w reports y, not h.
TEST(ReadLooks, ValuesOfPicturesPosesAndSets) {
    struct Case {
        std::string_view fields;
        std::string message;
    };
    const Case cases[] = {
        // pictures
        {".pictures = .{ .{ .x = 1, .y = 2, .w = 3 } }", "missing required field h"},
        {".pictures = .{ .{ .x = 1, .w = 3 } }", "missing required field y"},
        {".pictures = .{ .{ .x = 65536, .y = 0, .w = 1, .h = 1 } }", "type 'u16' cannot represent value"},
        {".pictures = .{ .{ .x = 0, .y = 0, .w = 1, .h = 1, .palette = 256 } }", "type 'u8' cannot represent value"},
        {".pictures = .{ .{ .x = 0, .y = 0, .w = 1, .h = 1, .behind = 1 } }", "expected type 'bool'"},
        {".pictures = .{ .{ .x = 0, .y = 0, .w = 1, .h = 1, .glow_rows = -1 } }", "type 'u16' cannot represent value"},
        {".pictures = .{ .{ .x = 0, .y = 0, .w = 1, .h = 1, .flip = true } }", "unexpected field 'flip'"},
        {".pictures = .{ 5 }", "expected struct"},
        // look sets
        {".sets = .{ null }", "expected struct"},
        {".sets = .{ .{ .lift = 3 } }", "expected optional struct"},
        {".sets = .{ .{ .lift = .{} } }", "missing required field pictures"},
        {".sets = .{ .{ .ramp = null } }", "unexpected field 'ramp'"},
        // poses
        {".poses = null", "expected struct"},
        {".poses = .{ .walker = null }", "expected struct"},
        {".poses = .{ .walker = .{ .move = 3 } }", "expected optional struct"},
        {".poses = .{ .coin = .{} }", "missing required field pictures"},
        {".poses = .{ .coin = .{ .pictures = .{}, .step = 65536 } }", "type 'u16' cannot represent value"},
        {".poses = .{ .coin = .{ .pictures = .{ 65536 } } }", "type 'u16' cannot represent value"},
        {".poses = .{ .player = .{ .small = .{ .run = null } } }", "unexpected field 'run'"},
        {".poses = .{ .popups = .{ .{ .points = 30 } } }", "missing required field picture"},
        {".poses = .{ .popups = .{ .{} } }", "missing required field picture"},
        {".poses = .{ .popups = .{ 30 } }", "expected struct"},
        {".poses = .{ .pole_popups = .{ .points = 30 } }", "expected array"},
        {".poses = .{ .popups = .{ .{ .points = 4294967296, .picture = 0 } } }", "type 'u32' cannot represent value"},
        {".poses = .{ .popups = .{ .{ .points = true, .picture = 0 } } }", "expected type '?u32'"},
    };
    for (const Case& c : cases) EXPECT_EQ(message_of(c.fields), c.message) << c.fields;
}

// Gives fields distinct values where it can, so that two swapped fields show up. It also covers
// the ways of leaving something out: not writing it, writing null, and writing an empty record.
TEST(ReadLooks, FieldsLandWhereTheyBelong) {
    const Looks looks = good(R"(.{
        .sheet = "figures.png",
        .pictures = .{
            .{ .x = 1, .y = 2, .w = 3, .h = 4, .dx = -5, .dy = -6, .palette = 2,
               .mirror_x = 8, .behind = true, .glow_rows = 2 },
            .{ .x = 0, .y = 0, .w = 1, .h = 1, .mirror_x = null, .glow_rows = null },
        },
        .player_palette = 3,
        .fire_colours = .{ 0x102030, 0xFFFFFFFF },
        .player_two_palettes = .{ .fire = .{ 1, 2 } },
        .poses = .{
            .player = .{ .big = .{ .throw = .{ .pictures = .{ 1 } } } },
            .shell_walker = .{ .edge_turning = .{ .legs = .{ .pictures = .{ 0, 1 }, .step = 4 } } },
            .fish_fast = .{ .defeated = .{ .pictures = .{} } },
            .walker = .{},
            .lives_figure = null,
            .popups = .{ .{ .points = 0, .picture = 1 }, .{ .picture = 0 } },
            .pole_popups = .{ .{ .points = 50, .picture = 1 } },
        },
        .sets = .{ .{}, .{ .lift = null, .used = .{ .pictures = .{ 1 } } } },
    })");
    ASSERT_EQ(looks.pictures.size(), 2u);
    const Picture& p = looks.pictures[0];
    // Widened to one signed type so that fields of different types, two of them negative, compare
    // as one list and a failure prints all six.
    EXPECT_EQ((std::array<int64_t, 6>{p.x, p.y, p.w, p.h, p.dx, p.dy}), (std::array<int64_t, 6>{1, 2, 3, 4, -5, -6}));
    EXPECT_EQ(p.palette, 2);
    EXPECT_EQ(p.mirror_x, 8);
    EXPECT_TRUE(p.behind);
    EXPECT_EQ(p.glow_rows, 2);
    EXPECT_EQ(looks.pictures[1].mirror_x, std::nullopt);
    EXPECT_EQ(looks.pictures[1].glow_rows, std::nullopt);
    EXPECT_EQ(looks.player_palette, 3);
    EXPECT_EQ(looks.fire_colours, (std::vector<uint32_t>{0x102030, 0xFFFFFFFF}));
    // Naming just the fire palette leaves the other two empty, which the colour check takes as not
    // given.
    EXPECT_TRUE(looks.player_two_palettes.small.empty());
    EXPECT_TRUE(looks.player_two_palettes.big.empty());
    EXPECT_EQ(looks.player_two_palettes.fire, (std::vector<uint32_t>{1, 2}));

    // The last argument picks the look set for the poses that belong to one; the other poses here
    // pass 0. A pose that is absent comes back as a null pointer.
    EXPECT_EQ(get_pose(looks, PoseId::player_big_throw, 0)->pictures, std::vector<uint16_t>{1});
    EXPECT_EQ(get_pose(looks, PoseId::player_small_throw, 0), nullptr);
    const Pose* legs = get_pose(looks, PoseId::shell_walker_edge_turning_legs, 0);
    ASSERT_NE(legs, nullptr);
    EXPECT_EQ(legs->pictures, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(legs->step, 4);
    const Pose* fish = get_pose(looks, PoseId::fish_fast_defeated, 0);
    ASSERT_NE(fish, nullptr);  // a pose with no pictures is still a pose
    EXPECT_TRUE(fish->pictures.empty());
    EXPECT_EQ(fish->step, 0);
    // An empty walker record and an explicit null for lives_figure end the same way: no pose.
    EXPECT_EQ(get_pose(looks, PoseId::walker_move, 0), nullptr);
    EXPECT_EQ(get_pose(looks, PoseId::lives_figure, 0), nullptr);

    ASSERT_EQ(looks.poses.popups.size(), 2u);
    EXPECT_EQ(looks.poses.popups[0].points, 0u);  // an award of 0, not an extra life
    EXPECT_EQ(looks.poses.popups[1].points, std::nullopt);
    EXPECT_EQ(looks.poses.pole_popups[0].points, 50u);

    ASSERT_EQ(looks.sets.size(), 2u);
    EXPECT_EQ(looks.sets[0], LookSet{});
    // The second set gives lift as null and used as a pose, so index 1 tells both apart from the
    // empty first set.
    EXPECT_EQ(get_pose(looks, PoseId::set_lift, 1), nullptr);
    EXPECT_EQ(get_pose(looks, PoseId::set_used, 1)->pictures, std::vector<uint16_t>{1});
}

// The note after an unexpected field must name the fields of the record it stands in, in this
// order. Adding, renaming or moving a field in one of these records means changing the text here.
TEST(ReadLooks, UnexpectedFieldNotesListTheRecordsFields) {
    auto note_of = [](std::string_view text) {
        zon::Diagnostic diag;
        Result<Looks> looks = zon::read_text<Looks>(text, diag);
        EXPECT_FALSE(looks.has_value()) << text;
        // Without a note the result is empty and fails against the expected list, instead of
        // reading a note that is not there.
        return diag.note ? diag.note->message : std::string{};
    };
    // Small and big are expected to offer the same poses, so one text serves both.
    const std::string form_note =
        "supported: 'stand', 'walk', 'skid', 'jump', 'swim', 'swim_kick', 'climb', 'crouch', 'throw', 'defeated'";
    EXPECT_EQ(note_of(R"(.{ .sheet = "f", .pictures = .{}, .poses = .{ .player = .{ .small = .{ .run = null } } } })"),
              form_note);
    EXPECT_EQ(note_of(R"(.{ .sheet = "f", .pictures = .{}, .poses = .{ .player = .{ .big = .{ .run = null } } } })"),
              form_note);
    EXPECT_EQ(note_of(R"(.{ .sheet = "f", .pictures = .{}, .colours = 1 })"),
              "supported: 'sheet', 'pictures', 'player_palette', 'fire_colours', 'player_two_palettes', 'poses', "
              "'sets'");
    EXPECT_EQ(note_of(R"(.{ .sheet = "f", .pictures = .{ .{ .z = 1 } } })"),
              "supported: 'x', 'y', 'w', 'h', 'dx', 'dy', 'palette', 'mirror_x', 'behind', 'glow_rows'");
    EXPECT_EQ(note_of(R"(.{ .sheet = "f", .pictures = .{}, .poses = .{ .popups = .{ .{ .pts = 1 } } } })"),
              "supported: 'points', 'picture'");
    EXPECT_EQ(note_of(R"(.{ .sheet = "f", .pictures = .{}, .poses = .{ .boss = .{ .back = null } } })"),
              "supported: 'front', 'front_open', 'front_defeated', 'rear', 'rear_moved', 'rear_defeated'");
}

}
}
