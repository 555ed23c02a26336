/*
 * Draws the status line in one of two styles and picks the two colours that tell the players
 * apart. The classic style first gathers the cells of all words and numbers, then draws each item
 * at a shift worked out from that whole list, so that neighbours move together in a wide frame.
 * The modern style needs no list: it places its numbers from the left edge, the middle and the
 * right edge. Both leave glyphs and clipping to the text and target functions.
 */
#include "draw/status.hpp"

#include "base/invariant.hpp"
#include "base/utf8.hpp"
#include "draw/text.hpp"

#include <algorithm>
#include <array>

namespace vorlanth::draw {

namespace {

constexpr size_t max_status_spans = 64;
// Measured from left edge to left edge: squares 4 pixels wide leave 2 pixels between them.
constexpr uint32_t square_player_two_gap = 6;

// The spans of the classic status: every word of every line, then the five numbers, at
// most 64 in all.
struct SpanList {
    std::array<CellSpan, max_status_spans> spans{};
    size_t count = 0;
    // A span that no longer fits is left out; its item is still drawn but does not widen the
    // groups of others.
    void add(CellSpan span) {
        if (count < spans.size()) spans[count++] = span;
    }
    // The view points into this list and must not outlive it.
    std::span<const CellSpan> used() const { return {spans.data(), count}; }
};

// Calls each(first_byte, end_byte, first_column, end_column) for every run of non-space
// characters of a line. Nothing for a text that is not valid UTF-8.
template <class F>
void for_each_word(std::string_view text, F&& each) {
    // The whole text is checked before the first call, so a text broken near its end gives no
    // words at all. It also means that no length below is 0, which would keep the loop from
    // ending.
    uint32_t code = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = decode_utf8_at(text, i, code);
        if (n == 0) return;
        i += n;
    }
    // Bytes and columns are counted apart, since a character may take several bytes but fills one
    // column. In "é 12" the second word has bytes 3 to 5 but columns 2 to 4.
    int64_t column = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            ++column;
            continue;
        }
        const size_t word_begin = i;
        const int64_t word_column = column;
        while (i < text.size() && text[i] != ' ') {
            i += decode_utf8_at(text, i, code);
            ++column;
        }
        each(word_begin, i, word_column, column);
    }
}

// Leading zeros count too: x 3 with 6 digits covers the cells [3, 9).
CellSpan span_of(const pack::TextNumber& n) { return {n.x, int64_t{n.x} + n.digits}; }

void draw_classic(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
                  std::span<const uint32_t> sign_palette, const StatusValues& values) {
    const pack::StatusLayout& status = pack.texts->status;
    const pack::Font& font = pack.texts->font;
    const int64_t extra = static_cast<int64_t>(target.width) - 256;
    const std::array<const pack::TextNumber*, 5> numbers{&status.score, &status.coins, &status.world,
                                                         &status.level, &status.time};

    // The list must be complete before anything is drawn, because an item's shift can depend on
    // spans that come after it.
    SpanList list;
    for (const pack::TextLine& line : status.lines) {
        for_each_word(line.text, [&](size_t, size_t, int64_t first, int64_t end) {
            list.add({line.x + first, line.x + end});
        });
    }
    // The time is listed even when no clock is shown, so the other items stay put when it is
    // missing.
    for (const pack::TextNumber* n : numbers) list.add(span_of(*n));

    for (const pack::TextLine& line : status.lines) {
        const std::string_view text = line.text;
        for_each_word(text, [&](size_t begin, size_t end, int64_t first, int64_t last) {
            // One shift for the whole word, in pixels, while the spans count cells of 8 pixels.
            const int64_t shift = shift_status_item(list.used(), {line.x + first, line.x + last}, extra);
            int64_t x = 8 * (line.x + first) + shift;
            uint32_t code = 0;
            // x moves on even when the font lacks the character, which leaves a blank cell.
            for (size_t i = begin; i < end; x += 8) {
                i += decode_utf8_at(text, i, code);
                if (const auto glyph = find_glyph(font, code))
                    draw_glyph(target, pack, code == font.sign ? sign_palette : palette, *glyph, x, 8 * int64_t{line.y});
            }
        });
    }

    auto number = [&](const pack::TextNumber& n, uint32_t value) {
        draw_number(target, pack, palette, n, value, shift_status_item(list.used(), span_of(n), extra));
    };
    number(status.score, values.score);
    number(status.coins, values.coins);
    number(status.world, values.world);
    number(status.level, values.level);
    if (values.clock) number(status.time, *values.clock);

    if (values.colours) {
        // The squares go 2 pixels above the topmost row, or 2 pixels below the lowest when row 0
        // is in use. With top 1, y is 2 and the square ends just before pixel row 6; with top 0
        // and bottom 2, y is 26, while the text ends before 24.
        int64_t top = 255, bottom = 0;
        for (const pack::TextLine& line : status.lines) {
            top = std::min<int64_t>(top, line.y);
            bottom = std::max<int64_t>(bottom, line.y);
        }
        for (const pack::TextNumber* n : numbers) {
            top = std::min<int64_t>(top, n->y);
            bottom = std::max<int64_t>(bottom, n->y);
        }
        const int64_t y = top == 0 ? 8 * bottom + 10 : 8 * top - 6;
        // The squares take the score's shift, so they stay aligned with its first digit.
        const int64_t x = 8 * int64_t{status.score.x} + shift_status_item(list.used(), span_of(status.score), extra);
        fill_rect(target, x, y, 4, 4, values.colours->first);
        fill_rect(target, x + square_player_two_gap, y, 4, 4, values.colours->second);
    }
}

