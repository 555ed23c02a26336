// Glyphs, texts and numbers of the font.
#include "draw/fixture.hpp"
#include "draw/text.hpp"

#include <gtest/gtest.h>

#include <array>

namespace vorlanth::testing {
namespace {

// Glyph pixels are palette indices: 0 is transparent and 1 is the lit colour. Two different lit
// colours let the tests tell which palette a character was drawn in.
const std::array<uint32_t, 2> text_palette{0, text_colour};
const std::array<uint32_t, 2> sign_palette{0, sign_colour};

TEST(DrawText, OneCellPerCharacterWithTheSignInItsOwnColours) {
    const pack::Pack pack = make_pack();
    Canvas canvas(256);
    // Cells are 8 pixels wide and high and the offset is added in pixels: x = 2 * 8 + 4 = 20, y =
    // 1 * 8 + 2 = 10.
    draw::draw_text(canvas.target(), pack, text_palette, sign_palette, pack::TextLine{.x = 2, .y = 1, .text = "A1 $?B"}, 4, 2);
    // '?' is not in the font: its cell stays empty and B keeps its column.
    EXPECT_EQ(read_glyphs(canvas, 20, 10, 3), "A1.");
    EXPECT_EQ(read_glyph(canvas, 20 + 3 * 8, 10, sign_colour), '$');
    EXPECT_EQ(read_glyphs(canvas, 20 + 4 * 8, 10, 2), ".B");
}

TEST(DrawText, NothingForATextThatIsNotUtf8OrAPackWithoutTexts) {
    pack::Pack pack = make_pack();
    Canvas canvas(256);
    // 0xC3 opens a two-byte character that never ends. The whole text is refused, so the valid A
    // and B before it are not drawn either.
    draw::draw_text(canvas.target(), pack, text_palette, sign_palette, pack::TextLine{.text = "AB\xC3"}, 0, 0);
    EXPECT_EQ(canvas.count(0), canvas.pixels.size());
    pack.texts.reset();
    draw::draw_text(canvas.target(), pack, text_palette, sign_palette, pack::TextLine{.text = "AB"}, 0, 0);
    EXPECT_EQ(canvas.count(0), canvas.pixels.size());
}

TEST(DrawGlyph, SkipsValuesThePaletteDoesNotHold) {
    const pack::Pack pack = make_pack();
    Canvas canvas(256);
    const std::array<uint32_t, 1> short_palette{0};
    // The glyph's lit pixel has value 1, one past the end of this palette, and must be skipped
    // without reading there.
    draw::draw_glyph(canvas.target(), pack, short_palette, 3, 0, 0);
    EXPECT_EQ(canvas.count(0), canvas.pixels.size());
}

TEST(DrawNumber, WritesExactlyItsDigits) {
    const struct Case {
        uint32_t value;
        uint8_t digits;
        const char* shown;
    } cases[] = {
        {1234, 3, "234."},  // the higher digits are dropped
        {7, 3, "007."},     // missing ones are leading zeros
        {0, 1, "0..."},
        {4294967295u, 4, "7295"},
        {55, 0, "...."},    // no digits: nothing
    };
    const pack::Pack pack = make_pack();
    for (const Case& c : cases) {
        Canvas canvas(256);
        draw::draw_number(canvas.target(), pack, text_palette, pack::TextNumber{.x = 1, .y = 2, .digits = c.digits}, c.value, 3);
        // Four cells are read even for shorter numbers, so a digit too many would show in place of
        // a dot.
        EXPECT_EQ(read_glyphs(canvas, 8 + 3, 16, 4), c.shown) << c.value;
    }
}

TEST(DrawNumber, AMissingDigitEndsThePlainNumberButOnlySkipsAShadowedDigit) {
    pack::Pack pack = make_pack();
    // The font without 5: its glyphs keep their places, '5' is gone from chars.
    pack.texts->font.chars = "01234X6789-$ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    Canvas plain(256);
    // The plain number is written from its last digit: 4 and 0 appear, the missing 5 stops it, and
    // the 1 is never reached.
    draw::draw_number(plain.target(), pack, text_palette, pack::TextNumber{.x = 0, .y = 0, .digits = 4}, 1504, 0);
    EXPECT_EQ(read_glyphs(plain, 0, 0, 4), "..04");

    Canvas shadowed(256);
    // The result is the x where the number ends, 16 + 4 * 8 = 48; the missing digit still takes up
    // its cell.
    EXPECT_EQ(draw::draw_shadowed_number(shadowed.target(), pack, text_palette, 1504, 4, 16), 48);
    EXPECT_EQ(read_glyphs(shadowed, 16, 8, 4), "1.04");
}

TEST(DrawShadowedNumber, DrawsEachDigitOverABlackCopyOnePixelRightAndDown) {
    const pack::Pack pack = make_pack();
    // On a canvas of 0s the black shadow could not be told from an untouched pixel.
    Canvas canvas(256, 0x505050);
    draw::draw_shadowed_number(canvas.target(), pack, text_palette, 9, 1, 40);
    // Glyph 9 lights (1, 1) of its cell: the digit at (41, 9), its shadow at (42, 10).
    EXPECT_EQ(canvas.at(41, 9), text_colour);
    EXPECT_EQ(canvas.at(42, 10), 0u);
    EXPECT_EQ(canvas.count(0x505050), canvas.pixels.size() - 2);
}

TEST(CutToCharacters, NeverCutsACharacterInTwo) {
    // The limit counts bytes, and a cut inside a character moves back to its start. The literal is
    // split before "B" because B is a hex digit and would otherwise join the \xAC escape.
    const struct Case {
        std::string text;
        size_t limit;
        std::string kept;
    } cases[] = {
        {"ABC", 64, "ABC"},
        {"ABCDE", 3, "ABC"},
        {"AB\xC3\xA9", 3, "AB"},             // é would be cut after its first byte
        {"AB\xC3\xA9", 4, "AB\xC3\xA9"},
        {"A\xE2\x82\xAC" "B", 3, "A"},       // € is three bytes
        {"A\xE2\x82\xAC" "B", 4, "A\xE2\x82\xAC"},
    };
    for (const Case& c : cases) EXPECT_EQ(draw::cut_to_characters(c.text, c.limit), c.kept) << c.text << " " << c.limit;
}

}
}
