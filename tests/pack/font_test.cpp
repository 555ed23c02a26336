/*
 * Checks which fonts a pack's texts are allowed to have, along with the UTF-8 decoding and
 * encoding that the check's messages and coverage depend on. The font tests start from a set of
 * texts that passes, change it, and send it through one helper that runs check_font and returns
 * the problem text, empty when the font is accepted. Expected strings therefore stand for the
 * whole outcome, including which of several problems is found first. The sheet matters here for
 * its size alone, since its pixels are all zero.
 */
#include "pack/font.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth::pack {
namespace {

Sheet font_sheet(uint32_t w, uint32_t h) {
    Sheet s;
    s.width = w;
    s.height = h;
    // The cast widens the product before multiplying, so it is not computed in 32 bits.
    s.pixels.assign(static_cast<size_t>(w) * h, 0);
    return s;
}

TextLine line(std::string text) { return TextLine{1, 1, std::move(text)}; }

// Texts like the built-in pack's: 45 characters, every text covered.
Texts plain_texts() {
    Texts t;
    t.font.sheet = "font.png";
    t.font.chars = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-.!'+@%$";
    t.font.sign = '$';
    t.status.lines = {line("%"), line("$"), line(".")};
    t.screens.lives.lines = {line("."), line("@")};
    t.screens.time_up = {line("OUT OF TIME")};
    t.screens.game_over = {line("NO LIVES LEFT")};
    t.messages = {{line("THE KEEP FALLS SILENT")}};
    return t;
}

// Returns the problem text, with an empty string for a pass, and ties the two ways of reporting
// together: the problem must be set exactly when the status is an error, and that error must be
// BadPack. The default sheet has room for 48 glyphs, three more than the plain texts have
// characters.
std::string check(const Texts& t, const Sheet& sheet = font_sheet(128, 24)) {
    Problem problem;
    Status s = check_font("texts.zon", t, sheet, problem);
    EXPECT_EQ(s.has_value(), !problem.set);
    if (!s) {
        EXPECT_EQ(s.error(), Error::BadPack);
    }
    return problem.text;
}

TEST(Utf8, DecodesStrictlyAfterRfc3629) {
    struct Case {
        const char* what;
        std::string bytes;
        // Empty input decodes to an empty list, which must stay distinct from nullopt, the answer
        // for malformed bytes.
        std::optional<std::vector<uint32_t>> codes;
    };
    // The refused forms sit just past a limit. C1 BF would give 0x7F, which fits one byte; F0 8F
    // BF BF would give 0xFFFF, which fits three; ED A0 80 would give the surrogate D800; F4 90 80
    // 80 would give 0x110000. In the last case the literal is split because a hex escape takes in
    // all hex digits that follow, and A is one.
    const Case cases[] = {
        {"empty", "", std::vector<uint32_t>{}},
        {"ascii", "A$", std::vector<uint32_t>{'A', '$'}},
        {"two bytes", "\xC3\xA9", std::vector<uint32_t>{0xE9}},
        {"three bytes", "\xE2\x82\xAC", std::vector<uint32_t>{0x20AC}},
        {"replacement character", "\xEF\xBF\xBD", std::vector<uint32_t>{0xFFFD}},
        {"four bytes, the last code", "\xF4\x8F\xBF\xBF", std::vector<uint32_t>{0x10FFFF}},
        {"lone FF", "\xFF", std::nullopt},
        {"overlong two bytes", "\xC0\x80", std::nullopt},
        {"overlong C1", "\xC1\xBF", std::nullopt},
        {"overlong three bytes", "\xE0\x80\x80", std::nullopt},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", std::nullopt},
        {"surrogate", "\xED\xA0\x80", std::nullopt},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"F5", "\xF5\x80\x80\x80", std::nullopt},
        {"cut short", "A\xE2\x82", std::nullopt},
        {"lone continuation", "\x80", std::nullopt},
        {"continuation missing", "\xC3" "A", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode_utf8(c.bytes), c.codes);
    }
}

