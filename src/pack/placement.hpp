#pragma once
// A placement puts one figure, or a row of like figures, into an area: enemies, lifts,
// springs, spin bars, the boss and the flags. The area reader reads any combination of
// fields; check_placement_fields then holds the optional fields to the placement's kind.
#include "zon/schema.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorlanth::pack {

enum class PlacementKind : uint8_t {
    walker,
    shell_walker,
    pipe_lurker,
    pulsing_swimmer,
    fish,
    lobber,
    drifter,
    lava_jumper,
    cannon,
    spin_bar,
    boss,
    end_figure,
    lift,
    spring,
    flag,
    castle_flag,
};
inline constexpr std::array<std::string_view, 16> placement_kind_names{
    "walker", "shell_walker", "pipe_lurker", "pulsing_swimmer", "fish",  "lobber",
    "drifter", "lava_jumper", "cannon",     "spin_bar",        "boss",  "end_figure",
    "lift",   "spring",      "flag",       "castle_flag",
};
inline std::span<const std::string_view> zon_literals(PlacementKind) { return placement_kind_names; }

// How a shell walker flies.
enum class Flight : uint8_t { none, hop, horizontal, vertical };
inline constexpr std::array<std::string_view, 4> flight_names{"none", "hop", "horizontal", "vertical"};
inline std::span<const std::string_view> zon_literals(Flight) { return flight_names; }

enum class LiftType : uint8_t { endless, swinging, swaying, falling, pulley, cloud };
inline constexpr std::array<std::string_view, 6> lift_type_names{
    "endless", "swinging", "swaying", "falling", "pulley", "cloud",
};
inline std::span<const std::string_view> zon_literals(LiftType) { return lift_type_names; }

// One element of an area's `placements`. Positions are pixels of the area.
struct Placement {
    PlacementKind kind = PlacementKind::walker;
    int64_t x = 0;
    int64_t y = 0;
    bool hard_only = false;                // exists only with the hard values
    uint8_t count = 1;                     // walkers and shell walkers: figures brought at once
    bool edge_turning = false;             // shell walkers: turn back at an edge
    bool armored = false;                  // shell walkers
    Flight flight = Flight::none;          // shell walkers
    std::optional<int64_t> centre_y;       // vertical flight, swinging lifts: the Y they centre on
    std::optional<LiftType> type;          // lifts (required there)
    bool small = false;                    // endless lifts
    bool narrow = false;                   // lifts that are not small
    bool hard_narrow = false;              // lifts neither small nor narrow: narrow with hard values
    bool down = false;                     // endless lifts: move down
    std::optional<uint16_t> pair;          // pulley lifts: the pair's number
    bool lead = false;                     // pulley lifts: leads its pair
    std::optional<int64_t> hard_x;         // lifts: X with the hard values
    bool fast = false;                     // spin bars and fish
    bool counter_clockwise = false;        // spin bars
    bool long_bar = false;                 // spin bars: the long bar (written `long` in the file)
    std::optional<int64_t> chase;          // the boss (required there): how far it walks to chase
    bool operator==(const Placement&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Placement& r) {
    v.required("kind", r.kind);
    v.required("x", r.x);
    v.required("y", r.y);
    v.field("hard_only", r.hard_only);
    v.field("count", r.count);
    v.field("edge_turning", r.edge_turning);
    v.field("armored", r.armored);
    v.field("flight", r.flight);
    v.field("centre_y", r.centre_y);
    v.field("type", r.type);
    v.field("small", r.small);
    v.field("narrow", r.narrow);
    v.field("hard_narrow", r.hard_narrow);
    v.field("down", r.down);
    v.field("pair", r.pair);
    v.field("lead", r.lead);
    v.field("hard_x", r.hard_x);
    v.field("fast", r.fast);
    v.field("counter_clockwise", r.counter_clockwise);
    v.field("long", r.long_bar);
    v.field("chase", r.chase);
}

// The literal name of a placement's kind, as problem texts print it.
inline std::string_view kind_name(PlacementKind k) { return placement_kind_names[static_cast<size_t>(k)]; }

// Empty when the placement's optional fields suit its kind; otherwise the short word that
// names the first misfit ("a count of 0", "no type", ...). Allocates nothing.
std::string_view check_placement_fields(const Placement& p);

}
