/*
 * Builds the members of a small, loadable pack in memory, so that a test can start from good input
 * and change one thing. plain_pack makes the base table, and add_texts, add_sound and set_more
 * then alter that same table in place. The ZON texts are constants, and "// more" in pack.zon is
 * the one place where further fields go in.
 */
#include "pack/test_pack.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vorlanth::pack::testing {

// Binary mode keeps the line ends as they are on disk. A path that cannot be opened gives an empty
// string and no error, so a wrong path shows up later as an empty member.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `text` with its first `piece` replaced by `by`.
std::string with(std::string text, std::string_view piece, std::string_view by) {
    // The expectation does not end the call: when the piece is missing, the test is marked failed
    // and the text comes back unchanged. The second test of `at` is needed because replace throws
    // on npos.
    const size_t at = text.find(piece);
    EXPECT_NE(at, std::string::npos) << piece;
    if (at != std::string::npos) text.replace(at, piece.size(), by);
    return text;
}

const std::string plain_pack_zon = R"(.{
    .format = 1,
    .name = "Test",
    .sheet = "tiles.png",
    .tiles = .{ .{}, .{ .kind = .solid, .graphic = 1 }, .{ .kind = .coin, .graphic = 2 } },
    .params = "params.zon",
    .areas = .{ "area-0.zon", "area-1.zon" },
    .levels = .{
        .{ .world = 1, .level = 1, .areas = .{ 0 }, .links = .{ .{ .area = 0, .from = 256, .to = 1, .entry_x = 0 } } },
        .{ .world = 1, .level = 2, .areas = .{ 1 } },
    },
    // more
})";

// One area: 15 rows of 32 cells, ground of tile 1 in the bottom two rows and a coin.
std::string area_text() {
    // A cell is two digits, so 32 cells make a string of 64 characters. The coin stands at row 10,
    // column 5, and the ground fills rows 13 and 14.
    std::string rows;
    for (int r = 0; r < 15; ++r) {
        std::string row;
        for (int c = 0; c < 32; ++c) row += r >= 13 ? "01" : (r == 10 && c == 5 ? "02" : "00");
        rows += "        \"" + row + "\",\n";
    }
    return ".{\n    .backdrop = 0x5C94FC,\n    .palettes = .{ .{ 0, 0x111111, 0x222222, 0x333333 } },\n"
           "    .start = .{ .x = 40, .y = 176 },\n    .rows = .{\n" +
           rows + "    },\n}\n";
}

const std::string plain_texts_zon = R"(.{
    .font = .{ .sheet = "font.png", .chars = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-.!'+@%$", .sign = '$' },
    .status = .{
        .lines = .{ .{ .x = 1, .y = 1, .text = "%" } },
        .palette = 0,
        .sign_palette = 0,
        .score = .{ .x = 25, .y = 1, .digits = 5 },
        .coins = .{ .x = 8, .y = 1, .digits = 2 },
        .world = .{ .x = 14, .y = 1 },
        .level = .{ .x = 16, .y = 1 },
        .time = .{ .x = 2, .y = 1, .digits = 3 },
    },
    .screens = .{
        .backdrop = 0x101018,
        .text = .{ 0x000000, 0xFFFFFF },
        .sign = .{ 0x000000, 0xFFFFFF, 0x1E140A, 0xFFD650, 0xE68C1E },
        .lives = .{
            .lines = .{ .{ .x = 15, .y = 8, .text = "." } },
            .lives = .{ .x = 16, .y = 19 },
            .world = .{ .x = 14, .y = 8 },
            .level = .{ .x = 16, .y = 8 },
            .figure = .{ .x = 120, .y = 102 },
        },
        .time_up = .{ .{ .x = 10, .y = 18, .text = "OUT OF TIME" } },
        .game_over = .{ .{ .x = 9, .y = 18, .text = "NO LIVES LEFT" } },
    },
    .warp_zone = .{ .lines = .{}, .numbers = .{ .{ .x = 4, .y = 6 }, .{ .x = 12, .y = 6 }, .{ .x = 20, .y = 6 } } },
    .messages = .{ .{ .{ .x = 6, .y = 7, .text = "THE END" } } },
    .message_palette = 0,
})";

// Both entries name the same member, so the single beep.wav put in by add_sound serves them both.
const std::string plain_sound_zon = R"(.{
    .gain = .{ 1, 2 },
    .samples = .{ "beep.wav", "beep.wav" },
})";

// The members of a small pack that loads: pack.zon, tiles.png, the built-in params.zon and
// two areas; texts and sound are added by the tests that want them.
MemberTable plain_pack() {
    MemberTable t;
    t.add_text("pack.zon", with(plain_pack_zon, "// more", ""));
    // The pixel values run from 0 to 3, which fits the four colours of the palette in area_text.
    t.add("tiles.png", testing::gray_png(256, 160, [](uint32_t x, uint32_t y) { return (x + y) % 4; }));
    t.add_text("params.zon", file_text(VORLANTH_SOURCE_DIR "/src/builtin/params.zon"));
    t.add_text("area-0.zon", area_text());
    t.add_text("area-1.zon", area_text());
    return t;
}

void add_texts(MemberTable& t) {
    t.set_text("texts.zon", plain_texts_zon);
    // The sheet holds 16 by 3 cells of 8 x 8 pixels, 48 glyphs for the 45 characters in the font's
    // list.
    t.set("font.png", testing::gray_png(128, 24, [](uint32_t x, uint32_t y) { return (x % 8 == 3 && y % 8 == 4) ? 1 : 0; }));
}

void add_sound(MemberTable& t) {
    t.set_text("sound.zon", plain_sound_zon);
    // 3314 values at 33144 a second last about a tenth of a second, and the rate makes the loader
    // convert them to 48,000.
    t.set("beep.wav", testing::write_wav(1, 33144, std::vector<int16_t>(3314, 1000)));
}

// Starts again from the constant and not from the table's current pack.zon, so a second call drops
// the fields given by the first.
void set_more(MemberTable& t, std::string_view more) {
    t.set_text("pack.zon", with(plain_pack_zon, "// more", more));
}


}
