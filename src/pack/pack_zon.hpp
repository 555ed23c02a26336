#pragma once
// The records of pack.zon: the pack as a whole, its tiles, levels, links and end-room
// lines. Each record lists its fields once, in declaration order, with their defaults.
#include "base/error.hpp"
#include "base/shapes.hpp"
#include "zon/schema.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::pack {

// What a tile is to the game.
enum class TileKind : uint8_t { empty, solid, brick, question, used, hidden, coin, climbable, pole, spring };
inline std::span<const std::string_view> zon_literals(TileKind) {
    static constexpr std::array<std::string_view, 10> names{
        "empty", "solid", "brick", "question", "used", "hidden", "coin", "climbable", "pole", "spring"};
    return names;
}

// What a block tile gives when it is hit.
enum class Gives : uint8_t { nothing, coin, grow, invincibility, extra_life, vine, coins };
inline std::span<const std::string_view> zon_literals(Gives) {
    static constexpr std::array<std::string_view, 7> names{
        "nothing", "coin", "grow", "invincibility", "extra_life", "vine", "coins"};
    return names;
}

// A special role of a tile in the game.
enum class TileMark : uint8_t { none, pipe_left, pipe_right, mouth, castle_door, axe, bridge, chain };
inline std::span<const std::string_view> zon_literals(TileMark) {
    static constexpr std::array<std::string_view, 8> names{
        "none", "pipe_left", "pipe_right", "mouth", "castle_door", "axe", "bridge", "chain"};
    return names;
}

// The figure of a level's boss fight.
enum class DefeatFigure : uint8_t { walker, shell_walker, armored_shell_walker, prickler, drifter, pulsing_swimmer, lobber };
inline std::span<const std::string_view> zon_literals(DefeatFigure) {
    static constexpr std::array<std::string_view, 7> names{
        "walker", "shell_walker", "armored_shell_walker", "prickler", "drifter", "pulsing_swimmer", "lobber"};
    return names;
}

// The literal name of a tile kind, as problem texts print it.
inline std::string_view kind_name(TileKind kind) { return zon_literals(kind)[static_cast<size_t>(kind)]; }

// One tile; its number is its index in the pack's tiles. `.{}` is a valid tile.
struct Tile {
    TileKind kind = TileKind::empty;
    uint16_t graphic = 0;   // 16 x 16 cell of the tile sheet, numbered row by row
    uint8_t palette = 0;    // area palette the tile is drawn with
    Gives gives = Gives::nothing;
    TileMark mark = TileMark::none;
    bool conditional = false;
    bool operator==(const Tile&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Tile& r) {
    v.field("kind", r.kind);
    v.field("graphic", r.graphic);
    v.field("palette", r.palette);
    v.field("gives", r.gives);
    v.field("mark", r.mark);
    v.field("conditional", r.conditional);
}

// The pack's expert run through the same levels.
struct Expert {
    bool armored_walkers = false;
    bool operator==(const Expert&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Expert& r) {
    v.field("armored_walkers", r.armored_walkers);
}

// A way from a stretch of one area into another area.
struct Link {
    uint16_t area = 0;
    int64_t from = 0;      // X in pixels in `area` where the link's stretch begins
    uint16_t to = 0;
    int64_t entry_x = 0;   // X in pixels in `to` where the player comes in
    std::optional<uint32_t> change_frames;
    bool rises = false;
    bool holds_camera = false;
    bool fall = false;
    bool operator==(const Link&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Link& r) {
    v.required("area", r.area);
    v.required("from", r.from);
    v.required("to", r.to);
    v.required("entry_x", r.entry_x);
    v.field("change_frames", r.change_frames);
    v.field("rises", r.rises);
    v.field("holds_camera", r.holds_camera);
    v.field("fall", r.fall);
}

// One line of text of a level's end room.
struct EndMessageLine {
    uint32_t at = 0;        // frame of the end room at which the line shows
    uint16_t message = 0;   // index into the messages of the texts
    bool operator==(const EndMessageLine&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, EndMessageLine& r) {
    v.required("at", r.at);
    v.required("message", r.message);
}

// The end room's lines of a level.
struct EndMessages {
    std::vector<EndMessageLine> lines;
    std::optional<uint16_t> victory;
    uint32_t end_at = 0;
    bool operator==(const EndMessages&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, EndMessages& r) {
    v.required("lines", r.lines);
    v.field("victory", r.victory);
    v.required("end_at", r.end_at);
}

// One level: the areas it is made of, the links between them and its other values.
struct Level {
    uint16_t world = 0;
    uint16_t level = 0;
    std::vector<uint16_t> areas;
    std::vector<Link> links;
    std::optional<uint16_t> clock;
    bool continue_point = false;
    std::optional<int64_t> midpoint;
    bool hard = false;
    bool quiet_boss = false;
    bool boss_lobs = false;
    std::optional<Fraction> slow_share;
    std::optional<uint16_t> life_coins;
    std::optional<int64_t> end_room_x;
    std::optional<DefeatFigure> defeat_figure;
    std::optional<EndMessages> end_messages;
    bool operator==(const Level&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Level& r) {
    v.required("world", r.world);
    v.required("level", r.level);
    v.required("areas", r.areas);
    v.field("links", r.links);
    v.field("clock", r.clock);
    v.field("continue_point", r.continue_point);
    v.field("midpoint", r.midpoint);
    v.field("hard", r.hard);
    v.field("quiet_boss", r.quiet_boss);
    v.field("boss_lobs", r.boss_lobs);
    v.field("slow_share", r.slow_share);
    v.field("life_coins", r.life_coins);
    v.field("end_room_x", r.end_room_x);
    v.field("defeat_figure", r.defeat_figure);
    v.field("end_messages", r.end_messages);
}

// The record of pack.zon as read.
struct PackRecord {
    uint32_t format = 0;
    std::string name;
    std::string sheet;             // member name of the tile sheet
    std::vector<Tile> tiles;
    std::string params;            // member name of the parameter file
    std::vector<std::string> areas;
    std::vector<Level> levels;
    std::optional<std::string> looks;
    std::optional<std::string> texts;
    std::optional<std::string> sound;
    std::optional<uint16_t> rope_picture;
    std::optional<Expert> expert;
    bool operator==(const PackRecord&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, PackRecord& r) {
    v.required("format", r.format);
    v.required("name", r.name);
    v.required("sheet", r.sheet);
    v.required("tiles", r.tiles);
    v.required("params", r.params);
    v.required("areas", r.areas);
    v.required("levels", r.levels);
    v.field("looks", r.looks);
    v.field("texts", r.texts);
    v.field("sound", r.sound);
    v.field("rope_picture", r.rope_picture);
    v.field("expert", r.expert);
}

}

namespace vorlanth::pack {

struct PackSource;

// Reads the member "pack.zon" strictly into its record.
Result<PackRecord> read_pack_record(const PackSource& source);

}
