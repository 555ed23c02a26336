#pragma once
// The open menu as drawn over the frame: a panel over a paused game, or the whole frame on
// the title side, with the screen's title, its items with their values, the cursor and,
// on the title screen, the Play's message.
#include "draw/target.hpp"
#include "play/menu.hpp"
#include "play/play.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace vorlanth::draw {

// A short text built without allocating.
struct MenuText {
    std::array<char, 64> bytes{};
    size_t size = 0;
    // Appends as much of `text` as there is room for.
    void append(std::string_view text);
    std::string_view view() const { return {bytes.data(), size}; }
};

// The value shown right of an entry's label; empty for an entry without one.
MenuText menu_value(const play::Play& play, const play::MenuEntry& entry, const play::MenuState& state);

// Where one item row goes, in 8-pixel columns, and how many characters of its value show.
struct MenuRow {
    int64_t label_column = 0;
    int64_t value_column = 0;
    size_t value_length = 0;
    bool operator==(const MenuRow&) const = default;
};

// The settings and controls screens align labels left and values right in a 24-column
// block; the title and pause screens centre the label and the value together, two
// columns apart. A value shows at most 23 - (label length) characters.
MenuRow place_menu_row(play::MenuScreen screen, int64_t columns, size_t label_length, size_t value_length);

// The x of a text of `length` characters centred on the 8-pixel grid of a frame this many
// columns wide.
int64_t centred_x(int64_t columns, size_t length);

// The first line of the title screen's notice wrapped to `width` characters, and the text
// after it. A text that fits is one line as it is. A longer one breaks at the last space
// that leaves the line at most `width` characters (the spaces at the break belong to
// neither line); a word longer than a line is cut after `width` characters.
struct NoticeLine {
    std::string_view line;
    std::string_view rest;
    bool operator==(const NoticeLine&) const = default;
};
NoticeLine next_notice_line(std::string_view text, size_t width);

// Draws the open menu over the frame at its current width. Nothing without texts.
void draw_menu(FrameBuffer& frame, const play::Play& play);

}
