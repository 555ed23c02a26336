#include "draw/tiles.hpp"

#include "base/invariant.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vorlanth::draw {

namespace {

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
    // The loader checks the palettes of the tiles an area's map holds, not those of the
    // tile a bumped block becomes: a palette the area lacks gives no colours.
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
    std::array<uint32_t, 16> buffer;
    const std::span<const uint32_t> colours = apply_glow(area, palette, frame, buffer);
    if (colours.empty()) return;
    const std::optional<pack::GraphicPlace> place = pack::place_graphic(sheet, graphic);
    if (!place) return;
    const auto sheet_rows = static_cast<int64_t>(place->rows);

    const ClipBox box = clip_box(target);
    const IndexRange cols = visible_range(x, 16, box.left, box.right);
    const IndexRange lines = visible_range(y, std::min<int64_t>(rows, sheet_rows), 0, box.rows);
    if (cols.first == cols.end) return;
    const size_t count = colours.size();
    const bool whole_rows = cols.first == 0 && cols.end == 16;
    for (int64_t i = lines.first; i < lines.end; ++i) {
        const uint8_t* src = place->first + static_cast<uint64_t>(i) * sheet.width;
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
    VORLANTH_ASSERT(column >= 0 && row >= 0 && column < map.columns && row < map.rows);
    const size_t index = static_cast<size_t>(row) * map.columns + static_cast<size_t>(column);
    // A map holds a cell and a mark for each of its rows times columns.
    VORLANTH_ASSERT(index < map.cells.size() && index < map.marks.size());

    // The tile; no tile (0xFFFF) draws no graphic and lends palette 0 to the rest. Tile 0
    // is the empty cell: the backdrop shows, whatever graphic the pack gives it. The loader
    // refuses a cell beyond the tiles, and the engine puts only tiles of the pack in cells.
    const uint16_t cell = map.cells[index];
    VORLANTH_ASSERT(cell == no_tile || cell < pack.tiles.size());
    size_t palette = 0;
    if (cell != no_tile) {
        const pack::Tile& tile = pack.tiles[cell];
        palette = tile.palette;
        if (cell != 0) draw_tile_graphic(target, pack, area, tile.graphic, palette, x, y, 16, frame);
    }

    const uint16_t mark = map.marks[index];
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

namespace {

// Works out `t` from `rows` rows of sheet values (`width` apart) drawn with `colours`:
// false when the colours it would have to keep do not fit.
bool expand_tile(ExpandedTile& t, const uint8_t* first, uint64_t width, uint64_t rows,
                 std::span<const uint32_t> colours) {
    uint8_t largest = 0;
    for (uint64_t i = 0; i < rows; ++i) {
        const uint8_t* src = first + i * width;
        std::copy_n(src, 16, &t.values[16 * i]);
        largest = std::max(largest, *std::max_element(src, src + 16));
    }
    const uint64_t kept = std::min<uint64_t>(colours.size(), uint64_t{largest} + 1);
    if (kept > memo_colours) return false;
    t.rows = rows;
    t.colour_count = colours.size();
    t.kept = static_cast<uint32_t>(kept);
    std::copy_n(colours.begin(), kept, t.kept_colours.begin());

    t.kinds.fill(RowKind::transparent);
    const size_t count = colours.size();
    for (uint64_t i = 0; i < rows; ++i) {
        const uint8_t* src = &t.values[16 * i];
        uint32_t* row_colours = &t.colours[16 * i];
        uint32_t* row_masks = &t.masks[16 * i];
        const RowKind kind = classify_row(src, count);
        t.kinds[i] = kind;
        switch (kind) {
        case RowKind::transparent: break;
        case RowKind::opaque:
            for (int j = 0; j < 16; ++j) row_colours[j] = colours[src[j]];
            break;
        case RowKind::mixed:
            for (int j = 0; j < 16; ++j) {
                const uint8_t v = src[j];
                const bool drawn = v != 0 && v < count;
                row_colours[j] = drawn ? colours[v] : 0;
                row_masks[j] = drawn ? 0xFFFFFFFF : 0;
            }
            break;
        }
    }
    return true;
}

// Whether `t` was worked out from these sheet values and colours.
bool made_from(const ExpandedTile& t, const uint8_t* first, uint64_t width, uint64_t rows,
               std::span<const uint32_t> colours) {
    if (t.rows != rows || t.colour_count != colours.size()) return false;
    for (uint64_t i = 0; i < rows; ++i) {
        if (std::memcmp(first + i * width, &t.values[16 * i], 16) != 0) return false;
    }
    return std::equal(colours.begin(), colours.begin() + t.kept, t.kept_colours.begin());
}

// Graphic `graphic` in palette `palette` from the memo: checked against the sheet and the
// colours once a generation and worked out again when they changed. Null when it is not
// kept (no room left in its set this generation, or colours that do not fit); also when
// it draws nothing at all, which the ordinary way finds as quickly.
const ExpandedTile* find_tile(DrawMemo& memo, const pack::Pack& pack, const pack::Area& area, uint32_t graphic,
                              size_t palette, uint32_t frame) {
    const size_t set = (graphic + 5 * palette) % DrawMemo::tile_sets;
    ExpandedTile* found =
        memo_entry(std::span(memo.tiles).subspan(set * DrawMemo::tile_ways, DrawMemo::tile_ways), memo.generation,
                   [&](const ExpandedTile& t) { return t.graphic == graphic && t.palette == palette; });
    if (found == nullptr || found->checked == memo.generation) return found;

    const pack::Sheet& sheet = pack.tile_sheet;
    std::array<uint32_t, 16> buffer;
    const std::span<const uint32_t> colours = apply_glow(area, palette, frame, buffer);
    const std::optional<pack::GraphicPlace> place = pack::place_graphic(sheet, graphic);
    if (colours.empty() || !place) {
        found->checked = 0;
        return nullptr;
    }
    if (found->checked == 0 || !made_from(*found, place->first, sheet.width, place->rows, colours)) {
        if (!expand_tile(*found, place->first, sheet.width, place->rows, colours)) {
            found->checked = 0;
            return nullptr;
        }
    }
    found->graphic = graphic;
    found->palette = palette;
    found->checked = memo.generation;
    return found;
}

// The top `rows` rows of a tile at `dst` (rows `width` apart), wholly inside the target.
void copy_tile(uint32_t* dst, uint64_t width, const ExpandedTile& t, int rows) {
    for (int i = 0; i < rows; ++i, dst += width) {
        switch (t.kinds[i]) {
        case RowKind::transparent: break;
        case RowKind::opaque: std::memcpy(dst, &t.colours[16 * i], 16 * sizeof(uint32_t)); break;
        case RowKind::mixed: blend_pixels(dst, &t.colours[16 * i], &t.masks[16 * i], 16); break;
        }
    }
}

// A graphic wholly inside the target: from the target's memo when it keeps it.
void draw_whole_graphic(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area, uint32_t graphic,
                        size_t palette, int64_t x, int64_t y, int rows, uint32_t frame) {
    const ExpandedTile* t = target.memo ? find_tile(*target.memo, pack, area, graphic, palette, frame) : nullptr;
    if (t != nullptr)
        copy_tile(target.pixels.data() + static_cast<uint64_t>(y) * target.width + static_cast<uint64_t>(x),
                  target.width, *t, rows);
    else
        draw_tile_graphic(target, pack, area, graphic, palette, x, y, rows, frame);
}

}

void draw_cells(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area, const CellMap& map,
                int64_t first_column, int64_t end_column, int64_t offset_x, int64_t top, uint32_t frame) {
    const ClipBox box = clip_box(target);
    first_column = std::max<int64_t>(first_column, 0);
    end_column = std::min<int64_t>(end_column, map.columns);
    for (int64_t column = first_column; column < end_column; ++column) {
        const int64_t x = 16 * column - offset_x;
        if (x + 16 <= box.left || x >= box.right) continue;  // nothing of it shows
        const bool whole_columns = x >= box.left && x + 16 <= box.right;
        for (int64_t row = 0; row < map.rows; ++row) {
            const int64_t y = top + 16 * row;
            if (y + 16 <= 0 || y >= box.rows) continue;
            const size_t index = static_cast<size_t>(row) * map.columns + static_cast<size_t>(column);
            VORLANTH_ASSERT(index < map.cells.size() && index < map.marks.size());
            const uint16_t cell = map.cells[index];
            VORLANTH_ASSERT(cell == no_tile || cell < pack.tiles.size());
            const uint16_t mark = map.marks[index];
            if ((cell == 0 || cell == no_tile) && mark == 0) continue;  // the backdrop shows
            if (!whole_columns || y < 0 || y + 16 > box.rows) {
                draw_cell(target, pack, area, map, column, row, x, y, frame);
                continue;
            }
            // As draw_cell does it, each graphic from the memo.
            size_t palette = 0;
            if (cell != no_tile) {
                const pack::Tile& tile = pack.tiles[cell];
                palette = tile.palette;
                if (cell != 0) draw_whole_graphic(target, pack, area, tile.graphic, palette, x, y, 16, frame);
            }
            if ((mark & mark_coin_left) != 0 && area.coin_left)
                draw_whole_graphic(target, pack, area, *area.coin_left, mark >> mark_coin_palette_shift, x, y,
                                    16, frame);
            for (int half = 0; half < 2; ++half) {
                const uint16_t state = (mark >> (2 * half)) & mark_half_mask;
                if (state == 0) continue;
                const int64_t half_top = y + 8 * half;
                fill_rect(target, x, half_top, 16, 8, area.backdrop);
                if (state == mark_half_rope && pack.rope_picture)
                    draw_whole_graphic(target, pack, area, *pack.rope_picture, palette, x, half_top, 8, frame);
            }
        }
    }
}

}
