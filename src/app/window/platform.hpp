#pragma once
// The platform layer: the shell's only contact with SDL's window, renderer, audio device
// and display. It starts and stops SDL, keeps the streaming view texture as wide as the
// view, sizes the window to a whole multiple of the view that fits the display, sets the
// audio gain and presents a finished frame. Main thread only.
#include "app/window/pads.hpp"
#include "app/window/mailbox.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"
#include "base/shapes.hpp"
#include "draw/target.hpp"
#include "play/controls.hpp"

#include <array>
#include <cstdint>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_AudioStream;

namespace vorlanth {

namespace play {
struct Play;
}

// The last key or pad button pressed, for the controls screen.
struct Captured {
    bool present = false;
    bool pad = false;   // a pad button, else a key
    uint8_t code = 0;   // its index in the key table or the pad-button table
};

struct Platform {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;      // view_width x 240, XRGB8888, streaming
    SDL_AudioStream* audio = nullptr;    // mono 32-bit float at 48,000 Hz
    PadList pads;
    uint64_t view_width = 0;
    FileMailbox mailbox;
    std::array<BindingCodes, 2> bindings = default_binding_codes;
    HeldKeys pressed_keys;               // keys of the table that went down since the last update
    bool escape = false;                 // Escape was pressed since the last pass with updates
    Captured captured;
};

// A failing SDL call: keeps "vorlanth: SDL: <SDL's error text>" in the run's problem record,
// where it goes out before the error's own line, and gives Sdl. Every failing call below
// ends so, unless it says otherwise.
std::unexpected<Error> sdl_failure(Problem& problem);

// The window as it opens: the view's width in pixels, the scale and full screen.
struct WindowStart {
    uint64_t view_width = 256;
    uint8_t scale = 1;
    bool fullscreen = false;
};

// For SDL before SDL_Init, in the sanitizer build only: its leak check at the end of the
// process then judges only the program's own blocks (platform.cpp tells why). Nothing in
// any other build. start_platform calls it; code that starts SDL by itself calls it first.
void prepare_leak_checked_window();

// Starts SDL (audio, video, gamepads), opens the window "Vorlanth" at view width x scale by
// 240 x scale (the scale lowered to what fits the primary display, see start_scale),
// resizable, full screen when asked, with a vsynced renderer, the view texture and the
// audio stream on the default playback device. No audio stream gives Sdl without a line.
// On a failure what was made is released again.
Status start_platform(Platform& platform, const WindowStart& start, Problem& problem);

// Ctrl-C (SIGINT), SIGTERM and SIGHUP (the terminal the game was started from closed) ask
// the window game to quit, as closing the window does: it saves and ends with status 0.
// They are caught from the moment the user's files are opened, and while the lines of what
// became of those files are still to be shown each one only asks (a file kept aside is
// never parted from its line); once they are shown (let_second_quit_signal_end), a second
// one ends the process at once, by the signal. SDL is kept from handling them, and a signal
// the process ignores (started with nohup, say) stays ignored.
void catch_quit_signals();
// Until the lines of a step that reads the user's files are shown: each signal only asks.
void every_quit_signal_asks();
// The lines are shown: the next signal asks, and the one after it ends the process (after
// a signal has come, the next one ends it).
void let_second_quit_signal_end();

// Whether one of those signals has come since catch_quit_signals.
bool quit_signal_came();

// Releases the audio stream, texture, renderer and window, and shuts SDL down.
void stop_platform(Platform& platform);

// The largest whole scale (1 to 16) at which a view fits the usable bounds.
uint8_t scale_for_bounds(int64_t usable_width, int64_t usable_height, uint64_t view_width);

// scale_for_bounds on the usable bounds of the window's display; 1 when they cannot be had.
uint8_t find_max_scale(SDL_Window* window, uint64_t view_width);

// The scale a window opens at: the saved one (at least 1), lowered to the largest that
// fits the usable bounds, so that a window saved on a larger display does not open off
// the screen; with no bounds to go by (width or height 0), the saved one.
uint8_t start_scale(uint8_t saved, int64_t usable_width, int64_t usable_height, uint64_t view_width);

// The top left corner at which a window of w x h stands centred in the usable bounds; one
// larger than them keeps its top left corner in them.
Point centred_window(const Box& usable, int64_t w, int64_t h);

// Makes the window and the texture follow the Play's settings: the view width for its
// player count, its largest scale (its scale lowered to it) and, out of full screen, the
// window size; a window that grows is centred on its display again.
Status apply_view(Platform& platform, play::Play& play, Problem& problem);

// The audio gain, volume / 100; nothing without a stream.
Status set_volume(SDL_AudioStream* stream, uint8_t volume, Problem& problem);

// Copies the frame into the texture and presents it, scaled by the renderer.
Status present_frame(Platform& platform, const draw::FrameBuffer& frame, Problem& problem);

// Both players' buttons for one update, player one in the low byte, from the held keys
// and pads and from the keys and pad buttons pressed since the last update: a press that
// began and ended between two updates counts as held for this one, so a short tap is never
// lost. The presses are taken: the next update sees only what is still held.
uint16_t take_buttons(Platform& platform, const HeldKeys& held, unsigned player_count);

// take_buttons with the keys held in SDL's keyboard state.
uint16_t read_buttons(Platform& platform, unsigned player_count);

}
