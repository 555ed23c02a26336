/*
 * Gathers the figures' pictures on one sheet of colour numbers and builds poses that refer to them
 * by index. The builders read tile numbers from layout tables, turn them into a list of placed and
 * flipped 8 by 8 tiles, and hand that list to place_picture, which finds room, records the picture
 * and copies its pixels. The sheet carries the state they share: the image reader, the pixels, the
 * place for the next picture and the player requests already drawn. Since pictures are numbered in
 * the order they are placed, the order of the calls fixes their indices.
 */
#include "import/figures.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace vorlanth::import {

namespace {

// The colour number of pixel (c, r) of a sprite tile; the caller checks the reader.
uint8_t sprite_pixel(RomReader& rom, uint8_t tile, int c, int r) {
    // A tile takes 16 bytes: eight rows of low bits, then eight rows of high bits. Row 2 of tile 3
    // is read at offsets 50 and 58. Bit 7 is the leftmost pixel, and the two bits together give 0
    // to 3.
    const size_t at = sprite_patterns + size_t{tile} * 16 + static_cast<size_t>(r);
    const int bit = 7 - c;
    return static_cast<uint8_t>(((rom.byte_at(at) >> bit) & 1) + 2 * ((rom.byte_at(at + 8) >> bit) & 1));
}

}

Result<uint16_t> place_picture(FigureSheet& sheet, std::span<const SpriteTile> sprites, const PictureParams& params) {
    // The new picture's index is the present count, which must fit in 16 bits: with 65535 pictures
    // there is room for one more.
    if (sprites.empty() || sheet.pictures.size() > std::numeric_limits<uint16_t>::max())
        return fail(Error::CannotImport);

    // Finds the smallest box round the tiles. The first tile sets the start, so the box is right
    // for negative positions too.
    int64_t min_x = sprites[0].x, min_y = sprites[0].y;
    int64_t max_x = sprites[0].x + 8, max_y = sprites[0].y + 8;
    for (const SpriteTile& s : sprites) {
        min_x = std::min(min_x, s.x);
        min_y = std::min(min_y, s.y);
        max_x = std::max(max_x, s.x + 8);
        max_y = std::max(max_y, s.y + 8);
    }
    // A picture wider than the sheet would spill into the next row.
    const int64_t w = max_x - min_x, h = max_y - min_y;
    if (w > figure_sheet_width || h > std::numeric_limits<uint16_t>::max()) return fail(Error::CannotImport);

    // Works on copies of the placing state, so that a refusal below leaves the sheet's own values
    // as they were.
    uint16_t cursor_x = sheet.cursor_x, row_y = sheet.row_y, row_height = sheet.row_height;
    // A picture that does not fit beside the last one starts a new row below the tallest picture
    // of the current row. After pictures 16 and 24 high, the next row begins 24 lower.
    if (cursor_x + w > figure_sheet_width) {
        // Tested before the sum is narrowed to 16 bits, where it would wrap.
        if (row_y + row_height > std::numeric_limits<uint16_t>::max()) return fail(Error::CannotImport);
        cursor_x = 0;
        row_y = static_cast<uint16_t>(row_y + row_height);
        row_height = 0;
    }
    if (row_y + h > std::numeric_limits<uint16_t>::max()) return fail(Error::CannotImport);
    const uint16_t x = cursor_x, y = row_y;

    // Every tile read comes first, so that a read outside the image changes nothing.
    for (const SpriteTile& s : sprites) sprite_pixel(sheet.rom, s.tile, 0, 7);
    // Row 7 touches the tile's last byte, at offset 15, so this one read per tile stands for all
    // sixteen bytes.
    if (sheet.rom.outside) return fail(Error::CannotImport);

    // Grows by whole rows, filled with 0, and does not shrink when a lower picture joins a row
    // that has a taller one. The pixel count stays a multiple of the width, which
    // figure_sheet_height relies on.
    const size_t needed = (size_t{row_y} + static_cast<size_t>(h)) * figure_sheet_width;
    if (sheet.pixels.size() < needed) sheet.pixels.resize(needed, 0);
    // The box's corner is added to the offsets to make up for the empty edge that was cut off: if
    // the topmost tile lies at y = 8, the picture is stored without the gap and dy grows by 8.
    sheet.pictures.push_back(pack::Picture{
        .x = x,
        .y = y,
        .w = static_cast<uint16_t>(w),
        .h = static_cast<uint16_t>(h),
        .dx = params.dx + min_x,
        .dy = params.dy + min_y,
        .palette = params.palette,
        .mirror_x = std::nullopt,
        .behind = params.behind,
        .glow_rows = params.glow_rows,
    });
    sheet.cursor_x = static_cast<uint16_t>(cursor_x + w);
    sheet.row_y = row_y;
    sheet.row_height = std::max(row_height, static_cast<uint16_t>(h));

    for (const SpriteTile& s : sprites) {
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                // A flip reads the mirrored source pixel: with flip_h, column 0 shows the tile's
                // column 7.
                const uint8_t colour = sprite_pixel(sheet.rom, s.tile, s.flip_h ? 7 - c : c, s.flip_v ? 7 - r : r);
                // Colour 0 leaves the sheet as it is, so an overlapped earlier tile shows through;
                // otherwise the later tile in the list wins.
                if (colour == 0) continue;
                // The differences are never negative, because min_x and min_y are the smallest
                // positions in the list.
                const size_t column = x + static_cast<size_t>(s.x - min_x) + static_cast<size_t>(c);
                const size_t row = y + static_cast<size_t>(s.y - min_y) + static_cast<size_t>(r);
                sheet.pixels[row * figure_sheet_width + column] = colour;
            }
        }
    }
    return static_cast<uint16_t>(sheet.pictures.size() - 1);
}

