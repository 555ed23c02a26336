// SDL 3, opened at the first call. The program is not linked with it: only the window and
// the conversion of a pack's own WAV samples need it, and loading it (the dynamic linker
// mapping and relocating a large library) cost every run without a window, which also
// failed to start where it could not be loaded. Instead the SDL functions the program
// calls are defined here, each passing its call on to the library's own, which is opened
// by the path of the library the build found.
//
// When the library cannot be opened (or lacks one of them), every function returns its
// failure value (false, null or 0) and SDL_GetError the reason, so a caller reports it as
// it reports any failing SDL call.
//
// Once opened, SDL allocates through functions of ours that pass each call on to the
// allocator it had and count the allocations that fail: SDL words some of those failures
// as faults of its input ("Could not read data of WAVE fmt chunk"), and the count tells a
// caller that memory ran out instead.
#include "base/sdl_on_demand.hpp"

#include <SDL3/SDL.h>

#include <dlfcn.h>

#include <atomic>
#include <string>

namespace {

// Every SDL function the program calls but SDL_GetError: result, name, parameters,
// arguments. A call of another one does not link until it is added here.
#define VORLANTH_SDL_FUNCTIONS(X)                                                                                   \
    X(void, SDL_CloseGamepad, (SDL_Gamepad * gamepad), (gamepad))                                                   \
    X(bool, SDL_ConvertAudioSamples,                                                                                \
      (const SDL_AudioSpec* src_spec, const Uint8* src_data, int src_len, const SDL_AudioSpec* dst_spec,           \
       Uint8** dst_data, int* dst_len),                                                                             \
      (src_spec, src_data, src_len, dst_spec, dst_data, dst_len))                                                   \
    X(SDL_Texture*, SDL_CreateTexture,                                                                              \
      (SDL_Renderer * renderer, SDL_PixelFormat format, SDL_TextureAccess access, int w, int h),                    \
      (renderer, format, access, w, h))                                                                             \
    X(bool, SDL_CreateWindowAndRenderer,                                                                            \
      (const char* title, int width, int height, SDL_WindowFlags window_flags, SDL_Window** window,                 \
       SDL_Renderer** renderer),                                                                                    \
      (title, width, height, window_flags, window, renderer))                                                       \
    X(void, SDL_DestroyAudioStream, (SDL_AudioStream * stream), (stream))                                           \
    X(void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))                                             \
    X(void, SDL_DestroyTexture, (SDL_Texture * texture), (texture))                                                 \
    X(void, SDL_DestroyWindow, (SDL_Window * window), (window))                                                     \
    X(void, SDL_free, (void* mem), (mem))                                                                           \
    X(int, SDL_GetAudioStreamQueued, (SDL_AudioStream * stream), (stream))                                          \
    X(SDL_DisplayID, SDL_GetDisplayForWindow, (SDL_Window * window), (window))                                      \
    X(bool, SDL_GetDisplayUsableBounds, (SDL_DisplayID displayID, SDL_Rect * rect), (displayID, rect))              \
    X(SDL_Gamepad*, SDL_GetGamepadFromID, (SDL_JoystickID instance_id), (instance_id))                              \
    X(const bool*, SDL_GetKeyboardState, (int* numkeys), (numkeys))                                                 \
    X(SDL_DisplayID, SDL_GetPrimaryDisplay, (void), ())                                                             \
    X(Uint64, SDL_GetTicksNS, (void), ())                                                                           \
    X(SDL_WindowFlags, SDL_GetWindowFlags, (SDL_Window * window), (window))                                         \
    X(bool, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))                               \
    X(bool, SDL_Init, (SDL_InitFlags flags), (flags))                                                               \
    X(SDL_IOStream*, SDL_IOFromConstMem, (const void* mem, size_t size), (mem, size))                               \
    X(bool, SDL_LoadWAV_IO,                                                                                         \
      (SDL_IOStream * src, bool closeio, SDL_AudioSpec* spec, Uint8** audio_buf, Uint32* audio_len),                \
      (src, closeio, spec, audio_buf, audio_len))                                                                   \
    X(SDL_AudioStream*, SDL_OpenAudioDeviceStream,                                                                  \
      (SDL_AudioDeviceID devid, const SDL_AudioSpec* spec, SDL_AudioStreamCallback callback, void* userdata),        \
      (devid, spec, callback, userdata))                                                                            \
    X(SDL_Gamepad*, SDL_OpenGamepad, (SDL_JoystickID instance_id), (instance_id))                                   \
    X(bool, SDL_PollEvent, (SDL_Event * event), (event))                                                            \
    X(bool, SDL_PutAudioStreamData, (SDL_AudioStream * stream, const void* buf, int len), (stream, buf, len))       \
    X(void, SDL_Quit, (void), ())                                                                                   \
    X(bool, SDL_RenderClear, (SDL_Renderer * renderer), (renderer))                                                 \
    X(bool, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))                                               \
    X(bool, SDL_RenderTexture,                                                                                      \
      (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_FRect* srcrect, const SDL_FRect* dstrect),          \
      (renderer, texture, srcrect, dstrect))                                                                        \
    X(bool, SDL_ResumeAudioStreamDevice, (SDL_AudioStream * stream), (stream))                                      \
    X(bool, SDL_SetAudioStreamGain, (SDL_AudioStream * stream, float gain), (stream, gain))                         \
    X(bool, SDL_SetHint, (const char* name, const char* value), (name, value))                                      \
    X(bool, SDL_SetRenderDrawColor, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),                  \
      (renderer, r, g, b, a))                                                                                       \
    X(bool, SDL_SetRenderLogicalPresentation,                                                                       \
      (SDL_Renderer * renderer, int w, int h, SDL_RendererLogicalPresentation mode), (renderer, w, h, mode))        \
    X(bool, SDL_SetRenderVSync, (SDL_Renderer * renderer, int vsync), (renderer, vsync))                            \
    X(bool, SDL_SetTextureScaleMode, (SDL_Texture * texture, SDL_ScaleMode scaleMode), (texture, scaleMode))        \
    X(bool, SDL_SetWindowFullscreen, (SDL_Window * window, bool fullscreen), (window, fullscreen))                  \
    X(bool, SDL_SetWindowMinimumSize, (SDL_Window * window, int min_w, int min_h), (window, min_w, min_h))          \
    X(bool, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y))                             \
    X(bool, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))                                 \
    X(void, SDL_ShowOpenFileDialog,                                                                                 \
      (SDL_DialogFileCallback callback, void* userdata, SDL_Window* window, const SDL_DialogFileFilter* filters,   \
       int nfilters, const char* default_location, bool allow_many),                                                \
      (callback, userdata, window, filters, nfilters, default_location, allow_many))                                \
    X(bool, SDL_UpdateTexture, (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),        \
      (texture, rect, pixels, pitch))

