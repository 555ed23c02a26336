/*
 * Routes one frame from the Play's state to the game view, the menu or both, the menu last so that
 * it covers the view.
 */
#include "draw/frame.hpp"

#include "draw/menu_panel.hpp"
#include "draw/view.hpp"
#include "play/menu.hpp"

namespace vorlanth::draw {

// Every width the play gives a view fits the frame.
static_assert(classic_view_width == classic_width && narrowest_wide_view >= classic_width &&
              widest_wide_view <= max_frame_width);

void draw_frame(const play::Play& play, FrameBuffer& frame, const Blend& blend) {
    if (play.game == nullptr || play.pack == nullptr) return;
    if (!play.menu.open) {
        draw_view(frame, *play.game, *play.pack, blend, play.settings.status);
        return;
    }
    if (play.menu.over_game) {
        draw_view(frame, *play.game, *play.pack, no_blend, play.settings.status);
    } else {
        // No view is drawn on this path, and draw_menu takes its columns from this width.
        frame.width = play::view_width(play.settings, play.players);
    }
    draw_menu(frame, play);
}

}
