/*
 * Turns the image's lists of name-table writes into placed text lines, number places and screen
 * colours, and draws the font that shows them. read_name_table_write is the one parser:
 * decode_rom_text walks a list with it for the characters, read_cell_palette for the attributes.
 * texts_from_rom joins their results with single bytes read through a RomReader, whose flag is
 * tested once near the end. append_texts has the record, the font sheet and its PNG ready before
 * it adds the first member.
 */
#include "import/texts.hpp"

#include "import/colour.hpp"
#include "import/png.hpp"
#include "pack/font.hpp"

#include <utility>

namespace vorlanth::import {

namespace {

// Where the image keeps its texts.
constexpr size_t dash_code_at = 1672;
constexpr size_t plus_code_at = 2137;
constexpr size_t lives_screen_at = 1929;
constexpr size_t warp_zone_at = 2000;
constexpr size_t status_lines_at = 1890;
constexpr size_t time_up_at = 1968;
constexpr size_t game_over_at = 1987;
// The order of these offsets becomes the order of the messages in the texts record.
constexpr std::array<size_t, end_message_count> messages_at{3428, 3468, 3512, 3535, 3566, 3583};
constexpr size_t screen_palette_at = 3324;
// Holds an index from 0 to 7 into the backdrop bytes that start at the next offset.
constexpr size_t backdrop_choice_at = 1465;
constexpr size_t backdrops_at = 1503;
constexpr size_t text_palette_at = 1923;
constexpr size_t sign_palette_at = 1927;
// Only the world number has a place byte; the dash and the level number are placed relative to it.
constexpr size_t world_place_at = 1654;
// In this and the next two places the byte after the address gives the number of digits.
constexpr size_t score_place_at = 3846;
constexpr size_t coins_place_at = 3850;
constexpr size_t time_place_at = 3854;
constexpr size_t figure_x_at = 28593;
constexpr size_t figure_y_at = 28590;

// Every list but the end messages ends at this byte; the messages end at 0.
constexpr uint8_t list_end = 255;
constexpr uint8_t message_end = 0;

// The font's sign character and the lives screen's ten mark, as code points.
constexpr uint32_t sign_char = '$';
constexpr uint32_t ten_mark_char = '+';

// The place of a number or text from a name-table address byte: its low five bits are the
// column, the high three the row.
uint8_t column_of(uint8_t address) { return address & 31; }
// Address byte 0x6B, for example, is row 3, column 11.
uint8_t row_of(uint8_t address) { return address >> 5; }

// Takes 32-bit coordinates so that callers can pass sums such as a column plus 2u without casts of
// their own. Numbers whose digit count the image does not supply get one digit.
pack::TextNumber number_at(uint32_t x, uint32_t y, uint8_t digits = 1) {
    return pack::TextNumber{static_cast<uint8_t>(x), static_cast<uint8_t>(y), digits};
}

// The console colours of the four entries of palette p.
std::vector<uint32_t> colours_of(const ConsolePalette& palette, uint8_t p) {
    std::vector<uint32_t> colours;
    // Palette p starts at entry 4p, so palette 2 is entries 8 to 11.
    for (size_t k = 0; k < 4; ++k) colours.push_back(compute_console_colour(palette[4 * size_t{p} + k], importer_colours));
    return colours;
}

// The record at `position`. CannotImport when byte 2 has bit 7 set or the record does not
// lie whole inside the image.
Result<NameTableStep> read_name_table_write(RomBytes rom, size_t position, uint8_t terminator) {
    Result<uint8_t> first = read_rom_byte(rom, position);
    if (!first) return fail(first.error());
    // Tested before the other two header bytes are needed, so a list may end on the very last byte
    // of the image.
    if (*first == terminator) return NameTableStep{std::nullopt, position};
    if (position > rom.size() - 3) return fail(Error::CannotImport);
    const uint8_t low = rom[position + 1];
    const uint8_t control = rom[position + 2];
    if (control & 0x80) return fail(Error::CannotImport);
    NameTableWrite write;
    // Only the low two bits of the first byte count: 0x22 followed by 0x0B gives 0x20B = 523,
    // which is row 16, column 11.
    write.address = static_cast<uint16_t>((*first & 3) << 8 | low);
    write.count = control & 63;
    write.repeat = (control & 0x40) != 0;
    // A repeating record stores one byte whatever its count, even a count of 0. Control 0x45 means
    // five cells from one stored byte, 0x05 five cells from five, and the next record's position
    // depends on this size.
    const size_t size = write.repeat ? 1 : write.count;
    const size_t data = position + 3;
    if (size > rom.size() - data) return fail(Error::CannotImport);
    write.data = rom.subspan(data, size);
    return NameTableStep{write, data + size};
}

// The palette (0 to 3) that the attribute records of the list at `offset` give cell
// (x, y): the last record covering the cell's attribute byte decides; none without one.
Result<std::optional<uint8_t>> read_cell_palette(RomBytes rom, size_t offset, uint8_t terminator, uint32_t x,
                                                 uint32_t y) {
    // The attribute byte of the cell's 4 x 4 block, and the two bits of its 2 x 2 quadrant.
    const uint32_t target = attribute_area + (x >> 2) + 8 * (y >> 2);
    // Cell (7, 12) has attribute byte 960 + 1 + 24 = 985 and shift 2, the top-right quadrant of
    // its block.
    const uint32_t shift = (x & 2) | ((2 * y) & 4);
    std::optional<uint8_t> palette;
    // Each turn moves on by at least three bytes, so no record can hold the walk in place. The
    // walk goes on after a match because a later record may write the same attribute byte again.
    for (size_t at = offset;;) {
        Result<NameTableStep> step = read_name_table_write(rom, at, terminator);
        if (!step) return fail(step.error());
        if (!step->write) return palette;
        at = step->next;
        const NameTableWrite& w = *step->write;
        // The order of the tests matters: target - address is unsigned and would wrap if the
        // record started after the target. A record that starts below the attribute area is passed
        // over whole, even if its count would carry it in.
        if (w.address < attribute_area || target < w.address || target - w.address >= w.count) continue;
        // A repeating record covers many cells but holds only data[0].
        const uint8_t byte = w.data[w.repeat ? 0 : target - w.address];
        palette = static_cast<uint8_t>((byte >> shift) & 3);
    }
}

}

// The lists and the palette record fail at once when they are bad, while a single byte outside the
// image yields 0 and lets the work go on. Values built from such zeros are harmless only because
// finish is tested before the record is returned, so new reads through the reader belong before
// that test.
Result<pack::Texts> texts_from_rom(RomBytes rom) {
    Result<std::vector<pack::TextLine>> lives = decode_rom_text(rom, lives_screen_at, list_end);
    if (!lives) return fail(lives.error());
    Result<std::vector<pack::TextLine>> warp = decode_rom_text(rom, warp_zone_at, list_end);
    if (!warp) return fail(warp.error());
    // The screens place numbers beside their first lines: the lives screen needs two, the
    // warp zone a text and three number places.
    if (lives->size() < 2 || warp->size() < 4) return fail(Error::CannotImport);

    pack::Texts t;
    for (size_t at : messages_at) {
        Result<std::vector<pack::TextLine>> message = decode_rom_text(rom, at, message_end);
        if (!message) return fail(message.error());
        t.messages.push_back(std::move(*message));
    }

    ConsolePalette palette{};
    Result<size_t> entries = read_palette_writes(rom, screen_palette_at, palette, any_backdrop);
    if (!entries) return fail(entries.error());
    // The record must fill the whole palette. After a shorter one the untouched entries would
    // still be 0, and colours_of would take them for the image's colours.
    if (*entries != palette.size()) return fail(Error::CannotImport);

    RomReader r{rom};
    const uint8_t backdrop_choice = r.byte_at(backdrop_choice_at);
    // The choice indexes a run of eight bytes. A read outside gives 0 and passes here, to be
    // caught by finish.
    if (backdrop_choice > 7) return fail(Error::CannotImport);
    const uint8_t backdrop = r.byte_at(backdrops_at + backdrop_choice);
    const auto text_palette = static_cast<uint8_t>(r.byte_at(text_palette_at) & 3);
    // The sign's palette is in the top two bits of its byte, the text's in the lowest two of the
    // other: a sign byte of 0x40 selects palette 1.
    const auto sign_palette = static_cast<uint8_t>(r.byte_at(sign_palette_at) >> 6);

    const pack::TextLine& first = (*lives)[0];
    const pack::TextLine& second = (*lives)[1];
    // The mark stands four cells right of the start of the first line, directly before the lives
    // number at + 5.
    const uint32_t ten_x = first.x + 4u;
    Result<std::optional<uint8_t>> cell = read_cell_palette(rom, lives_screen_at, list_end, ten_x, first.y);
    if (!cell) return fail(cell.error());
    // Without an attribute record over its cell, the mark counts as drawn in the text palette.
    const uint8_t mark_palette = cell->value_or(text_palette);
    // The mark is stored with a mere yes or no for the sign palette, so a third palette could not
    // be expressed.
    if (mark_palette != sign_palette && mark_palette != text_palette) return fail(Error::CannotImport);

    t.font = pack::Font{std::string(pack::member_name(pack::Member::font)), std::string(font_chars), sign_char};

    Result<std::vector<pack::TextLine>> status = decode_rom_text(rom, status_lines_at, list_end);
    if (!status) return fail(status.error());
    const uint8_t world_place = r.byte_at(world_place_at);
    // Puts the dash between the two numbers: with the world at column 19, the dash is at 20 and
    // the level at 21.
    status->push_back(pack::TextLine{static_cast<uint8_t>(column_of(world_place) + 1), row_of(world_place), "-"});
    t.status.lines = std::move(*status);
    t.status.palette = text_palette;
    t.status.sign_palette = sign_palette;
    const uint8_t score = r.byte_at(score_place_at);
    // The score starts one column after the one its byte names; the coins and the time start right
    // on theirs.
    t.status.score = number_at(column_of(score) + 1u, row_of(score), r.byte_at(score_place_at + 1));
    const uint8_t coins = r.byte_at(coins_place_at);
    t.status.coins = number_at(column_of(coins), row_of(coins), r.byte_at(coins_place_at + 1));
    t.status.world = number_at(column_of(world_place), row_of(world_place));
    t.status.level = number_at(column_of(world_place) + 2u, row_of(world_place));
    const uint8_t time = r.byte_at(time_place_at);
    t.status.time = number_at(column_of(time), row_of(time), r.byte_at(time_place_at + 1));

    Result<std::vector<pack::TextLine>> time_up = decode_rom_text(rom, time_up_at, list_end);
    if (!time_up) return fail(time_up.error());
    Result<std::vector<pack::TextLine>> game_over = decode_rom_text(rom, game_over_at, list_end);
    if (!game_over) return fail(game_over.error());

    pack::Screens& s = t.screens;
    // Taken from the chosen backdrop byte and not from entry 0 of the palette record, which was
    // read without a backdrop to compare it with.
    s.backdrop = compute_console_colour(backdrop, importer_colours);
    s.text = colours_of(palette, text_palette);
    s.sign = colours_of(palette, sign_palette);
    s.lives.lives = number_at(first.x + 5u, first.y);
    s.lives.ten = pack::TextMark{static_cast<uint8_t>(ten_x), first.y, ten_mark_char, mark_palette == sign_palette};
    s.lives.world = number_at(second.x + 6u, second.y);
    s.lives.level = number_at(second.x + 8u, second.y);
    s.lives.figure = Point{r.byte_at(figure_x_at), r.byte_at(figure_y_at) + 17};
    // Moved only now because first and second refer to lines of this list and were needed for the
    // places above.
    s.lives.lines = std::move(*lives);
    s.time_up = std::move(*time_up);
    s.game_over = std::move(*game_over);

    t.warp_zone.lines.push_back((*warp)[0]);
    for (size_t k = 0; k < 3; ++k) t.warp_zone.numbers[k] = number_at((*warp)[k + 1].x, (*warp)[k + 1].y);
    t.message_palette = 0;

    // Settles all single-byte reads above at once. A record that holds zeros from outside the
    // image is dropped here.
    if (Status read = r.finish(); !read) return fail(read.error());
    // A code the character table does not know becomes "?", which the font does not have:
    // the pack would not load, so the image is refused here.
    if (pack::find_missing_font_char(t)) return fail(Error::CannotImport);
    return t;
}

namespace {

// The dash and the plus codes of the image.
Result<CharCodes> read_char_codes(RomBytes rom) {
    RomReader r{rom};
    CharCodes codes{r.byte_at(dash_code_at), r.byte_at(plus_code_at)};
    if (Status read = r.finish(); !read) return fail(read.error());
    return codes;
}

}

std::string_view text_of_code(const CharCodes& codes, uint8_t code) {
    static constexpr std::string_view letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // These codes are their own index: 10 gives "A" and 35 gives "Z". The view points into static
    // storage, so it stays valid after the return.
    if (code < 36) return letters.substr(code, 1);
    // The first match decides, so the image's dash code wins over the fixed signs.
    if (code == 36) return " ";
    if (code == codes.dash) return "-";
    if (code == 41) return "\u00D7";
    if (code == 43) return "!";
    if (code == 46) return "$";
    // Tested after 41, 43 and 46, so a plus code equal to one of them reads as that sign.
    if (code == codes.plus) return "+";
    if (code == 175) return ".";
    return "?";
}

std::array<uint8_t, font_glyphs> font_codes(const CharCodes& codes) {
    std::array<uint8_t, font_glyphs> out{};
    for (uint8_t i = 0; i < 36; ++i) out[i] = i;
    // Must keep the order of font_chars from glyph 36 on: blank, dash, "×", "!", "$", plus and
    // full stop. A sign moved in only one of the two lists would show the wrong picture.
    const std::array<uint8_t, 7> signs{36, codes.dash, 41, 43, 46, codes.plus, 175};
    for (size_t k = 0; k < signs.size(); ++k) out[36 + k] = signs[k];
    return out;
}

Result<std::vector<pack::TextLine>> decode_rom_text(RomBytes rom, size_t offset, uint8_t terminator) {
    // Read from the image on each call, so callers need not pass the codes along.
    Result<CharCodes> codes = read_char_codes(rom);
    if (!codes) return fail(codes.error());
    std::vector<pack::TextLine> lines;
    for (size_t at = offset;;) {
        Result<NameTableStep> step = read_name_table_write(rom, at, terminator);
        if (!step) return fail(step.error());
        if (!step->write) return lines;
        at = step->next;
        const NameTableWrite& w = *step->write;
        // Attribute records carry palettes and no characters, so they give no line.
        if (w.address >= attribute_area) continue;
        pack::TextLine line{static_cast<uint8_t>(w.address & 31), static_cast<uint8_t>(w.address >> 5), {}};
        // "×" adds two bytes, so the text can be longer in bytes than the record's count of cells.
        // A count of 0 gives a line with empty text.
        for (size_t k = 0; k < w.count; ++k) line.text += text_of_code(*codes, w.data[w.repeat ? 0 : k]);
        lines.push_back(std::move(line));
    }
}

namespace {

// The font sheet's pixels, font_sheet_width x font_sheet_height.
Result<std::vector<uint8_t>> draw_font_sheet(RomBytes rom, const CharCodes& codes) {
    std::vector<uint8_t> pixels(size_t{font_sheet_width} * font_sheet_height, 0);
    const std::array<uint8_t, font_glyphs> glyph_codes = font_codes(codes);
    for (size_t i = 0; i < font_glyphs; ++i) {
        // Glyph 37, the dash, is in column 5 of row 2, so its top-left pixel is at (40, 16).
        const size_t left = 8 * (i % 16);
        const size_t top = 8 * (i / 16);
        for (uint8_t row = 0; row < 8; ++row) {
            for (uint8_t col = 0; col < 8; ++col) {
                Result<uint8_t> p =
                    read_chr_pixel(rom, background_patterns, pattern_table_size, glyph_codes[i], col, row);
                if (!p) return fail(p.error());
                pixels[(top + row) * font_sheet_width + left + col] = *p;
            }
        }
    }
    return pixels;
}

}

Status append_texts(RomBytes rom, MemberFiles& files) {
    Result<pack::Texts> texts = texts_from_rom(rom);
    if (!texts) return fail(texts.error());
    // The texts record does not carry the codes, and the font must draw the same dash and plus
    // that the lines were decoded with.
    Result<CharCodes> codes = read_char_codes(rom);
    if (!codes) return fail(codes.error());
    Result<std::vector<uint8_t>> pixels = draw_font_sheet(rom, *codes);
    if (!pixels) return fail(pixels.error());
    Result<std::vector<uint8_t>> png = encode_grey_png(*pixels, font_sheet_width, font_sheet_height);
    if (!png) return fail(png.error());
    Result<std::string> text = write_zon_member(*texts);
    if (!text) return fail(text.error());
    if (Status added = add_member(files, pack::Member::texts, *text); !added) return added;
    return add_member(files, pack::Member::font, std::move(*png));
}

}