void draw_modern(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
                 std::span<const uint32_t> sign_palette, const StatusValues& values) {
    const pack::StatusLayout& status = pack.texts->status;
    const int64_t width = static_cast<int64_t>(target.width);
    if (values.colours) {
        fill_rect(target, 4, 10, 4, 4, values.colours->first);
        fill_rect(target, 10, 10, 4, 4, values.colours->second);
    }
    // Six score digits from x 16 end at 64, which puts the sign at 80 and the coins at 88.
    const int64_t end = draw_shadowed_number(target, pack, palette, values.score, status.score.digits, 16);
    draw_shadowed_character(target, pack, sign_palette, pack.texts->font.sign, end + 16);
    draw_shadowed_number(target, pack, palette, values.coins, status.coins.digits, end + 24);

    const uint32_t world_digits = count_digits(values.world);
    const uint32_t level_digits = count_digits(values.level);
    // World, dash and level are centred as one piece. In a frame 256 wide, world 1 and level 12
    // take 4 cells, so x is 112, the dash 120 and the level 128.
    const int64_t n = world_digits + 1 + level_digits;
    const int64_t x = (width - 8 * n) >> 1;  // rounded towards minus infinity
    const int64_t dash = draw_shadowed_number(target, pack, palette, values.world, world_digits, x);
    draw_shadowed_character(target, pack, palette, '-', dash);
    draw_shadowed_number(target, pack, palette, values.level, level_digits, dash + 8);

    if (values.clock)
        draw_shadowed_number(target, pack, palette, *values.clock, status.time.digits,
                             width - 16 - 8 * int64_t{status.time.digits});
}

}

// Items of one group arrive at the same bounds and so at the same shift. For a lone item [3, 9)
// and 144 extra pixels, 3 cells are free on the left and 23 on the right: 144 * 3 / 26 gives 16. A
// group starting at column 0 stays there, and one ending at 32 moves by the full extra.
int64_t shift_status_item(std::span<const CellSpan> spans, CellSpan item, int64_t extra) {
    if (extra <= 0) return 0;
    int64_t b = item.first, c = item.end;
    // Passes repeat because a widened group may now touch a span that was passed over before.
    // Bounds only grow, and only to those of listed spans, so this ends.
    for (bool widened = true; widened;) {
        widened = false;
        for (const CellSpan& s : spans) {
            // One free cell between two spans still counts as touching: [3, 9) joins [10, 12) but
            // not [11, 12).
            const bool touches = s.first <= c + 1 && s.end >= b - 1;
            if (touches && (s.first < b || s.end > c)) {
                b = std::min(b, s.first);
                c = std::max(c, s.end);
                widened = true;
            }
        }
    }
    const int64_t left = std::max<int64_t>(b, 0);
    const int64_t right = std::max<int64_t>(32 - c, 0);
    // A group filling all 32 columns has no free cells to share out, so it is centred; this also
    // keeps the division below from dividing by 0.
    if (left + right == 0) return extra / 2;
    return extra * left / (left + right);
}

void draw_status_bar(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
                     std::span<const uint32_t> sign_palette, const StatusValues& values, StatusStyle style) {
    if (!pack.texts) return;
    if (style == StatusStyle::classic) draw_classic(target, pack, palette, sign_palette, values);
    else draw_modern(target, pack, palette, sign_palette, values);
}

std::optional<std::pair<uint32_t, uint32_t>> find_figure_colours(uint8_t player_count, const pack::Pack& pack,
                                                                  const pack::Area& area) {
    if (player_count != 2 || !pack.looks) return std::nullopt;
    const pack::Looks& looks = *pack.looks;
    const pack::Pose* stand = pack::get_pose(looks, pack::PoseId::player_small_stand, area.look_set);
    if (stand == nullptr || stand->pictures.empty()) return std::nullopt;
    // The loader checks every pose's pictures, and that every area has the figure palettes
    // the pictures use.
    VORLANTH_ASSERT(stand->pictures[0] < looks.pictures.size());
    const pack::Picture& picture = looks.pictures[stand->pictures[0]];
    VORLANTH_ASSERT(picture.palette < area.figure_palettes.size());
    const pack::Palette& one = area.figure_palettes[picture.palette];
    // Player two's own palette applies only to a picture that uses the player palette; with any
    // other, both players share one.
    const pack::Palette& two = picture.palette == looks.player_palette && !looks.player_two_palettes.small.empty()
                                   ? looks.player_two_palettes.small
                                   : one;

    std::array<uint64_t, 256> pixels{}, differing{};
    const pack::Sheet& sheet = pack.figure_sheet;
    // Held to the sheet, so a picture reaching past its edge is counted only as far as the sheet
    // goes.
    const uint32_t right = std::min<uint32_t>(uint32_t{picture.x} + picture.w, sheet.width);
    const uint32_t bottom = std::min<uint32_t>(uint32_t{picture.y} + picture.h, sheet.height);
    for (uint32_t y = picture.y; y < bottom; ++y) {
        for (uint32_t x = picture.x; x < right; ++x) {
            const uint8_t v = sheet.at(x, y);
            // The value must exist in both palettes, because both are read for the result.
            if (v == 0 || v >= one.size() || v >= two.size()) continue;
            ++pixels[v];
            if (one[v] != two[v]) ++differing[v];
        }
    }
    size_t best = 0;
    for (size_t v = 1; v < pixels.size(); ++v) {
        // A value whose colours differ beats one whose colours match, however many pixels that
        // has: 20 differing pixels win over 50 equal ones. Among values alike in this the larger
        // count wins, and on a full tie the lower value stays.
        if (differing[v] > differing[best] || (differing[v] == differing[best] && pixels[v] > pixels[best])) best = v;
    }
    // Value 0 is never counted, so best is still 0 here only when no pixel was.
    if (pixels[best] == 0) return std::nullopt;
    return std::pair{one[best], two[best]};
}

}