namespace {

Result<uint8_t> object_layout_byte(FigureSheet& sheet, size_t table, size_t kind) {
    // Without this test a kind past the end would read the bytes of whatever follows the table.
    if (kind >= object_kind_count) return fail(Error::CannotImport);
    const uint8_t value = sheet.rom.byte_at(table + kind);
    if (sheet.rom.outside) return fail(Error::CannotImport);
    return value;
}

}

// Takes the palette from the low two bits and `behind` from bit 0x20, so 0x23 gives palette 3
// behind the background. The other bits are ignored here, flips included.
PictureParams attribute_params(uint8_t attribute, int64_t dy) {
    return PictureParams{
        .dx = 0, .dy = dy, .glow_rows = std::nullopt, .palette = uint8_t(attribute & 3), .behind = (attribute & 0x20) != 0};
}

// first_mirrored_row counts only when mirror_lower is set, since the drawing ignores it otherwise.
// Any field that comes to affect the drawing must be compared here, or a request could get another
// one's picture.
bool same_request(const PlayerPictureRequest& a, const PlayerPictureRequest& b) {
    return a.layout == b.layout && a.rows == b.rows && a.attributes == b.attributes && a.mirrored == b.mirrored &&
           a.mirror_lower == b.mirror_lower && (!a.mirror_lower || a.first_mirrored_row == b.first_mirrored_row) &&
           a.kick_tile == b.kick_tile;
}

FigureSheet new_figure_sheet(RomBytes rom) { return FigureSheet{.rom = RomReader{rom}}; }

uint32_t figure_sheet_height(const FigureSheet& sheet) {
    return static_cast<uint32_t>(sheet.pixels.size() / figure_sheet_width);
}

Result<uint16_t> get_or_place_picture(FigureSheet& sheet, const PlayerPictureRequest& request) {
    // Found requests return before the tests below, which is sound because a request is remembered
    // only after it passed them.
    for (const PlacedRequest& p : sheet.placed)
        if (same_request(p.request, request)) return p.picture;
    if (request.layout >= player_layout_count || request.rows < 1 || request.rows > 4) return fail(Error::CannotImport);

    const bool mirrored = request.mirrored;
    const bool flip_h = (request.attributes & 0x40) != 0;
    const bool flip_v = (request.attributes & 0x80) != 0;
    // Room for four rows of two tiles, the most that the test of `rows` allows.
    std::array<SpriteTile, 8> sprites{};
    size_t count = 0;
    for (uint8_t r = 0; r < request.rows; ++r) {
        // A layout is 8 bytes, a left and a right tile for each of four rows: layout 3, row 2
        // starts at 24 + 4 = 28.
        const size_t row = player_layout_table + size_t{request.layout} * 8 + size_t{r} * 2;
        uint8_t left = sheet.rom.byte_at(row);
        // The kick tile replaces the left tile of the fourth row, so it has no effect on a request
        // with fewer rows.
        if (r == 3 && request.kick_tile) left = *request.kick_tile;
        const uint8_t right = sheet.rom.byte_at(row + 1);
        const int64_t y = int64_t{r} * 8;
        // Mirroring the figure swaps the two columns and inverts each tile's horizontal flip; a
        // tile that was already flipped comes out plain.
        if (left != no_tile)
            sprites[count++] = SpriteTile{.x = mirrored ? 8 : 0, .y = y, .tile = left, .flip_h = flip_h != mirrored,
                                          .flip_v = flip_v};
        // From first_mirrored_row on, the right tile is flipped horizontally whatever the
        // attributes say, and is not flipped vertically. The left tile keeps the attributes'
        // flips.
        const bool m = request.mirror_lower && r >= request.first_mirrored_row;
        if (right != no_tile)
            sprites[count++] = SpriteTile{.x = mirrored ? 0 : 8, .y = y, .tile = right,
                                          .flip_h = (m || flip_h) != mirrored, .flip_v = flip_v && !m};
    }
    if (sheet.rom.outside) return fail(Error::CannotImport);

    // The palette is fixed at 0, and the low attribute bits are not used. If every tile was empty,
    // place_picture refuses the empty list.
    PictureParams params{.palette = 0, .behind = (request.attributes & 0x20) != 0};
    Result<uint16_t> picture = place_picture(sheet, std::span(sprites.data(), count), params);
    if (!picture) return picture;
    // Remembered only once the picture is placed, so a failed request is tried afresh the next
    // time.
    sheet.placed.push_back(PlacedRequest{request, *picture});
    return picture;
}

