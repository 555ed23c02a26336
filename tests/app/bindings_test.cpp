// The key and pad-button tables, the default bindings, and the bindings that settings.zon
// names resolved into indices.
#include "app/user_files/bindings.hpp"
#include "play/settings.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

// Pins chosen rows by index, then checks the whole table for order and for lookup by name. The
// index is what a binding's codes hold, so a row added or moved in the middle would change what
// existing codes mean.
TEST(KeyTable, RowsNamesAndScancodes) {
    struct Row {
        size_t index;
        std::string_view name;
        uint8_t scancode;
    };
    // Many of these rows stand beside gaps in the scancodes, where a slip by one would show: row
    // 45 has scancode 49, but row 46 has 51, and row 108 has 115, but row 109 has 133. An index
    // can therefore not be worked out from a scancode by one fixed offset.
    for (const Row& r : {Row{0, "A", 4},           Row{25, "Z", 29},           Row{26, "1", 30},
                         Row{35, "0", 39},          Row{36, "Return", 40},      Row{45, "\\", 49},
                         Row{46, ";", 51},          Row{48, "`", 53},           Row{51, "/", 56},
                         Row{52, "CapsLock", 57},   Row{64, "F12", 69},         Row{65, "PrintScreen", 70},
                         Row{66, "Pause", 72},      Row{72, "PageDown", 78},    Row{73, "Right", 79},
                         Row{76, "Up", 82},         Row{77, "Numlock", 83},     Row{78, "Keypad /", 84},
                         Row{82, "Keypad Enter", 88}, Row{83, "Keypad 1", 89}, Row{92, "Keypad 0", 98},
                         Row{93, "Keypad .", 99},   Row{94, "NonUSBackslash", 100}, Row{96, "Keypad =", 103},
                         Row{97, "F13", 104},       Row{108, "F24", 115},       Row{109, "Keypad ,", 133},
                         Row{111, "International 3", 137}, Row{112, "Left Ctrl", 224},
                         Row{113, "Left Shift", 225}, Row{119, "Right GUI", 231}}) {
        EXPECT_EQ(key_table[r.index].name, r.name) << r.index;
        EXPECT_EQ(key_table[r.index].scancode, r.scancode) << r.index;
    }
    // Scancodes rise row by row, and every name finds its own row.
    for (size_t i = 1; i < key_count; i++) EXPECT_LT(key_table[i - 1].scancode, key_table[i].scancode) << i;
    // This also proves the names distinct: two rows of one name would share one lookup result,
    // which could match only one of them.
    for (size_t i = 0; i < key_count; i++) EXPECT_EQ(find_key(key_table[i].name), i) << key_table[i].name;
    for (size_t i = 0; i < pad_button_count; i++) EXPECT_EQ(find_pad_button(pad_button_table[i]), i);
    EXPECT_EQ(pad_button_table[13], "dpleft");
    EXPECT_EQ(pad_button_table[20], "touchpad");
}

// Case is the one difference a lookup forgives. Blanks count as written, so a doubled or trailing
// one finds nothing, and an empty name gives nullopt rather than some row.
TEST(KeyTable, LookupFoldsOnlyTheLettersAToZ) {
    EXPECT_EQ(find_key("left shift"), 113);
    EXPECT_EQ(find_key("LEFT SHIFT"), 113);
    EXPECT_EQ(find_key("Left Shift"), 113);
    EXPECT_EQ(find_key("keypad enter"), 82);
    EXPECT_EQ(find_key("Left  Shift"), std::nullopt);
    EXPECT_EQ(find_key(""), std::nullopt);
    EXPECT_EQ(find_key("Space "), std::nullopt);
    EXPECT_EQ(find_pad_button("Dpleft"), 13);
    // Keys and pad buttons are looked up apart: a key's name is no pad button, and, on the next
    // line, a pad button's name is no key.
    EXPECT_EQ(find_pad_button("Space"), std::nullopt);
    EXPECT_EQ(find_key("dpleft"), std::nullopt);
    EXPECT_EQ(find_pad_button(""), std::nullopt);
}

// Goes from codes to names, the opposite way to resolve_bindings, and shows each player's default
// set as settings.zon would spell it.
TEST(Bindings, DefaultsByName) {
    Bindings one = make_bindings_from_codes(default_binding_codes[0]);
    EXPECT_EQ(one.left, (Binding{{"Left", "A"}, {"dpleft"}}));
    EXPECT_EQ(one.run, (Binding{{"Z", "Left Shift", "Right Shift"}, {"x"}}));
    EXPECT_EQ(one.start, (Binding{{"Return"}, {"start"}}));
    Bindings two = make_bindings_from_codes(default_binding_codes[1]);
    EXPECT_EQ(two.jump, (Binding{{"Right Alt", "Keypad 0"}, {"a"}}));
    EXPECT_EQ(two.run, (Binding{{"U", "Keypad ."}, {"x"}}));
    EXPECT_EQ(two.start, (Binding{{"P", "Keypad Enter"}, {"start"}}));
    // A list ends at its first empty entry.
    BindingCodes codes;
    // Index 0 is "A"; the indices 1 and 2 stand behind the gap and are dropped, so one name comes
    // out, not three.
    codes.actions[0].keys = {0, no_code, 1, 2};
    EXPECT_EQ(make_bindings_from_codes(codes).left.keys, std::vector<std::string>{"A"});
}

