// The text of settings.zon and of progress files as the ZON writer lays them out, and
// both read back.
#include "app/user_files/progress_file.hpp"
#include "app/user_files/settings_file.hpp"
#include "zon/read_back.hpp"
#include "zon/zon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth {
namespace {

using zon::write_text;
using zon::WriteOptions;
using zon::testing::read_back;

// Both arguments are taken by value and moved on. The pad name becomes a list of one, so each
// sample binding has exactly one pad button, whatever the number of its keys.
Binding bind(std::vector<std::string> keys, std::string pad) { return Binding{std::move(keys), {std::move(pad)}}; }

Settings sample_settings() {
    Settings s;
    // Filled by position: left, right, up, down, jump, run, start. An entry out of place still
    // compiles and binds another action, and only the comparison with the text shows it.
    s.bindings = Bindings{
        bind({"Left", "A"}, "dpleft"),  bind({"Right", "D"}, "dpright"), bind({"Up", "W"}, "dpup"),
        bind({"Down", "S"}, "dpdown"),  bind({"X", "Space"}, "a"),       bind({"Z", "Left Shift", "Right Shift"}, "x"),
        bind({"Return"}, "start"),
    };
    s.bindings_two = Bindings{
        bind({"J", "Keypad 4"}, "dpleft"),  bind({"L", "Keypad 6"}, "dpright"), bind({"I", "Keypad 8"}, "dpup"),
        bind({"K", "Keypad 5"}, "dpdown"),  bind({"Right Alt", "Keypad 0"}, "a"), bind({"U", "Keypad ."}, "x"),
        bind({"P", "Keypad Enter"}, "start"),
    };
    return s;
}

// Fields the sample does not set, such as the width of 426 and the speed of 100, come from the
// defaults of Settings, so a changed default changes this text too. A list of one name has no
// inner spaces, two names share a line with spaces, and the three keys of run take a line each
// with a trailing comma.
const char* const settings_text = R"(.{
    .view = .classic,
    .view_two = .wide,
    .wide = 426,
    .fullscreen = false,
    .status = .classic,
    .classic_lives = false,
    .speed = 100,
    .volume = 100,
    .scale = 3,
    .bindings = .{
        .left = .{ .keys = .{ "Left", "A" }, .pad = .{"dpleft"} },
        .right = .{ .keys = .{ "Right", "D" }, .pad = .{"dpright"} },
        .up = .{ .keys = .{ "Up", "W" }, .pad = .{"dpup"} },
        .down = .{ .keys = .{ "Down", "S" }, .pad = .{"dpdown"} },
        .jump = .{ .keys = .{ "X", "Space" }, .pad = .{"a"} },
        .run = .{ .keys = .{
            "Z",
            "Left Shift",
            "Right Shift",
        }, .pad = .{"x"} },
        .start = .{ .keys = .{"Return"}, .pad = .{"start"} },
    },
    .bindings_two = .{
        .left = .{ .keys = .{ "J", "Keypad 4" }, .pad = .{"dpleft"} },
        .right = .{ .keys = .{ "L", "Keypad 6" }, .pad = .{"dpright"} },
        .up = .{ .keys = .{ "I", "Keypad 8" }, .pad = .{"dpup"} },
        .down = .{ .keys = .{ "K", "Keypad 5" }, .pad = .{"dpdown"} },
        .jump = .{ .keys = .{ "Right Alt", "Keypad 0" }, .pad = .{"a"} },
        .run = .{ .keys = .{ "U", "Keypad ." }, .pad = .{"x"} },
        .start = .{ .keys = .{ "P", "Keypad Enter" }, .pad = .{"start"} },
    },
}
)";

TEST(Writer, SettingsFile) {
    const Settings s = sample_settings();
    EXPECT_EQ(write_text(s), settings_text);
    // Reads the literal, not the writer's output, so a mistake made alike in writing and reading
    // cannot cancel out.
    EXPECT_EQ(read_back<Settings>(settings_text), s);
}

TEST(Writer, ProgressFiles) {
    Progress four;
    four.at = 2;
    four.levels = {{true, 3120}, {true, 2875}, {true, std::nullopt}, {false, std::nullopt}};
    // The four added records are value-initialized, which the text shows as not reached with a
    // null best.
    four.expert_levels.resize(4);
    const std::string four_text = R"(.{
    .at = 2,
    .at_expert = false,
    .beaten = false,
    .levels = .{
        .{ .reached = true, .best = 3120 },
        .{ .reached = true, .best = 2875 },
        .{ .reached = true, .best = null },
        .{ .reached = false, .best = null },
    },
    .expert_levels = .{
        .{ .reached = false, .best = null },
        .{ .reached = false, .best = null },
        .{ .reached = false, .best = null },
        .{ .reached = false, .best = null },
    },
}
)";
    EXPECT_EQ(write_text(four), four_text);
    EXPECT_EQ(read_back<Progress>(four_text), four);

    Progress one;
    // A list of one record stays on its line, as .{.{ ... }}, where the four records above take a
    // line each.
    one.levels = {{true, std::nullopt}};
    one.expert_levels = {{false, std::nullopt}};
    const std::string one_text = R"(.{
    .at = 0,
    .at_expert = false,
    .beaten = false,
    .levels = .{.{ .reached = true, .best = null }},
    .expert_levels = .{.{ .reached = false, .best = null }},
}
)";
    EXPECT_EQ(write_text(one), one_text);
    EXPECT_EQ(read_back<Progress>(one_text), one);

    Progress two;
    // 4294967295 is the largest 32-bit unsigned value, so a best time passed through a signed
    // 32-bit type would not come out as written here. The expert list is left empty on purpose, to
    // be written as .{} and read back empty.
    two.levels = {{true, 1}, {false, 4294967295u}};
    const std::string two_text = write_text(two);
    EXPECT_NE(two_text.find(".levels = .{ .{ .reached = true, .best = 1 }, .{ .reached = false, .best = 4294967295 } },"),
              std::string::npos)
        << two_text;
    EXPECT_NE(two_text.find(".expert_levels = .{},"), std::string::npos) << two_text;
    EXPECT_EQ(read_back<Progress>(two_text), two);
}

TEST(Writer, SettingsLeavingDefaultsOut) {
    const Settings s = sample_settings();
    // The text now lacks the fields equal to their defaults, such as the volume of 100, so
    // equality holds only if the reader fills them in again.
    EXPECT_EQ(read_back<Settings>(write_text(s, WriteOptions{true})), s);
    // With no field differing from its default, just the empty struct and its newline remain.
    EXPECT_EQ(write_text(Settings{}, WriteOptions{true}), ".{}\n");
}

}
}
