/*
 * Checks the pack's tiles and the graphics they name, ending at the first broken rule. Each
 * problem is reported under the member at fault: the pack record, the tile sheet or an area.
 * Graphic numbers are compared with graphic_count before their pixels are read, so the colour
 * searches get whole cells. A graphic fits a palette when its largest pixel value is below the
 * palette's size.
 */
#include "pack/tile_rules.hpp"

#include "pack/area_grid.hpp"
#include "pack/member_names.hpp"

#include <algorithm>

namespace vorlanth::pack {

uint64_t graphic_count(const Sheet& sheet) {
    // Each division rounds down by itself: a 40 x 40 sheet has 2 x 2 = 4 graphics. place_graphic
    // would still place graphic 4 there, with 8 rows, but this count rules it out.
    return static_cast<uint64_t>(sheet.width / 16) * (sheet.height / 16);
}

uint8_t find_rope_max_colour(const Sheet& sheet, uint16_t graphic) {
    return find_cell_max_colour(sheet, graphic, 8);
}

namespace {

std::unexpected<Error> report_tile_cannot_give(const PackSource& source, uint64_t tile, TileKind kind) {
    return report_file_problem(source, member_name(Member::pack),
                               "tile " + decimal(tile) + ": a " + std::string(kind_name(kind)) + " gives nothing");
}

std::unexpected<Error> report_rope_picture_missing(const PackSource& source, std::string_view sheet,
                                                   uint16_t graphic) {
    return report_file_problem(source, sheet, "rope picture: no graphic " + decimal(graphic) + " on the sheet");
}

}

Status check_pack_format(const PackSource& source, const PackRecord& record) {
    if (record.format != 1)
        return report_file_problem(source, member_name(Member::pack), "format " + decimal(record.format) + ", not 1");
    // The empty test comes first, since tiles[0] needs at least one tile.
    if (record.tiles.empty() || record.tiles[0].kind != TileKind::empty)
        return report_file_problem(source, member_name(Member::pack), "tile 0 must be empty");
    return {};
}

Status check_tiles(const PackSource& source, const PackRecord& record, const Sheet& sheet) {
    const uint64_t graphics = graphic_count(sheet);
    for (size_t t = 1; t < record.tiles.size(); ++t) {
        const uint16_t g = record.tiles[t].graphic;
        if (g >= graphics)
            return report_file_problem(source, record.sheet,
                                       "tile " + decimal(uint64_t{t}) + ": no graphic " + decimal(g) + " on the sheet");
    }
    // Both flags are gathered over the whole list and compared after the loop, because the used
    // tile may come before or after the tile that gives something.
    bool any_gives = false;
    bool any_used = false;
    for (size_t t = 0; t < record.tiles.size(); ++t) {
        const Tile& tile = record.tiles[t];
        if (tile.kind == TileKind::used) any_used = true;
        if (tile.gives == Gives::nothing) continue;
        any_gives = true;
        if (tile.kind != TileKind::brick && tile.kind != TileKind::question && tile.kind != TileKind::hidden)
            return report_tile_cannot_give(source, t, tile.kind);
    }
    if (any_gives && !any_used)
        return report_file_problem(source, member_name(Member::pack), "a block gives something, no tile is used");
    return {};
}

Status check_rope_and_coins(const PackSource& source, const PackRecord& record, const Sheet& sheet,
                            std::span<const Area> areas) {
    const uint64_t graphics = graphic_count(sheet);
    // Checked even when no area has a pulley, so the colour search below can rely on the graphic
    // being on the sheet.
    if (record.rope_picture && *record.rope_picture >= graphics)
        return report_rope_picture_missing(source, record.sheet, *record.rope_picture);

    for (size_t i = 0; i < areas.size() && i < record.areas.size(); ++i) {
        const Area& area = areas[i];
        const std::string& file = record.areas[i];
        if (area.coin_left) {
            const uint16_t g = *area.coin_left;
            if (g >= graphics)
                return report_file_problem(source, file, "coin_left: no graphic " + decimal(g) + " on the sheet");
            const uint8_t k = find_graphic_max_colour(sheet, g);
            for (uint16_t cell : area.grid.cells) {
                // A cell number past the tile list is skipped here, which keeps the lookup below
                // in range.
                if (cell >= record.tiles.size()) continue;
                const Tile& tile = record.tiles[cell];
                if (tile.kind != TileKind::coin) continue;
                const uint8_t p = tile.palette;
                // A missing palette counts as size 0, which fails for every k, even 0. With k = 3,
                // a palette of 3 colours ends at index 2 and fails; one of 4 passes.
                const uint64_t n = p < area.palettes.size() ? area.palettes[p].size() : 0;
                if (n <= k)
                    return report_file_problem(source, file,
                                               "coin_left uses colour " + decimal(k) + ", palette " + decimal(p) +
                                                   " has " + decimal(n));
            }
        }
        const bool has_pulley = std::any_of(area.placements.begin(), area.placements.end(), [](const Placement& pl) {
            return pl.type && *pl.type == LiftType::pulley;
        });
        if (!has_pulley) continue;
        // Must come before the search below, which dereferences rope_picture.
        if (!record.rope_picture)
            return report_file_problem(source, file, "a pulley lift, the pack has no rope_picture");
        const uint8_t k = find_rope_max_colour(sheet, *record.rope_picture);
        for (size_t p = 0; p < area.palettes.size(); ++p) {
            const uint64_t n = area.palettes[p].size();
            if (n <= k)
                return report_file_problem(source, file,
                                           "the rope picture uses colour " + decimal(k) + ", palette " +
                                               decimal(uint64_t{p}) + " has " + decimal(n));
        }
    }
    return {};
}

}