Result<pack::Pose> make_pose(std::span<const uint16_t> pictures, uint16_t step) {
    return pack::Pose{.pictures = std::vector<uint16_t>(pictures.begin(), pictures.end()), .step = step};
}

Result<uint16_t> build_metasprite_picture(FigureSheet& sheet, size_t layout, const ObjectDrawOptions& options,
                                          const PictureParams& params) {
    if (layout >= object_layout_count) return fail(Error::CannotImport);
    std::array<uint8_t, 6> t{};
    // Six tiles, two for each of three rows, from the top left to the bottom right.
    for (size_t i = 0; i < 6; ++i) t[i] = sheet.rom.byte_at(object_layout_table + layout * 6 + i);
    if (sheet.rom.outside) return fail(Error::CannotImport);

    // Which tile each slot takes, and whether the slot's own flip bits are inverted.
    std::array<size_t, 6> take{0, 1, 2, 3, 4, 5};
    bool invert_h = false, invert_v = false;
    // Mirroring takes precedence over the vertical options. It swaps the two tiles within each
    // row, so slot 0 shows tile 1 turned round.
    if (options.mirrored) {
        take = {1, 0, 3, 2, 5, 4};
        invert_h = true;
    } else if (options.flip_rows || (options.inverted && options.three_rows)) {
        take = {4, 5, 2, 3, 0, 1};
        invert_v = true;
    } else if (options.inverted) {
        // The empty top row of a two-row figure stays on top; only the lower rows swap.
        take = {0, 1, 4, 5, 2, 3};
        invert_v = true;
    }

    std::array<SpriteTile, 6> sprites{};
    size_t count = 0;
    for (size_t i = 0; i < 6; ++i) {
        const uint8_t tile = t[take[i]];
        if (tile == no_tile) continue;
        // The flip bits belong to the slot, not to the tile that moved into it. A set bit and an
        // inversion cancel out: such a tile is drawn unflipped.
        const bool h = ((options.flip_h_bits >> i) & 1) != 0;
        const bool v = ((options.flip_v_bits >> i) & 1) != 0;
        // Even slots are the left column and i / 2 is the row, so slot 3 lies at x = 8, y = 8.
        // Empty slots are left out without moving the others.
        sprites[count++] = SpriteTile{.x = int64_t(i % 2) * 8, .y = int64_t(i / 2) * 8, .tile = tile,
                                      .flip_h = h != invert_h, .flip_v = v != invert_v};
    }
    PictureParams shifted = params;
    // Raises the figure by one tile row. With an empty top row the first tile lies at y = 8,
    // place_picture adds that 8 back, and the picture ends up at the dy that was passed in.
    shifted.dy -= 8;
    return place_picture(sheet, std::span(sprites.data(), count), shifted);
}

Result<pack::Pose> build_object_move_pose(FigureSheet& sheet, size_t kind, const ObjectDrawOptions& options) {
    Result<uint8_t> layout = object_layout_byte(sheet, object_layout_offsets, kind);
    if (!layout) return fail(layout.error());
    Result<uint8_t> attribute = object_layout_byte(sheet, object_attributes, kind);
    if (!attribute) return fail(attribute.error());
    const PictureParams params = attribute_params(*attribute);
    std::array<uint16_t, 2> pictures{};
    for (size_t i = 0; i < 2; ++i) {
        // The table holds a byte offset, and a layout is 6 bytes long: an offset of 30 gives
        // layouts 5 and 6, the two pictures of the movement.
        Result<uint16_t> picture = build_metasprite_picture(sheet, *layout / 6 + i, options, params);
        if (!picture) return fail(picture.error());
        pictures[i] = *picture;
    }
    return make_pose(pictures, 0);
}

