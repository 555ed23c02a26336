// The synthetic image's area drawing tables, preset "area-grid" (on top of "tiles"). The
// tile ids are chosen so that each table entry draws its own id; see area_grid_test.cpp
// for what each object draws with them.
#include "rom_image.hpp"

namespace vorlanth::import::testing {
namespace {

void put_area_grid(TestRom& rom) {
    apply_preset(rom, "tiles");
    // Columns of the start backdrop: 2 x 3 + 2.
    put(rom, 4155, 3);
    // Scenery: the offsets of scenery codes 1 to 3, the scenery bytes, the tile triples.
    put(rom, 4871, {0, 48, 96});
    put(rom, 4874 + 2, 0x51);   // row 5, triple 1, three rows
    put(rom, 4874 + 5, 0x93);   // row 9, triple 3, two rows
    put(rom, 4874 + 7, 0xA2);   // row 10, triple 2, one row
    put(rom, 4874 + 9, 0xB1);   // nothing
    put(rom, 4874 + 48 + 5, 0x41);  // scenery 2, column 5
    put(rom, 5018, {0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98});
    // Fill patterns of fill codes 1 to 3.
    put(rom, 5054, {0, 13, 26});
    put(rom, 5057 + 12, 0x99);
    put(rom, 5057 + 13, 0x9A);
    put(rom, 5057 + 25, 0x9B);
    put(rom, 5057 + 26 + 6, 0x9C);
    // Terrain: tiles by area type, the world with its own tile, the alternative style's
    // tile; patterns of terrain codes 0 to 3; the low rows of type 2 areas.
    put(rom, 5096, {0xA0, 0xA1, 0xA2, 0xA3});
    put(rom, 5254, 3);
    put(rom, 5258, 0xA4);
    put(rom, 5271, 0xA5);
    put(rom, 5100, {0x00, 0x00, 0x00, 0x18, 0x01, 0x1F, 0x00, 0x08});
    put(rom, 5331, 11);
    put(rom, 5335, 0xA6);
    // Rows 0 to 11.
    put(rom, 6280, 0x0A);
    put(rom, 6003, 0x10);
    put(rom, 6020, 0x11);
    put(rom, 6010, 0x12);
    put(rom, 6015, 0x13);
    put(rom, 6039, 0x14);
    put(rom, 6044, 0x15);
    put(rom, 6058, 0x16);
    put(rom, 6068, 0x17);
    put(rom, 6073, 0x18);
    put(rom, 6783, 0x19);
    put(rom, 6792, 0x1A);
    put(rom, 6801, 0x1B);
    put(rom, 6709, {0x85, 0x86, 0x87, 0x88});        // stone by type
    put(rom, 6713, {0x80, 0x81, 0x82, 0x83, 0x84});  // block by type, then the alternative style's
    put(rom, 6654, {0x1C, 0x1D, 0x1E, 0x1F});
    put(rom, 6383, {0x54, 0x55, 0x56, 0x57, 0x58, 0x59});
    put(rom, 6474, 1);
    // Row 12.
    put(rom, 6989, {0x20, 0x21, 0x22, 0x23});
    put(rom, 7050, 8);
    put(rom, 6087, {0x61, 0x62, 0x63});
    put(rom, 6538, 10);
    put(rom, 6541, 13);
    put(rom, 6544, 12);
    put(rom, 6552, 0x64);
    put(rom, 6560, 0x65);
    put(rom, 6507, 0x66);
    put(rom, 6512, 11);
    put(rom, 6514, 1);
    put(rom, 6516, 0x69);
    put(rom, 6521, 12);
    put(rom, 6524, 13);
    put(rom, 6532, 192);
    // Row 13: the exit's length, height and cleared rows; hanging scenery; the flag pole;
    // axe, chain and bridge rows; the bridge's length.
    put(rom, 6291, 3);
    put(rom, 6296, 5);
    put(rom, 6303, 2);
    put(rom, 6319, {0x30, 0x31, 0x32, 0x00, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39});
    put(rom, 6580, 1);
    put(rom, 6582, 8);
    put(rom, 6589, 0x89);
    put(rom, 6667, {6, 7, 8});
    put(rom, 6674, 3);
    // Row 15.
    put(rom, 6650, 0x6A);
    put(rom, 6634, 9);
    put(rom, 6638, 0x6B);
    put(rom, 6648, 2);
    put(rom, 6172, 4);
    for (uint8_t i = 0; i < 55; ++i) put(rom, 6111 + size_t{i}, static_cast<uint8_t>(0x80 + i));
    put(rom, 6220, 2);
    put(rom, 6228, 0);
    put(rom, 6837, {8, 7, 6, 5, 4, 3, 2, 1, 0});       // staircase heights
    put(rom, 6846, {4, 5, 6, 7, 8, 9, 10, 11, 12});    // staircase top rows
    put(rom, 6879, 0x0B);
    put(rom, 6332, 3);
    put(rom, 6568, 3);
    put(rom, 6570, 0x0C);
    // The places that name the guard tiles again.
    put(rom, 7062, 0x12);
    put(rom, 7066, 0x16);
    put(rom, 7070, 192);
    put(rom, 7074, 192);
    put(rom, 7078, 0xA6);
    put(rom, 7082, 0x18);
}

const PresetRegistration area_grid{"area-grid", put_area_grid};

}
}
