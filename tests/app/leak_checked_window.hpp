#pragma once
// Windows under the sanitizers' leak check. The GL driver's JIT code leaks blocks whose
// short stacks no suppression can name, so in the sanitizer build SDL draws with its
// software renderer, into the window's own X framebuffer (the second setting keeps SDL from
// making that a GL texture); and the X library stays loaded to the end of the process, as
// SDL unloads it at SDL_Quit and its caches would then be leaks of an unknown module. The
// normal build keeps SDL's own choice of renderer.
#include <SDL3/SDL.h>

#include <cstdlib>
#include <dlfcn.h>

namespace vorlanth::testing {

// For SDL in this process, before SDL_Init; SDL_Quit forgets it.
inline void leak_check_this_window() {
#if defined(__SANITIZE_ADDRESS__)
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    static void* const x11 = ::dlopen("libX11.so.6", RTLD_NOW);  // never closed
    static_cast<void>(x11);
#endif
}

// For the program this process starts: between fork and exec.
inline void leak_check_the_programs_window() {
#if defined(__SANITIZE_ADDRESS__)
    ::setenv(SDL_HINT_RENDER_DRIVER, "software", 1);
    ::setenv(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", 1);
    ::setenv("LD_PRELOAD", "libX11.so.6", 1);  // before the sanitizer's runtime, which it allows
#endif
}

}
