#pragma once
// One frame of the window or of a scripted run: the game view, and with a menu open the
// paused game under it or the frame the title-side menus draw on.
#include "draw/blend.hpp"
#include "draw/target.hpp"
#include "play/play.hpp"

namespace vorlanth::draw {

// Draws the frame for the Play's state into the frame buffer, at the width the play decided
// (the one the window's texture has): the Game's view width while the game shows, else
// play::view_width for the settings and the player count. With no menu open: the game
// view, blended. With a menu over a game: the game unblended, and the menu's panel over
// it. On the title side: the menu over the whole frame. A pack without texts shows no
// menu, and on the title side the frame then keeps its pixels.
void draw_frame(const play::Play& play, FrameBuffer& frame, const Blend& blend);

}
