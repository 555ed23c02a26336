#include "draw/frame.hpp"

#include "draw/menu_panel.hpp"
#include "draw/view.hpp"

#include <algorithm>

namespace vorlanth::draw {

void draw_frame(const play::Play& play, FrameBuffer& frame, const Blend& blend) {
    if (play.game == nullptr || play.pack == nullptr) return;
    if (!play.menu_open) {
        draw_view(frame, *play.game, *play.pack, blend, play.settings.status);
        return;
    }
    if (play.over_game) {
        draw_view(frame, *play.game, *play.pack, no_blend, play.settings.status);
    } else {
        frame.width = play::view_is_wide(play.settings, play.players)
                          ? std::clamp<uint64_t>(play.settings.wide, classic_width, max_frame_width)
                          : classic_width;
    }
    draw_menu(frame, play);
}

}
