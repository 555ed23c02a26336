// The area file of an imported area: its colours from the image's palette records, the
// coin-left picture, the start, the track, the glow and the tile rows.
#include "import/areas.hpp"
#include "import/colour.hpp"
#include "import/tiles.hpp"

#include <algorithm>

namespace vorlanth::import {

namespace {

// The palette write records that change an area's colours, in a pair of address tables.
constexpr size_t palette_records_low = 106;
constexpr size_t palette_records_high = 125;
constexpr size_t palette_record_count = 19;

pack::Palette colours_of(std::span<const uint8_t> indexes) {
    pack::Palette colours;
    for (uint8_t index : indexes) colours.push_back(compute_console_colour(index, importer_colours));
    return colours;
}

// Applies palette record j (at most 18) when its high address byte marks it as present.
Status apply_palette_record(RomReader& r, ConsolePalette& palette, size_t j, uint8_t backdrop) {
    if (j >= palette_record_count) return fail(Error::CannotImport);
    if ((r.byte_at(palette_records_high + j) & 0x80) == 0) return {};
    Result<size_t> at = read_rom_pointer(r.rom, palette_records_low, palette_records_high, palette_record_count, j);
    if (!at) return fail(at.error());
    Result<size_t> written = read_palette_writes(r.rom, *at, palette, backdrop);
    if (!written) return fail(written.error());
    return {};
}

// Whether any pixel of the four patterns of coin picture entry m is set.
Result<bool> coin_left_has_pixels(RomBytes rom, uint8_t m) {
    RomReader r{rom};
    for (size_t q = 0; q < 4; ++q) {
        const uint8_t pattern = r.byte_at(2633 + 4 * size_t{m} + q);
        for (uint8_t y = 0; y < 8; ++y)
            for (uint8_t x = 0; x < 8; ++x) {
                Result<uint8_t> pixel = read_chr_pixel(rom, background_patterns, pattern_table_size, pattern, x, y);
                if (!pixel) return fail(pixel.error());
                if (*pixel != 0) return true;
            }
    }
    if (Status s = r.finish(); !s) return fail(s.error());
    return false;
}

std::string hex_row(const TileGrid& grid, size_t row) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * size_t{grid.column_count});
    for (size_t c = 0; c < grid.column_count; ++c) {
        const uint8_t cell = grid.at(row, c);
        text += digits[cell >> 4];
        text += digits[cell & 15];
    }
    return text;
}

}

Result<pack::Area> make_area_record(RomBytes rom, const ImportedArea& area, uint16_t look_set) {
    RomReader r{rom};
    const uint8_t type = area.area_ref.type;
    const uint8_t start_backdrop = area.grid.start_backdrop_code;
    pack::Area out;
    // The base palette record of the area type sets all 32 entries.
    ConsolePalette palette{};
    static constexpr size_t base_records[4] = {3252, 3288, 3324, 3360};
    Result<size_t> written = read_palette_writes(rom, base_records[type & 3], palette, any_backdrop);
    if (!written) return fail(written.error());
    if (*written != palette.size()) return fail(Error::CannotImport);
    const uint8_t backdrop = r.byte_at(1503 + (start_backdrop != 0 ? start_backdrop & 7 : type));
    if ((start_backdrop & 4) != 0)
        if (Status s = apply_palette_record(r, palette, r.byte_at(1499 + (start_backdrop & 3)), backdrop); !s)
            return fail(s.error());
    if (area.header.object_style == 1)
        if (Status s = apply_palette_record(r, palette, r.byte_at(1627), backdrop); !s) return fail(s.error());

    // Background palettes: three from the records, the fourth fixed by the area type.
    std::array<uint8_t, 16> background{};
    std::copy_n(palette.begin(), 12, background.begin());
    for (size_t k = 0; k < 4; ++k) background[12 + k] = r.byte_at(2529 + 4 * size_t{type} + k);
    // Figure palettes: the first fixed, the second replaced in areas with an axe.
    std::array<uint8_t, 16> figures{};
    std::copy_n(palette.begin() + 16, 16, figures.begin());
    for (size_t k = 0; k < 4; ++k) figures[k] = r.byte_at(1511 + k);
    const bool has_axe = std::any_of(area.objects.begin(), area.objects.end(),
                                     [](const AreaObject& o) { return o.row == 13 && o.special() == 2; });
    if (has_axe)
        for (size_t k = 0; k < 4; ++k) figures[4 + k] = r.byte_at(3423 + k);
    for (size_t p = 0; p < 4; ++p) {
        out.palettes.push_back(colours_of(std::span(background).subspan(4 * p, 4)));
        out.figure_palettes.push_back(colours_of(std::span(figures).subspan(4 * p, 4)));
    }
    out.glow_palettes = out.figure_palettes;
    out.backdrop = compute_console_colour(backdrop, importer_colours);
    out.water = type == 0;

    Result<bool> coin = coin_left_has_pixels(rom, r.byte_at(type == 0 ? 2663 : 2656));
    if (!coin) return fail(coin.error());
    if (*coin) out.coin_left = type == 0 ? second_coin_picture : first_coin_picture;

    // The start height is entry start_code of the table at 4396.
    out.start = Point{r.byte_at(4390), int64_t{r.byte_at(4396 + size_t{area.header.start_code})} - 32};
    out.camera_holds = area.camera_holds;
    for (size_t row = 0; row < grid_rows; ++row) out.rows.push_back(hex_row(area.grid, row));
    out.lead_in = area.header.start_code > 5;
    out.placements = area.placements;
    out.swarms = area.swarms;
    out.currents = area.currents;
    out.warp_zone = area.warp_zone;
    out.checkpoints = area.checkpoints;
    out.grouped_checks = area.grouped_checks;
    out.look_set = look_set;
    out.track = static_cast<uint16_t>(area.header.start_code > 5 ? 5 : area.header.alt_style ? 4 : type);

    pack::Glow glow;
    glow.palette = r.byte_at(2522) / 4;
    glow.colour = 1;
    for (size_t k = 0; k < 6; ++k)
        glow.colours.push_back(compute_console_colour(r.byte_at(2515 + k), importer_colours));
    // The glow step is the byte's value plus 1.
    glow.step = static_cast<uint16_t>(r.byte_at(2548) + 1);
    out.glow = std::move(glow);
    if (Status s = r.finish(); !s) return fail(s.error());
    return out;
}

Result<std::string> write_area_zon(RomBytes rom, const ImportedArea& area, uint16_t look_set) {
    Result<pack::Area> record = make_area_record(rom, area, look_set);
    if (!record) return fail(record.error());
    return write_zon_member(*record);
}

}
