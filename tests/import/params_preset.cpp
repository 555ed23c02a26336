// The synthetic image's rules of play: every byte that read_rom_params reads, with values
// that pass the image's shape tests and give a record that the parameter checker and the
// structural rules accept. Neighbouring fields get different values, so that a swapped or
// mistyped offset shows as a wrong field.
#include "rom_image.hpp"

#include <cstddef>
#include <cstdint>

namespace vorlanth::import::testing {
namespace {

void put_player(TestRom& rom) {
    put(rom, 280, 3);  // T = 4
    put(rom, 13395, {40, 24, 16, 12});                 // run, walk, water walk, auto walk limits
    put(rom, 13399, {228, 152, 200});                  // run, walk, fast walk accelerations
    put(rom, 13624, 25);
    put(rom, 13665, 26);
    put(rom, 13733, 29);
    put(rom, 13767, 11);
    put(rom, 13674, 11);
    put(rom, 13489, 21);
    put(rom, 15710, 17);
    put(rom, 24439, 5);
    put(rom, 13321, 6);
    put(rom, 13146, 9);
    for (uint8_t i = 0; i < 4; ++i) put(rom, 13519 + 5 * i, static_cast<uint8_t>(20 + 16 * i));
    // Jump speeds: high bytes (five bands, stroke, current stroke), then low bytes. No rise
    // faster than 8 pixels a frame, the player's head reach.
    put(rom, 13364, {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27});        // held gravities
    put(rom, 13371, {0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77});        // fall gravities
    put(rom, 13378, {0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xFE, 0xFD});        // speed high bytes
    put(rom, 13385, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70});        // speed low bytes
    put(rom, 16239, 4);
    put(rom, 13234, 9);
    put(rom, 23811, 1);
    put(rom, 15904, 0xFB);
    put(rom, 13403, {0xFF, 0x00});  // climb_up and climb_down high bytes
    put(rom, 13406, {0x80, 0x60});  // ... low bytes
    put(rom, 13591, 48);
    put(rom, 12556, 0xE0);
    put(rom, 12421, 0x50);
    put(rom, 24209, 0x60);
    put(rom, 12766, 0x31);
    put(rom, 25564, 6);
    put(rom, 25571, 10);
    put(rom, 25578, 20);
    put(rom, 23882, 3);
    put(rom, 24437, 7);
    put(rom, 24129, 10);
    put(rom, 24133, 13);
    put(rom, 24118, 14);
    put(rom, 13271, {15, 18});
    put(rom, 24234, 19);

    // The point table: foot inset a = 3, side inset b = 2, side spacing e = 4.
    const uint8_t a = 3, b = 2, e = 4;
    for (size_t o : {25536, 25543, 25550}) put(rom, o, 8);
    for (size_t o : {25565, 25566, 25572, 25573, 25579, 25580}) put(rom, o, 32);
    put(rom, 25537, a);
    put(rom, 25539, b);
    put(rom, 25567, e);
    for (size_t o : {25544, 25551}) put(rom, o, a);
    for (size_t o : {25538, 25545, 25552}) put(rom, o, 15 - a);
    for (size_t o : {25540, 25546, 25547, 25553, 25554}) put(rom, o, b);
    for (size_t o : {25541, 25542, 25548, 25549, 25555, 25556}) put(rom, o, 15 - b);
    for (size_t o : {25569, 25574, 25576}) put(rom, o, e);
    for (size_t o : {25568, 25570, 25575, 25577, 25582, 25584}) put(rom, o, 32 - e);
    for (size_t o : {25581, 25583}) put(rom, o, e + 16);

