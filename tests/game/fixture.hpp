#pragma once
// Engine test fixtures: a Pack built in memory from areas drawn as ASCII art, a small tile
// table and the built-in parameter values, and a Game on it, so that an engine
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
#include "builtin/members.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "game/step.hpp"
#include "pack/pack.hpp"
#include "params/params_read.hpp"
#include "zon/diagnostic.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::game::testing {

// The codes of the warnings the Game kept, in order, and none kept after.
inline std::vector<Warning> take_warnings(Game& game) {
    std::vector<Warning> codes;
    for (const WarningNote& note : kept_warnings(game.warnings)) codes.push_back(note.warning);
    game.warnings.count = 0;
    return codes;
}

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

// A Game on a pack. Held by pointer, so the pack stays put.
struct Session {
    pack::Pack pack;
    std::unique_ptr<Game> game = std::make_unique<Game>();
};

// A session on the pack with a new game started at level 0 (start_new_game) with this
// many players, in the view the default settings give them.
std::unique_ptr<Session> start_session(pack::Pack pack, uint8_t players = 1, bool expert = false);

// A session with the Game cleared as a fresh Play leaves it: no level started.
std::unique_ptr<Session> new_session(pack::Pack pack);

// Runs `count` engine steps with these buttons (player one's in the low byte).
void step(Session& s, uint16_t buttons, int count = 1);

// The first live object of kind T, or none.
template <class T>
Object* find_object(Game& g) {
    for (Object& o : live_objects(g))
        if (payload_as<T>(o) != nullptr) return &o;
    return nullptr;
}

// Definitions (header-only, so that any test program can include this file).

namespace detail {

struct LegendEntry {
    char c;
    pack::TileKind kind;
    pack::Gives gives;
    pack::TileMark mark;
    bool conditional;
};

using pack::Gives;
using pack::TileKind;
using pack::TileMark;

inline constexpr std::array<LegendEntry, 22> legend{{
    {'.', TileKind::empty, Gives::nothing, TileMark::none, false},
    {'#', TileKind::solid, Gives::nothing, TileMark::none, false},
    {'B', TileKind::brick, Gives::nothing, TileMark::none, false},
    {'?', TileKind::question, Gives::coin, TileMark::none, false},
    {'U', TileKind::used, Gives::nothing, TileMark::none, false},
    {'H', TileKind::hidden, Gives::coin, TileMark::none, false},
    {'o', TileKind::coin, Gives::nothing, TileMark::none, false},
    {'|', TileKind::climbable, Gives::nothing, TileMark::none, false},
    {'P', TileKind::pole, Gives::nothing, TileMark::none, false},
    {'S', TileKind::spring, Gives::nothing, TileMark::none, false},
    {'[', TileKind::solid, Gives::nothing, TileMark::pipe_left, false},
    {']', TileKind::solid, Gives::nothing, TileMark::pipe_right, false},
    {'A', TileKind::empty, Gives::nothing, TileMark::axe, false},
    {'=', TileKind::solid, Gives::nothing, TileMark::bridge, false},
    {'C', TileKind::empty, Gives::nothing, TileMark::chain, false},
    {'D', TileKind::solid, Gives::nothing, TileMark::castle_door, false},
    {'M', TileKind::question, Gives::grow, TileMark::none, false},
    {'*', TileKind::question, Gives::invincibility, TileMark::none, false},
    {'L', TileKind::question, Gives::extra_life, TileMark::none, false},
    {'V', TileKind::question, Gives::vine, TileMark::none, false},
    {'m', TileKind::brick, Gives::coins, TileMark::none, false},
    {'c', TileKind::hidden, Gives::extra_life, TileMark::none, true},
}};

inline params::Params read_builtin_params() {
    for (const builtin::Member& m : builtin::members()) {
        if (m.name != "params.zon") continue;
        const std::string_view text(reinterpret_cast<const char*>(m.bytes.data()), m.bytes.size());
        zon::Diagnostic diag;
        auto read = params::read_params(text, diag);
        if (!read) throw std::runtime_error("the built-in params.zon does not read");
        return *read;
    }
    throw std::runtime_error("no built-in params.zon");
}

}

