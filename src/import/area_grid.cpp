/*
 * Turns an imported area's bytes into a grid of tiles in two steps. decode_area reads two header
 * bytes and the two-byte entries after them into objects with absolute columns and lengths;
 * build_area_grid then fills the grid column by column from left to right. Each column takes
 * scenery, fill and terrain first, then pits, then the other objects, and this order matters
 * because later writes land on earlier ones and guarded writes depend on what the cell holds. Rows
 * and tiles come largely from tables in the image, and a flag shared by the drawing methods fails
 * the build when an index leaves its table.
 */
#include "import/area_grid.hpp"

#include <algorithm>

namespace vorlanth::import {

namespace {

// The end of an area's object list.
constexpr uint8_t object_list_end = 0xFD;
// Pages of the object list: a column must fit 16 bits.
constexpr size_t page_limit = 4096;
// The largest end column of an object, so that the grid's width fits 16 bits.
constexpr size_t end_column_limit = 65503;
constexpr int last_row = 12;

// The low three bits of b0 serve two fields: 1 to 3 is a fill, 4 to 7 a backdrop, and the other
// field is 0. For b0 = 0x4C the clock code is 1, the start code 1, the backdrop 4 and the fill 0.
// Style 3 in b1 is not an object style: it sets alt_style and leaves object_style at 0.
AreaHeader decode_header(uint8_t b0, uint8_t b1) {
    AreaHeader h;
    h.clock_code = b0 >> 6;
    h.start_code = (b0 >> 3) & 7;
    const uint8_t low = b0 & 7;
    h.fill_code = low >= 1 && low <= 3 ? low : 0;
    h.backdrop_code = (low & 4) != 0 ? low : 0;
    const uint8_t style = b1 >> 6;
    h.alt_style = style == 3;
    h.object_style = style == 3 ? 0 : style;
    h.scenery_code = (b1 >> 4) & 3;
    h.terrain_code = b1 & 15;
    return h;
}

// The number of further columns an object covers.
uint16_t object_length(RomReader& r, const AreaHeader& h, const AreaObject& o) {
    const uint8_t kind = o.kind();
    // Rows 12 to 15 are not places in the grid but select further families of objects. A result of
    // 0 means the object covers its own column only.
    switch (o.row) {
    case 12: return o.size();
    case 13:
        if (o.special() == 0) return r.byte_at(6291);
        if (o.special() == 4) return r.byte_at(6674);
        return 0;
    case 14: return 0;
    case 15:
        if (kind == 2) return r.byte_at(6172);
        if (kind == 3) return o.size();
        if (kind == 4) return r.byte_at(6332);
        return 0;
    default:
        if (kind >= 2 && kind <= 4) return o.size();
        // In style 2 the size is a height, so the object stays one column wide.
        if (kind == 1) return h.object_style == 2 ? 0 : o.size();
        if (kind == 7) return r.byte_at(6474);
        return 0;
    }
}

// Draws one column at a time into cells it does not own, stored row after row, so width must match
// the grid. Drawing methods return nothing: a bad index sets out_of_bounds, which stays set until
// build_area_grid tests it after the column.
struct GridBuilder {
    RomReader r;
    std::vector<uint8_t>& cells;
    size_t width;
    GuardTiles guards;
    uint8_t type;
    uint8_t world;
    const AreaHeader& header;
    bool out_of_bounds = false;  // a table of the image was used outside its bounds

    // A plain write; rows below the grid are ignored.
    void set_cell(size_t column, int row, uint8_t tile) {
        if (row < 0 || row > last_row) return;
        cells[size_t(row) * width + column] = tile;
    }

    // Leaves the cell alone when keeps_cell says that the held tile wins, so the result depends on
    // what was drawn there before.
    void guarded_write(size_t column, int row, uint8_t tile) {
        if (row < 0 || row > last_row) return;
        uint8_t& cell = cells[size_t(row) * width + column];
        if (!keeps_cell(guards, cell, tile)) cell = tile;
    }

    // Guarded writes into rows first to min(first + count, 12); only the first row for a
    // count of 0 or below; nothing when the first row is below the grid.
    void fill_cell_run(size_t column, int first, int count, uint8_t tile) {
        if (first > last_row) return;
        // The count is of further rows: first 5 and count 3 fill the four rows 5 to 8, while first
        // 10 and count 5 stop at row 12.
        const int end = std::min(first + std::max(count, 0), last_row);
        for (int row = first; row <= end; ++row) guarded_write(column, row, tile);
    }

