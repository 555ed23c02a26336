/*
 * Lays the open menu out as text on an 8-pixel grid and paints it in order: backdrop, title, one
 * row per item, then on the title screen the wrapped message. For a row, draw_menu takes the text
 * from menu_value and the columns from place_menu_row; the number of rows also sets the panel's
 * height and where the message starts. Labels, values and message lines are measured in UTF-8
 * characters, while MenuText fills up by bytes.
 */
#include "draw/menu_panel.hpp"

#include "draw/text.hpp"
#include "pack/pack.hpp"

#include <algorithm>

namespace vorlanth::draw {

using play::MenuEntry;
using play::MenuItem;
using play::MenuList;
using play::MenuScreen;
using play::MenuState;

namespace {

// True for bytes 0x80 to 0xBF, which in UTF-8 continue a character, so counting the other bytes
// counts characters.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t count_characters(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !is_continuation(c); }));
}

// The first `n` characters of the text.
std::string_view first_characters(std::string_view text, size_t n) {
    size_t end = 0;
    for (size_t seen = 0; end < text.size(); ++end) {
        // Stops at the start of character n + 1, not after n starts, so the last character keeps
        // its continuation bytes.
        if (!is_continuation(text[end]) && seen++ == n) break;
    }
    return text.substr(0, end);
}

// Rounds down where plain division rounds towards zero: -1 / 2 gives -1. Text wider than the frame
// makes such negative values. b must not be 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

void append_upper(MenuText& out, std::string_view text) {
    for (char c : text) {
        // Only ASCII letters change; the bytes of longer UTF-8 characters pass through whole.
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        out.append(std::string_view(&upper, 1));
    }
}

void append_number(MenuText& out, uint32_t value) {
    // Ten digits hold the largest value, 4294967295. They are found last digit first and appended
    // backwards, and the do loop makes 0 come out as "0".
    std::array<char, 10> digits{};
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) out.append(std::string_view(&digits[--n], 1));
}

std::string_view on_off(bool on) { return on ? "ON" : "OFF"; }

std::string_view title_of(MenuScreen screen) {
    switch (screen) {
    case MenuScreen::title: return "VORLANTH";
    case MenuScreen::paused: return "PAUSED";
    case MenuScreen::settings: return "SETTINGS";
    case MenuScreen::controls: return "CONTROLS";
    }
    return "";
}

}

void MenuText::append(std::string_view text) {
    const size_t n = std::min(text.size(), bytes.size() - size);
    std::copy_n(text.begin(), n, bytes.begin() + static_cast<ptrdiff_t>(size));
    size += n;
}

// state.settings must be set, as it is dereferenced for any item; missing bindings only leave a
// binding's value empty.
MenuText menu_value(const play::Play& play, const MenuEntry& entry, const MenuState& state) {
    MenuText value;
    const Settings& s = *state.settings;
    switch (entry.item) {
    case MenuItem::new_game:
        if (!state.offered_worlds.empty()) {
            // The remainder keeps the choice inside the list: choice 5 of 3 worlds shows the one
            // at index 2.
            value.append("WORLD ");
            append_number(value, state.offered_worlds[play.menu.world_choice % state.offered_worlds.size()]);
        }
        break;
    case MenuItem::players: append_number(value, state.players); break;
    case MenuItem::view: value.append(play::view_is_wide(s, state.players) ? "WIDE" : "CLASSIC"); break;
    case MenuItem::width: append_number(value, s.wide); break;
    case MenuItem::scale: append_number(value, s.scale); break;
    case MenuItem::full_screen: value.append(on_off(s.fullscreen)); break;
    case MenuItem::status_bar: value.append(s.status == StatusStyle::modern ? "MODERN" : "CLASSIC"); break;
    case MenuItem::lives: value.append(s.classic_lives ? "CLASSIC" : "NO GAME OVER"); break;
    case MenuItem::slow_mode:
        if (s.speed == 100) value.append("OFF");
        else append_number(value, s.speed);
        break;
    case MenuItem::volume: append_number(value, s.volume); break;
    case MenuItem::player: append_number(value, play.menu.controls_player + 1u); break;
    case MenuItem::binding: {
        // The prompt replaces the names only on the row whose action is being captured.
        if (play.menu.capturing && play.menu.capture_action == entry.action) {
            value.append("PRESS KEY OR BUTTON");
            break;
        }
        if (entry.action >= action_count || state.bindings == nullptr) break;
        const ActionCodes& codes = (*state.bindings)[play.menu.controls_player % 2].actions[entry.action];
        // Only the first key and first pad button are shown. A code outside its table leaves its
        // part blank, but the two spaces between them stay.
        if (codes.keys[0] < key_count) append_upper(value, key_table[codes.keys[0]].name);
        value.append("  ");
        if (codes.pad[0] < pad_button_count) append_upper(value, pad_button_table[codes.pad[0]]);
        break;
    }
    default: break;
    }
    return value;
}

