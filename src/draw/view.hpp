#pragma once
// The game view: the screen between levels while one is up, else the play view (the
// area's backdrop, the figures behind the tiles, the tiles, the warp-zone and end-room
// texts, the status line and the figures in front), placed with the blended camera.
#include "draw/blend.hpp"
#include "draw/target.hpp"
#include "draw/tiles.hpp"
#include "game/game.hpp"
#include "pack/pack.hpp"
#include "play/settings.hpp"

#include <cstdint>

namespace vorlanth::draw {

// The Game's level map as drawing reads it.
CellMap cell_map_of(const game::Game& game);

// Sets the frame's width to the Game's view width and draws the whole frame.
void draw_view(FrameBuffer& frame, const game::Game& game, const pack::Pack& pack, const Blend& blend,
               StatusStyle style);

}
