// The whole synthetic image, preset "image".
//
// World 1: level 1 is the lead-in area and the main area, whose link leads down into the
// bonus room (entered at x 256, inside the bonus room's camera hold) and back; level 2 is
// the castle. World 2: level 1 is the water area with its fish swarm, level 2 the castle
// again (the final world's end scene). The level table's last world runs to entry 36, so
// the entries after world 2's levels are lead-in areas that close no level.
//
// The step presets were each written for one step, and a few of them chose different
// values for bytes that two steps read; the whole image settles each such byte on one
// preset's value.
#include "whole_image.hpp"

#include "areas_preset.hpp"

#include <initializer_list>
#include <string_view>

namespace vorlanth::import::testing {
namespace {

// Takes `count` bytes from `offset` on as the named preset writes them.
void take_from(TestRom& rom, std::string_view preset, size_t offset, size_t count) {
    TestRom other = build_rom({preset});
    settle(rom, offset, std::span<const uint8_t>(other.bytes).subspan(offset, count));
}

uint8_t area_byte(AreaRef ref) { return static_cast<uint8_t>(ref.type << 5 | ref.number); }

void put_image(TestRom& rom) {
    // The rules' values win over the areas' and the figures' (the view offset, the start
    // heights, the points table); the tiles' patterns over the font's digits 1 to 6; the
    // texts' backdrop, warp-zone record and screen palette over the areas'.
    take_from(rom, "params", 4155, 1);
    take_from(rom, "params", 12214, 1);
    take_from(rom, "params", 4396, 8);
    take_from(rom, "params", 1225, 1);
    take_from(rom, "params", 14432, 1);
    take_from(rom, "params", 15411, 1);
    take_from(rom, "tiles", background_patterns + 16, 6 * 16);
    take_from(rom, "texts", 1505, 1);
    take_from(rom, "texts", 2000, 1);
    take_from(rom, "texts", 3324, 35);
    // The last popup is the extra life's: it shows no points.
    const uint8_t no_points = 0;
    settle(rom, 1234, std::span<const uint8_t>(&no_points, 1));
    for (std::string_view preset : {"params", "tiles", "areas", "figures", "texts", "sound"}) apply_preset(rom, preset);

    // Level table: world 1 from entry 0, world 2 from entry 3 to the end.
    put(rom, 7364, {0, 3, 36, 36, 36, 36, 36, 36});
    put(rom, 7372, {area_byte(lead_in_area), area_byte(main_area), area_byte(castle_area), area_byte(water_area),
                    area_byte(castle_area)});
    for (size_t i = 5; i < 36; ++i) put(rom, 7372 + i, area_byte(filler_area));

    // The areas: two header bytes and objects (column in the high nibble, row in the low;
    // bit 7 of the second byte starts the next page; row 13 objects with bit 6 set are the
    // special ones: 0 the exit, 6 a camera stop), then the enemy list.
    put_test_area(rom, lead_in_area, {6 << 3, 0, 0x8D, 0x40}, {});
    put_test_area(rom, main_area, {0x40, 0x01}, {0x5E, area_byte(bonus_area), 0x01});
    put_test_area(rom, bonus_area, {0x00, 0x00, 0x4D, 0xC6}, {0x3E, area_byte(main_area), 0x00});
    put_test_area(rom, castle_area, {0x80, 0x00, 0x0D, 0xC6, 0x0D, 0xC6}, {0x88, 45});
    put_test_area(rom, water_area, {0x40, 0x00}, {0x38, 23});
    put_test_area(rom, filler_area, {6 << 3, 0}, {});

    // End scene: world 2 is the final world; one step is 8 frames.
    put(rom, 1080, image_final_world);
    put(rom, 1048, image_final_world);
    put(rom, 1146, image_final_world);
    put(rom, 1112, 32);
    put(rom, 1089, 5);
    put(rom, 1085, 6);
    put(rom, 1061, 3);
    put(rom, 1093, 5);
    put(rom, 1052, 3);
    put(rom, 1125, 6);
    // Level values: hard from world 2's second level; a midpoint in world 1's first level;
    // the clocks of time codes 1 and 2; life coins in each world's second level; the boss
    // values; the slow share of the fish swarm; the expert run's armored walkers.
    put(rom, 4171, 1);
    put(rom, 4180, 1);
    put(rom, 4557, 0x10);
    put(rom, 4414, {4, 3});
    put(rom, 13076, 2);
    put(rom, 13010, {21, 22});
    put(rom, 20829, 1);
    put(rom, 20833, 0);
    put(rom, 20779, 1);
    put(rom, 22342, {0, 17});
    put(rom, 18112, 64);
    put(rom, 18120, 1);
    put(rom, 16910, 6);
    put(rom, 16919, 2);
}

const PresetRegistration image{"image", put_image};

}
}
