/*
 * Drains SDL's event queue into the Platform's input state, which later updates read. Key and pad
 * presses are noted as pressed and as the last captured input, pad events also update the pad
 * list, and a dropped file goes into the mailbox. Quit and errors travel back through the Result.
 * The dialog callback stands apart and touches only the mailbox handed to it.
 */
#include "app/window/window_events.hpp"

#include <SDL3/SDL.h>

#include <cstring>
#include <optional>

namespace vorlanth {

namespace {

// The key table's index of a scancode: the first row that has it.
std::optional<uint8_t> key_index(SDL_Scancode scancode) {
    for (size_t i = 0; i < key_table.size(); ++i)
        if (key_table[i].scancode == scancode) return static_cast<uint8_t>(i);
    return std::nullopt;
}

Result<Pump> key_down(Platform& platform, const SDL_KeyboardEvent& key, Problem& problem) {
    // Without this a held F11 would keep switching full screen, and a held key would count as
    // newly pressed again.
    if (key.repeat) return Pump::keep_running;
    const std::optional<uint8_t> index = key_index(key.scancode);
    // Set before the branches, so Escape or F11 would still count as pressed if the table lists
    // them; neither is ever captured.
    if (index) platform.pressed_keys.set(*index);
    if (key.scancode == SDL_SCANCODE_ESCAPE) {
        platform.escape = true;
    } else if (key.scancode == SDL_SCANCODE_F11) {
        const bool fullscreen = (SDL_GetWindowFlags(platform.window) & SDL_WINDOW_FULLSCREEN) != 0;
        if (!SDL_SetWindowFullscreen(platform.window, !fullscreen)) return sdl_failure(problem);
    } else if (index) {
        platform.captured = Captured{.present = true, .pad = false, .code = *index};
    }
    return Pump::keep_running;
}

void pad_added(Platform& platform, SDL_JoystickID id) {
    // SDL sends button and axis events only for a gamepad that has been opened.
    SDL_OpenGamepad(id);
    add_pad(platform.pads, id);
}

void pad_removed(Platform& platform, SDL_JoystickID id) {
    if (SDL_Gamepad* pad = SDL_GetGamepadFromID(id)) SDL_CloseGamepad(pad);
    remove_pad(platform.pads, id);
}

}

Result<Pump> handle_event(Platform& platform, const SDL_Event& event, Problem& problem) {
    switch (event.type) {
    case SDL_EVENT_QUIT: return Pump::quit;
    case SDL_EVENT_KEY_DOWN: return key_down(platform, event.key, problem);
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        if (event.gbutton.button < pad_button_count) {
            platform.captured = Captured{.present = true, .pad = true, .code = event.gbutton.button};
            set_pad_button(platform.pads, event.gbutton.which, event.gbutton.button, PadButton::held);
            // Both marks are needed: `held` lasts until the release, while `pressed` keeps a tap
            // that ends before the next update.
            press_pad_button(platform.pads, event.gbutton.which, event.gbutton.button);
        }
        break;
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
        set_pad_button(platform.pads, event.gbutton.which, event.gbutton.button, PadButton::released);
        break;
    case SDL_EVENT_GAMEPAD_AXIS_MOTION:
        set_pad_axis(platform.pads, event.gaxis.which, event.gaxis.axis, event.gaxis.value);
        break;
    case SDL_EVENT_GAMEPAD_ADDED: pad_added(platform, event.gdevice.which); break;
    case SDL_EVENT_GAMEPAD_REMOVED: pad_removed(platform, event.gdevice.which); break;
    case SDL_EVENT_DROP_FILE:
        // The path is copied into the box here, so it does not depend on the event's data
        // afterwards.
        if (event.drop.data != nullptr) put_mailbox_path(platform.mailbox, event.drop.data);
        break;
    default: break;
    }
    return Pump::keep_running;
}

Result<Pump> pump_events(Platform& platform, Problem& problem) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Result<Pump> handled = handle_event(platform, event, problem);
        // Stops at once on quit or an error; events still queued are left unread.
        if (!handled || *handled == Pump::quit) return handled;
    }
    return Pump::keep_running;
}

void store_dialog_choice(void* userdata, const char* const* filelist, int) {
    auto& box = *static_cast<FileMailbox*>(userdata);
    if (filelist == nullptr) {
        put_mailbox_failure(box);
        return;
    }
    if (filelist[0] == nullptr) return;  // cancelled
    // A path longer than the box is dropped without reading past its 4,097th byte.
    const size_t length = strnlen(filelist[0], max_mailbox_path + 1);
    // A path of 5,000 bytes arrives with length 4,097, which put_mailbox_path refuses.
    put_mailbox_path(box, std::string_view(filelist[0], length));
}

}
