#pragma once
// Figures: the objects, the players' bubbles and the players, drawn from the look records
// that the engine's pose stage writes, in two passes (behind the tiles and in front of
// them), with coloured boxes where the pack has no picture.
#include "draw/blend.hpp"
#include "draw/picture.hpp"
#include "draw/target.hpp"
#include "game/game.hpp"
#include "pack/pack.hpp"

#include <cstdint>
#include <span>

namespace vorlanth::draw {

enum class Pass : uint8_t { behind, front };

// Draws one look at (x, y): its main picture repeated every picture width while the offset
// stays below `width` (at least once), then its second and third pictures, each in the
// pass its look or picture says. Gives whether the look counts as drawn: an invisible look
// does; one whose main pose the pack lacks does not.
bool draw_object_figure(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area,
                        const game::LookRecord& look, std::span<const uint32_t> override, int64_t x, int64_t y,
                        int64_t width, Pass pass);

// Draws the objects, then (front pass only) the players' bubbles, then the players from the
// last to the first, on the view's clipped target. `offset` is the camera offset the view
// is drawn with.
void draw_figures(const DrawTarget& target, const game::Game& game, const pack::Pack& pack, const Blend& blend,
                  int64_t offset, Pass pass);

// The box that stands in for an object without a picture, relative to its position, and
// its colour. A box of no size is drawn as nothing.
struct FigureBox {
    Box box;
    uint32_t colour = 0;
};
FigureBox object_box(const game::Object& object, const pack::Pack& pack);

}
