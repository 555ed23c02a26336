#pragma once
// looks.zon: the figure sheet cut into numbered pictures, the player colours, the poses of
// every figure, the popups and the look sets from which each area chooses one. The
// engine and the drawing find a pose's pictures through get_pose.
#include "base/error.hpp"
#include "pack/pose.hpp"
#include "pack/sheet.hpp"
#include "zon/schema.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::pack {

struct PackSource;

// A rectangle of the figure sheet with where and how it is drawn. Drawn at figure
// position (X, Y), its column j and row i land at (X + dx + j, Y + dy + i); mirrored,
// column j lands at X + 2 * mirror_x - dx - 1 - j, or without mirror_x at X + dx + w - 1 - j.
struct Picture {
    uint16_t x = 0;  // left edge on the sheet
    uint16_t y = 0;  // top edge on the sheet
    uint16_t w = 0;
    uint16_t h = 0;
    int64_t dx = 0;  // offset of the left edge from the figure's position
    int64_t dy = 0;  // offset of the top edge
    uint8_t palette = 0;              // figure palette number; player_palette marks a player picture
    std::optional<int64_t> mirror_x;  // axis of mirroring, measured like dx; absent: the picture's middle
    bool behind = false;              // drawn in the pass behind the tiles
    std::optional<uint16_t> glow_rows;  // only this many top rows glow; absent: all rows
    bool operator==(const Picture&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Picture& r) {
    v.required("x", r.x);
    v.required("y", r.y);
    v.required("w", r.w);
    v.required("h", r.h);
    v.field("dx", r.dx);
    v.field("dy", r.dy);
    v.field("palette", r.palette);
    v.field("mirror_x", r.mirror_x);
    v.field("behind", r.behind);
    v.field("glow_rows", r.glow_rows);
}

// Player two's own colours for player pictures, by form. An empty list leaves player two
// in the colours player one would have.
struct PlayerTwoPalettes {
    std::vector<uint32_t> small;
    std::vector<uint32_t> big;
    std::vector<uint32_t> fire;
    bool operator==(const PlayerTwoPalettes&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PlayerTwoPalettes& r) {
    v.field("small", r.small);
    v.field("big", r.big);
    v.field("fire", r.fire);
}

// The poses an area chooses with its look_set: PoseIds set_bumped .. set_end_figure.
struct LookSet {
    OptionalPose bumped;      // a bumped block
    OptionalPose used;        // a used block
    OptionalPose lift;
    OptionalPose end_figure;
    bool operator==(const LookSet&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, LookSet& r) {
    v.field("bumped", r.bumped);
    v.field("used", r.used);
    v.field("lift", r.lift);
    v.field("end_figure", r.end_figure);
}

// The record of looks.zon.
struct Looks {
    std::string sheet;              // member name of the figure sheet
    std::vector<Picture> pictures;  // a picture's number is its position here
    uint8_t player_palette = 0;
    std::vector<uint32_t> fire_colours;  // replace the player palette for a fire player; empty: none
    PlayerTwoPalettes player_two_palettes;
    Poses poses;
    std::vector<LookSet> sets;
    bool operator==(const Looks&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Looks& r) {
    v.required("sheet", r.sheet);
    v.required("pictures", r.pictures);
    v.field("player_palette", r.player_palette);
    v.field("fire_colours", r.fire_colours);
    v.field("player_two_palettes", r.player_two_palettes);
    v.field("poses", r.poses);
    v.field("sets", r.sets);
}

// The looks of a loaded pack and its figure sheet. A pack without looks.zon has no looks
// and an empty figure sheet (no pixels, 0 x 0): that is the default state.
struct PackLooks {
    std::optional<Looks> looks;
    Sheet figure_sheet;
};

// The pose `id` for an area whose look set is `look_set`: for the fixed poses the pose of
// `poses`; for the set poses the pose of sets[look_set], absent when look_set is not below
// the number of look sets. Null for an absent pose.
const Pose* get_pose(const Looks& looks, PoseId id, uint16_t look_set);

// The set pose `id` (set_bumped .. set_end_figure) of one look set; null when absent.
const Pose* look_set_pose(const LookSet& set, PoseId id);

// Reads looks.zon from its text. A problem is stored as "<file>: <line>:<col>: error:
// <message>" and a line feed, and gives BadPack.
Result<Looks> read_looks_text(const PackSource& source, std::string_view file, std::string_view text);

// Reads the member `file` of the pack as looks.zon.
Result<Looks> read_looks(const PackSource& source, std::string_view file);

}
