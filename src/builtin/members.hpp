#pragma once
// The member files of the built-in pack, compiled into the program in pack order.
// Members with identical contents point at one copy of the bytes.
#include <cstdint>
#include <span>
#include <string_view>

namespace vorlanth::builtin {

struct Member {
    std::string_view name;
    std::span<const unsigned char> bytes;
};

std::span<const Member> members();

}
