#pragma once
// SDL's event queue turned into what the window loop needs: quit, Escape, the full-screen
// key, the last key or pad button pressed, the gamepads and their buttons and sticks, and
// dropped files; and the open-file dialog's callback, which hands its choice to the main
// loop through the mailbox.
#include "app/window/platform.hpp"
#include "base/error.hpp"

union SDL_Event;

namespace vorlanth {

enum class Pump : uint8_t { keep_running, quit };

// One event. Only the full-screen key can fail (see sdl_failure).
Result<Pump> handle_event(Platform& platform, const SDL_Event& event, Problem& problem);

// Every queued event, until the queue is empty or a quit comes (later events stay queued).
Result<Pump> pump_events(Platform& platform, Problem& problem);

// The callback of SDL's open-file dialog; `userdata` is the FileMailbox. No list: the
// dialog failed; an empty list: cancelled; else the first path goes into an empty box.
void store_dialog_choice(void* userdata, const char* const* filelist, int filter);

}