TEST(Utf8, EncodesAndReplacesCodesWithoutAForm) {
    EXPECT_EQ(encode_utf8('A'), "A");
    EXPECT_EQ(encode_utf8(0xE9), "\xC3\xA9");
    EXPECT_EQ(encode_utf8(0x20AC), "\xE2\x82\xAC");
    EXPECT_EQ(encode_utf8(0x1F600), "\xF0\x9F\x98\x80");
    // Surrogates and codes above 0x10FFFF have no UTF-8 form and come out as U+FFFD, so a problem
    // text that quotes such a code is still valid UTF-8.
    EXPECT_EQ(encode_utf8(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(encode_utf8(0x110000), "\xEF\xBF\xBD");
}

TEST(FontChecks, PlainTextsPass) { EXPECT_EQ(check(plain_texts()), ""); }

// Glyphs are whole 8 by 8 cells, and a partial cell at the edge is dropped: 128 x 24 gives 16 * 3
// = 48, 127 x 24 gives 15 * 3 = 45, and a side of 7 gives none.
TEST(FontChecks, GlyphCount) {
    EXPECT_EQ(glyph_count(font_sheet(128, 24)), 48u);
    EXPECT_EQ(glyph_count(font_sheet(127, 24)), 45u);
    EXPECT_EQ(glyph_count(font_sheet(7, 24)), 0u);
    EXPECT_EQ(glyph_count(font_sheet(128, 7)), 0u);
}

TEST(FontChecks, CharactersAgainstGlyphs) {
    Texts t = plain_texts();
    t.font.chars += "abc";  // 48 characters: as many as glyphs
    EXPECT_EQ(check(t), "");
    // A sheet may have spare glyphs but not too few, so the 49th character is the first to fail.
    t.font.chars += "d";
    EXPECT_EQ(check(t), "texts.zon: 49 characters, 48 glyphs");
    EXPECT_EQ(check(plain_texts(), font_sheet(127, 24)), "");  // 45 on 45
    Texts one_more = plain_texts();
    one_more.font.chars += "x";
    EXPECT_EQ(check(one_more, font_sheet(127, 24)), "texts.zon: 46 characters, 45 glyphs");
}

TEST(FontChecks, CharactersAreCodePointsNotBytes) {
    Texts t = plain_texts();
    // Three two-byte characters and one of four bytes: 49 code points would be 53 bytes.
    t.font.chars += "\xC3\xA9\xC3\xA8\xE2\x82\xAC";
    // 48 code points in 52 bytes: a count of bytes would refuse this font.
    EXPECT_EQ(check(t), "");
    t.font.chars += "\xF0\x9F\x98\x80";
    EXPECT_EQ(check(t), "texts.zon: 49 characters, 48 glyphs");
    // A text of those characters is covered by them.
    Texts u = plain_texts();
    u.font.chars += "\xC3\xA9";
    u.messages[0].push_back(line("\xC3\xA9T\xC3\xA9"));
    EXPECT_EQ(check(u), "");
}

TEST(FontChecks, CharsMustBeUtf8) {
    Texts t = plain_texts();
    // FF cannot occur anywhere in UTF-8, so one such byte spoils the whole string.
    t.font.chars += "\xFF";
    EXPECT_EQ(check(t), "texts.zon: the font's characters are not UTF-8");
    // Before the count: a too long and broken `chars` is reported as broken.
    t.font.chars += std::string(60, 'x');
    EXPECT_EQ(check(t), "texts.zon: the font's characters are not UTF-8");
}

// Only the first uncovered character is reported, so the order of the search shows in the message.
// The ordering cases break two places at once and expect the earlier one, often changing the later
// place first so that the order of the edits cannot decide the result.
TEST(FontChecks, CoverageSearchOrder) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*change)(Texts&);
        const char* problem;
    };
    const Case cases[] = {
        {"status line before a message",
         [](Texts& t) {
             // Takes away the character that the first status line consists of, while the new
             // message lacks its question mark.
             t.font.chars.erase(t.font.chars.find('%'), 1);
             t.messages.push_back({line("WHY?")});
         },
         "texts.zon: the font has no '%'"},
        {"message alone", [](Texts& t) { t.messages.push_back({line("WHY?")}); }, "texts.zon: the font has no '?'"},
        {"lives screen before time up",
         [](Texts& t) {
             t.screens.time_up = {line("TIME<")};
             t.screens.lives.lines.push_back(line("x"));
         },
         "texts.zon: the font has no 'x'"},
        {"time up before game over",
         [](Texts& t) {
             t.screens.game_over = {line("g")};
             t.screens.time_up = {line("t")};
         },
         "texts.zon: the font has no 't'"},
        {"game over before warp zone",
         [](Texts& t) {
             // The plain font has capitals but no small letters, so a single small letter is
             // enough to make a text uncovered.
             t.warp_zone.lines = {line("w")};
             t.screens.game_over = {line("g")};
         },
         "texts.zon: the font has no 'g'"},
        {"warp zone before messages",
         [](Texts& t) {
             t.messages = {{line("m")}};
             t.warp_zone.lines = {line("w")};
         },
         "texts.zon: the font has no 'w'"},
        {"messages in order", [](Texts& t) { t.messages = {{line("OK")}, {line("a"), line("b")}, {line("c")}}; },
         "texts.zon: the font has no 'a'"},
        {"texts before digits",
         [](Texts& t) {
             t.font.chars.erase(t.font.chars.find('3'), 1);
             t.messages = {{line("q")}};
         },
         "texts.zon: the font has no 'q'"},
        {"a digit", [](Texts& t) { t.font.chars.erase(t.font.chars.find('3'), 1); }, "texts.zon: the font has no '3'"},
        {"the ten mark when present", [](Texts& t) { t.screens.lives.ten = TextMark{1, 2, '*', false}; },
         "texts.zon: the font has no '*'"},
        {"the ten mark when covered", [](Texts& t) { t.screens.lives.ten = TextMark{1, 2, '+', true}; }, ""},
        {"a ten mark without a UTF-8 form", [](Texts& t) { t.screens.lives.ten = TextMark{1, 2, 0xD800, true}; },
         "texts.zon: the font has no '\xEF\xBF\xBD'"},
        {"the sign need not be in the font",
         [](Texts& t) {
             // The dollar sign stays among the characters, so the status line that uses it is
             // still covered.
             t.font.sign = '#';
         },
         ""},
        {"a character outside the ASCII range", [](Texts& t) { t.messages = {{line("\xC3\xA9")}}; },
         "texts.zon: the font has no '\xC3\xA9'"},
        {"an invalid byte, even with U+FFFD in the font",
         [](Texts& t) {
             t.font.chars = "0123456789\xEF\xBF\xBD";
             // The plain lines use characters this short font lacks and would be reported first,
             // so they are cleared.
             t.status.lines = {};
             t.screens.lives.lines = {};
             t.screens.time_up = {};
             // The 0 is covered, so the search reaches the bad byte. It is reported as U+FFFD but
             // must not be matched with the U+FFFD in the font.
             t.screens.game_over = {line("0\xFF")};
             t.messages = {};
         },
         "texts.zon: the font has no '\xEF\xBF\xBD'"},
        {"U+FFFD written properly is covered by U+FFFD",
         [](Texts& t) {
             t.font.chars = "0123456789\xEF\xBF\xBD";
             t.status.lines = {};
             t.screens.lives.lines = {};
             t.screens.time_up = {line("\xEF\xBF\xBD")};
             t.screens.game_over = {};
             t.messages = {};
         },
         ""},
        {"no characters at all: the first text's first character",
         [](Texts& t) {
             t.font.chars = "";
             // An empty line has no character to look up, so the search goes on to the lives
             // screen, whose first line is a full stop.
             t.status.lines = {line("")};
         },
         "texts.zon: the font has no '.'"},
        {"no characters and no texts: the digit 0",
         [](Texts& t) {
             // The digits are required even when no text uses them, and 0 is the first one looked
             // for.
             t.font.chars = "";
             t.status.lines = {};
             t.screens.lives.lines = {};
             t.screens.time_up = {};
             t.screens.game_over = {};
             t.messages = {{line("")}};
         },
         "texts.zon: the font has no '0'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh texts for each case, so one change cannot leak into the next.
        Texts t = plain_texts();
        c.change(t);
        EXPECT_EQ(check(t), c.problem);
    }
}

TEST(FontChecks, NoGlyphs) {
    Texts t = plain_texts();
    EXPECT_EQ(check(t, font_sheet(7, 24)), "texts.zon: 45 characters, 0 glyphs");
    // No characters on no glyphs passes the count, 0 against 0, so the failure now comes from the
    // coverage search.
    t.font.chars = "";
    t.status.lines = {line("$")};
    EXPECT_EQ(check(t, font_sheet(7, 24)), "texts.zon: the font has no '$'");
}

}
}
