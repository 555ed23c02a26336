#pragma once
// The picture checks of looks.zon against its figure sheet and against itself: every
// picture lies on the sheet and has a size, no picture glows in more rows than it has,
// every pose of every look set and every popup names only pictures that exist, and the
// lives figure is one picture.
#include "pack/looks.hpp"

#include <cstdint>
#include <string>

namespace vorlanth::pack {

// Runs the checks in their order and writes the first problem into `text` (which holds
// no file name; the loader puts the looks file's name in front). True when a problem was
// written.
bool check_pictures(const Looks& looks, uint32_t sheet_width, uint32_t sheet_height, std::string& text);

}
