#pragma once
// A play session for the menu and play-step tests: three levels (worlds 1, 2, 2) on one
// flat area, an expert run, and the drawing fixture's font with menu colours.
#include "draw/fixture.hpp"
#include "draw/menu.hpp"
#include "game/fixture.hpp"

#include <memory>

namespace vorlanth::testing {

inline constexpr uint32_t panel_colour = 0x203040;

inline pack::Pack menu_pack(bool expert = true) {
    pack::Pack pack = game::testing::empty_pack();
    const uint16_t area = game::testing::add_area(pack, {
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "################",
        "################",
    });
    for (uint16_t world : {1, 2, 2}) {
        game::testing::add_level(pack, {area});
        pack.levels.back().world = world;
    }
    if (expert) pack.expert = pack::Expert{};

    const pack::Pack drawing = make_pack();
    pack.texts = drawing.texts;
    pack.font_sheet = drawing.font_sheet;
    pack.texts->screens.backdrop = panel_colour;
    pack.texts->screens.text = {0, text_colour};
    pack.texts->screens.sign = {0, sign_colour};
    return pack;
}

// A session after init_play: the title menu is open.
inline std::unique_ptr<game::testing::Session> menu_session(bool expert = true) {
    return game::testing::new_session(menu_pack(expert));
}

// The items of a screen's list, without the binding rows' actions.
inline std::vector<draw::MenuItem> items_of(game::MenuScreen screen, const draw::MenuState& state) {
    std::vector<draw::MenuItem> items;
    const draw::MenuList list = draw::menu_items(screen, state);
    for (const draw::MenuEntry& e : list.items()) items.push_back(e.item);
    return items;
}

}
