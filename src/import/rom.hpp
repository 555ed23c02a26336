#pragma once
// The importer's view of the ROM image: every read is bounds-checked, and a read outside
// the image or outside the table it names is Error::CannotImport, never a read past the
// bytes.
//
// The image is the whole iNES file, header included; every offset is a file offset counted
// from the first header byte. A program address A (0x8000 and above) lies at A - 0x7FF0.
//
// Two ways to read, for two kinds of code:
//   - the Result-returning functions below, for walks whose next offset depends on what
//     was read (pointer tables, lists that end at a marker byte), which must stop at once;
//   - RomReader, for straight runs of reads at fixed offsets (the rules of play, say): a
//     read outside gives 0 and marks the reader, and the step ends with
//     `return reader.finish()` or checks `reader.outside` where a loop depends on a read.
#include "base/error.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vorlanth::import {

// The supported image's layout: 40,976 bytes.
inline constexpr size_t rom_size = 40976;
inline constexpr size_t rom_header_size = 16;
inline constexpr size_t rom_program_size = 32768;
inline constexpr size_t rom_pattern_size = 8192;
// The sprite and background pattern tables, 4,096 bytes each.
inline constexpr size_t sprite_patterns = 32784;
inline constexpr size_t background_patterns = 36880;
inline constexpr size_t pattern_table_size = 4096;
// The file offset of a program address.
inline constexpr size_t program_address_base = 0x7FF0;

using RomBytes = std::span<const uint8_t>;

// The byte at an offset.
Result<uint8_t> read_rom_byte(RomBytes rom, size_t offset);

// Entry `index` of a table of `count` bytes that starts at `base`: CannotImport when the
// index is not below the count or the entry lies outside the image.
Result<uint8_t> read_rom_byte_at(RomBytes rom, size_t base, size_t count, size_t index);

// Entry `index` of a pair of tables of `count` low and high address bytes, as the file
// offset of that program address. CannotImport when the index is not below the count, a
// table entry lies outside the image, or the address is below 0x8000.
Result<size_t> read_rom_pointer(RomBytes rom, size_t low_table, size_t high_table, size_t count, size_t index);

// The colour number 0 to 3 of pixel (column c, row r), both 0 to 7, of pattern p of the
// pattern table of `table_size` bytes at `table`: bit 7 - c of byte 16p + r plus twice
// bit 7 - c of byte 16p + r + 8. Both bytes must lie inside the table and the image.
Result<uint8_t> read_chr_pixel(RomBytes rom, size_t table, size_t table_size, uint8_t p, uint8_t c, uint8_t r);

// A palette of 32 console colour indexes: four background palettes of four, then four
// figure palettes of four.
using ConsolePalette = std::array<uint8_t, 32>;

// Applies the palette write record at `offset` (address high byte, address low byte, a
// count n, then n colour indexes) to the palette and gives n. The address must be
// 0x3F00 + i with i + n at most 32; the indexes go to entries i onward. With a `backdrop`
// given and i = 0, the stored entry 0 must equal it. Anything else is CannotImport.
inline constexpr std::optional<uint8_t> any_backdrop = std::nullopt;
Result<size_t> read_palette_writes(RomBytes rom, size_t offset, ConsolePalette& palette,
                                   std::optional<uint8_t> backdrop);

// Straight runs of reads; see the top of this file.
struct RomReader {
    RomBytes rom;
    bool outside = false;  // a read fell outside the image

    // The byte at `offset`, unsigned (R[o] in the importer's comments).
    uint8_t byte_at(size_t offset);
    // The same byte as a two's-complement value (S[o]).
    int8_t signed_at(size_t offset);
    // The signed byte at `high` times 256 plus the unsigned byte at `low` (W(h, l)).
    int16_t word_at(size_t high, size_t low);

    // CannotImport after a read outside the image.
    Status finish() const;
};

}
