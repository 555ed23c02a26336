// One update's buttons from the keys held and the open pads, and the pad list that SDL's
// gamepad events keep.
#include "app/window/pads.hpp"
#include "app/window/window_events.hpp"
#include "app/window/platform.hpp"

#include <SDL3/SDL.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorlanth {
namespace {

TEST(Buttons, KeysAndPadButtonsOfEachAction) {
    HeldKeys held;
    held.set(*find_key("Space"));
    held.set(*find_key("Left"));
    BindingCodes one = default_binding_codes[0];
    EXPECT_EQ(read_player_buttons(one, held, {}, PadShare::every_pad), button_jump | button_left);
    PadState pad;
    pad.held = 1u << 6 | 1u << 2;  // start and x
    EXPECT_EQ(read_player_buttons(one, {}, std::span(&pad, 1), PadShare::every_pad), button_start | button_run);
    // No bindings at all: the stick still moves the player.
    pad.held = 0;
    pad.stick_x = -16384;
    EXPECT_EQ(read_player_buttons(BindingCodes{}, held, std::span(&pad, 1), PadShare::every_pad), button_left);
}

TEST(Buttons, TheStickActsFrom16384On) {
    struct Case {
        int16_t x, y;
        Buttons buttons;
    };
    for (const Case& c : {Case{-16384, 0, button_left}, Case{-16383, 0, 0}, Case{16384, 0, button_right},
                          Case{16383, 0, 0}, Case{0, -16384, button_up}, Case{0, -16383, 0},
                          Case{0, 16384, button_down}, Case{-32768, 32767, button_left | button_down}}) {
        PadState pad;
        pad.stick_x = c.x;
        pad.stick_y = c.y;
        EXPECT_EQ(read_player_buttons(BindingCodes{}, {}, std::span(&pad, 1), PadShare::every_pad), c.buttons)
            << c.x << " " << c.y;
    }
}

TEST(Buttons, HeldKeysFromTheKeyboardState) {
    std::vector<bool> bits(512, false);
    bits[225] = true;  // Left Shift
    bits[4] = true;    // A
    bool state[512];
    for (size_t i = 0; i < bits.size(); i++) state[i] = bits[i];
    HeldKeys held = held_keys_from_state(state);
    EXPECT_EQ(held.count(), 2u);
    EXPECT_TRUE(held.test(113));
    EXPECT_TRUE(held.test(0));
    // A state shorter than a key's scancode holds that key up.
    EXPECT_EQ(held_keys_from_state(std::span(state, 200)).count(), 1u);
}

// Updates with made-up events before each: a key or pad button that went down since the
// last update counts as held for that update even when it is up again, and only for it.
TEST(Buttons, APressBetweenTwoUpdatesIsNeverLost) {
    auto key = [](SDL_EventType type, SDL_Scancode scancode, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.scancode = scancode;
        e.key.repeat = repeat;
        return e;
    };
    auto pad = [](SDL_EventType type, uint8_t button) {
        SDL_Event e{};
        e.type = type;
        e.gbutton.which = 5;
        e.gbutton.button = button;
        return e;
    };
    const SDL_Event x_down = key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_X), x_up = key(SDL_EVENT_KEY_UP, SDL_SCANCODE_X);
    const SDL_Event down_key = key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_DOWN), down_up = key(SDL_EVENT_KEY_UP, SDL_SCANCODE_DOWN);
    const SDL_Event a_down = pad(SDL_EVENT_GAMEPAD_BUTTON_DOWN, 0), a_up = pad(SDL_EVENT_GAMEPAD_BUTTON_UP, 0);
    struct Update {
        std::vector<SDL_Event> events;   // between the last update and this one
        std::vector<const char*> held;   // keys the keyboard state holds at this update
        uint16_t buttons;
    };
    struct Case {
        const char* what;
        unsigned players;
        std::vector<Update> updates;
    };
    const Case cases[] = {
        {"a tap between updates", 1, {{{x_down, x_up}, {}, button_jump}, {{}, {}, 0}}},
        {"a held key, as before", 1, {{{x_down}, {"X"}, button_jump}, {{}, {"X"}, button_jump}, {{x_up}, {}, 0}}},
        {"a key's repeats add nothing once it is up", 1,
         {{{x_down, x_up}, {}, button_jump}, {{key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_X, true)}, {}, 0}}},
        {"three quick taps of Down, each between two updates", 1,
         {{{down_key, down_up}, {}, button_down}, {{}, {}, 0}, {{down_key, down_up}, {}, button_down}, {{}, {}, 0},
          {{down_key, down_up}, {}, button_down}, {{}, {}, 0}}},
        {"two taps between the same two updates count once", 1,
         {{{down_key, down_up, down_key, down_up}, {}, button_down}, {{}, {}, 0}}},
        {"a pad button's tap", 1, {{{a_down, a_up}, {}, button_jump}, {{}, {}, 0}}},
        {"a held pad button, as before", 1, {{{a_down}, {}, button_jump}, {{}, {}, button_jump}, {{a_up}, {}, 0}}},
        {"player two's tap", 2,
         {{{key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_RALT), key(SDL_EVENT_KEY_UP, SDL_SCANCODE_RALT)}, {}, button_jump << 8},
          {{}, {}, 0}}},
        {"a key bound to nobody", 1, {{{key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_Q)}, {}, 0}}},
    };
    for (const Case& c : cases) {
        auto platform = std::make_unique<Platform>();
        Problem problem;
        add_pad(platform->pads, 5);
        for (size_t u = 0; u < c.updates.size(); ++u) {
            const Update& update = c.updates[u];
            for (const SDL_Event& e : update.events) ASSERT_TRUE(handle_event(*platform, e, problem)) << c.what;
            HeldKeys held;
            for (const char* name : update.held) held.set(*find_key(name));
            EXPECT_EQ(take_buttons(*platform, held, c.players), update.buttons) << c.what << ", update " << u;
        }
    }
}

