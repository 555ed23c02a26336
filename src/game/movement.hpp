#pragma once
// One player's motion for one step: walking and running, jumps and swimming strokes,
// gravity, the coins his body touches, the blocks his head meets, landing, walls, pits and
// the fire button; and the map as a player reads it.
#include "game/buttons.hpp"
#include "game/camera.hpp"
#include "game/fixed.hpp"
#include "game/player.hpp"
#include "pack/area.hpp"
#include "pack/pack_zon.hpp"
#include "params/params.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;

// Kinds that a foot, a side point or a landing meets.
constexpr bool is_standing_kind(pack::TileKind k) {
    using enum pack::TileKind;
    return k == solid || k == brick || k == question || k == used || k == spring;
}

// The tile of the map cell under a whole-pixel point, as this player meets it: outside the
// map tile 0; a cell without a tile a solid tile; a number beyond the pack's tiles an
// all-zero tile; a spring that another player rides tile 0.
pack::Tile read_cell(const Game& game, const pack::Pack& pack, const Player& player, int64_t x, int64_t y);

// A point of his body in whole pixels from his position, with the side it is on.
struct BodyPoint {
    int64_t dx = 0;
    int64_t dy = 0;
    Side side = Side::left;
};

// The side points where he meets walls, in their order: left upper, left lower, right upper,
// right lower; only the two lower ones when both rows coincide or when his box top lies
// above the map (unless `top` says to take it as inside).
struct SidePoints {
    std::array<BodyPoint, 4> points{};
    size_t count = 0;
};
enum class TopAboveMap : uint8_t { outside, inside };
SidePoints side_points(const params::PlayerParams& params, const Player& player, TopAboveMap top = TopAboveMap::outside);

// The first current of the current area that holds this whole-pixel x, or null.
const pack::Current* current_at(const Game& game, const pack::Pack& pack, int64_t x);

// The band whose gravities a fall takes: in a water area the stroke of his position (the
// current stroke inside a current), else the jump band of his speed.
params::JumpBand fall_band(const Game& game, const pack::Pack& pack, const Player& player);

// Puts him in the air with this speed and the gravities of the band (his speed's band
// when none is given).
void start_player_jump(Player& player, const params::Params& params, std::optional<params::JumpBand> band, Fixed vy);

// The conditions that choose a walking limit and acceleration.
struct WalkConditions {
    bool running = false;
    bool water = false;         // a water area
    bool pushing = false;       // he presses against the wall he met in the step before
    bool on_ground = false;
    bool swimming = false;      // in a water area, in the air
    bool kept_run = false;      // a remembered run
    bool lead_in = false;       // he walks by himself
};

// The limit and acceleration that apply and the new vx, facing and heading.
void get_walk_limits(Player& player, const params::PlayerParams& params, std::optional<Side> input, WalkConditions c);

// The horizontal speed of one step from his buttons; x does not move. Gives the side pressed.
enum class Footing : uint8_t { ground, air };
std::optional<Side> walk_player(const Game& game, const pack::Pack& pack, Player& player, Buttons buttons, Footing footing);

// One step of his motion in its fixed order. Gives his walk for the camera (`moved` set).
PlayerMove update_player(Game& game, const pack::Pack& pack, Player& player, Buttons buttons);

}
