#include "draw/tiles.hpp"

#include <algorithm>
#include <cstring>

namespace vorlanth::draw {

namespace {

enum class RowKind { transparent, opaque, mixed };

// Whether the 16 values of a graphic row are all 0, all drawn with `count` colours (none
// 0, each below count), or neither; eight at a time, with the usual byte-wise tricks.
RowKind classify_row(const uint8_t* src, size_t count) {
    constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    uint64_t a = 0, b = 0;
    std::memcpy(&a, src, 8);
    std::memcpy(&b, src + 8, 8);
    if ((a | b) == 0) return RowKind::transparent;
    const auto has_zero = [](uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    if (has_zero(a) || has_zero(b)) return RowKind::mixed;
    if (count > 255) return RowKind::opaque;
    if (count > 128) {
        // Values of 128 and more: test them one by one.
        for (int j = 0; j < 16; ++j)
            if (src[j] >= count) return RowKind::mixed;
        return RowKind::opaque;
    }
    // Every byte below count (at most 128): adding 128 - count sets no high bit.
    const uint64_t lift = (128 - count) * ones;
    return (((a + lift) | a | (b + lift) | b) & highs) == 0 ? RowKind::opaque : RowKind::mixed;
}

}

std::span<const uint32_t> apply_glow(const pack::Area& area, size_t palette, uint32_t frame,
                                     std::array<uint32_t, 16>& buffer) {
    if (palette >= area.palettes.size()) return {};
    const pack::Palette& colours = area.palettes[palette];
    const auto& glow = area.glow;
    if (!glow || glow->palette != palette || glow->colours.empty() || glow->step == 0) return colours;
    const size_t n = std::min(colours.size(), buffer.size());
    std::copy_n(colours.begin(), n, buffer.begin());
    if (glow->colour < n) buffer[glow->colour] = glow->colours[(frame / glow->step) % glow->colours.size()];
    return std::span<const uint32_t>(buffer.data(), n);
}

void draw_tile_graphic(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area,
                       uint32_t graphic, size_t palette, int64_t x, int64_t y, int rows, uint32_t frame) {
    const pack::Sheet& sheet = pack.tile_sheet;
    if (sheet.width < 16) return;
    std::array<uint32_t, 16> buffer;
    const std::span<const uint32_t> colours = apply_glow(area, palette, frame, buffer);
    if (colours.empty()) return;

    const uint32_t per_row = sheet.width / 16;
    const uint64_t sheet_x = static_cast<uint64_t>(graphic % per_row) * 16;
    const uint64_t sheet_y = static_cast<uint64_t>(graphic / per_row) * 16;
    if (sheet_y >= sheet.height) return;
    const int64_t sheet_rows = static_cast<int64_t>(std::min<uint64_t>(sheet.height - sheet_y, 16));

    const ClipBox box = clip_box(target);
    const IndexRange cols = visible_range(x, 16, box.left, box.right);
    const IndexRange lines = visible_range(y, std::min<int64_t>(rows, sheet_rows), 0, box.rows);
    if (cols.first == cols.end) return;
    const size_t count = colours.size();
    const bool whole_rows = cols.first == 0 && cols.end == 16;
    for (int64_t i = lines.first; i < lines.end; ++i) {
        const uint8_t* src = sheet.pixels.data() + (sheet_y + static_cast<uint64_t>(i)) * sheet.width + sheet_x;
        uint32_t* row = target.pixels.data() + static_cast<uint64_t>(y + i) * target.width;
        if (whole_rows) {
            // Most rows are all transparent or all drawn: those need no test per pixel.
            switch (classify_row(src, count)) {
            case RowKind::transparent: continue;
            case RowKind::opaque: {
                uint32_t* dst = row + x;  // the whole row is inside the frame
                for (int j = 0; j < 16; ++j) dst[j] = colours[src[j]];
                continue;
            }
            case RowKind::mixed: {
                // Without a branch per pixel: a transparent pixel writes back what it covers.
                uint32_t* dst = row + x;
                for (int j = 0; j < 16; ++j) {
                    const uint8_t v = src[j];
                    const bool drawn = v != 0 && v < count;
                    const uint32_t colour = colours[drawn ? v : 0];
                    dst[j] = drawn ? colour : dst[j];
                }
                continue;
            }
            }
        }
        for (int64_t j = cols.first; j < cols.end; ++j) {
            const uint8_t v = src[j];
            if (v != 0 && v < count) row[x + j] = colours[v];
        }
    }
}

void draw_cell(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area, const CellMap& map,
               int64_t column, int64_t row, int64_t x, int64_t y, uint32_t frame) {
    if (column < 0 || row < 0 || column >= map.columns || row >= map.rows) return;
    const size_t index = static_cast<size_t>(row) * map.columns + static_cast<size_t>(column);
    if (index >= map.cells.size()) return;

    // The tile; no tile (0xFFFF) draws no graphic and lends palette 0 to the rest. Tile 0
    // is the empty cell: the backdrop shows, whatever graphic the pack gives it.
    const uint16_t cell = map.cells[index];
    size_t palette = 0;
    if (cell != no_tile && cell < pack.tiles.size()) {
        const pack::Tile& tile = pack.tiles[cell];
        palette = tile.palette;
        if (cell != 0) draw_tile_graphic(target, pack, area, tile.graphic, palette, x, y, 16, frame);
    }

    const uint16_t mark = index < map.marks.size() ? map.marks[index] : 0;
    if ((mark & mark_coin_left) != 0 && area.coin_left)
        draw_tile_graphic(target, pack, area, *area.coin_left, mark >> mark_coin_palette_shift, x, y, 16, frame);
    for (int half = 0; half < 2; ++half) {
        const uint16_t state = (mark >> (2 * half)) & mark_half_mask;
        if (state == 0) continue;
        const int64_t top = y + 8 * half;
        fill_rect(target, x, top, 16, 8, area.backdrop);
        if (state == mark_half_rope && pack.rope_picture)
            draw_tile_graphic(target, pack, area, *pack.rope_picture, palette, x, top, 8, frame);
    }
}

}
