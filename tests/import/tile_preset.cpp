#include "rom_image.hpp"
#include "tile_preset.hpp"

namespace vorlanth::import::testing {
namespace {

void put_tiles(TestRom& rom) {
    for (uint8_t p = 1; p < tile_patterns.size(); ++p) put_pattern(rom, background_patterns, p, tile_patterns[p]);
    // Per group: the first id that is not empty, the first climbable id, the first id that
    // is no brick.
    put(rom, 5396, {0x03, 0x40, 0x80, 0xC0});
    put(rom, 24486, {0x26, 0x6C, 0x8A, 0xC6});
    put(rom, 24475, {0x05, 0x42, 0x80, 0xC0});
    // Question blocks, hidden blocks (the second conditional), the ten giving bricks.
    put(rom, 15864, {0xC0, 0xC1, 0x50, 0x51, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E});
    put(rom, 6575, 0x6C);
    put(rom, 6584, 0x6D);
    put(rom, 6919, 0x67);
    put(rom, 6924, 0x68);
    // The used block, named three times; the bumped block and the vine.
    put(rom, 15665, 0xC4);
    put(rom, 15695, 0xC4);
    put(rom, 6703, 0xC4);
    put(rom, 15706, 0xC4);
    put(rom, 14788, 0x26);
    // Marks.
    put(rom, 6670, {0x5D, 0x5E, 0x5F});
    put(rom, 6381, {0x52, 0x53});
    put(rom, 6330, 0x5A);
    put(rom, 6285, 0x5B);
    put(rom, 6266, 0x5C);
    // Metatile graphics: the empty metatile is the blank pattern four times.
    put(rom, 2848, {blank_pattern, blank_pattern, blank_pattern, blank_pattern});
    put(rom, 21768, blank_pattern);
    put(rom, 21817, blank_pattern);
    put(rom, 2848 + 4 * 0x05, {1, 2, 3, 4});
    put(rom, 2848 + 4 * 0x26, {4, 4, 4, 4});
    put(rom, 3004 + 4 * (0x6D - 0x40), {1, 3, 2, 4});
    put(rom, 3188 + 4 * (0x89 - 0x80), {2, 2, 2, 2});
    put(rom, 3228 + 4 * (0xC5 - 0xC0), {3, 1, 1, 3});
    // The coin pictures (entries 2 and 3 of the table at 2633, row by row) and the rope.
    put(rom, 2656, 2);
    put(rom, 2663, 3);
    put(rom, 2633 + 4 * 2, {1, 2, 3, 4});
    put(rom, 2633 + 4 * 3, {4, 3, 2, 1});
    put(rom, 21755, 5);
    put(rom, 21804, 5);
    put(rom, 21760, 6);
    put(rom, 21809, 6);
}

const PresetRegistration tiles{"tiles", put_tiles};

}
}