    // Guarded writes from row `first` down to the bottom row.
    void fill_to_bottom(size_t column, int first, uint8_t tile) { fill_cell_run(column, first, last_row - first, tile); }

    // A column hanging from the top row: piece k of the image's hanging scenery, h rows high.
    void draw_column_scenery(size_t column, size_t k, int h) {
        // The three tables read here lie four bytes apart, so a larger k would read into the next
        // one. Callers pass the columns left to the object's end as k, which limits such an object
        // to four columns.
        if (k > 3) {
            out_of_bounds = true;
            return;
        }
        // With h = 5 the stalk fills rows 0 to 3, then rows 4 and 5 get the two end pieces. With h
        // of 0 or 1 the stalk still touches row 0, and the plain write that follows replaces it.
        if (const uint8_t stalk = r.byte_at(6319 + k); stalk != 0)
            fill_cell_run(column, 0, std::min(std::max(h - 2, 0), last_row), stalk);
        if (h != 0) {
            if (h <= 13) set_cell(column, h - 1, r.byte_at(6323 + k));
            if (h <= 12) set_cell(column, h, r.byte_at(6327 + k));
        } else {
            set_cell(column, 0, r.byte_at(6327 + k));
        }
    }

    void draw_scenery(size_t m, uint8_t code) {
        if (code == 0) return;
        // The pattern repeats every 48 columns, and the code picks where in the 144-entry table it
        // starts.
        const size_t i = m % 48 + r.byte_at(4870 + code);
        if (i >= 144) {
            out_of_bounds = true;
            return;
        }
        const uint8_t s = r.byte_at(4874 + i);
        // The high half of s is the top row and the low half picks one of 12 tile triples. For s =
        // 0x93 the triple starts at 5024 and goes to row 9; only its first two tiles are drawn,
        // since nothing is placed below row 10.
        if (s == 0 || s >= 0xB0) return;
        const size_t n = s & 15;
        if (n < 1 || n > 12) {
            out_of_bounds = true;
            return;
        }
        const size_t tiles = 5018 + 3 * (n - 1);
        const int row = s >> 4;
        set_cell(m, row, r.byte_at(tiles));
        if (s <= 0x9F) set_cell(m, row + 1, r.byte_at(tiles + 1));
        if (s <= 0x8F) set_cell(m, row + 2, r.byte_at(tiles + 2));
    }

    void draw_fill(size_t m, uint8_t code) {
        if (code == 0) return;
        const size_t p = r.byte_at(5053 + code);
        if (p > 38) {
            out_of_bounds = true;
            return;
        }
        // The code's offset p leads to 13 tiles in a row, one for each grid row. A tile of 0 keeps
        // the scenery already drawn.
        for (int row = 0; row <= last_row; ++row)
            if (const uint8_t tile = r.byte_at(5057 + p + size_t(row)); tile != 0) set_cell(m, row, tile);
    }

    void draw_terrain(size_t m, uint8_t code) {
        uint8_t tile = r.byte_at(5096 + type);
        if (type == 0 && world == r.byte_at(5254)) tile = r.byte_at(5258);
        else if (header.alt_style) tile = r.byte_at(5271);
        // One bit for each row, low byte first: bits 0x1800 put terrain in rows 11 and 12. The
        // mask 0x1F drops the bits above row 12.
        uint16_t bits = static_cast<uint16_t>(r.byte_at(5100 + 2 * size_t{code}) |
                                              (r.byte_at(5101 + 2 * size_t{code}) & 0x1F) << 8);
        // The alternate style keeps at most row 11 of the pattern.
        if (header.alt_style) bits &= 1 << 11;
        const int low_rows = r.byte_at(5331);
        for (int row = 0; row <= last_row; ++row) {
            if ((bits >> row & 1) == 0) continue;
            set_cell(m, row, type == 2 && row >= low_rows ? r.byte_at(5335) : tile);
        }
    }

