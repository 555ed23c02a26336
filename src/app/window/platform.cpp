#include "app/window/platform.hpp"

#include "app/messages.hpp"
#include "base/sdl_on_demand.hpp"
#include "base/signals.hpp"
#include "play/menu.hpp"
#include "play/play.hpp"

#include <SDL3/SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

namespace vorlanth {

namespace {

constexpr int view_rows = static_cast<int>(draw::frame_rows);

// The usable bounds of a display; none when they cannot be had.
std::optional<Box> usable_bounds(SDL_DisplayID display) {
    SDL_Rect bounds;
    if (display == 0 || !SDL_GetDisplayUsableBounds(display, &bounds)) return std::nullopt;
    return Box{bounds.x, bounds.y, bounds.w, bounds.h};
}

// The ALSA library writes its own lines to standard error: eight of them while SDL looks
// for a playback device on a machine without one, before the run ends with its own
// "vorlanth: Sdl". The file layer opens it first and gives it a handler that drops them;
// SDL then opens the same loaded library. Skipped when SDL_AUDIO_DRIVER leaves ALSA out,
// and without the library.
void quiet_alsa_errors() {
    const char* drivers = std::getenv("SDL_AUDIO_DRIVER");
    if (drivers != nullptr && *drivers != '\0' && std::strstr(drivers, "alsa") == nullptr) return;
    drop_alsa_errors();
}

volatile std::sig_atomic_t quit_signal = 0;
constexpr int quit_signals[] = {SIGINT, SIGTERM, SIGHUP};

void note_quit_signal(int) { quit_signal = 1; }

}

void catch_quit_signals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (const int sig : quit_signals) take_signal(sig, note_quit_signal, SA_RESTART);
}

void every_quit_signal_asks() {
    for (const int sig : quit_signals) retake_signal(sig, note_quit_signal, SA_RESTART);
}

void let_second_quit_signal_end() {
    for (const int sig : quit_signals) {
        // The handler goes with the next signal, so the one after it ends the process; after
        // one has come, the next.
        if (quit_signal_came()) give_back_signal(sig, note_quit_signal);
        else retake_signal(sig, note_quit_signal, SA_RESTART | SA_RESETHAND);
    }
}

bool quit_signal_came() { return quit_signal != 0; }

std::unexpected<Error> sdl_failure(Problem& problem) {
    if (sdl_load_failure()) warn(problem, cannot_load_sdl_line());
    else warn(problem, sdl_error_line(SDL_GetError()));
    return fail(Error::Sdl);
}

// The sanitizer build's leak check runs as the process ends, after SDL_Quit has unloaded
// the libraries SDL loaded, and blocks only those libraries held are then reported as
// leaks with frames of no module, which no suppression can name: SDL's GL renderer leaves
// such blocks of the GL driver's, and SDL's X11 video its X library's caches. So SDL draws
// with its software renderer, into the window's own X framebuffer (the second hint keeps
// SDL from making that a GL texture), and the X library stays loaded to the end of the
// process (the file layer opens it). The same hints in the environment still win.
void prepare_leak_checked_window() {
#if defined(__SANITIZE_ADDRESS__)
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    keep_x_library_loaded();
#endif
}

namespace {

// Makes the texture and the logical presentation `width` wide (whole-number scaling,
// letter-boxed) and the window's minimum size one view.
Status set_view_width(Platform& platform, uint64_t width, Problem& problem) {
    if (width != platform.view_width && platform.texture != nullptr) {
        SDL_DestroyTexture(platform.texture);
        platform.texture = nullptr;
    }
    platform.view_width = width;
    const int w = static_cast<int>(width);
    if (!SDL_SetWindowMinimumSize(platform.window, w, view_rows)) return sdl_failure(problem);
    if (!SDL_SetRenderLogicalPresentation(platform.renderer, w, view_rows, SDL_LOGICAL_PRESENTATION_INTEGER_SCALE))
        return sdl_failure(problem);
    if (platform.texture == nullptr) {
        platform.texture =
            SDL_CreateTexture(platform.renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, w, view_rows);
        if (platform.texture == nullptr) return fail(Error::Sdl);
        if (!SDL_SetTextureScaleMode(platform.texture, SDL_SCALEMODE_NEAREST)) return sdl_failure(problem);
    }
    return {};
}

}

