#pragma once
// A play session for the menu panel tests: the play tests' menu pack with the drawing
// fixture's font and menu colours.
#include "draw/fixture.hpp"
#include "play/fixture.hpp"
#include "play/menu.hpp"

#include <memory>
#include <vector>

namespace vorlanth::testing {

inline constexpr uint32_t panel_colour = 0x203040;

inline pack::Pack menu_pack(bool expert = true) {
    pack::Pack pack = play::testing::menu_pack(expert);
    const pack::Pack drawing = make_pack();
    pack.texts = drawing.texts;
    pack.font_sheet = drawing.font_sheet;
    pack.texts->screens.backdrop = panel_colour;
    pack.texts->screens.text = {0, text_colour};
    pack.texts->screens.sign = {0, sign_colour};
    return pack;
}

// A session after init_play: the title menu is open.
inline std::unique_ptr<play::testing::Session> menu_session(bool expert = true) {
    return play::testing::new_session(menu_pack(expert));
}

}