    // The cells of one object in column m, which it covers.
    void draw_area_object_column(size_t m, const AreaObject& o) {
        // The caller must have checked covers(), or these unsigned differences wrap. For an object
        // at column 20 with length 3, column 21 has d = 1 and left = 2.
        const size_t d = m - o.column;
        const size_t left = o.length - d;
        const bool first = d == 0;
        const bool last = d == o.length;
        const int row = o.row;
        const uint8_t kind = o.kind();
        const uint8_t size = o.size();
        const uint8_t block = header.alt_style ? r.byte_at(6717) : r.byte_at(6713 + type);
        const uint8_t stone = r.byte_at(6709 + type);
        switch (o.row) {
        case 12: return draw_row12(m, kind, first, last);
        case 13: return draw_row13(m, o.special(), left);
        case 14: return;
        case 15: return draw_row15(m, kind, size, d, left);
        default: break;
        }
        switch (kind) {
        case 0:
            // Sizes 0 to 2 use the same entries in every area type. Sizes 3 to 8 move 5 entries on
            // unless the type is 1: size 3 reads 15867 in type 1 and 15872 elsewhere.
            if (size <= 2) guarded_write(m, row, r.byte_at(15864 + size));
            else if (size <= 8) guarded_write(m, row, r.byte_at(15864 + size + (type == 1 ? 0 : 5)));
            else if (size == 9) {
                set_cell(m, row, r.byte_at(6280));
                set_cell(m, row + 1, r.byte_at(6285));
            } else if (size == 10) guarded_write(m, row, r.byte_at(6703));
            else if (size == 11) {
                set_cell(m, row, r.byte_at(6919));
                set_cell(m, row + 1, r.byte_at(6924));
            }
            return;
        case 1:
            if (header.object_style == 0) {
                // An object that starts at column 0 gets no first edge there but is drawn as a
                // middle column. Elsewhere the first edge wins when the object is one column wide.
                if (first && m != 0) guarded_write(m, row, r.byte_at(6003));
                else if (last && !first) guarded_write(m, row, r.byte_at(6020));
                else {
                    set_cell(m, row, r.byte_at(6010));
                    fill_to_bottom(m, row + 1, r.byte_at(6015));
                }
            } else if (header.object_style == 1) {
                if (first) guarded_write(m, row, r.byte_at(6039));
                else if (last) guarded_write(m, row, r.byte_at(6044));
                else {
                    set_cell(m, row, r.byte_at(6058));
                    // The support stands under one middle column only: size 6 covers seven
                    // columns, and left == 3 is the fourth of them.
                    if (left == size_t{size} / 2) {
                        set_cell(m, row + 1, r.byte_at(6068));
                        fill_to_bottom(m, row + 2, r.byte_at(6073));
                    }
                }
            } else {
                // Here the size is the height: size 5 at row 4 fills rows 4 to 9, the last four
                // through the guarded run.
                set_cell(m, row, r.byte_at(6783));
                if (size != 0) set_cell(m, row + 1, r.byte_at(6792));
                if (size >= 2) fill_cell_run(m, row + 2, size - 2, r.byte_at(6801));
            }
            return;
        case 2: return guarded_write(m, row, block);
        case 3: return guarded_write(m, row, stone);
        case 4: return guarded_write(m, row, r.byte_at(6654 + type));
        case 5: return fill_cell_run(m, row, size, block);
        case 6: return fill_cell_run(m, row, size, stone);
        default: {
            // Bit 3 of the code picks the table half: when it is clear the index starts at 4, so
            // left may be at most 1 before the index reaches 6.
            const size_t i = (o.code & 8) == 0 ? left + 4 : left;
            if (i >= 6) {
                out_of_bounds = true;
                return;
            }
            set_cell(m, row, r.byte_at(6381 + i));
            if (row <= 11) {
                // A height of 0 counts as 1. With h = 3 the run below the top fills three rows,
                // row + 1 to row + 3.
                const int h = (size & 7) == 0 ? 1 : size & 7;
                fill_cell_run(m, row + 1, h - 1, r.byte_at(6383 + i));
            }
            return;
        }
        }
    }

    void draw_row12(size_t m, uint8_t kind, bool first, bool last) {
        switch (kind) {
        case 0: return fill_to_bottom(m, r.byte_at(7050), r.byte_at(6989 + type));
        // The test for first comes before last, so a one-column object gets the first piece.
        case 1: return set_cell(m, 0, first ? r.byte_at(6087) : last ? r.byte_at(6089) : r.byte_at(6088));
        case 2:
        case 3:
        case 4: {
            const int q = r.byte_at(kind == 2 ? 6538 : kind == 3 ? 6541 : 6544);
            if (q > last_row) return;
            set_cell(m, q, r.byte_at(6552));
            if (q < last_row) guarded_write(m, q + 1, r.byte_at(6560));
            return;
        }
        case 5:
            set_cell(m, 10, r.byte_at(6507));
            return fill_cell_run(m, r.byte_at(6512), r.byte_at(6514), r.byte_at(6516));
        default: {
            const int q = r.byte_at(kind == 6 ? 6521 : 6524);
            if (q <= last_row) set_cell(m, q, r.byte_at(6532));
            return;
        }
        }
    }

