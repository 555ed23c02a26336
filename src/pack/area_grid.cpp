/*
 * Turns an area's text rows into a grid of tile numbers and refuses the first cell that names a
 * missing tile, palette or colour. find_tile_max_colours reduces each tile's graphic to its
 * largest pixel value, and decode_area_grid takes that list, so checking a cell compares numbers
 * and reads no pixels. The size limits are tested before the grid is allocated.
 */
#include "pack/area_grid.hpp"

#include "pack/area_text.hpp"

#include <algorithm>

namespace vorlanth::pack {

uint8_t find_cell_max_colour(const Sheet& sheet, uint16_t graphic, uint32_t rows) {
    const std::optional<GraphicPlace> place = place_graphic(sheet, graphic);
    if (!place) return 0;
    uint8_t largest = 0;
    for (uint64_t y = 0; y < rows && y < place->rows; ++y) {
        // Sheet rows lie sheet.width pixels apart, though only 16 pixels of each belong to this
        // cell.
        const uint8_t* row = place->first + y * sheet.width;
        largest = std::max(largest, *std::max_element(row, row + 16));
    }
    return largest;
}

std::vector<uint8_t> find_tile_max_colours(const Sheet& sheet, std::span<const Tile> tiles) {
    std::vector<uint8_t> colours;
    colours.reserve(tiles.size());
    // One entry is pushed per tile, in order, so the index of an entry is the tile number.
    for (const Tile& t : tiles) colours.push_back(find_graphic_max_colour(sheet, t.graphic));
    return colours;
}

namespace {

// The value of a hexadecimal digit, or -1 for any other byte.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}

Result<AreaGrid> decode_area_grid(std::string_view file, const Area& area, std::span<const Tile> tiles,
                                  std::span<const uint8_t> max_colours, Problem& problem) {
    const auto& rows = area.rows;
    if (rows.empty()) return report(problem, join_text(file, ": no rows"));
    const uint64_t length = rows[0].size();
    // Testing row 0 is enough, because the loop below holds the other rows to the same length. An
    // empty row 0 passes with zero columns; check_area_rules refuses such an area, since no start
    // X fits a width of 0.
    if (length % 2 != 0) return report(problem, join_text(file, ": row 0 has half a cell"));
    const uint64_t row_count = rows.size();
    if (row_count > max_area_rows)
        return report(problem, join_text(file, ": ", row_count, " rows, more than 65535"));
    const uint64_t column_count = length / 2;
    if (column_count > max_area_columns)
        return report(problem, join_text(file, ": ", column_count, " columns, more than 65535"));
    // Both counts are below 2^16 here, so their product cannot overflow.
    const uint64_t cell_count = row_count * column_count;
    if (cell_count > max_area_cells)
        return report(problem, join_text(file, ": ", cell_count, " cells, more than 65536"));

    AreaGrid grid;
    grid.cells.resize(cell_count);  // once, at its final size
    grid.row_count = static_cast<uint16_t>(row_count);
    grid.column_count = static_cast<uint16_t>(column_count);

    uint16_t* cell = grid.cells.data();
    for (uint64_t r = 0; r < row_count; ++r) {
        const std::string& row = rows[r];
        // Must come before the digits are read: it keeps row[2 * c + 1] inside the string and the
        // cell pointer inside the grid.
        if (row.size() != length)
            return report(problem, join_text(file, ": row ", r, " is not as long as row 0"));
        for (uint64_t c = 0; c < column_count; ++c) {
            const int high = hex_value(row[2 * c]);
            const int low = hex_value(row[2 * c + 1]);
            if (high < 0 || low < 0)
                return report(problem, join_text(file, ": row ", r, " column ", c, ": not two hex digits"));
            // "1F" gives 16 * 1 + 15 = 31; two digits reach 255 at most, so rows cannot name a
            // higher tile.
            const unsigned t = static_cast<unsigned>(16 * high + low);
            if (t >= tiles.size())
                return report(problem, join_text(file, ": row ", r, " column ", c, ": no tile ", t));
            // Tile 0 must exist but is exempt from the palette and colour checks.
            if (t != 0) {
                const uint8_t p = tiles[t].palette;
                if (p >= area.palettes.size())
                    return report(problem, join_text(file, ": row ", r, " column ", c, ": tile ", t,
                                                     " uses palette ", p, ", the area has ",
                                                     area.palettes.size()));
                const uint8_t k = t < max_colours.size() ? max_colours[t] : 0;
                const size_t n = area.palettes[p].size();
                // k is an index, so a largest colour of 3 needs a palette of at least 4 entries;
                // an empty palette fails even for k = 0.
                if (k >= n)
                    return report(problem, join_text(file, ": row ", r, " column ", c, ": tile ", t,
                                                     " uses colour ", k, ", palette ", p, " has ", n));
            }
            *cell++ = static_cast<uint16_t>(t);
        }
    }
    return grid;
}

}
