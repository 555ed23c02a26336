#pragma once
// The player's settings and a pack's progress as the play step and the menus hold them. The
// shell reads and writes them as settings.zon and the progress files (app/user_files/settings_file.hpp,
// app/user_files/progress_file.hpp).
#include "play/controls.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorlanth {

// The view: the classic one is 256 pixels wide, the wide one `wide` pixels, within the
// bounds below (settings.zon and --wide refuse a width outside them).
enum class View : uint8_t { classic, wide };
inline constexpr uint16_t classic_view_width = 256;
inline constexpr uint16_t narrowest_wide_view = 256;
inline constexpr uint16_t widest_wide_view = 560;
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
constexpr void zon_fields(V& v, Settings& r) {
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

// One level's record in a progress file.
struct LevelRecord {
    bool reached = false;         // the level has been started
    std::optional<uint32_t> best;  // the fewest updates it took; null until finished
    bool operator==(const LevelRecord&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LevelRecord& r) {
    v.field("reached", r.reached);
    v.field("best", r.best);
}

struct Progress {
    uint16_t at = 0;           // the level played last, an index into the pack's levels
    bool at_expert = false;    // it was played in the expert run
    bool beaten = false;       // the game has been beaten
    std::vector<LevelRecord> levels;         // one per level of the pack
    std::vector<LevelRecord> expert_levels;  // one per level, for the expert run
    bool operator==(const Progress&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Progress& r) {
    v.field("at", r.at);
    v.field("at_expert", r.at_expert);
    v.field("beaten", r.beaten);
    v.field("levels", r.levels);
    v.field("expert_levels", r.expert_levels);
}

}
