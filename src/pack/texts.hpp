#pragma once
// texts.zon: everything the game writes with its 8 x 8 font. The font (a sheet of glyphs
// and the characters they show), the status line, the screens between stretches of play,
// the texts and number places of a warp zone, and the end messages that levels show.
//
// Positions are text cells of 8 x 8 pixels; texts are UTF-8 (held to that by the font
// checks); a character is a code point; palette numbers index the current area's palettes.
#include "base/error.hpp"
#include "base/shapes.hpp"
#include "pack/area.hpp"
#include "pack/members.hpp"
#include "pack/pack_zon.hpp"
#include "base/problem.hpp"
#include "pack/sheet.hpp"
#include "zon/schema.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::pack {

struct Font {
    std::string sheet;   // member name of the font sheet; its 8 x 8 cells are the glyphs
    std::string chars;   // the characters the glyphs show, in glyph order (UTF-8)
    uint32_t sign = 0;   // drawn in the sign colours wherever it occurs
    bool operator==(const Font&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Font& r) {
    v.required("sheet", r.sheet);
    v.required("chars", r.chars);
    v.required("sign", r.sign, zon::u21);
}

// One placed text: each character takes the next cell to the right.
struct TextLine {
    uint8_t x = 0;
    uint8_t y = 0;
    std::string text;
    bool operator==(const TextLine&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, TextLine& r) {
    v.required("x", r.x);
    v.required("y", r.y);
    v.required("text", r.text);
}

// One placed number: the lowest `digits` decimal digits, with leading zeros.
struct TextNumber {
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t digits = 1;
    bool operator==(const TextNumber&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, TextNumber& r) {
    v.required("x", r.x);
    v.required("y", r.y);
    v.field("digits", r.digits);
}

// The mark drawn on the lives screen for ten lives or more.
struct TextMark {
    uint8_t x = 0;
    uint8_t y = 0;
    uint32_t mark = 0;   // the character drawn
    bool sign = false;   // drawn in the sign colours
    bool operator==(const TextMark&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, TextMark& r) {
    v.required("x", r.x);
    v.required("y", r.y);
    v.required("mark", r.mark, zon::u21);
    v.required("sign", r.sign);
}

struct StatusLayout {
    std::vector<TextLine> lines;
    uint8_t palette = 0;        // also the warp zone's texts and numbers
    uint8_t sign_palette = 0;   // the sign character here and in the warp zone
    TextNumber score;
    TextNumber coins;
    TextNumber world;
    TextNumber level;
    TextNumber time;
    bool operator==(const StatusLayout&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, StatusLayout& r) {
    v.required("lines", r.lines);
    v.required("palette", r.palette);
    v.required("sign_palette", r.sign_palette);
    v.required("score", r.score);
    v.required("coins", r.coins);
    v.required("world", r.world);
    v.required("level", r.level);
    v.required("time", r.time);
}

// The screen shown before a level.
struct LivesScreen {
    std::vector<TextLine> lines;
    TextNumber lives;
    std::optional<TextMark> ten;   // with a mark, lives are drawn modulo 10 and the mark from 10 on
    TextNumber world;
    TextNumber level;
    Point figure;                  // pixel position of the player's figure
    bool operator==(const LivesScreen&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LivesScreen& r) {
    v.required("lines", r.lines);
    v.required("lives", r.lives);
    v.field("ten", r.ten);
    v.required("world", r.world);
    v.required("level", r.level);
    v.required("figure", r.figure);
}

struct Screens {
    uint32_t backdrop = 0;            // 0xRRGGBB behind every screen
    std::vector<uint32_t> text;       // colours of the text glyphs
    std::vector<uint32_t> sign;       // colours of the sign character
    LivesScreen lives;
    std::vector<TextLine> time_up;
    std::vector<TextLine> game_over;
    bool operator==(const Screens&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Screens& r) {
    v.required("backdrop", r.backdrop);
    v.required("text", r.text);
    v.required("sign", r.sign);
    v.required("lives", r.lives);
    v.required("time_up", r.time_up);
    v.required("game_over", r.game_over);
}

struct TextWarpZone {
    std::vector<TextLine> lines;          // fixed texts of a warp zone
    std::array<TextNumber, 3> numbers{};  // places of the area's three warp-zone numbers
    bool operator==(const TextWarpZone&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, TextWarpZone& r) {
    v.required("lines", r.lines);
    v.required("numbers", r.numbers);
}

// One end message: the lines a level's end room shows.
using TextMessage = std::vector<TextLine>;

struct Texts {
    Font font;
    StatusLayout status;
    Screens screens;
    TextWarpZone warp_zone;
    std::vector<TextMessage> messages;   // named by index by the levels' end-message lines
    uint8_t message_palette = 0;
    bool operator==(const Texts&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Texts& r) {
    v.required("font", r.font);
    v.required("status", r.status);
    v.required("screens", r.screens);
    v.required("warp_zone", r.warp_zone);
    v.required("messages", r.messages);
    v.required("message_palette", r.message_palette);
}

// The palette number that the texts use: the largest of the status line's two and the
// end messages'. Every area must have it.
uint8_t texts_palette(const Texts& texts);

// Reads texts.zon from its text; a ZON problem is stored as
// "<file>: <line>:<col>: error: <message>\n" and gives BadPack.
Result<Texts> read_texts(std::string_view file, std::string_view text, Problem& problem);

// The texts held to their font sheet (font checks) and to the pack read before them: every
// end-message line of `levels` names a message, and every area has the texts' palette.
// `area_files` are the areas' member names in the order of `areas`.
Status check_texts(std::string_view file, const Texts& texts, const Sheet& font_sheet,
                   std::span<const Level> levels, std::span<const std::string> area_files,
                   std::span<const Area> areas, Problem& problem);

// What the texts step gives the pack: the texts with their font sheet, or, for a pack
// whose pack.zon names no texts, no texts and an empty font sheet (no pixels, 0 x 0).
struct PackTexts {
    std::optional<Texts> texts;
    Sheet font_sheet;
};

// The texts step of a load: the member named by `record.texts` (plain name, read), its font
// sheet (plain name, loaded), then check_texts against the levels of `record` and `areas`
// (the areas read before, in the order of `record.areas`). Without `record.texts` nothing
// is read or checked. BadPack with the problem in the source's slot.
Result<PackTexts> load_texts(const PackSource& source, const PackRecord& record, std::span<const Area> areas);

}
