/*
 * Keeps the list of open gamepads up to date from events and turns it, with the held keys, into
 * button bits. The event setters find a pad by its id and change its record; the readers go
 * through the first `count` records and leave them unchanged. A pad's player is chosen once, when
 * it is added, and stays with its record when others leave.
 */
#include "app/window/pads.hpp"

namespace vorlanth {

namespace {

constexpr int16_t stick_threshold = 16384;

PadState* find_pad(PadList& pads, uint32_t id) {
    for (size_t i = 0; i < pads.count; i++)
        if (pads.pads[i].id == id) return &pads.pads[i];
    return nullptr;
}

}

HeldKeys held_keys_from_state(std::span<const bool> state) {
    HeldKeys held;
    for (size_t i = 0; i < key_count; i++) {
        size_t scancode = key_table[i].scancode;
        // A scancode past the end of the given state counts as not held, so a short or empty span
        // is never overrun.
        if (scancode < state.size() && state[scancode]) held.set(i);
    }
    return held;
}

Buttons read_player_buttons(const BindingCodes& codes, const HeldKeys& held, std::span<const PadState> pads,
                            PadShare share) {
    Buttons buttons = 0;
    auto counts = [&](const PadState& pad) {
        // For player_two the right side is true and the pad must serve player two; for player_one
        // both sides must be false.
        return share == PadShare::every_pad || pad.serves_player_two == (share == PadShare::player_two);
    };
    for (size_t a = 0; a < action_count; a++) {
        const ActionCodes& action = codes.actions[a];
        bool on = false;
        for (uint8_t k : action.keys) {
            // The first no_code ends an action's list; codes after it are not looked at.
            if (k == no_code) break;
            if (k < key_count && held.test(k)) on = true;
        }
        for (const PadState& pad : pads) {
            if (!counts(pad)) continue;
            for (uint8_t b : action.pad) {
                if (b == no_code) break;
                if (b < pad_button_count && ((pad.held | pad.pressed) >> b) & 1) on = true;
            }
        }
        if (on) buttons |= static_cast<Buttons>(1u << a);
    }
    for (const PadState& pad : pads) {
        if (!counts(pad)) continue;
        // Read outside the action loop, so bindings cannot turn it off. Two counted pads pushed
        // opposite ways set both left and right.
        if (pad.stick_x <= -stick_threshold) buttons |= button_left;
        if (pad.stick_x >= stick_threshold) buttons |= button_right;
        if (pad.stick_y <= -stick_threshold) buttons |= button_up;
        if (pad.stick_y >= stick_threshold) buttons |= button_down;
    }
    return buttons;
}

uint16_t read_buttons(const std::array<BindingCodes, 2>& codes, const HeldKeys& held, const PadList& pads,
                      unsigned player_count) {
    std::span<const PadState> listed(pads.pads.data(), pads.count);
    if (player_count <= 1) return read_player_buttons(codes[0], held, listed, PadShare::every_pad);
    Buttons one = read_player_buttons(codes[0], held, listed, PadShare::player_one);
    Buttons two = read_player_buttons(codes[1], held, listed, PadShare::player_two);
    return static_cast<uint16_t>(one | two << 8);
}

namespace {

// A new pad serves player two when at least one pad is listed and none of them serves
// player two.
bool new_pad_serves_player_two(const PadList& pads) {
    // Pads added in turn serve players one, two, one, one. If the pad of player two leaves, the
    // next one added takes that place.
    if (pads.count == 0) return false;
    for (size_t i = 0; i < pads.count; i++)
        if (pads.pads[i].serves_player_two) return false;
    return true;
}

}

bool add_pad(PadList& pads, uint32_t id) {
    // SDL reports a pad again when it was opened before its added event was read.
    if (pads.count >= max_pads || find_pad(pads, id) != nullptr) return false;
    PadState pad;
    pad.id = id;
    // Decided before the pad is appended, so only the pads already listed count.
    pad.serves_player_two = new_pad_serves_player_two(pads);
    pads.pads[pads.count++] = pad;
    return true;
}

void remove_pad(PadList& pads, uint32_t id) {
    for (size_t i = 0; i < pads.count; i++) {
        if (pads.pads[i].id != id) continue;
        // Shifting instead of swapping in the last pad keeps the order of arrival.
        for (size_t j = i + 1; j < pads.count; j++) pads.pads[j - 1] = pads.pads[j];
        pads.pads[--pads.count] = PadState{};
        return;
    }
}

void set_pad_button(PadList& pads, uint32_t id, unsigned button, PadButton state) {
    PadState* pad = find_pad(pads, id);
    // The range check also keeps the shift below the 32 bits of the mask.
    if (pad == nullptr || button >= pad_button_count) return;
    if (state == PadButton::held) pad->held |= 1u << button;
    else pad->held &= ~(1u << button);
}

void press_pad_button(PadList& pads, uint32_t id, unsigned button) {
    PadState* pad = find_pad(pads, id);
    if (pad == nullptr || button >= pad_button_count) return;
    // Kept apart from `held`, so a release before the next update does not erase the press.
    pad->pressed |= 1u << button;
}

void set_pad_axis(PadList& pads, uint32_t id, unsigned axis, int16_t value) {
    PadState* pad = find_pad(pads, id);
    if (pad == nullptr) return;
    if (axis == 0) pad->stick_x = value;
    else if (axis == 1) pad->stick_y = value;
}

}
