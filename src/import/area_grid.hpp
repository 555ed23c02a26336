#pragma once
// An area of the image as a tile grid. The image stores an area as a two-byte header and
// a list of two-byte area objects (a run of bricks at this column and row, a pipe, a pit,
// a staircase, a castle, a change of scenery); the console game draws its screen from
// that list column by column. The importer does the same once for the whole area, with
// the image's own tile tables, into 13 rows of metatile ids.
#include "base/error.hpp"
#include "import/rom.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorlanth::import {

inline constexpr size_t grid_rows = 13;

// The two header bytes of an area.
struct AreaHeader {
    uint8_t clock_code = 0;     // b0 bits 6-7
    uint8_t start_code = 0;     // b0 bits 3-5; 6 and 7 mark a lead-in area
    uint8_t fill_code = 0;      // b0 bits 0-2 when they are 1 to 3, else 0
    uint8_t backdrop_code = 0;  // b0 bits 0-2 when bit 2 is set, else 0
    uint8_t object_style = 0;   // b1 bits 6-7, 3 counting as 0
    bool alt_style = false;     // b1 bits 6-7 are 3
    uint8_t scenery_code = 0;   // b1 bits 4-5
    uint8_t terrain_code = 0;   // b1 bits 0-3
    bool operator==(const AreaHeader&) const = default;
};

// One area object. It covers the columns `column` to `column` + `length`.
struct AreaObject {
    uint16_t column = 0;
    uint16_t length = 0;
    uint8_t row = 0;   // 0 to 11 a grid row; 12 to 15 special objects
    uint8_t code = 0;  // bits 4-6 the kind, bits 0-3 the size, bits 0-5 the special number, bit 7 the page flag

    uint8_t kind() const { return (code >> 4) & 7; }
    uint8_t size() const { return code & 15; }
    uint8_t special() const { return code & 0x3F; }
    bool operator==(const AreaObject&) const = default;
};

struct DecodedArea {
    AreaHeader header;
    std::vector<AreaObject> objects;  // in image order
};

// The header and object list at `offset`. CannotImport when the list runs out of the image
// or a page goes past 4095.
Result<DecodedArea> decode_area(RomBytes rom, size_t offset);

// The tiles that guarded writes leave alone.
struct GuardTiles {
    uint8_t g0 = 0;  // byte 6010
    uint8_t g1 = 0;  // byte 6058
    uint8_t g3 = 0;  // byte 5335, kept against g4
    uint8_t g4 = 0;  // byte 6073
};
inline constexpr uint8_t guard_g2 = 192;

// Whether a guarded write of `tile` leaves a cell that holds `held` unchanged: a cell
// holding g0 or g1, a cell holding 193 or above, and g3 against g4.
bool keeps_cell(const GuardTiles& guards, uint8_t held, uint8_t tile);

// 13 rows of column_count metatile ids; the cell of row r and column c at r x column_count + c.
struct TileGrid {
    std::vector<uint8_t> cells;
    uint16_t column_count = 0;
    uint8_t start_backdrop_code = 0;  // the backdrop code in effect at the area's start

    uint8_t at(size_t row, size_t column) const { return cells[row * column_count + column]; }
};

// Draws the area. `type` is the area type (0 to 3), `world` the world index. CannotImport
// when the guard test fails or the image's tables are used outside their bounds.
Result<TileGrid> build_area_grid(RomBytes rom, const AreaHeader& header, std::span<const AreaObject> objects,
                                 uint8_t type, uint8_t world);

}