Result<pack::Pose> build_object_still_pose(FigureSheet& sheet, size_t kind, LayoutRows rows) {
    Result<uint8_t> layout = object_layout_byte(sheet, object_layout_offsets, kind);
    if (!layout) return fail(layout.error());
    Result<uint8_t> attribute = object_layout_byte(sheet, object_attributes, kind);
    if (!attribute) return fail(attribute.error());
    // `inverted` alone keeps the top row in place; together with three_rows it turns the whole
    // figure over.
    const ObjectDrawOptions options{.three_rows = rows == LayoutRows::three, .inverted = true};
    Result<uint16_t> picture = build_metasprite_picture(sheet, *layout / 6, options, attribute_params(*attribute));
    if (!picture) return fail(picture.error());
    return make_pose(std::span(&*picture, 1), 0);
}

Result<pack::ShellWalkerKindPoses> build_object_look(FigureSheet& sheet, size_t kind, size_t upside_down_offset,
                                                     size_t shell_offset, uint8_t low) {
    Result<uint8_t> attribute = object_layout_byte(sheet, object_attributes, kind);
    if (!attribute) return fail(attribute.error());
    const uint8_t shell = sheet.rom.byte_at(shell_offset);
    const uint8_t upside_down = sheet.rom.byte_at(upside_down_offset);
    if (sheet.rom.outside) return fail(Error::CannotImport);

    pack::ShellWalkerKindPoses look;
    // Placed before the single pictures, so the movement gets the lower indices.
    Result<pack::Pose> move = build_object_move_pose(sheet, kind, draw_plain);
    if (!move) return fail(move.error());
    look.move = std::move(*move);

    // One picture still to be built: where its pose goes, its layout, its drawing options and its
    // vertical offset. The pointer leads into the local `look`, so the list is of use only inside
    // this function.
    struct Single {
        pack::OptionalPose* pose;
        size_t layout;
        const ObjectDrawOptions* options;
        int64_t dy;
    };
    // Each variant with legs uses the layout after the one without. `low` raises the shell and
    // lowers the upside-down figure: with low = 1 the offsets are 1 and 1, with low = 0 they are 2
    // and 0, before build_metasprite_picture takes off its 8.
    const Single singles[] = {
        {&look.shell, size_t{shell} / 6, &draw_shell, 2 - int64_t{low}},
        {&look.legs, size_t{shell} / 6 + 1, &draw_shell, 2 - int64_t{low}},
        {&look.upside_down, size_t{upside_down} / 6, &draw_symmetric, int64_t{low}},
        {&look.upside_down_legs, size_t{upside_down} / 6 + 1, &draw_symmetric, int64_t{low}},
    };
    for (const Single& s : singles) {
        Result<uint16_t> picture = build_metasprite_picture(sheet, s.layout, *s.options, attribute_params(*attribute, s.dy));
        if (!picture) return fail(picture.error());
        Result<pack::Pose> pose = make_pose(std::span(&*picture, 1), 0);
        if (!pose) return fail(pose.error());
        *s.pose = std::move(*pose);
    }
    return look;
}

Result<uint16_t> build_sprite_pair_picture(FigureSheet& sheet, size_t table, size_t length, size_t index) {
    // `length` counts bytes, and the right tile is the last one read. A table of 6 bytes has the
    // pairs 0 to 2; index 3 would need byte 7 and is refused.
    if (2 * index + 1 >= length) return fail(Error::CannotImport);
    const uint8_t left = sheet.rom.byte_at(table + 2 * index);
    const uint8_t right = sheet.rom.byte_at(table + 2 * index + 1);
    const uint8_t palette = sheet.rom.byte_at(sprite_pair_palette);
    if (sheet.rom.outside) return fail(Error::CannotImport);
    const std::array<SpriteTile, 2> sprites{SpriteTile{.x = 0, .y = 0, .tile = left},
                                            SpriteTile{.x = 8, .y = 0, .tile = right}};
    return place_picture(sheet, sprites, PictureParams{.palette = uint8_t(palette & 3)});
}

}