TEST(Pads, WhichPlayerANewPadServes) {
    PadList pads;
    for (uint32_t id : {10u, 11u, 12u}) ASSERT_TRUE(add_pad(pads, id));  // A, B, C
    EXPECT_FALSE(pads.pads[0].serves_player_two);
    EXPECT_TRUE(pads.pads[1].serves_player_two);
    EXPECT_FALSE(pads.pads[2].serves_player_two);
    remove_pad(pads, 11);  // B, player two's
    ASSERT_EQ(pads.count, 2u);
    EXPECT_EQ(pads.pads[1].id, 12u);
    EXPECT_FALSE(pads.pads[1].serves_player_two);
    ASSERT_TRUE(add_pad(pads, 13));  // D
    EXPECT_TRUE(pads.pads[2].serves_player_two);
    add_pad(pads, 14);
    EXPECT_FALSE(pads.pads[3].serves_player_two);

    PadList full;
    for (uint32_t id = 0; id < 8; id++) ASSERT_TRUE(add_pad(full, id));
    EXPECT_FALSE(add_pad(full, 8));
    EXPECT_EQ(full.count, 8u);
}

TEST(Pads, EventsChangeOnlyTheirPad) {
    PadList pads;
    add_pad(pads, 1);
    add_pad(pads, 2);
    set_pad_button(pads, 2, 13, PadButton::held);
    set_pad_button(pads, 2, 21, PadButton::held);  // no such button
    set_pad_axis(pads, 2, 1, -20000);
    set_pad_axis(pads, 2, 2, 30000);    // another axis: ignored
    set_pad_button(pads, 9, 0, PadButton::held);   // no such pad
    EXPECT_EQ(pads.pads[0].held, 0u);
    EXPECT_EQ(pads.pads[1].held, 1u << 13);
    EXPECT_EQ(pads.pads[1].stick_y, -20000);
    EXPECT_EQ(pads.pads[1].stick_x, 0);
    set_pad_button(pads, 2, 13, PadButton::released);
    EXPECT_EQ(pads.pads[1].held, 0u);
}

TEST(Buttons, PadsAreSplitOnlyBetweenTwoPlayers) {
    PadList pads;
    add_pad(pads, 1);
    set_pad_button(pads, 1, 0, PadButton::held);  // "a": jump for both players
    std::array<BindingCodes, 2> codes = default_binding_codes;
    HeldKeys held;
    // One gamepad and one player: the pad drives player one.
    EXPECT_EQ(read_buttons(codes, held, pads, 1), button_jump);
    // Two players: the single pad serves player one only.
    EXPECT_EQ(read_buttons(codes, held, pads, 2), button_jump);
    add_pad(pads, 2);
    set_pad_button(pads, 1, 0, PadButton::released);
    set_pad_button(pads, 2, 14, PadButton::held);  // dpright on player two's pad
    EXPECT_EQ(read_buttons(codes, held, pads, 2), button_right << 8);
    EXPECT_EQ(read_buttons(codes, held, pads, 1), button_right);
    // Both players bound to the same key both see it.
    codes[1].actions[5].keys[0] = *find_key("Z");
    set_pad_button(pads, 2, 14, PadButton::released);
    held.set(*find_key("Z"));
    EXPECT_EQ(read_buttons(codes, held, pads, 2), button_run | button_run << 8);
}

}
}
