#pragma once
// The synthetic image's metatiles, preset "tiles": the bytes the tile step reads, with
// metatile ids chosen so that each classification rule, what-it-gives byte and mark byte
// names its own metatile:
//
//   0x01-0x02 empty      0x03-0x04 brick     0x05-0x25 solid      0x26 climbable
//   0x40-0x41 brick      0x45-0x4E bricks that give something      0x50-0x51 hidden
//   0x52-0x53 pipe tops (marked right, left)  0x54-0x59 pipe shafts and plain pipe tops
//   0x5A-0x5B mouth      0x5C castle door    0x5D axe  0x5E chain  0x5F bridge
//   0x67-0x68 spring     0x6C-0x6D pole      0x80-0x89 solid
//   0xC0-0xC1 question   0xC2-0xC3 coin      0xC4 used            0xC5 solid
//
// Background patterns 1 to 6 are drawn (tile_patterns); the blank pattern is 0x24.
#include <array>
#include <string_view>

namespace vorlanth::import::testing {

inline constexpr std::array<std::array<std::string_view, 8>, 7> tile_patterns{{
    {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000"},
    {"11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111"},
    {"22222222", "22222222", "22222222", "22222222", "22222222", "22222222", "22222222", "22222222"},
    {"33333333", "33333333", "33333333", "33333333", "33333333", "33333333", "33333333", "33333333"},
    {"30000000", "03000000", "00300000", "00030000", "00003000", "00000300", "00000030", "00000003"},
    {"30000001", "30000001", "30000001", "30000001", "30000001", "30000001", "30000001", "30000001"},
    {"12121212", "21212121", "12121212", "21212121", "12121212", "21212121", "12121212", "21212121"},
}};

inline constexpr uint8_t blank_pattern = 0x24;

}
