#pragma once
// Marker tiles for the figure tests, and a reading of a placed picture that names the
// tile in each 8 x 8 cell and how it was flipped.
//
// Marker tile k (1 to 7) has colour 1 in its top-left pixel and k pixels of colour 2 right
// after it in row 0, so a cell of a picture reads back as k and the corner where the
// colour 1 landed: a plain, b mirrored, c upside down, d both. An empty cell reads "..".
#include "import/figures.hpp"
#include "rom_image.hpp"

#include <string>
#include <vector>

namespace vorlanth::import::testing {

// Writes marker tiles 1 to 7 into the sprite pattern table.
void put_marker_tiles(TestRom& rom);

// The cells of picture `number`, one text per row of cells, two characters a cell.
std::vector<std::string> read_cells(const FigureSheet& sheet, uint16_t number);

}