    // The box table: twelve boxes x0, y0, x1, y1.
    for (uint8_t k = 0; k < 12; ++k)
        put(rom, 25101 + 4 * size_t{k},
            {static_cast<uint8_t>(k + 1), static_cast<uint8_t>(20 + k), static_cast<uint8_t>(2 * k + 12),
             static_cast<uint8_t>(3 * k + 30)});
}

void put_camera_blocks_items(TestRom& rom) {
    put(rom, 12214, 80);
    put(rom, 12238, 112);
    put(rom, 12365, 200);
    put(rom, 12357, 8);

    put(rom, 15804, 0xFD);
    put(rom, 16311, 0x50);
    put(rom, 16304, 5);
    put(rom, 16086, 6);
    put(rom, 15682, 33);
    put(rom, 15996, 0xFA);
    put(rom, 15969, 0xFC);
    put(rom, 15992, 9);
    put(rom, 15959, 0xFE);
    put(rom, 15395, 100);
    put(rom, 15411, 2);
    put(rom, 15908, 5);
    put(rom, 15217, 4);
    put(rom, 15229, 0xFB);
    put(rom, 15327, 0x30);
    put(rom, 15331, 3);
    put(rom, 15347, 2);
    put(rom, 15311, 7);

    put(rom, 15558, 3);
    put(rom, 15568, 12);
    put(rom, 15589, 9);
    put(rom, 15572, 10);
    put(rom, 24658, 0xFA);
    put(rom, 24665, 0xFE);
    put(rom, 24975, 0xFB);
    put(rom, 16291, 0x40);
    put(rom, 16293, 7);
    put(rom, 24958, 40);
    put(rom, 24956, 36);
    put(rom, 25557, {1, 5, 11});
    put(rom, 25585, {30, 22, 26});
    put(rom, 24701, 5);
    put(rom, 22548, 4);
    put(rom, 23077, 48);
    put(rom, 1347, 3);
    put(rom, 1263, 18);
}

void put_power_enemies(TestRom& rom) {
    put(rom, 12878, 0xC0);
    put(rom, 12945, 0xE0);
    put(rom, 12893, 0xF0);
    put(rom, 12925, 0xD8);
    put(rom, 22858, 8);
    put(rom, 22567, 35);
    put(rom, 27940, 17);
    put(rom, 22894, 0xFC);
    put(rom, 13264, 0x28);
    put(rom, 12684, 1);
    put(rom, 12693, 2);
    put(rom, 12727, 3);
    put(rom, 13897, 1);
    put(rom, 13994, 4);
    put(rom, 13975, 64);
    put(rom, 14020, 3);
    put(rom, 14036, 0x50);
    put(rom, 14040, 4);
    put(rom, 25073, 0xFD);
    put(rom, 25562, 6);
    put(rom, 25590, 13);

    put(rom, 16244, 0x60);
    put(rom, 16265, 5);
    put(rom, 16273, 2);
    put(rom, 17180, {0xF8, 0xF4});
    put(rom, 24772, 0x08);
    put(rom, 18406, 0xF6);
    put(rom, 18912, {0, 0xF0, 0, 0x10, 0x08});  // 18913 + 18915 = 256; 18916 wake speed
    put(rom, 18918, 0x0C);
    put(rom, 22623, 0x30);
    put(rom, 22625, {0x14, 0xEC});
    put(rom, 19286, 3);
    put(rom, 23042, 0xFC);
    put(rom, 22975, 0xFE);
    put(rom, 24994, 0xFD);
    put(rom, 24527, 0x0A);
    put(rom, 16761, 0x30);
    put(rom, 18297, 24);
    put(rom, 27571, 2);
    put(rom, 24943, 8);
    put(rom, 22809, 10);
    put(rom, 19260, 0x03);
    put(rom, 19274, 0xFD);
    put(rom, 21474, 0x21);
    put(rom, 18343, 0x18);
    put(rom, 23010, {0x40, 0x20});  // shell rest, expert shell rest
    put(rom, 24737, 0x40);
    put(rom, 19196, 0x3C);
    put(rom, 27126, 0x10);
    put(rom, 19264, 0x7F);
    put(rom, 19270, 0x40);
    put(rom, 21526, 0x31);
    put(rom, 18328, 1);
    put(rom, 22174, 0x10);
    put(rom, 22176, 0x48);
    put(rom, 22190, 0xA0);
    put(rom, 22475, 1);
    put(rom, 22469, 6);
    put(rom, 22461, 2);
    put(rom, 22901, {8, 7, 9});  // stomp points of bullets, lobbers, drifters
    put(rom, 24615, 3);
    put(rom, 22774, 5);
    put(rom, 22783, 3);
    put(rom, 22690, {3, 5, 10});
    put(rom, 22802, 15);
    put(rom, 22920, 6);
    put(rom, 22924, 14);
    put(rom, 22928, 6);
    put(rom, 22932, 6);
    put(rom, 22937, 12);
    put(rom, 22942, 6);
    put(rom, 22947, 6);
    // The points values: 100, 200, 400, 500, 800, 1000, 2000, 4000, 5000, 8000, 60000.
    put(rom, 1224, {0x41, 0x42, 0x44, 0x45, 0x48, 0x31, 0x32, 0x34, 0x35, 0x38, 0x26});
}

void put_boxes_flow_objects(TestRom& rom) {
    put(rom, 18492, 10);
    put(rom, 18506, 11);

    put(rom, 4155, 6);
    put(rom, 2230, 0x25);
    put(rom, 1764, 0x40);
    put(rom, 4218, 2);
    put(rom, 14231, 24);
    put(rom, 24331, 0x30);
    put(rom, 16665, 3);
    put(rom, 16672, 3);
    put(rom, 12790, 1);
    put(rom, 12848, 12);
    put(rom, 12465, 0xFF);
    put(rom, 12472, 0x90);
    put(rom, 4391, {0x70, 0x68, 0x28});  // pipe entry x, pipe exit x, fall exit x
    put(rom, 4395, 2);
    put(rom, 4396, {0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB4});
    put(rom, 4404, 0xB0);
    put(rom, 12486, 0xC8);
    put(rom, 12512, 0x44);
    put(rom, 12501, 0x9B);

    put(rom, 23648, 0x30);
    put(rom, 23508, 0x0A);
    put(rom, 23527, 0x12);
    put(rom, 23569, 0x0E);
    put(rom, 23582, 0x02);
    put(rom, 23516, 2);
    put(rom, 18524, 0x40);  // endless lift up: low byte, high byte at 18529
    put(rom, 18529, 0xFF);
    put(rom, 18536, 0xC0);
    put(rom, 18541, 0x00);
    put(rom, 16334, 0x0C);
    put(rom, 16348, 6);
    put(rom, 22040, 0x08);
    put(rom, 19292, 0x10);
    put(rom, 16281, 0x05);
    put(rom, 16287, 5);
    put(rom, 21649, 0x06);
    put(rom, 21663, 0x04);
    put(rom, 21598, 0x40);
    put(rom, 21609, 0x20);
    put(rom, 16252, 0x3C);
    put(rom, 21934, 5);
    put(rom, 21573, 1);
    put(rom, 22104, 8);
    put(rom, 24292, 5);
    put(rom, 14630, 3);
    put(rom, 14534, {2, 4, 6, 8});
    put(rom, 14578, 2);
    put(rom, 24287, 0xF9);
    put(rom, 14592, 0xF0);
    put(rom, 24282, 0x70);
    put(rom, 14708, 1);
    put(rom, 14682, 0x30);
    put(rom, 14718, 0x38);
    put(rom, 14765, 0x20);
}

void put_spin_goal_castle(TestRom& rom) {
    put(rom, 17503, {3, 6});
    put(rom, 17507, 4);
    put(rom, 19869, 5);
    put(rom, 19877, 11);  // twelve balls: every row of the position table
    put(rom, 19810, 31);  // 32 steps
    put(rom, 19770, {0, 1, 3, 2});
    for (uint8_t i = 0; i < 99; ++i) put(rom, 19671 + size_t{i}, static_cast<uint8_t>((i * 7 + 3) & 0x3F));
    put(rom, 17541, 0x84);
    put(rom, 17548, 0x10);
    put(rom, 20073, 0x30);
    put(rom, 20059, 4);
    put(rom, 19786, {0x0C, 0x18});
    put(rom, 20031, 0x08);

    put(rom, 24121, {0x4A, 0x60, 0x76, 0x8C, 0xA2});
    put(rom, 14427, {5, 2, 8, 4, 1});
    put(rom, 14432, {2, 3, 4, 5, 6});
    put(rom, 14482, 1);
    put(rom, 14498, 1);
    put(rom, 14475, 0x80);
    put(rom, 14490, 0x80);
    put(rom, 12999, 0xB8);
    put(rom, 14462, 0xA8);
    put(rom, 14468, 0x99);
    put(rom, 25958, 0x0C);
    put(rom, 25967, 0x04);
    put(rom, 6613, 0x38);
    put(rom, 13026, 0x9E);
    put(rom, 21314, 5);
    put(rom, 21296, 1);
    put(rom, 21256, 1);
    put(rom, 21262, 3);
    put(rom, 21268, 6);
    put(rom, 21251, 0);
    put(rom, 21260, 3);
    put(rom, 21266, 5);
    put(rom, 21345, 0x72);
    put(rom, 18003, 0x11);
    put(rom, 21170, 0x09);
    put(rom, 21162, 3);
    put(rom, 18070, 3);
    put(rom, 21206, 5);
    put(rom, 17985, {0x30, 0x40, 0x50, 0x60, 0x70, 0x80});  // spot x, last spot first
    put(rom, 17991, {0x3A, 0x4A, 0x5A, 0x6A, 0x7A, 0x8A});  // spot y, last spot first
    put(rom, 18025, 0x08);
    put(rom, 21418, 0x20);

    put(rom, 20879, 0x10);
    put(rom, 20901, 0x20);
    put(rom, 20708, 0x3F);
    put(rom, 20687, 2);
    put(rom, 20745, 0xFF);
    put(rom, 20758, 1);
    put(rom, 20593, {0x3F, 0x7F, 0x1F, 0x5F});
    put(rom, 17780, 0x80);
    put(rom, 20665, 0x1F);
    put(rom, 20692, 0x22);
    put(rom, 20822, 0xFF);
    put(rom, 16285, 0x24);
    put(rom, 22394, 0xFE);
    put(rom, 17773, 0x50);
    put(rom, 20842, 0x18);
    put(rom, 20961, {0xBF, 0x40, 0xBF, 0xBF, 0x40, 0x40, 0xBF, 0x80});
    put(rom, 20866, 0x10);
    put(rom, 17921, 0x0E);
    put(rom, 17934, 0x03);
    put(rom, 21015, 0);
    put(rom, 20993, 0x80);
    put(rom, 21000, 0xC0);
    put(rom, 17842, 1);
    put(rom, 17837, {0x80, 0x90, 0xA0, 0xB0});
    put(rom, 17788, 5);
    put(rom, 22422, 10);
    put(rom, 20498, 0xF0);
    put(rom, 20650, 0x14);
    put(rom, 20523, 0x0C);
    put(rom, 24105, 0x1C);
    put(rom, 986, 0x60);
    put(rom, 1013, 0);
    put(rom, 1008, 0x40);
    put(rom, 1129, 0x60);
    put(rom, 20785, 0x3F);
    put(rom, 15136, 0x04);
    put(rom, 15151, 0x0A);
    put(rom, 20801, 3);
}

void put_water_and_enemy_groups(TestRom& rom) {
    put(rom, 19542, {0x40, 0x80});
    put(rom, 19590, 4);
    put(rom, 19664, 0x0F);
    put(rom, 18182, 0x26);
    put(rom, 18103, 2);
    put(rom, 18082, {0x60, 0x70, 0x80, 0x90, 0x0A, 0xB0, 0xC0, 0xD0});
    put(rom, 19448, 0x1F);
    put(rom, 19470, 0x0C);
    put(rom, 19463, 3);
    put(rom, 19484, 3);
    put(rom, 19495, 0x23);
    put(rom, 27134, 0x08);
    put(rom, 19516, 0x14);
    put(rom, 19398, 0x40);
    put(rom, 19351, {0x7F, 0x3F});
    put(rom, 14402, 1);
    put(rom, 14382, 1);
    put(rom, 14412, 0x0A);
    put(rom, 14416, 2);

    put(rom, 15044, 0x90);
    put(rom, 15108, 0xFD);
    put(rom, 15010, 0x10);
    put(rom, 15083, 0x30);
    put(rom, 15091, 3);
    put(rom, 19057, 0x08);
    put(rom, 19053, 0x80);
    put(rom, 17206, {0x3F, 0x1F});
    put(rom, 19074, 0xF0);
    put(rom, 19045, 0x40);
    put(rom, 18991, 0xFA);
    put(rom, 19014, 0xFA);
    put(rom, 24908, 0xFA);
    put(rom, 18997, 0xFC);
    put(rom, 18999, 0x70);
    put(rom, 18976, {0x41, 0x21});
    put(rom, 18910, {0x1F, 0x0F});

    put(rom, 14794, {0x3F, 0x1F});
    put(rom, 14847, 7);
    put(rom, 14802, 2);
    put(rom, 14952, 0x18);
    put(rom, 14954, 0x30);
    put(rom, 14913, 0x18);
    put(rom, 14962, 0x0A);
    put(rom, 19536, 0xF0);

    put(rom, 20277, {0x08, 0x10, 0x18});
    put(rom, 20429, 0x40);
    put(rom, 20422, 0x20);
    put(rom, 20368, 0x0C);
    put(rom, 20301, 0x0F);
    put(rom, 17342, 0x80);
    put(rom, 27032, 0x40);
    put(rom, 17428, 0x10);
    put(rom, 17401, 0x30);
    put(rom, 17338, 4);
    put(rom, 17365, 0x42);
    put(rom, 17391, 0x36);
    put(rom, 17491, 0xFD);

    put(rom, 17160, 0x10);
    put(rom, 18904, 0xFB);
    put(rom, 18892, 0xE0);
    put(rom, 18899, 0x42);

    put(rom, 17588, {0x30, 0x60, 0x90, 0xC0});
    put(rom, 17613, 2);
    put(rom, 17749, 0xE8);
    put(rom, 17636, 0xFA);
    put(rom, 20225, 0x10);
    put(rom, 20227, 4);
    for (uint8_t k = 0; k < 16; ++k) put(rom, 17560 + size_t{k}, static_cast<uint8_t>(0x10 + 5 * k));
    for (uint8_t k = 0; k < 12; ++k) put(rom, 17576 + size_t{k}, static_cast<uint8_t>(0x04 + 3 * k));
    put(rom, 17648, 0x13);
    put(rom, 17630, 0x20);
    put(rom, 17646, 0x21);

    put(rom, 17903, 0x1A);
    put(rom, 17872, 0x20);
    put(rom, 17880, 0x18);
}

void put_looks_sound(TestRom& rom) {
    put(rom, 28718, 0x18);
    put(rom, 13738, 14);
    put(rom, 13724, {7, 5, 3});
    put(rom, 13436, 8);
    put(rom, 28447, 0x10);
    put(rom, 28542, 3);
    put(rom, 12871, 0xF8);
    put(rom, 12889, 0xF4);
    put(rom, 28875, 5);
    put(rom, 28906, 5);
    put(rom, 28844, {1, 2, 0, 2, 1, 0, 5, 0, 0, 9});  // grow steps, then the shrink bytes
    put(rom, 28870, 3);
    put(rom, 26758, 8);
    put(rom, 26922, 8);
    put(rom, 12136, 0x24);
    put(rom, 13956, 2);
    put(rom, 14115, 8);
    put(rom, 14131, 0x04);
    put(rom, 14171, {0x80, 0x60, 0x10, 0x20});  // bubble rise, then bubble waits
    put(rom, 14318, 0x28);
    put(rom, 14163, 0x40);
    put(rom, 12119, 0x23);
}

void put_params(TestRom& rom) {
    put_player(rom);
    put_camera_blocks_items(rom);
    put_power_enemies(rom);
    put_boxes_flow_objects(rom);
    put_spin_goal_castle(rom);
    put_water_and_enemy_groups(rom);
    put_looks_sound(rom);
}

const PresetRegistration params_preset{"params", put_params};

}
}
