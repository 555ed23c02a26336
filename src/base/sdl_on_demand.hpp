#pragma once
// SDL is opened when it is first called (sdl_on_demand.cpp): a run that needs it can tell
// a library that cannot be loaded from a call that failed.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlanth {

// Why SDL cannot be loaded, in the dynamic loader's words; none when it is loaded. The
// first call opens it.
std::optional<std::string_view> sdl_load_failure();

// How many of SDL's allocations have failed in this process: a call that fails while the
// count grows failed for want of memory, whatever SDL's error text says.
uint64_t sdl_allocation_failures();

// Libraries that SDL loads, which the window prepares before SDL starts. They are opened
// here, in the file layer: outside it no library loads one or finds a function by its name
// (scripts/check-objects).

// Opens the ALSA library, where it can be loaded, and gives it an error handler that drops
// the lines it would write to standard error. The handle is kept, so that the library stays
// loaded, with its handler, when SDL closes its own handle of it.
void drop_alsa_errors();

// Opens the X library for good: it stays loaded to the end of the process, after SDL has
// closed its own handle of it.
void keep_x_library_loaded();

}
