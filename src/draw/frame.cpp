#include "draw/frame.hpp"

#include "draw/view.hpp"

#include <algorithm>

namespace vorlanth::draw {

void draw_frame(const game::Play& play, FrameBuffer& frame, const Blend& blend) {
    if (play.game == nullptr || play.pack == nullptr) return;
    if (!play.menu_open) {
        draw_view(frame, *play.game, *play.pack, blend, play.settings.status);
        return;
    }
    if (play.over_game) {
        draw_view(frame, *play.game, *play.pack, no_blend, play.settings.status);
        return;
    }
    const View view = play.players >= 2 ? play.settings.view_two : play.settings.view;
    frame.width = view == View::wide ? std::clamp<uint64_t>(play.settings.wide, classic_width, max_frame_width)
                                     : classic_width;
}

}