TEST(Bindings, ResolvedFromTheStoredNames) {
    Settings stored;
    // An empty set is still a set: player one's actions other than jump end up with nothing bound
    // instead of falling back to the defaults. Player two's set stays absent, and that does give
    // the defaults.
    stored.bindings = Bindings{};
    stored.bindings->jump = Binding{{"left shift", "SPACE"}, {"Dpleft", "b"}};
    const ResolvedBindings resolved = resolve_bindings(stored);
    const std::array<BindingCodes, 2>& codes = resolved.codes;
    EXPECT_EQ(resolved.lines, std::vector<std::string>{});
    // Action 4 is jump. The codes are table indices, not scancodes: "left shift" is row 113, whose
    // scancode is 225. Slots without a name are filled with no_code.
    EXPECT_EQ(codes[0].actions[4].keys, (std::array<uint8_t, 4>{113, 40, no_code, no_code}));
    EXPECT_EQ(codes[0].actions[4].pad, (std::array<uint8_t, 4>{13, 1, no_code, no_code}));
    EXPECT_EQ(codes[0].actions[0], ActionCodes{});  // left: nothing bound
    EXPECT_EQ(codes[1], default_binding_codes[1]);
    ASSERT_TRUE(stored.bindings);
    EXPECT_EQ(stored.bindings->jump.keys[0], "left shift");  // the names stay as written
}

// One bad name or one list that is too long costs a player the whole set, while the other player's
// set still counts.
TEST(Bindings, AnUnusableNameGivesThatPlayerHisDefaults) {
    struct Case {
        Binding binding;
        bool two;
        std::string line;
    };
    // The first three cases fix which problem is told when a list has two. With "Nope" in fifth
    // place the limit of four wins; with "Nope" in second place the unknown name wins, though the
    // list is too long as well. Of two unknown names, only the first is told.
    for (const Case& c : {
             Case{{{"A", "B", "C", "D", "E"}, {}}, false,
                  "vorlanth: settings.zon: player one's up has more than four keys; player one has his default keys\n"},
             Case{{{"A", "B", "C", "D", "Nope"}, {}}, false,
                  "vorlanth: settings.zon: player one's up has more than four keys; player one has his default keys\n"},
             Case{{{"A", "Nope", "C", "D", "E"}, {}}, false,
                  "vorlanth: settings.zon: no key or pad button \"Nope\"; player one has his default keys\n"},
             Case{{{"Up"}, {"Space"}}, false,
                  "vorlanth: settings.zon: no key or pad button \"Space\"; player one has his default keys\n"},
             Case{{{"Nope", "Also nope"}, {}}, true,
                  "vorlanth: settings.zon: no key or pad button \"Nope\"; player two has his default keys\n"},
             Case{{{}, {"a", "b", "x", "y", "back"}}, true,
                  "vorlanth: settings.zon: player two's up has more than four pad buttons; player two has his default "
                  "keys\n"},
         }) {
        Settings stored;
        Bindings set;
        set.up = c.binding;
        (c.two ? stored.bindings_two : stored.bindings) = set;
        // The other player's set is resolved all the same.
        Bindings other;
        // A single key on another action is enough to tell this set from the defaults when it is
        // checked below.
        other.down.keys = {"Q"};
        (c.two ? stored.bindings : stored.bindings_two) = other;
        const ResolvedBindings resolved = resolve_bindings(stored);
        const std::array<BindingCodes, 2>& codes = resolved.codes;
        EXPECT_EQ(resolved.lines, std::vector<std::string>{c.line});
        // Player one is index 0 and player two index 1, so 1 - bad is always the other player.
        size_t bad = c.two ? 1 : 0, good = 1 - bad;
        EXPECT_EQ(codes[bad], default_binding_codes[bad]);
        // resolve_bindings also takes the refused set out of the settings it was given, so stored
        // no longer holds one for that player; the usable set stays.
        EXPECT_FALSE(bad == 0 ? stored.bindings : stored.bindings_two);
        // Action 3 is down, the action given "Q" above.
        EXPECT_EQ(codes[good].actions[3].keys[0], *find_key("Q"));
        EXPECT_TRUE(good == 0 ? stored.bindings : stored.bindings_two);
    }
}

}
}
