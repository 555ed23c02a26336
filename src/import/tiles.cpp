/*
 * Builds a record and a 16 x 16 picture for the image's metatiles, asking the image's own bytes
 * what each id means. build_tile_table first checks that the bytes it relies on agree, then fills
 * records and draws cells group by group, and last draws the extra pictures. The records are
 * filled through one shared RomReader, so a read outside shows only at its finish, while drawing
 * stops at once. convert_tiles stores the sheet as a PNG member and hands the records to its
 * caller.
 */
#include "import/tiles.hpp"

#include "import/png.hpp"

#include <utility>

namespace vorlanth::import {

namespace {

using pack::Gives;
using pack::TileKind;
using pack::TileMark;

// The metatile that a block becomes once it is used, named in three places.
constexpr size_t used_block = 15665;
// The two question blocks, the two hidden blocks and the ten bricks that give something.
constexpr size_t question_blocks = 15864;
constexpr size_t hidden_blocks = 15866;
constexpr size_t giving_bricks = 15868;
// The hidden block whose item comes out only when the level's condition is met.
constexpr size_t conditional_block = 15867;

// Pairs the offset of a byte with what a block gives. The metatile id is the byte found there, so
// the table itself fixes no id.
struct GivesByte {
    size_t at;
    Gives gives;
};
// Tested in order; the first byte that names the id decides.
constexpr GivesByte gives_bytes[] = {
    {15864, Gives::grow},          {15865, Gives::coin},       {15866, Gives::coin},
    {15867, Gives::extra_life},    {15868, Gives::grow},       {15869, Gives::vine},
    {15870, Gives::invincibility}, {15871, Gives::coins},      {15872, Gives::extra_life},
    {15873, Gives::grow},          {15874, Gives::vine},       {15875, Gives::invincibility},
    {15876, Gives::coins},         {15877, Gives::extra_life},
};

struct MarkByte {
    size_t at;
    TileMark mark;
};
// The mouth has two rows because two bytes of the image can name it. When several bytes hold the
// same id, the earliest row decides.
constexpr MarkByte mark_bytes[] = {
    {6670, TileMark::axe},       {6671, TileMark::chain},      {6672, TileMark::bridge},
    {6382, TileMark::pipe_left}, {6381, TileMark::pipe_right}, {6330, TileMark::mouth},
    {6285, TileMark::mouth},     {6266, TileMark::castle_door},
};

// The order of the tests is part of the result, because single ids and ranges can overlap. A
// giving brick is a brick even above the climbable limit, and a used block below its group's brick
// limit comes out as a brick, not as used.
TileKind classify(RomReader& r, uint8_t id) {
    // The top two bits are the group, which picks one entry from each table of limits: id 0x52
    // uses entry 1.
    const size_t g = id >> 6;
    if (id < r.byte_at(5396 + g)) return TileKind::empty;
    if (id == 0xC2 || id == 0xC3) return TileKind::coin;
    if (id == r.byte_at(question_blocks) || id == r.byte_at(question_blocks + 1)) return TileKind::question;
    if (id == r.byte_at(hidden_blocks) || id == r.byte_at(hidden_blocks + 1)) return TileKind::hidden;
    for (size_t k = 0; k < 10; ++k)
        if (id == r.byte_at(giving_bricks + k)) return TileKind::brick;
    if (id >= r.byte_at(24486 + g))
        return id == r.byte_at(6575) || id == r.byte_at(6584) ? TileKind::pole : TileKind::climbable;
    if (id < r.byte_at(24475 + g)) return TileKind::brick;
    if (id == r.byte_at(6919) || id == r.byte_at(6924)) return TileKind::spring;
    if (id == r.byte_at(used_block)) return TileKind::used;
    return TileKind::solid;
}

// The three tests of the bytes the tile table is made from.
Status check_table_bytes(RomReader& r) {
    // classify looks only at the first of the three bytes, so an image where they differ is
    // refused.
    if (r.byte_at(used_block) != r.byte_at(15695) || r.byte_at(used_block) != r.byte_at(6703))
        return fail(Error::CannotImport);
    // A byte outside the image reads as 0 and may be refused by a kind test or by finish; the
    // error is CannotImport either way.
    const TileKind bumped = classify(r, r.byte_at(15706));
    if (bumped != TileKind::solid && bumped != TileKind::used && bumped != TileKind::spring)
        return fail(Error::CannotImport);
    // A pole passes too, since classify splits the poles off from the climbable range.
    const TileKind vine = classify(r, r.byte_at(14788));
    if (vine != TileKind::climbable && vine != TileKind::pole) return fail(Error::CannotImport);
    return r.finish();
}

pack::Tile fill_tile(RomReader& r, uint8_t id) {
    pack::Tile tile;
    // The id serves as the picture number because build_tile_table draws metatile id into sheet
    // cell id.
    tile.graphic = id;
    tile.kind = classify(r, id);
    // The same two bits that select the group, so a whole group shares one palette: id 0xC5 has
    // palette 3.
    tile.palette = static_cast<uint8_t>(id >> 6);
    for (const GivesByte& b : gives_bytes)
        if (id == r.byte_at(b.at)) {
            tile.gives = b.gives;
            break;
        }
    for (const MarkByte& b : mark_bytes)
        if (id == r.byte_at(b.at)) {
            tile.mark = b.mark;
            break;
        }
    // Set beside the gift and not instead of it: the same byte also stands in the gives table.
    tile.conditional = id == r.byte_at(conditional_block);
    return tile;
}

// The sheet index of the top-left pixel of a cell.
size_t cell_origin(size_t cell) { return (cell / 16) * 16 * tile_sheet_width + (cell % 16) * 16; }

// A coin picture: the four pattern numbers of entry k of the table at 2633, row by row.
Status draw_coin_picture(RomBytes rom, std::vector<uint8_t>& sheet, size_t cell, size_t k_at) {
    RomReader r{rom};
    // With 2 as the byte at k_at, the patterns are read from 2641 to 2644.
    const size_t first = 2633 + 4 * size_t{r.byte_at(k_at)};
    const size_t origin = cell_origin(cell);
    // Row order: top-left, top-right, bottom-left, bottom-right. The metatile tables go down the
    // columns instead, so the two lists of places cannot be shared.
    const size_t places[4] = {origin, origin + 8, origin + 8 * tile_sheet_width, origin + 8 * tile_sheet_width + 8};
    for (size_t q = 0; q < 4; ++q)
        if (Status drawn = draw_background_tile(rom, sheet, places[q], r.byte_at(first + q)); !drawn) return drawn;
    return r.finish();
}

// The extra row: the two coin pictures, the rope picture (its top half only) and the test
// that the empty metatile is the image's one blank pattern.
Status draw_extra_row(RomBytes rom, std::vector<uint8_t>& sheet) {
    if (Status s = draw_coin_picture(rom, sheet, first_coin_picture, 2656); !s) return s;
    if (Status s = draw_coin_picture(rom, sheet, second_coin_picture, 2663); !s) return s;
    RomReader r{rom};
    // Only the two upper quarters are drawn; the lower half keeps the 0 that the sheet was filled
    // with.
    const size_t rope = cell_origin(rope_picture);
    // The image names each rope pattern twice, but the sheet has one rope picture, so both bytes
    // must agree.
    if (r.byte_at(21804) != r.byte_at(21755)) return fail(Error::CannotImport);
    if (Status s = draw_background_tile(rom, sheet, rope, r.byte_at(21755)); !s) return s;
    if (r.byte_at(21809) != r.byte_at(21760)) return fail(Error::CannotImport);
    if (Status s = draw_background_tile(rom, sheet, rope + 8, r.byte_at(21760)); !s) return s;
    const uint8_t blank = r.byte_at(2848);
    for (size_t at : {21768, 21817, 2849, 2850, 2851})
        if (r.byte_at(at) != blank) return fail(Error::CannotImport);
    return r.finish();
}

}

// Uses a reader of its own, so finish speaks for the reads of this one id.
Result<pack::TileKind> classify_metatile(RomBytes rom, uint8_t id) {
    RomReader r{rom};
    const TileKind kind = classify(r, id);
    if (Status s = r.finish(); !s) return fail(s.error());
    return kind;
}

Status draw_background_tile(RomBytes rom, std::span<uint8_t> sheet, size_t at, uint8_t pattern) {
    // The last pixel is seven rows and seven columns after the first, hence the 7 * width + 8. The
    // test does not see columns: a start in the last seven columns of a row would run on into the
    // next row, so callers must pass a place with eight columns left.
    if (at >= sheet.size() || sheet.size() - at < 7 * size_t{tile_sheet_width} + 8) return fail(Error::CannotImport);
    for (uint8_t row = 0; row < 8; ++row)
        for (uint8_t column = 0; column < 8; ++column) {
            Result<uint8_t> pixel =
                read_chr_pixel(rom, background_patterns, pattern_table_size, pattern, column, row);
            if (!pixel) return fail(pixel.error());
            sheet[at + size_t{row} * tile_sheet_width + column] = *pixel;
        }
    return {};
}

Result<TileTable> build_tile_table(RomBytes rom) {
    RomReader r{rom};
    if (Status s = check_table_bytes(r); !s) return fail(s.error());
    TileTable table;
    // Ids past their group's count are not visited below and keep this default record.
    table.tiles.assign(256, pack::Tile{});
    table.sheet.assign(size_t{tile_sheet_width} * tile_sheet_height, 0);
    for (size_t g = 0; g < 4; ++g) {
        const MetatileGroup& group = metatile_groups[g];
        for (size_t m = 0; m < group.count; ++m) {
            // Each group owns 64 ids: entry 5 of group 2 is id 133, and its patterns start 20
            // bytes into the group's table.
            const auto id = static_cast<uint8_t>(64 * g + m);
            // Id 0 keeps the default record, but its picture is drawn like the others.
            if (id != 0) table.tiles[id] = fill_tile(r, id);
            // Pattern order in the table: top-left, bottom-left, top-right, bottom-right.
            const size_t origin = cell_origin(id);
            const size_t places[4] = {origin, origin + 8 * tile_sheet_width, origin + 8,
                                      origin + 8 * tile_sheet_width + 8};
            for (size_t q = 0; q < 4; ++q) {
                const uint8_t tile = r.byte_at(group.table + 4 * m + q);
                if (Status s = draw_background_tile(rom, table.sheet, places[q], tile); !s) return fail(s.error());
            }
        }
    }
    // Needed before the table is used: records and patterns taken from outside reads hold zeros
    // that look like real values.
    if (Status s = r.finish(); !s) return fail(s.error());
    if (Status s = draw_extra_row(rom, table.sheet); !s) return fail(s.error());
    return table;
}

Result<std::vector<pack::Tile>> convert_tiles(RomBytes rom, MemberFiles& files) {
    Result<TileTable> table = build_tile_table(rom);
    if (!table) return fail(table.error());
    Result<std::vector<uint8_t>> png = encode_grey_png(table->sheet, tile_sheet_width, tile_sheet_height);
    if (!png) return fail(png.error());
    if (Status added = add_member(files, pack::Member::tiles, std::move(*png)); !added) return fail(added.error());
    // The move matters: the list is a member of a local, so a plain return would copy all 256
    // records.
    return std::move(table->tiles);
}

}
