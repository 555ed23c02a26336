#pragma once
// Engine test fixtures: a Pack built in memory from areas drawn as ASCII art, a small tile
// table and the built-in parameter values, and a play session on it, so that an engine
// test is a few lines:
//
//     pack::Pack pack = one_area_pack({
//         "................",
//         "......?.........",
//         "................",
//         "################",
//     });
//     pack.areas[0].placements.push_back(placement(pack::PlacementKind::walker, 200, 32));
//     auto s = start_session(std::move(pack));
//     step(*s, button_right, 10);
//     EXPECT_EQ(s->game->players[0].x ...);
//
// Tile legend (one character per cell; the number is the tile's index):
//   '.'  0 empty                 '#'  1 solid              'B'  2 brick
//   '?'  3 question (coin)       'U'  4 used               'H'  5 hidden (coin)
//   'o'  6 coin                  '|'  7 climbable          'P'  8 pole
//   'S'  9 spring                '['  10 pipe left         ']'  11 pipe right
//   'A'  12 axe                  '='  13 bridge            'C'  14 chain
//   'D'  15 castle door          'M'  16 question (grow)   '*'  17 question (invincibility)
//   'L'  18 question (extra life)  'V'  19 question (vine)  'm'  20 brick (coins)
//   'c'  21 hidden, conditional (extra life)               'X'  no tile (0xFFFF)
#include "game/game.hpp"
#include "game/level.hpp"
#include "game/play.hpp"
#include "game/step.hpp"
#include "pack/pack.hpp"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace vorlanth::game::testing {

// The parameters of the built-in pack (read once).
const params::Params& builtin_params();

// The fixture's tile table, in legend order.
std::vector<pack::Tile> fixture_tiles();

// The tile number of a legend character (no_tile for 'X').
uint16_t tile_of(char c);

// A pack with the built-in parameters and the fixture tiles, and no areas or levels.
pack::Pack empty_pack();

// Adds an area drawn row by row, every row as wide as the first, and gives its index. It
// has one palette of 16 colours, and its start point is x 32, standing on the first solid
// cell from the top in column 2 (y 0 when that column has none).
uint16_t add_area(pack::Pack& pack, std::initializer_list<std::string_view> rows);

// Adds a level of world 1 with these areas (the level number counts from 1) and gives its
// index.
uint16_t add_level(pack::Pack& pack, std::vector<uint16_t> areas);

// A pack of one area and one level.
pack::Pack one_area_pack(std::initializer_list<std::string_view> rows);

// A placement of a kind at (x, y).
pack::Placement placement(pack::PlacementKind kind, int64_t x, int64_t y);

// A link of level `level` from area `from_area` at x `from` into area `to` at `entry_x`.
pack::Link& add_link(pack::Pack& pack, uint16_t level, uint16_t from_area, int64_t from, uint16_t to, int64_t entry_x);

// A Play on a pack, with its Game and progress, after init_play. Held by pointer, so the
// Play's references stay put.
struct Session {
    pack::Pack pack;
    std::unique_ptr<Game> game = std::make_unique<Game>();
    Progress progress;
    Play play;
};

// A session on the pack, started at level 0 (start_level) with this many players.
std::unique_ptr<Session> start_session(pack::Pack pack, uint8_t players = 1, bool expert = false);

// A session after init_play only: no level started.
std::unique_ptr<Session> new_session(pack::Pack pack);

// Runs `count` engine steps with these buttons (player one's in the low byte).
void step(Session& s, uint16_t buttons, int count = 1);

}
