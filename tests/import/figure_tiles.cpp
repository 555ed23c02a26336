/*
 * Draws tiles whose top row tells their number and their flip, and reads a placed picture back
 * from the sheet as one such number and corner for each cell.
 */
#include "figure_tiles.hpp"

namespace vorlanth::import::testing {

void put_marker_tiles(TestRom& rom) {
    for (uint8_t k = 1; k <= 7; ++k) {
        // k = 3 gives "12220000". The 1, k twos and 7 - k zeros fill 8 pixels, so k cannot exceed
        // 7.
        std::string top = "1" + std::string(k, '2') + std::string(7 - k, '0');
        put_pattern(rom, sprite_patterns, k,
                    {top, "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000"});
    }
}

std::vector<std::string> read_cells(const FigureSheet& sheet, uint16_t number) {
    const pack::Picture& p = sheet.pictures.at(number);
    auto at = [&](size_t x, size_t y) { return sheet.pixels.at((size_t{p.y} + y) * figure_sheet_width + p.x + x); };
    std::vector<std::string> rows;
    for (size_t cy = 0; cy < p.h / 8u; ++cy) {
        std::string row;
        for (size_t cx = 0; cx < p.w / 8u; ++cx) {
            int twos = 0;
            char corner = '.';
            for (size_t y = 0; y < 8; ++y) {
                for (size_t x = 0; x < 8; ++x) {
                    const uint8_t v = at(cx * 8 + x, cy * 8 + y);
                    if (v == 2) ++twos;
                    // Flips move the 1 only between corners, so x = 7 and y = 0 gives b.
                    if (v == 1) corner = static_cast<char>('a' + (x == 7 ? 1 : 0) + (y == 7 ? 2 : 0));
                }
            }
            row += twos == 0 ? '.' : static_cast<char>('0' + twos);
            row += corner;
        }
        rows.push_back(row);
    }
    return rows;
}

}
