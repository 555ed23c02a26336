#pragma once
// The status line in its two styles: classic (the pack's layout on a 32-column grid,
// stretched over a wide frame) and modern (one row of shadowed numbers); and the colour
// squares that tell two players apart.
#include "draw/target.hpp"
#include "pack/pack.hpp"
#include "play/settings.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace vorlanth::draw {

struct StatusValues {
    uint32_t score = 0;
    uint32_t coins = 0;
    std::optional<uint32_t> clock{};                         // absent: no time shown
    std::optional<std::pair<uint32_t, uint32_t>> colours{}; // players one and two (two players only)
    uint16_t world = 0;
    uint16_t level = 0;
};

// A run of text cells [first, end) on the status grid.
struct CellSpan {
    int64_t first = 0;
    int64_t end = 0;
};

// How far (pixels) an item of the classic status moves right in a frame `extra` pixels
// wider than 256: its group (the item with every span that touches it, widened until
// nothing more joins) keeps its share of free cells left and right.
int64_t shift_status_item(std::span<const CellSpan> spans, CellSpan item, int64_t extra);

// Draws the status line on a full-frame target.
void draw_status_bar(const DrawTarget& target, const pack::Pack& pack, std::span<const uint32_t> palette,
                     std::span<const uint32_t> sign_palette, const StatusValues& values, StatusStyle style);

// The colours of player one and player two for the colour squares: none unless there are
// two players, the pack has looks and player_small_stand has a picture whose colours
// differ between the two players.
std::optional<std::pair<uint32_t, uint32_t>> find_figure_colours(uint8_t player_count, const pack::Pack& pack,
                                                                  const pack::Area& area);

}
