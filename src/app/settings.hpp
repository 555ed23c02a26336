#pragma once
// The player's settings (settings.zon) and the command-line overrides laid over them.
//
// The records are header-only: the game and the menus below the shell hold them too.
#include "app/bindings.hpp"
#include "base/error.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

// The player's settings, fields in the order of the file.
struct Settings {
    View view = View::classic;       // the view with one player
    View view_two = View::wide;      // the view with two players
    uint16_t wide = 426;             // the wide view's width, 256 to 560
    bool fullscreen = false;
    StatusStyle status = StatusStyle::classic;
    bool classic_lives = false;      // with none left the game is over
    uint8_t speed = 100;             // percent: 100, 75 or 50
    uint8_t volume = 100;            // percent, 0 to 100
    uint8_t scale = 3;               // the window's scale, 1 to 16
    std::optional<Bindings> bindings;      // player one's; null: the defaults
    std::optional<Bindings> bindings_two;  // player two's
    bool operator==(const Settings&) const = default;
};
template <class V>
void zon_fields(V& v, Settings& r) {
    v.field("view", r.view);
    v.field("view_two", r.view_two);
    v.field("wide", r.wide);
    v.field("fullscreen", r.fullscreen);
    v.field("status", r.status);
    v.field("classic_lives", r.classic_lives);
    v.field("speed", r.speed);
    v.field("volume", r.volume);
    v.field("scale", r.scale);
    v.field("bindings", r.bindings);
    v.field("bindings_two", r.bindings_two);
}

// Which settings the command line overrides for this run (bits of an override mask).
inline constexpr uint8_t override_view = 0x01;
inline constexpr uint8_t override_view_two = 0x02;
inline constexpr uint8_t override_wide = 0x04;
inline constexpr uint8_t override_fullscreen = 0x08;
inline constexpr uint8_t override_status = 0x10;
inline constexpr uint8_t override_classic_lives = 0x20;
inline constexpr uint8_t override_speed = 0x40;

struct Options;
struct Saves;

// The stored settings from the text of settings.zon. A text with problems is reported
// ("is left out:") and a value out of range gets its one line; either way the defaults
// are used.
Settings settings_from_text(std::string_view text);

// The stored settings from settings.zon in the data folder: the defaults when the folder
// is not in use or the file is missing, unreadable or has problems (reported).
Settings read_settings(const Saves& saves);

// The run's settings: the stored ones with the command line's overrides laid over them.
// With two or more players a view override is the two-player view's.
Settings merge_overrides(const Settings& stored, const Options& options);

// The text of settings.zon; a binding set that is null is written as that player's
// defaults.
Result<std::string> settings_text(const Settings& settings);

// Writes settings.zon; a failure is reported and the old file stays.
void write_settings(const Saves& saves, const Settings& settings);

}
