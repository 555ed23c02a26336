#pragma once
// One area of a level as its file describes it: colours, the start point, the figures
// placed in it, swarms, currents, checkpoints, a warp zone, the glow and the tile rows.
// The loader decodes `rows` into the area's tile grid (area_grid.hpp) and holds the
// record to the area rules (area_rules.hpp).
#include "base/shapes.hpp"
#include "pack/placement.hpp"
#include "zon/schema.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::pack {

// A list of 0xRRGGBB colours; a pixel value v of a graphic picks entry v.
using Palette = std::vector<uint32_t>;

enum class SwarmKind : uint8_t { fish, leaping_fish, flying_bullets, boss_flames, drifter };
inline constexpr std::array<std::string_view, 5> swarm_kind_names{
    "fish", "leaping_fish", "flying_bullets", "boss_flames", "drifter",
};
inline std::span<const std::string_view> zon_literals(SwarmKind) { return swarm_kind_names; }
inline std::string_view kind_name(SwarmKind k) { return swarm_kind_names[static_cast<size_t>(k)]; }

// A stretch in which a swarm sends figures.
struct Swarm {
    SwarmKind kind = SwarmKind::fish;
    int64_t from = 0;            // starts once the cell right of the view reaches this X
    std::optional<int64_t> to;   // stops there; absent: does not stop in this area
    bool hard_only = false;      // exists only with the hard values
    bool operator==(const Swarm&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Swarm& r) {
    v.required("kind", r.kind);
    v.required("from", r.from);
    v.field("to", r.to);
    v.field("hard_only", r.hard_only);
}

// A stretch of water current, from and to both included.
struct Current {
    int64_t from = 0;
    int64_t to = 0;
    bool operator==(const Current&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Current& r) {
    v.required("from", r.from);
    v.required("to", r.to);
}

struct WarpPipe {
    int64_t x = 0;                 // left edge of the pipe
    std::optional<uint16_t> world; // the world it warps to; absent: it leads nowhere
    bool operator==(const WarpPipe&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, WarpPipe& r) {
    v.required("x", r.x);
    v.required("world", r.world);
}

struct WarpZone {
    int64_t from = 0;                                 // its text and numbers show from here on
    int64_t text_x = 0;                               // X of the warp zone's text
    std::array<std::optional<uint16_t>, 3> numbers{}; // world numbers shown; absent ones are not
    std::vector<WarpPipe> pipes;
    bool operator==(const WarpZone&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, WarpZone& r) {
    v.required("from", r.from);
    v.field("text_x", r.text_x);
    v.required("numbers", r.numbers);
    v.required("pipes", r.pipes);
}

// A check that makes the stretch from..to come again when a player misses it.
struct Checkpoint {
    int64_t trigger_x = 0;  // the check is made when the view passes this X
    int64_t y = 0;          // passed by a player standing on the ground at this Y
    int64_t from = 0;
    int64_t to = 0;
    bool operator==(const Checkpoint&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Checkpoint& r) {
    v.required("trigger_x", r.trigger_x);
    v.required("y", r.y);
    v.required("from", r.from);
    v.required("to", r.to);
}

// One tile colour that cycles through a list of colours.
struct Glow {
    uint8_t palette = 0;           // index into the area's palettes
    uint8_t colour = 0;            // index within that palette
    std::vector<uint32_t> colours; // shown in turn, 0xRRGGBB
    uint16_t step = 0;             // frames each colour is shown
    bool operator==(const Glow&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Glow& r) {
    v.required("palette", r.palette);
    v.required("colour", r.colour);
    v.required("colours", r.colours);
    v.required("step", r.step);
}

// The decoded tile grid of an area: tile numbers row by row, the cell of row r and
// column c at r * column_count + c. Not part of the file; filled by decode_area_grid.
struct AreaGrid {
    std::vector<uint16_t> cells;
    uint16_t row_count = 0;
    uint16_t column_count = 0;
    bool operator==(const AreaGrid&) const = default;
};

struct Area {
    uint32_t backdrop = 0;                   // colour behind everything
    std::vector<Palette> palettes;           // tile palettes
    bool water = false;                      // players swim
    std::optional<uint16_t> coin_left;       // graphic shown where a coin was taken
    Point start;                             // x from the view's left edge at entry, y from the top
    std::vector<int64_t> camera_holds;       // X positions at which the view stops scrolling
    std::vector<std::string> rows;           // the tile grid as text, two hex digits a cell
    bool lead_in = false;
    std::vector<Placement> placements;
    std::vector<Swarm> swarms;
    std::vector<Current> currents;
    std::optional<WarpZone> warp_zone;
    std::vector<Checkpoint> checkpoints;
    bool grouped_checks = false;             // checkpoints judged in groups of flow.repeat_group
    std::vector<Palette> figure_palettes;
    std::vector<Palette> glow_palettes;
    uint16_t look_set = 0;
    std::optional<uint16_t> track;           // index among the sound's area tracks
    std::optional<Glow> glow;

    // Decoded from `rows` when the pack loads; not written in the file.
    AreaGrid grid;
    static constexpr size_t zon_unlisted_members = 1;   // `grid`

    bool operator==(const Area&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Area& r) {
    v.required("backdrop", r.backdrop);
    v.required("palettes", r.palettes);
    v.field("water", r.water);
    v.field("coin_left", r.coin_left);
    v.required("start", r.start);
    v.field("camera_holds", r.camera_holds);
    v.required("rows", r.rows);
    v.field("lead_in", r.lead_in);
    v.field("placements", r.placements);
    v.field("swarms", r.swarms);
    v.field("currents", r.currents);
    v.field("warp_zone", r.warp_zone);
    v.field("checkpoints", r.checkpoints);
    v.field("grouped_checks", r.grouped_checks);
    v.field("figure_palettes", r.figure_palettes);
    v.field("glow_palettes", r.glow_palettes);
    v.field("look_set", r.look_set);
    v.field("track", r.track);
    v.field("glow", r.glow);
}

}