    void draw_row13(size_t m, uint8_t number, size_t left) {
        switch (number) {
        case 0:
            draw_column_scenery(m, left, r.byte_at(6296));
            // The last two columns are cleared from the top and get a tile in row 7. This must
            // follow the column scenery, which would otherwise fill the cleared rows again.
            if (left <= 1) {
                const int top = r.byte_at(6303);
                for (int row = 0; row <= std::min(top, last_row); ++row) set_cell(m, row, 0);
                set_cell(m, 7, r.byte_at(6381 + left));
            }
            return;
        case 1: {
            set_cell(m, 0, r.byte_at(6575));
            const int q = r.byte_at(6580);
            if (q < 13) fill_cell_run(m, q, r.byte_at(6582), r.byte_at(6584));
            set_cell(m, 10, r.byte_at(6589));
            return;
        }
        case 2:
        case 3:
        case 4: {
            const int q = r.byte_at(6665 + number);
            if (q <= last_row) guarded_write(m, q, r.byte_at(6668 + number));
            return;
        }
        default: return;
        }
    }

    void draw_row15(size_t m, uint8_t kind, uint8_t size, size_t d, size_t left) {
        switch (kind) {
        case 0: return fill_cell_run(m, 0, last_row, r.byte_at(6650));
        case 1:
            fill_to_bottom(m, r.byte_at(6634), r.byte_at(6638));
            return fill_cell_run(m, r.byte_at(6648), size, r.byte_at(6650));
        case 2:
            if (size > 10) return;
            for (int row = size; row <= 10; ++row) {
                // The table holds 11 rows of 5 tiles, indexed from the object's right end. A
                // larger size starts lower and loses the bottom table rows: size 6 draws table
                // rows 0 to 4 in grid rows 6 to 10.
                const size_t i = left + 5 * size_t(row - size);
                if (i >= 55) {
                    out_of_bounds = true;
                    return;
                }
                set_cell(m, row, r.byte_at(6111 + i));
            }
            if (m > 15 && (left == r.byte_at(6220) || (size == 0 && left == r.byte_at(6228))))
                set_cell(m, 10, r.byte_at(6266));
            return;
        case 3: {
            // The index falls from 8 to 0 over the first nine columns and stays at 0 for any
            // further ones.
            const size_t j = d < 9 ? 8 - d : 0;
            return fill_cell_run(m, r.byte_at(6846 + j), r.byte_at(6837 + j), r.byte_at(6879));
        }
        case 4: return draw_column_scenery(m, left, size);
        case 5: return fill_cell_run(m, r.byte_at(6568), size, r.byte_at(6570));
        default: return;
        }
    }
};

// Both ends count, so an object covers length + 1 columns.
bool covers(const AreaObject& o, size_t m) { return o.column <= m && m <= size_t{o.column} + o.length; }

bool is_pit(const AreaObject& o) { return o.row == 12 && o.kind() == 0; }

}

Result<DecodedArea> decode_area(RomBytes rom, size_t offset) {
    Result<uint8_t> b0 = read_rom_byte(rom, offset);
    if (!b0) return fail(b0.error());
    Result<uint8_t> b1 = read_rom_byte(rom, offset + 1);
    if (!b1) return fail(b1.error());
    DecodedArea area;
    area.header = decode_header(*b0, *b1);
    RomReader r{rom};
    size_t page = 0;
    for (size_t at = offset + 2;; at += 2) {
        Result<uint8_t> f = read_rom_byte(rom, at);
        if (!f) return fail(f.error());
        // The end mark is tested before a second byte is read, as it stands alone.
        if (*f == object_list_end) break;
        Result<uint8_t> s = read_rom_byte(rom, at + 1);
        if (!s) return fail(s.error());
        const uint8_t row = *f & 15;
        // Bit 7 moves on one page before the entry is placed. On row 13 with bit 6 clear the entry
        // is only that move and adds no object.
        if ((*s & 0x80) != 0) {
            ++page;
            if (row == 13 && (*s & 0x40) == 0) continue;
        } else if (row == 13 && *s < 0x40) {
            // This form sets the page outright instead of adding to it.
            page = *s & 0x1F;
            continue;
        }
        if (page >= page_limit) return fail(Error::CannotImport);
        // The high half of the first byte is the column within the page: on page 1, 0x37 gives
        // column 19 and row 7. The last page allowed, 4095, ends at column 65535.
        AreaObject o{static_cast<uint16_t>(page * 16 + (*f >> 4)), 0, row, *s};
        o.length = object_length(r, area.header, o);
        area.objects.push_back(o);
    }
    if (Status s = r.finish(); !s) return fail(s.error());
    return area;
}

// True when the held tile must stay. Tiles above guard_g2 are kept but guard_g2 itself is not on
// that ground, and g3 is kept only against g4.
bool keeps_cell(const GuardTiles& guards, uint8_t held, uint8_t tile) {
    return held == guards.g0 || held == guards.g1 || (held >= guard_g2 && held != guard_g2) ||
           (held == guards.g3 && tile == guards.g4);
}

namespace {

// The test of the guard tiles against the places in the image that name them;
// CannotImport when one differs.
Result<GuardTiles> read_guard_tiles(RomBytes rom) {
    RomReader r{rom};
    const GuardTiles guards{r.byte_at(6010), r.byte_at(6058), r.byte_at(5335), r.byte_at(6073)};
    const bool agree = r.byte_at(6532) == guard_g2 && r.byte_at(7070) == guard_g2 && r.byte_at(7074) == guard_g2 &&
                       guards.g0 == r.byte_at(7062) && guards.g1 == r.byte_at(7066) && guards.g3 == r.byte_at(7078) &&
                       guards.g4 == r.byte_at(7082);
    // A read error is reported ahead of a mismatch, since the comparison means nothing without its
    // bytes.
    if (Status s = r.finish(); !s) return fail(s.error());
    if (!agree) return fail(Error::CannotImport);
    return guards;
}

}

Result<TileGrid> build_area_grid(RomBytes rom, const AreaHeader& header, std::span<const AreaObject> objects,
                                 uint8_t type, uint8_t world) {
    Result<GuardTiles> guards = read_guard_tiles(rom);
    if (!guards) return fail(guards.error());
    size_t end = 0;
    for (const AreaObject& o : objects) end = std::max(end, size_t{o.column} + o.length);
    if (end > end_column_limit) return fail(Error::CannotImport);
    TileGrid grid;
    // Rounds the end down to a page of 16 and adds two pages: end 37 gives 64 columns, and no
    // objects give 32. At the limit, 65503 gives 65520; one more would give 65536 and overflow.
    grid.column_count = static_cast<uint16_t>(end / 16 * 16 + 32);
    std::vector<bool> taken;
    grid.cells.assign(grid_rows * grid.column_count, 0);
    taken.assign(objects.size(), false);
    GridBuilder b{RomReader{rom}, grid.cells, grid.column_count, *guards, type, world, header};
    // These four codes carry over from column to column, which is why the columns must be drawn in
    // order.
    uint8_t fill = header.fill_code;
    uint8_t backdrop = header.backdrop_code;
    uint8_t scenery = header.scenery_code;
    uint8_t terrain = header.terrain_code;
    grid.start_backdrop_code = header.backdrop_code;
    const size_t start_columns = 2 * size_t{b.r.byte_at(4155)} + 2;
    for (size_t m = 0; m < grid.column_count; ++m) {
        b.draw_scenery(m, scenery);
        b.draw_fill(m, fill);
        b.draw_terrain(m, terrain);
        // Pits go first so that other objects can be drawn over them, whatever their order in the
        // list.
        for (const AreaObject& o : objects)
            if (is_pit(o) && covers(o, m)) b.draw_area_object_column(m, o);
        for (const AreaObject& o : objects)
            if (!is_pit(o) && covers(o, m)) b.draw_area_object_column(m, o);
        // Changes of scenery take effect in the columns after their own.
        for (size_t k = 0; k < objects.size(); ++k) {
            const AreaObject& o = objects[k];
            // Each change is applied once. When several share a column, the later one in the list
            // wins.
            if (o.row != 14 || o.column > m || taken[k]) continue;
            taken[k] = true;
            // Bit 6 chooses the pair of fields. 0x46 sets backdrop 6 and clears the fill, 0x42
            // sets fill 2 and keeps the backdrop, and 0x25 sets terrain 5 and scenery 2.
            if ((o.code & 0x40) != 0) {
                if ((o.code & 4) != 0) {
                    backdrop = o.code & 7;
                    fill = 0;
                } else {
                    fill = o.code & 3;
                }
            } else {
                terrain = o.code & 15;
                scenery = (o.code >> 4) & 3;
            }
        }
        // Ends up as the backdrop in force after the last start column, so a change within those
        // columns counts and later ones do not.
        if (m < start_columns) grid.start_backdrop_code = backdrop;
        if (b.out_of_bounds) return fail(Error::CannotImport);
    }
    if (Status s = b.r.finish(); !s) return fail(s.error());
    return grid;
}

}
