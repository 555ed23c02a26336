/*
 * Builds in memory the pack, game and objects that the drawing tests draw, and reads drawn pixels
 * back as characters. make_pack joins the pixel sheets to the tile, picture and font records that
 * index into them, so a sheet's layout and those records must change together. The two halves meet
 * in the font: make_font_sheet puts a glyph's number into the position of its one lit pixel, and
 * read_glyph turns that position back into a character through font_chars.
 */
#include "draw/fixture.hpp"

#include <algorithm>
#include <array>

namespace vorlanth::testing {

namespace {

// The four 16 x 16 graphics lie side by side, so graphic g starts at column 16 * g of each
// 64-pixel row. Pixels not written here stay 0 from the vector's initial fill.
pack::Sheet make_tile_sheet() {
    pack::Sheet sheet{.pixels = std::vector<uint8_t>(64 * 16), .width = 64, .height = 16};
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            sheet.pixels[y * 64 + x] = 1;
            sheet.pixels[y * 64 + 16 + x] = 2;
            sheet.pixels[y * 64 + 32 + x] = static_cast<uint8_t>(y % 4);
            sheet.pixels[y * 64 + 48 + x] = x == 0 ? 1 : 0;
        }
    }
    return sheet;
}

pack::Sheet make_font_sheet() {
    pack::Sheet sheet{.pixels = std::vector<uint8_t>(64 * 64), .width = 64, .height = 64};
    for (uint32_t n = 0; n < 64; ++n) {
        // The cell's corner plus the lit pixel's place within it. Glyph 10 has its cell at (16, 8)
        // and lights (2, 1) inside it, so x is 18 and y is 9.
        const uint32_t x = (n % 8) * 8 + n % 8, y = (n / 8) * 8 + n / 8;
        sheet.pixels[y * 64 + x] = 1;
    }
    return sheet;
}

// The three filled areas must match the rectangles that make_pack lists for its pictures.
pack::Sheet make_figure_sheet() {
    pack::Sheet sheet{.pixels = std::vector<uint8_t>(32 * 24), .width = 32, .height = 24};
    for (uint32_t y = 0; y < 4; ++y) {
        sheet.pixels[y * 32 + 0] = 1;
        sheet.pixels[y * 32 + 15] = 2;
    }
    for (uint32_t y = 4; y < 20; ++y)
        for (uint32_t x = 0; x < 16; ++x) sheet.pixels[y * 32 + x] = 1;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 16; x < 24; ++x) sheet.pixels[y * 32 + x] = 3;
    return sheet;
}

pack::Palette palette_of(uint32_t (*make)(uint32_t, uint32_t), uint32_t p, uint32_t n) {
    pack::Palette colours;
    for (uint32_t i = 0; i < n; ++i) colours.push_back(make(p, i));
    return colours;
}

}

pack::Pack make_pack() {
    pack::Pack pack;
    pack.tile_sheet = make_tile_sheet();
    for (uint16_t n = 0; n < 4; ++n) pack.tiles.push_back(pack::Tile{.graphic = n, .palette = static_cast<uint8_t>(n % 2)});

    pack::Area area;
    area.backdrop = backdrop;
    for (uint32_t p = 0; p < 4; ++p) area.palettes.push_back(palette_of(colour, p, 4));
    for (uint32_t p = 0; p < 3; ++p) area.figure_palettes.push_back(palette_of(figure_colour, p, 4));
    for (uint32_t p = 0; p < 2; ++p) area.glow_palettes.push_back(palette_of(glow_colour, p, 4));
    pack.areas.push_back(area);
    pack::Level level;
    level.world = 1;
    level.level = 1;
    level.areas = {0};
    pack.levels.push_back(level);

    pack::Looks looks;
    // Only the first entry spells out its type: the list's element type is deduced from it, and
    // the bare braces after it convert to that type.
    for (const auto& [x, y, w, h] : {std::array<uint16_t, 4>{0, 0, 16, 4}, {0, 4, 16, 16}, {16, 0, 8, 8}}) {
        pack::Picture picture;
        picture.x = x;
        picture.y = y;
        picture.w = w;
        picture.h = h;
        looks.pictures.push_back(picture);
    }
    pack.looks = looks;
    pack.figure_sheet = make_figure_sheet();

    pack::Texts texts;
    texts.font.chars = font_chars;
    texts.font.sign = '$';
    pack.texts = texts;
    pack.font_sheet = make_font_sheet();
    return pack;
}

std::unique_ptr<game::Game> make_game(uint16_t columns, uint16_t rows, uint8_t players, uint16_t view_width) {
    auto game = std::make_unique<game::Game>();
    game::clear_game(*game, {.players = players, .view_width = view_width});
    game->columns = columns;
    game->rows = rows;
    // Only the first columns * rows entries are cleared, 600 for a 40 x 15 map. The size_t cast
    // keeps the product out of int arithmetic.
    std::fill_n(game->cells.begin(), size_t{columns} * rows, uint16_t{0});
    std::fill_n(game->cell_marks.begin(), size_t{columns} * rows, uint16_t{0});
    for (uint8_t i = 0; i < players; ++i) game->players[i].presence = game::Presence::in_play;
    return game;
}

game::LookRecord look_of(pack::PoseId pose, uint16_t frame) {
    game::LookRecord look;
    look.pose = pose;
    look.frame = frame;
    look.visible = true;
    return look;
}

game::Object& add_object(game::Game& game, int64_t x, int64_t y, game::ObjectPayload payload) {
    game::Object& o = game.objects[game.object_count++];
    // Resets the slot first, so that nothing a former object left there carries over into the new
    // one.
    o = game::Object{};
    o.serial = game.next_serial++;
    o.x = game::from_pixels(x);
    o.y = game::from_pixels(y);
    o.payload = std::move(payload);
    return o;
}

size_t Canvas::count(uint32_t c) const { return static_cast<size_t>(std::count(pixels.begin(), pixels.end(), c)); }

// Expects unlit pixels to be 0 and the whole cell to lie inside the canvas. A second lit pixel or
// a foreign colour gives '?'. One lit pixel at column 2, row 1 gives 1 * 8 + 2 = 10, which is '-'.
char read_glyph(const Canvas& canvas, int64_t x, int64_t y, uint32_t lit) {
    int found = -1;
    for (int64_t r = 0; r < 8; ++r) {
        for (int64_t c = 0; c < 8; ++c) {
            const uint32_t p = canvas.at(x + c, y + r);
            if (p == 0) continue;
            if (p != lit || found >= 0) return '?';
            found = static_cast<int>(r * 8 + c);
        }
    }
    if (found < 0) return '.';
    return static_cast<size_t>(found) < font_chars.size() ? font_chars[static_cast<size_t>(found)] : '?';
}

std::string read_glyphs(const Canvas& canvas, int64_t x, int64_t y, int cells, uint32_t lit) {
    std::string text;
    for (int i = 0; i < cells; ++i) text += read_glyph(canvas, x + 8 * i, y, lit);
    return text;
}

}
