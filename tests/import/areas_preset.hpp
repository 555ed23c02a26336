#pragma once
// Areas in synthetic images: preset "areas" and a helper that puts one area's object and
// enemy lists into scratch space and points the area's table entries at them.
#include "import/areas.hpp"
#include "rom_image.hpp"

#include <initializer_list>

namespace vorlanth::import::testing {

// `objects` holds the two header bytes and the object entries; the end markers are added.
void put_test_area(TestRom& rom, AreaRef ref, std::initializer_list<uint8_t> objects,
                   std::initializer_list<uint8_t> enemies);

}