Status start_platform(Platform& platform, const WindowStart& start, Problem& problem) {
    // With an X display and no Wayland one, X11 directly: SDL would try Wayland first, and
    // its client library prints an error of its own when XDG_RUNTIME_DIR is not set. An
    // SDL_VIDEO_DRIVER in the environment still wins over this hint.
    if (std::getenv("DISPLAY") != nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
    quiet_alsa_errors();
    prepare_leak_checked_window();
    if (!SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) return sdl_failure(problem);
    const Box display = usable_bounds(SDL_GetPrimaryDisplay()).value_or(Box{});
    const uint64_t view_width = start.view_width;
    const int factor = start_scale(start.scale, display.w, display.h, view_width);
    Status started = [&]() -> Status {
        if (!SDL_CreateWindowAndRenderer("Vorlanth", static_cast<int>(view_width) * factor, view_rows * factor,
                                         SDL_WINDOW_RESIZABLE, &platform.window, &platform.renderer))
            return sdl_failure(problem);
        if (start.fullscreen && !SDL_SetWindowFullscreen(platform.window, true)) return sdl_failure(problem);
        if (!SDL_SetRenderVSync(platform.renderer, 1)) return sdl_failure(problem);
        if (Status s = set_view_width(platform, view_width, problem); !s) return s;
        const SDL_AudioSpec spec{SDL_AUDIO_F32LE, 1, 48000};
        platform.audio = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
        // No sound device: the run cannot go on, and SDL's text would say little.
        if (platform.audio == nullptr) return fail(Error::Sdl);
        if (!SDL_ResumeAudioStreamDevice(platform.audio)) return sdl_failure(problem);
        return {};
    }();
    if (!started) stop_platform(platform);
    return started;
}

void stop_platform(Platform& platform) {
    if (platform.audio != nullptr) SDL_DestroyAudioStream(platform.audio);
    if (platform.texture != nullptr) SDL_DestroyTexture(platform.texture);
    if (platform.renderer != nullptr) SDL_DestroyRenderer(platform.renderer);
    if (platform.window != nullptr) SDL_DestroyWindow(platform.window);
    platform.audio = nullptr;
    platform.texture = nullptr;
    platform.renderer = nullptr;
    platform.window = nullptr;
    SDL_Quit();
}

uint8_t scale_for_bounds(int64_t usable_width, int64_t usable_height, uint64_t view_width) {
    if (usable_width <= 0 || usable_height <= 0 || view_width == 0) return 1;
    const uint64_t m = std::min(static_cast<uint64_t>(usable_width) / view_width,
                                static_cast<uint64_t>(usable_height) / draw::frame_rows);
    return static_cast<uint8_t>(std::clamp<uint64_t>(m, 1, 16));
}

uint8_t find_max_scale(SDL_Window* window, uint64_t view_width) {
    const std::optional<Box> bounds = usable_bounds(SDL_GetDisplayForWindow(window));
    if (!bounds) return 1;
    return scale_for_bounds(bounds->w, bounds->h, view_width);
}

uint8_t start_scale(uint8_t saved, int64_t usable_width, int64_t usable_height, uint64_t view_width) {
    const uint8_t scale = std::max<uint8_t>(saved, 1);
    if (usable_width <= 0 || usable_height <= 0) return scale;
    return std::min(scale, scale_for_bounds(usable_width, usable_height, view_width));
}

Point centred_window(const Box& usable, int64_t w, int64_t h) {
    return {usable.x + std::max<int64_t>((usable.w - w) / 2, 0), usable.y + std::max<int64_t>((usable.h - h) / 2, 0)};
}

Status apply_view(Platform& platform, play::Play& play, Problem& problem) {
    const uint64_t width = play::view_width(play.settings, play.players);
    play.max_scale = find_max_scale(platform.window, width);
    play.settings.scale = std::clamp<uint8_t>(play.settings.scale, 1, play.max_scale);
    if (width != platform.view_width) {
        if (Status s = set_view_width(platform, width, problem); !s) return s;
    }
    if ((SDL_GetWindowFlags(platform.window) & SDL_WINDOW_FULLSCREEN) == 0) {
        const int scale = play.settings.scale;
        const int w = static_cast<int>(width) * scale, h = view_rows * scale;
        int old_w = 0, old_h = 0;
        const bool grows = SDL_GetWindowSize(platform.window, &old_w, &old_h) && (w > old_w || h > old_h);
        if (!SDL_SetWindowSize(platform.window, w, h)) return sdl_failure(problem);
        // Grown where it stood, it could reach past the display's edge. Moving a window is
        // only a wish on some systems (Wayland refuses it): its failure ends nothing.
        if (const std::optional<Box> bounds = usable_bounds(SDL_GetDisplayForWindow(platform.window)); grows && bounds) {
            const Point at = centred_window(*bounds, w, h);
            SDL_SetWindowPosition(platform.window, static_cast<int>(at.x), static_cast<int>(at.y));
        }
    }
    return {};
}

Status set_volume(SDL_AudioStream* stream, uint8_t volume, Problem& problem) {
    if (stream == nullptr) return {};
    if (!SDL_SetAudioStreamGain(stream, static_cast<float>(volume) / 100.0f)) return sdl_failure(problem);
    return {};
}

Status present_frame(Platform& platform, const draw::FrameBuffer& frame, Problem& problem) {
    if (!SDL_UpdateTexture(platform.texture, nullptr, frame.pixels.data(), static_cast<int>(frame.width * 4)))
        return sdl_failure(problem);
    if (!SDL_SetRenderDrawColor(platform.renderer, 0, 0, 0, 255)) return sdl_failure(problem);
    if (!SDL_RenderClear(platform.renderer)) return sdl_failure(problem);
    if (!SDL_RenderTexture(platform.renderer, platform.texture, nullptr, nullptr)) return sdl_failure(problem);
    if (!SDL_RenderPresent(platform.renderer)) return sdl_failure(problem);
    return {};
}

uint16_t take_buttons(Platform& platform, const HeldKeys& held, unsigned player_count) {
    const uint16_t buttons =
        vorlanth::read_buttons(platform.bindings, held | platform.pressed_keys, platform.pads, player_count);
    platform.pressed_keys.reset();
    for (PadState& pad : platform.pads.pads) pad.pressed = 0;
    return buttons;
}

uint16_t read_buttons(Platform& platform, unsigned player_count) {
    int count = 0;
    const bool* state = SDL_GetKeyboardState(&count);
    const HeldKeys held =
        state == nullptr ? HeldKeys{} : held_keys_from_state(std::span(state, static_cast<size_t>(std::max(count, 0))));
    return take_buttons(platform, held, player_count);
}

}
