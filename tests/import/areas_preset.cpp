// The synthetic image's area tables, preset "areas" (on top of "area-grid"): where the
// object and enemy lists of each area type begin in the pointer tables, the tables that
// placements, checkpoints, warp zones, links and change frames read, and the palette
// records, start, track and glow of the area files. The areas themselves are put in by
// the tests (put_test_area).
#include "areas_preset.hpp"

namespace vorlanth::import::testing {
namespace {

// A palette write record of all 32 entries: index k + first for entry k.
void put_full_palette(TestRom& rom, size_t at, uint8_t first) {
    put(rom, at, {0x3F, 0x00, 32});
    for (uint8_t k = 0; k < 32; ++k) put(rom, at + 3 + k, static_cast<uint8_t>((first + k) & 0x3F));
}

void put_areas(TestRom& rom) {
    apply_preset(rom, "area-grid");
    // Pointer table indexes of the first area of each type, for objects and for enemies.
    put(rom, 7480, {0, 8, 16, 24});
    put(rom, 7408, {0, 8, 16, 24});
    // Checkpoints: the five places of the page count, and the table of eleven entries
    // (world, page, height): world 0 at pages 4 and 2, world 1 at page 6.
    for (size_t at : {16544, 16552, 16561, 16570, 16579}) put(rom, at, 2);
    put(rom, 16507, {0, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9});
    put(rom, 16518, {4, 2, 6, 0, 0, 0, 0, 0, 0, 0, 0});
    put(rom, 16529, {0xB0, 0x90, 0x70, 0, 0, 0, 0, 0, 0, 0, 0});
    put(rom, 16652, 1);
    // Warp zone: numbers for world 0, other worlds' other types, other worlds' type 1; the
    // page parity; the zones of a screen.
    put(rom, 2050, {4, 3, 2});
    put(rom, 2054, {5, 36, 6});
    put(rom, 2058, {7, 8, 9});
    put(rom, 2000, 0x04);
    put(rom, 24361, 0x50);
    put(rom, 24366, 0xA0);
    // Enemies.
    put(rom, 17243, 0x20);
    put(rom, 17252, 0xF0);
    put(rom, 18555, 8);
    put(rom, 18556, 4);
    put(rom, 18557, 0x10);
    put(rom, 18467, 0x30);
    put(rom, 18478, 0xE0);
    put(rom, 28082, 0x60);
    put(rom, 23592, 0);
    put(rom, 23591, 0x60);
    put(rom, 23478, 0x60);
    put(rom, 23487, 0x60);
    put(rom, 20702, 0xA0);
    put(rom, 17176, 0xB0);
    put(rom, 18263, 2);
    put(rom, 18243, 0x80);
    put(rom, 18249, 0x60);
    // Objects: castle flag height, flag offset and height, current offset.
    put(rom, 6257, 0x70);
    put(rom, 6598, 8);
    put(rom, 6609, 0x90);
    put(rom, 7011, 8);
    // Change frames: the view's offset, the short and the long wait.
    put(rom, 12214, 0x70);
    put(rom, 24083, 30);
    put(rom, 24084, 60);
    // Look sets from world 4 on.
    put(rom, 27175, 4);

    // Colours: the base record of each area type, the backdrop indexes, the palette
    // records of backdrop codes 4 to 7 and of object style 1, the fixed fourth background
    // palettes, the first figure palette and the axe areas' second figure palette.
    const size_t bases[4] = {3252, 3288, 3324, 3360};
    for (uint8_t t = 0; t < 4; ++t) put_full_palette(rom, bases[t], static_cast<uint8_t>(t * 8));
    put(rom, 1503, {0x22, 0x0F, 0x0F, 0x0F, 0x0F, 0x21, 0x0F, 0x0F});
    put(rom, 1499, {0, 1, 2, 18});
    put(rom, 1627, 1);
    const size_t night = reserve(rom, 5);
    put(rom, night, {0x3F, 0x00, 2, 0x0F, 0x30});  // backdrop 0x0F, entry 1 white
    put_pointer(rom, 106, 125, 0, night);
    const size_t mushrooms = reserve(rom, 5);
    put(rom, mushrooms, {0x3F, 0x04, 2, 0x16, 0x27});
    put_pointer(rom, 106, 125, 1, mushrooms);
    put(rom, 125 + 2, 0x00);  // record 2: none
    put(rom, 2529, {0x22, 0x27, 0x18, 0x0F, 0x0F, 0x27, 0x17, 0x1C, 0x0F, 0x30, 0x10, 0x00, 0x0F, 0x27, 0x16, 0x06});
    put(rom, 1511, {0x22, 0x16, 0x27, 0x18});
    put(rom, 3423, {0x0F, 0x30, 0x10, 0x00});
    // Start, glow.
    put(rom, 4390, 40);
    put(rom, 4396, {0x20, 0xB0, 0xB0, 0x50, 0xB0, 0x80, 0xB0, 0xB0});
    put(rom, 2522, 4);
    put(rom, 2515, {0x27, 0x27, 0x27, 0x17, 0x07, 0x17});
    put(rom, 2548, 7);
}

const PresetRegistration areas{"areas", put_areas};

}

void put_test_area(TestRom& rom, AreaRef ref, std::initializer_list<uint8_t> objects,
                   std::initializer_list<uint8_t> enemies) {
    const size_t index = size_t{rom.bytes[7480 + ref.type]} + ref.number;
    const size_t at = reserve(rom, objects.size() + 1);
    put(rom, at, objects);
    put(rom, at + objects.size(), 0xFD);
    put_pointer(rom, 7484, 7518, index, at);
    const size_t enemy_index = size_t{rom.bytes[7408 + ref.type]} + ref.number;
    const size_t enemies_at = reserve(rom, enemies.size() + 1);
    put(rom, enemies_at, enemies);
    put(rom, enemies_at + enemies.size(), 0xFF);
    put_pointer(rom, 7412, 7446, enemy_index, enemies_at);
}

}