MenuRow place_menu_row(MenuScreen screen, int64_t columns, size_t label_length, size_t value_length) {
    const int64_t w = static_cast<int64_t>(label_length);
    // 23 rather than 24, so that at least one column stays free between label and value in the
    // block.
    const int64_t room = std::max<int64_t>(23 - w, 0);
    const int64_t v = std::min(static_cast<int64_t>(value_length), room);
    MenuRow row;
    row.value_length = static_cast<size_t>(v);
    if (screen == MenuScreen::settings || screen == MenuScreen::controls) {
        // With 40 columns, a label of 6 and a value of 7, the label starts at column 8 and the
        // value at 25, ending with the block at column 32.
        row.label_column = floor_div(columns - 24, 2);
        row.value_column = row.label_column + 24 - v;
    } else {
        // The gap counts only when a value shows. With 40 columns, a label of 8 and a value of 7
        // start at columns 11 and 21; the label alone starts at 16.
        row.label_column = floor_div(columns - w - (v > 0 ? v + 2 : 0), 2);
        row.value_column = row.label_column + w + 2;
    }
    return row;
}

NoticeLine next_notice_line(std::string_view text, size_t width) {
    // No character fits, so both parts come back empty, which ends the loop in draw_menu.
    if (width == 0) return {};
    if (count_characters(text) <= width) return {text, {}};
    const std::string_view head = first_characters(text, width);
    size_t cut = head.size();
    // The text is longer than the head, so this index is valid. A space here means the head ends
    // on a whole word: "NEW GAME PLUS" at width 8 gives "NEW GAME", at width 7 only "NEW".
    if (text[cut] != ' ') {
        const size_t space = head.rfind(' ');
        if (space != std::string_view::npos) cut = space;
    }
    std::string_view line = text.substr(0, cut);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    // For example " ABCDE" at width 4 gives " ABC" and then "DE".
    if (line.empty()) {
        // Nothing but spaces before the word: the word is cut instead.
        line = head;
        cut = head.size();
    }
    std::string_view rest = text.substr(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return {line, rest};
}

int64_t centred_x(int64_t columns, size_t length) {
    // Half the free width in pixels, rounded down to a multiple of 8: 40 columns and length 7 give
    // 132, then 128.
    return floor_div((columns - static_cast<int64_t>(length)) * 4, 8) * 8;
}

void draw_menu(FrameBuffer& frame, const play::Play& play) {
    if (play.pack == nullptr || !play.pack->texts) return;
    const pack::Pack& pack = *play.pack;
    const pack::Screens& screens = pack.texts->screens;
    const std::span<const uint32_t> text = screens.text;
    const std::span<const uint32_t> sign = screens.sign;
    const MenuState state = play::get_menu_state(play);
    const MenuList list = play::menu_items(play.menu.screen, state);
    const DrawTarget target = full_target(frame);
    const int64_t width = static_cast<int64_t>(frame.width);
    const int64_t columns = width / 8;
    const int64_t count = static_cast<int64_t>(list.count);

    // The height makes the panel end with the last row's 16 pixels: 3 items reach from y 24 to
    // 112, the last row starting at 96.
    if (play.menu.over_game) fill_rect(target, 16, 24, (width / 8) * 8 - 32, 16 * count + 40, screens.backdrop);
    else fill_rect(target, 0, 0, width, static_cast<int64_t>(frame_rows), screens.backdrop);

    const std::string_view title = title_of(play.menu.screen);
    draw_characters(target, pack, text, sign, title, centred_x(columns, title.size()), 32);

    const std::optional<uint32_t> cursor_glyph = find_glyph(pack.texts->font, pack.texts->font.sign);
    for (size_t i = 0; i < list.count; ++i) {
        const MenuEntry& entry = list.entries[i];
        const std::string_view label = play::menu_label(entry, state);
        const MenuText value = menu_value(play, entry, state);
        const MenuRow row =
            place_menu_row(play.menu.screen, columns, count_characters(label), count_characters(value.view()));
        const int64_t y = 64 + 16 * static_cast<int64_t>(i);
        const bool selected = i == play.menu.cursor;
        const std::span<const uint32_t> palette = selected ? sign : text;
        draw_characters(target, pack, palette, sign, label, 8 * row.label_column, y);
        draw_characters(target, pack, palette, sign, first_characters(value.view(), row.value_length),
                        8 * row.value_column, y);
        // Two columns left of the label. Without a cursor glyph the row is still marked by its
        // palette.
        if (selected && cursor_glyph) draw_glyph(target, pack, sign, *cursor_glyph, 8 * row.label_column - 16, y);
    }

    if (play.menu.screen == MenuScreen::title && !play.message.empty()) {
        // Lines of at most 64 characters, and no wider than the frame, each centred as
        // the title is, 16 pixels apart.
        const size_t line_width = static_cast<size_t>(std::clamp<int64_t>(columns, 0, 64));
        std::string_view rest = play.message;
        // Starts 8 pixels below the last item row; text that would start below the frame is
        // dropped.
        for (int64_t y = 16 * count + 72; !rest.empty() && y < static_cast<int64_t>(frame_rows); y += 16) {
            const NoticeLine next = next_notice_line(rest, line_width);
            MenuText line;
            // 64 characters can take more than the 64 bytes of a MenuText, so the line is cut to
            // the buffer first and centred by what it then holds.
            append_upper(line, cut_to_characters(next.line, line.bytes.size()));
            draw_characters(target, pack, text, sign, line.view(), centred_x(columns, count_characters(line.view())), y);
            rest = next.rest;
        }
    }
}

}
