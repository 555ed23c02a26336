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

}
