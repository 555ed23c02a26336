#pragma once
// The player's settings (settings.zon) and the command-line overrides laid over them.
//
// Header-only types: the game and the menus below the shell hold these records too.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vorlanth {

// The view: the classic one is 256 pixels wide, the wide one `wide` pixels.
enum class View : uint8_t { classic, wide };
inline std::span<const std::string_view> zon_literals(View) {
    static constexpr std::array<std::string_view, 2> names{"classic", "wide"};
    return names;
}

// The status line as the pack lays it out, or in one row of numbers.
enum class StatusStyle : uint8_t { classic, modern };
inline std::span<const std::string_view> zon_literals(StatusStyle) {
    static constexpr std::array<std::string_view, 2> names{"classic", "modern"};
    return names;
}

// Which settings the command line overrides for this run (bits of an override mask).
inline constexpr uint8_t override_view = 0x01;
inline constexpr uint8_t override_view_two = 0x02;
inline constexpr uint8_t override_wide = 0x04;
inline constexpr uint8_t override_fullscreen = 0x08;
inline constexpr uint8_t override_status = 0x10;
inline constexpr uint8_t override_classic_lives = 0x20;
inline constexpr uint8_t override_speed = 0x40;

}