inline const params::Params& builtin_params() {
    static const params::Params params = detail::read_builtin_params();
    return params;
}

inline std::vector<pack::Tile> fixture_tiles() {
    std::vector<pack::Tile> tiles;
    for (const detail::LegendEntry& e : detail::legend) {
        pack::Tile t;
        t.kind = e.kind;
        t.graphic = static_cast<uint16_t>(tiles.size());
        t.gives = e.gives;
        t.mark = e.mark;
        t.conditional = e.conditional;
        tiles.push_back(t);
    }
    return tiles;
}

inline uint16_t tile_of(char c) {
    if (c == 'X') return no_tile;
    for (size_t i = 0; i < detail::legend.size(); ++i)
        if (detail::legend[i].c == c) return static_cast<uint16_t>(i);
    ADD_FAILURE() << "no fixture tile for '" << c << "'";
    return 0;
}

inline pack::Pack empty_pack() {
    pack::Pack p;
    p.name = "fixture";
    p.tiles = fixture_tiles();
    p.params = builtin_params();
    return p;
}

inline uint16_t add_area(pack::Pack& pack, std::initializer_list<std::string_view> rows) {
    pack::Area area;
    area.palettes.assign(1, pack::Palette(16, 0x808080));
    const size_t width = rows.size() == 0 ? 0 : rows.begin()->size();
    area.grid.row_count = static_cast<uint16_t>(rows.size());
    area.grid.column_count = static_cast<uint16_t>(width);
    for (std::string_view row : rows) {
        EXPECT_EQ(row.size(), width) << "every row of an area is as wide as the first";
        for (size_t c = 0; c < width; ++c) area.grid.cells.push_back(c < row.size() ? tile_of(row[c]) : 0);
    }
    area.start = {32, 0};
    size_t r = 0;
    for (std::string_view row : rows) {
        if (row.size() > 2 && row[2] != '.' && row[2] != 'X' && detail::legend[tile_of(row[2])].kind == pack::TileKind::solid) {
            area.start.y = static_cast<int64_t>(r) * 16 - 32;
            break;
        }
        ++r;
    }
    pack.areas.push_back(std::move(area));
    return static_cast<uint16_t>(pack.areas.size() - 1);
}

inline uint16_t add_level(pack::Pack& pack, std::vector<uint16_t> areas) {
    pack::Level level;
    level.world = 1;
    level.level = static_cast<uint16_t>(pack.levels.size() + 1);
    level.areas = std::move(areas);
    pack.levels.push_back(std::move(level));
    return static_cast<uint16_t>(pack.levels.size() - 1);
}

inline pack::Pack one_area_pack(std::initializer_list<std::string_view> rows) {
    pack::Pack p = empty_pack();
    add_level(p, {add_area(p, rows)});
    return p;
}

inline pack::Placement placement(pack::PlacementKind kind, int64_t x, int64_t y) {
    pack::Placement p;
    p.kind = kind;
    p.x = x;
    p.y = y;
    return p;
}

inline pack::Link& add_link(pack::Pack& pack, uint16_t level, uint16_t from_area, int64_t from, uint16_t to, int64_t entry_x) {
    pack::Link link;
    link.area = from_area;
    link.from = from;
    link.to = to;
    link.entry_x = entry_x;
    pack.levels[level].links.push_back(link);
    return pack.levels[level].links.back();
}

inline std::unique_ptr<Session> new_session(pack::Pack pack) {
    auto s = std::make_unique<Session>();
    s->pack = std::move(pack);
    clear_game(*s->game, {.players = 1, .view_width = 256});
    return s;
}

inline std::unique_ptr<Session> start_session(pack::Pack pack, uint8_t players, bool expert) {
    auto s = new_session(std::move(pack));
    // The default settings: the classic view for one player, the wide one of 426 pixels for two.
    const uint16_t view_width = players >= 2 ? 426 : 256;
    start_new_game(*s->game, s->pack, 0, NewGame{.players = players, .expert = expert, .view_width = view_width});
    return s;
}

inline void step(Session& s, uint16_t buttons, int count) {
    for (int i = 0; i < count; ++i) step_game(*s.game, s.pack, buttons);
}

}
