#pragma once
// The players' controls as the menus and the shell hold them: the key and pad-button
// tables, a player's bindings by name (as settings.zon keeps them) and as table indices (as
// the window reads input with them), and the default bindings. Header-only; the window reads
// the keyboard and pads with them (app/window/pads.hpp).
#include "base/error.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {

// The seven actions in their order; action i sets button bit 1 << i.
inline constexpr size_t action_count = 7;
inline constexpr std::array<std::string_view, action_count> action_names{"left", "right", "up", "down",
                                                                         "jump", "run",   "start"};

// A key: SDL's name for it and its SDL scancode.
struct KeyName {
    std::string_view name;
    uint8_t scancode;
};

inline constexpr size_t key_count = 120;
inline constexpr std::array<KeyName, key_count> key_table{{
    {"A", 4},   {"B", 5},   {"C", 6},   {"D", 7},   {"E", 8},   {"F", 9},   {"G", 10},  {"H", 11},
    {"I", 12},  {"J", 13},  {"K", 14},  {"L", 15},  {"M", 16},  {"N", 17},  {"O", 18},  {"P", 19},
    {"Q", 20},  {"R", 21},  {"S", 22},  {"T", 23},  {"U", 24},  {"V", 25},  {"W", 26},  {"X", 27},
    {"Y", 28},  {"Z", 29},
    {"1", 30},  {"2", 31},  {"3", 32},  {"4", 33},  {"5", 34},  {"6", 35},  {"7", 36},  {"8", 37},
    {"9", 38},  {"0", 39},
    {"Return", 40}, {"Escape", 41}, {"Backspace", 42}, {"Tab", 43}, {"Space", 44}, {"-", 45},
    {"=", 46}, {"[", 47}, {"]", 48}, {"\\", 49}, {";", 51}, {"'", 52}, {"`", 53}, {",", 54},
    {".", 55}, {"/", 56},
    {"CapsLock", 57},
    {"F1", 58}, {"F2", 59}, {"F3", 60}, {"F4", 61}, {"F5", 62}, {"F6", 63}, {"F7", 64}, {"F8", 65},
    {"F9", 66}, {"F10", 67}, {"F11", 68}, {"F12", 69},
    {"PrintScreen", 70}, {"Pause", 72}, {"Insert", 73}, {"Home", 74}, {"PageUp", 75}, {"Delete", 76},
    {"End", 77}, {"PageDown", 78},
    {"Right", 79}, {"Left", 80}, {"Down", 81}, {"Up", 82},
    {"Numlock", 83},
    {"Keypad /", 84}, {"Keypad *", 85}, {"Keypad -", 86}, {"Keypad +", 87}, {"Keypad Enter", 88},
    {"Keypad 1", 89}, {"Keypad 2", 90}, {"Keypad 3", 91}, {"Keypad 4", 92}, {"Keypad 5", 93},
    {"Keypad 6", 94}, {"Keypad 7", 95}, {"Keypad 8", 96}, {"Keypad 9", 97}, {"Keypad 0", 98},
    {"Keypad .", 99},
    {"NonUSBackslash", 100}, {"Application", 101}, {"Keypad =", 103},
    {"F13", 104}, {"F14", 105}, {"F15", 106}, {"F16", 107}, {"F17", 108}, {"F18", 109},
    {"F19", 110}, {"F20", 111}, {"F21", 112}, {"F22", 113}, {"F23", 114}, {"F24", 115},
    {"Keypad ,", 133}, {"International 1", 135}, {"International 3", 137},
    {"Left Ctrl", 224}, {"Left Shift", 225}, {"Left Alt", 226}, {"Left GUI", 227},
    {"Right Ctrl", 228}, {"Right Shift", 229}, {"Right Alt", 230}, {"Right GUI", 231},
}};

static_assert([] {
    for (const KeyName& k : key_table)
        if (k.name.empty()) return false;
    return true;
}(), "every row of the key table is filled");

// The pad buttons; a row's index is SDL's gamepad button number. "a", "b", "x" and "y"
// are the south, east, west and north face buttons.
inline constexpr size_t pad_button_count = 21;
inline constexpr std::array<std::string_view, pad_button_count> pad_button_table{
    "a",          "b",           "x",     "y",      "back",    "guide",   "start",
    "leftstick",  "rightstick",  "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft",
    "dpright",    "misc1",       "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"};

// No entry in a list of indices; a list ends at its first one.
inline constexpr uint8_t no_code = 0xFF;

