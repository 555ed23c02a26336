#include "draw/tiles.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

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

namespace {

// A tile graphic in one palette's colours, worked out once: the kind of each row, and
// per pixel of a row that is not transparent its colour, and for a mixed row a mask of
// all ones where it is drawn (colour and mask 0 where the cover shows). The pixels are
// left unset until expand_tile writes them: they are 2 KB a graphic.
struct ExpandedTile {
    uint32_t graphic;
    size_t palette;
    std::array<RowKind, 16> kinds;
    alignas(16) std::array<uint32_t, 256> colours;
    alignas(16) std::array<uint32_t, 256> masks;
};

// The graphics expanded so far in one draw_cells call; a graphic that finds no room is
// drawn the ordinary way.
struct TileCache {
    static constexpr size_t capacity = 32;
    std::array<ExpandedTile, capacity> tiles;
    size_t count = 0;
};

void expand_tile(const pack::Pack& pack, const pack::Area& area, uint32_t graphic, size_t palette, uint32_t frame,
                 ExpandedTile& out) {
    out.graphic = graphic;
    out.palette = palette;
    out.kinds.fill(RowKind::transparent);
    const pack::Sheet& sheet = pack.tile_sheet;
    std::array<uint32_t, 16> buffer;
    const std::span<const uint32_t> colours = apply_glow(area, palette, frame, buffer);
    if (colours.empty()) return;
    const std::optional<pack::GraphicPlace> place = pack::place_graphic(sheet, graphic);
    if (!place) return;
    const size_t count = colours.size();
    for (uint64_t i = 0; i < place->rows; ++i) {
        const uint8_t* src = place->first + i * sheet.width;
        uint32_t* row_colours = &out.colours[16 * i];
        uint32_t* row_masks = &out.masks[16 * i];
        const RowKind kind = classify_row(src, count);
        out.kinds[i] = kind;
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
}

const ExpandedTile* find_tile(TileCache& cache, const pack::Pack& pack, const pack::Area& area, uint32_t graphic,
                              size_t palette, uint32_t frame) {
    for (size_t k = 0; k < cache.count; ++k) {
        const ExpandedTile& t = cache.tiles[k];
        if (t.graphic == graphic && t.palette == palette) return &t;
    }
    if (cache.count == cache.capacity) return nullptr;
    ExpandedTile& t = cache.tiles[cache.count++];
    expand_tile(pack, area, graphic, palette, frame, t);
    return &t;
}

// Four pixels at a time (the compiler's vector type: one SSE register on x86-64).
using Pixels4 = uint32_t __attribute__((vector_size(16)));

// dst = (dst & ~mask) | colour for the 16 pixels of a row.
void blend_row(uint32_t* dst, const uint32_t* colours, const uint32_t* masks) {
    for (int j = 0; j < 16; j += 4) {
        Pixels4 d, c, m;
        std::memcpy(&d, dst + j, sizeof d);
        std::memcpy(&c, colours + j, sizeof c);
        std::memcpy(&m, masks + j, sizeof m);
        d = (d & ~m) | c;
        std::memcpy(dst + j, &d, sizeof d);
    }
}

// The top `rows` rows of a tile at `dst` (rows `width` apart), wholly inside the target.
void copy_tile(uint32_t* dst, uint64_t width, const ExpandedTile& t, int rows) {
    for (int i = 0; i < rows; ++i, dst += width) {
        switch (t.kinds[i]) {
        case RowKind::transparent: break;
        case RowKind::opaque: std::memcpy(dst, &t.colours[16 * i], 16 * sizeof(uint32_t)); break;
        case RowKind::mixed: blend_row(dst, &t.colours[16 * i], &t.masks[16 * i]); break;
        }
    }
}

void draw_graphic_cached(TileCache& cache, const DrawTarget& target, const pack::Pack& pack, const pack::Area& area,
                         uint32_t graphic, size_t palette, int64_t x, int64_t y, int rows, uint32_t frame) {
    if (const ExpandedTile* t = find_tile(cache, pack, area, graphic, palette, frame))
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
    TileCache cache;
    for (int64_t column = first_column; column < end_column; ++column) {
        const int64_t x = 16 * column - offset_x;
        if (x + 16 <= box.left || x >= box.right) continue;  // nothing of it shows
        const bool whole_columns = x >= box.left && x + 16 <= box.right;
        for (int64_t row = 0; row < map.rows; ++row) {
            const int64_t y = top + 16 * row;
            if (y + 16 <= 0 || y >= box.rows) continue;
            const size_t index = static_cast<size_t>(row) * map.columns + static_cast<size_t>(column);
            if (index >= map.cells.size()) continue;
            const uint16_t cell = map.cells[index];
            const uint16_t mark = index < map.marks.size() ? map.marks[index] : 0;
            if ((cell == 0 || cell == no_tile) && mark == 0) continue;  // the backdrop shows
            if (!whole_columns || y < 0 || y + 16 > box.rows) {
                draw_cell(target, pack, area, map, column, row, x, y, frame);
                continue;
            }
            // As draw_cell does it, each graphic from the cache.
            size_t palette = 0;
            if (cell != no_tile && cell < pack.tiles.size()) {
                const pack::Tile& tile = pack.tiles[cell];
                palette = tile.palette;
                if (cell != 0) draw_graphic_cached(cache, target, pack, area, tile.graphic, palette, x, y, 16, frame);
            }
            if ((mark & mark_coin_left) != 0 && area.coin_left)
                draw_graphic_cached(cache, target, pack, area, *area.coin_left, mark >> mark_coin_palette_shift, x, y,
                                    16, frame);
            for (int half = 0; half < 2; ++half) {
                const uint16_t state = (mark >> (2 * half)) & mark_half_mask;
                if (state == 0) continue;
                const int64_t half_top = y + 8 * half;
                fill_rect(target, x, half_top, 16, 8, area.backdrop);
                if (state == mark_half_rope && pack.rope_picture)
                    draw_graphic_cached(cache, target, pack, area, *pack.rope_picture, palette, x, half_top, 8, frame);
            }
        }
    }
}

}
