#pragma once
// The figure sheet: sprite groups of the image drawn from its sprite pattern table and
// packed left to right into rows 256 pixels wide, each drawn rectangle becoming a Picture
// of looks.zon; and the builders that turn the image's player and object layout tables
// into pictures and poses. The order of the calls decides where every picture lands and
// which number it gets.
//
// Every read of the image goes through the sheet's reader; a read outside the image, a
// table index outside its table, an empty group, a picture wider than the sheet or more
// pictures than a 16-bit number can name is CannotImport, and the sheet keeps what was
// placed before it.
#include "base/error.hpp"
#include "import/rom.hpp"
#include "pack/looks.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorlanth::import {

// The sheet is always this wide.
inline constexpr uint16_t figure_sheet_width = 256;

// A slot of either layout table holding this tile is left out.
inline constexpr uint8_t no_tile = 252;

// The player layout table: 26 layouts of four rows, each row a left and a right tile.
inline constexpr size_t player_layout_table = 28199;
inline constexpr size_t player_layout_count = 26;
// The object layout table: 43 layouts of six tiles (top, middle and bottom row, left
// before right), and by object kind its byte offset into the table and its attribute byte.
inline constexpr size_t object_layout_table = 26446;
inline constexpr size_t object_layout_count = 43;
inline constexpr size_t object_layout_offsets = 26704;
inline constexpr size_t object_attributes = 26731;
inline constexpr size_t object_kind_count = 27;
// The palette byte of the pictures of build_sprite_pair_picture.
inline constexpr size_t sprite_pair_palette = 26238;

// One 8 x 8 sprite of a group, at its top-left corner in the group's own coordinates.
struct SpriteTile {
    int64_t x = 0;
    int64_t y = 0;
    uint8_t tile = 0;  // in the sprite pattern table
    bool flip_h = false;
    bool flip_v = false;
};

// What a placed picture carries besides its rectangle. dx and dy are added to the group's
// top-left corner.
struct PictureParams {
    int64_t dx = 0;
    int64_t dy = 0;
    std::optional<uint16_t> glow_rows{};
    uint8_t palette = 0;  // figure palette 0 to 3
    bool behind = false;
};

// The palette (bits 0-1) and behind flag (bit 5) of an attribute byte, with a dy.
PictureParams attribute_params(uint8_t attribute, int64_t dy = 0);

// A picture of the player layout table.
struct PlayerPictureRequest {
    uint8_t layout = 0;  // 0 to 25
    uint8_t rows = 4;    // drawn from the top, 1 to 4
    bool mirror_lower = false;       // the right tile of every row from first_mirrored_row on is mirrored
    uint8_t first_mirrored_row = 0;  // only meaningful with mirror_lower
    std::optional<uint8_t> kick_tile{};  // replaces the left tile of row 3
    uint8_t attributes = 0;  // bit 6 mirrors both tiles, bit 7 turns them upside down, bit 5 behind
    bool mirrored = false;   // the whole layout mirrored left-right
};

// Two requests draw the same picture: first_mirrored_row counts only with mirror_lower.
bool same_request(const PlayerPictureRequest& a, const PlayerPictureRequest& b);

// How a layout of the object layout table is drawn. At most one of inverted, flip_rows
// and mirrored is set.
struct ObjectDrawOptions {
    bool three_rows = false;  // the figure uses all three rows (matters only when inverted)
    bool inverted = false;    // upside down
    bool flip_rows = false;   // top and bottom rows swapped, tiles upside down
    bool mirrored = false;    // left-right
    uint8_t flip_h_bits = 0;  // bit i mirrors the tile of slot i
    uint8_t flip_v_bits = 0;  // bit i turns the tile of slot i upside down
};

// The option sets the importer draws with. 42 selects the right-hand slots 1, 3 and 5; 60
// the middle and bottom rows; 32 slot 5; 40 slots 3 and 5.
inline constexpr ObjectDrawOptions draw_plain{};
inline constexpr ObjectDrawOptions draw_shell{.flip_h_bits = 42, .flip_v_bits = 60};
inline constexpr ObjectDrawOptions draw_symmetric{.flip_h_bits = 42};
inline constexpr ObjectDrawOptions draw_mirrored{.mirrored = true};
inline constexpr ObjectDrawOptions draw_upside_down{.inverted = true};
inline constexpr ObjectDrawOptions draw_corner_mirror{.flip_h_bits = 32};
inline constexpr ObjectDrawOptions draw_side_mirror{.flip_h_bits = 40};
inline constexpr ObjectDrawOptions draw_falling{.flip_rows = true, .flip_h_bits = 42};
inline constexpr ObjectDrawOptions draw_upside_down_tall{.three_rows = true, .inverted = true};

struct PlacedRequest {
    PlayerPictureRequest request;
    uint16_t picture = 0;
};

// The sheet under construction. It only grows; packing never goes back to a finished row.
struct FigureSheet {
    RomReader rom{};
    std::vector<uint8_t> pixels{};  // 256 a row, row after row; new bytes are 0
    std::vector<pack::Picture> pictures{};  // in placement order; a picture's number is its place
    std::vector<PlacedRequest> placed{};    // player requests already placed
    uint16_t cursor_x = 0;
    uint16_t row_y = 0;
    uint16_t row_height = 0;
};

FigureSheet new_figure_sheet(RomBytes rom);

// The sheet's height in pixels: the bottom of its last row.
uint32_t figure_sheet_height(const FigureSheet& sheet);

// Places one group of sprites (at least one) and returns the new picture's number.
Result<uint16_t> place_picture(FigureSheet& sheet, std::span<const SpriteTile> sprites, const PictureParams& params);

// The picture of a player request, placed only when no equal request was placed before.
Result<uint16_t> get_or_place_picture(FigureSheet& sheet, const PlayerPictureRequest& request);

// A pose of the given pictures and step.
Result<pack::Pose> make_pose(std::span<const uint16_t> pictures, uint16_t step);

// One layout (0 to 42) of the object layout table, drawn with `options`; the group is
// placed with `params`, its dy reduced by 8.
Result<uint16_t> build_metasprite_picture(FigureSheet& sheet, size_t layout, const ObjectDrawOptions& options,
                                          const PictureParams& params);

// The two layouts of object kind `kind` (0 to 26) as a two-picture pose.
Result<pack::Pose> build_object_move_pose(FigureSheet& sheet, size_t kind, const ObjectDrawOptions& options);

// The rows of an object layout that are drawn.
enum class LayoutRows : uint8_t { two, three };

// The first layout of object kind `kind`, upside down, as a one-picture pose.
Result<pack::Pose> build_object_still_pose(FigureSheet& sheet, size_t kind, LayoutRows rows);

// The five poses of a kind of shell walker: its moving pose, then the shell and its legs
// from the layout byte at `shell_offset` (dy 2 - low), then the upside-down shell and its
// legs from the layout byte at `upside_down_offset` (dy low). `low` is 0 or 1.
Result<pack::ShellWalkerKindPoses> build_object_look(FigureSheet& sheet, size_t kind, size_t upside_down_offset,
                                                     size_t shell_offset, uint8_t low);

// Entry `index` of a table of tile pairs of `length` bytes at `table`, as a picture of the
// two tiles side by side.
Result<uint16_t> build_sprite_pair_picture(FigureSheet& sheet, size_t table, size_t length, size_t index);

}