// One action's bindings as table indices.
struct ActionCodes {
    std::array<uint8_t, 4> keys{no_code, no_code, no_code, no_code};
    std::array<uint8_t, 4> pad{no_code, no_code, no_code, no_code};
    bool operator==(const ActionCodes&) const = default;
};

// One player's bindings as table indices, actions in their order.
struct BindingCodes {
    std::array<ActionCodes, action_count> actions{};
    bool operator==(const BindingCodes&) const = default;
};

// One action's bindings by name.
struct Binding {
    std::vector<std::string> keys;
    std::vector<std::string> pad;
    bool operator==(const Binding&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Binding& r) {
    v.field("keys", r.keys);
    v.field("pad", r.pad);
}

// One player's bindings by name, as settings.zon keeps them.
struct Bindings {
    Binding left;
    Binding right;
    Binding up;
    Binding down;
    Binding jump;
    Binding run;
    Binding start;
    bool operator==(const Bindings&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Bindings& r) {
    v.field("left", r.left);
    v.field("right", r.right);
    v.field("up", r.up);
    v.field("down", r.down);
    v.field("jump", r.jump);
    v.field("run", r.run);
    v.field("start", r.start);
}

// The actions of a Bindings in their order.
inline std::array<Binding*, action_count> actions_of(Bindings& b) {
    return {&b.left, &b.right, &b.up, &b.down, &b.jump, &b.run, &b.start};
}
inline std::array<const Binding*, action_count> actions_of(const Bindings& b) {
    return {&b.left, &b.right, &b.up, &b.down, &b.jump, &b.run, &b.start};
}

// Whether two names are the same when the letters A to Z are compared without regard to
// case (no other characters are folded).
constexpr bool same_name_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The first row whose name matches; an empty name matches nothing.
constexpr std::optional<uint8_t> find_key(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (size_t i = 0; i < key_table.size(); i++)
        if (same_name_folded(key_table[i].name, name)) return static_cast<uint8_t>(i);
    return std::nullopt;
}
constexpr std::optional<uint8_t> find_pad_button(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (size_t i = 0; i < pad_button_table.size(); i++)
        if (same_name_folded(pad_button_table[i], name)) return static_cast<uint8_t>(i);
    return std::nullopt;
}

namespace detail {
// An action's codes from up to four key names and up to four pad names that are in the
// tables (checked at compile time).
constexpr ActionCodes action(std::initializer_list<std::string_view> keys,
                             std::initializer_list<std::string_view> pad) {
    ActionCodes a;
    size_t i = 0;
    for (std::string_view k : keys) a.keys[i++] = find_key(k).value();
    i = 0;
    for (std::string_view p : pad) a.pad[i++] = find_pad_button(p).value();
    return a;
}
}

// The default bindings of player one and player two.
inline constexpr std::array<BindingCodes, 2> default_binding_codes{{
    {{{
        detail::action({"Left", "A"}, {"dpleft"}),
        detail::action({"Right", "D"}, {"dpright"}),
        detail::action({"Up", "W"}, {"dpup"}),
        detail::action({"Down", "S"}, {"dpdown"}),
        detail::action({"X", "Space"}, {"a"}),
        detail::action({"Z", "Left Shift", "Right Shift"}, {"x"}),
        detail::action({"Return"}, {"start"}),
    }}},
    {{{
        detail::action({"J", "Keypad 4"}, {"dpleft"}),
        detail::action({"L", "Keypad 6"}, {"dpright"}),
        detail::action({"I", "Keypad 8"}, {"dpup"}),
        detail::action({"K", "Keypad 5"}, {"dpdown"}),
        detail::action({"Right Alt", "Keypad 0"}, {"a"}),
        detail::action({"U", "Keypad ."}, {"x"}),
        detail::action({"P", "Keypad Enter"}, {"start"}),
    }}},
}};

// The bindings by name of a player's indices, each list up to its first empty entry,
// spelled as in the tables.
inline Bindings make_bindings_from_codes(const BindingCodes& codes) {
    Bindings b;
    auto actions = actions_of(b);
    for (size_t a = 0; a < action_count; a++) {
        for (uint8_t k : codes.actions[a].keys) {
            if (k == no_code || k >= key_count) break;
            actions[a]->keys.emplace_back(key_table[k].name);
        }
        for (uint8_t p : codes.actions[a].pad) {
            if (p == no_code || p >= pad_button_count) break;
            actions[a]->pad.emplace_back(pad_button_table[p]);
        }
    }
    return b;
}

}