// The library's functions, or why there are none.
struct Library {
#define VORLANTH_SDL_MEMBER(result, name, parameters, arguments) decltype(&::name) name = nullptr;
    VORLANTH_SDL_FUNCTIONS(VORLANTH_SDL_MEMBER)
    VORLANTH_SDL_MEMBER(const char*, SDL_GetError, (void), ())
#undef VORLANTH_SDL_MEMBER
    bool opened = false;
    std::string failure;
};

// SDL's allocator before ours, and the allocations that failed since. SDL allocates on
// threads of its own as well.
struct SdlAllocator {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
    std::atomic<uint64_t> failures{0};
};
SdlAllocator sdl_allocator;

void* counted(void* block) {
    if (block == nullptr) sdl_allocator.failures.fetch_add(1, std::memory_order_relaxed);
    return block;
}
// SDL never asks for 0 bytes (it asks for 1 instead), so a null block is one that failed.
void* sdl_malloc(size_t size) { return counted(sdl_allocator.malloc(size)); }
void* sdl_calloc(size_t count, size_t size) { return counted(sdl_allocator.calloc(count, size)); }
void* sdl_realloc(void* block, size_t size) { return counted(sdl_allocator.realloc(block, size)); }
void sdl_free(void* block) { sdl_allocator.free(block); }

// Puts our functions in front of the allocator SDL has (its own, or one a test gave it);
// blocks it allocated before are freed by the same allocator as ever.
bool count_allocation_failures(void* handle) {
    const auto get = reinterpret_cast<decltype(&SDL_GetMemoryFunctions)>(dlsym(handle, "SDL_GetMemoryFunctions"));
    const auto set = reinterpret_cast<decltype(&SDL_SetMemoryFunctions)>(dlsym(handle, "SDL_SetMemoryFunctions"));
    if (get == nullptr || set == nullptr) return false;
    get(&sdl_allocator.malloc, &sdl_allocator.calloc, &sdl_allocator.realloc, &sdl_allocator.free);
    return set(sdl_malloc, sdl_calloc, sdl_realloc, sdl_free);
}

// Fills in the functions; false, with the loader's reason, when it cannot.
bool open_library(Library& library) {
    // Its own symbols stay out of the program's: the functions below have their names.
    void* handle = dlopen(VORLANTH_SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    if (!count_allocation_failures(handle)) return false;
#define VORLANTH_SDL_FIND(result, name, parameters, arguments)                    \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    if (library.name == nullptr) return false;
    VORLANTH_SDL_FUNCTIONS(VORLANTH_SDL_FIND)
    VORLANTH_SDL_FIND(const char*, SDL_GetError, (void), ())
#undef VORLANTH_SDL_FIND
    return true;
}

// Opened once, by the first call from any thread.
const Library& library() {
    static const Library opened = [] {
        Library library;
        library.opened = open_library(library);
        if (!library.opened) {
            const char* reason = dlerror();
            library.failure = reason != nullptr ? reason : "cannot open " VORLANTH_SDL_LIBRARY;
        }
        return library;
    }();
    return opened;
}

template <class Result>
Result failure_value() {
    return Result();
}

}

extern "C" {

#define VORLANTH_SDL_PASS_ON(result, name, parameters, arguments)          \
    result name parameters {                                               \
        const Library& sdl = library();                                    \
        return sdl.opened ? sdl.name arguments : failure_value<result>();  \
    }
VORLANTH_SDL_FUNCTIONS(VORLANTH_SDL_PASS_ON)
#undef VORLANTH_SDL_PASS_ON

// Without the library: why it could not be opened.
const char* SDL_GetError(void) {
    const Library& sdl = library();
    return sdl.opened ? sdl.SDL_GetError() : sdl.failure.c_str();
}

}

std::optional<std::string_view> vorlanth::sdl_load_failure() {
    const Library& sdl = library();
    if (sdl.opened) return std::nullopt;
    return std::string_view(sdl.failure);
}

uint64_t vorlanth::sdl_allocation_failures() { return sdl_allocator.failures.load(std::memory_order_relaxed); }

namespace {

void drop_alsa_error(const char*, int, const char*, int, const char*, ...) {}

}

void vorlanth::drop_alsa_errors() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (void* set = dlsym(alsa, "snd_lib_error_set_handler")) reinterpret_cast<SetHandler>(set)(drop_alsa_error);
}

void vorlanth::keep_x_library_loaded() { static_cast<void>(dlopen("libX11.so.6", RTLD_NOW | RTLD_NODELETE)); }
