/*
 * Turns file offsets into bytes, pointers, pixels and palette entries. The Result functions build
 * on the two checked single reads and stop at the first failure, while RomReader gives 0, sets its
 * flag and lets the caller carry on until finish. read_palette_writes uses both ways: the reader
 * for its three-byte head, checked reads for the entries.
 */
#include "import/rom.hpp"

namespace vorlanth::import {

Result<uint8_t> read_rom_byte(RomBytes rom, size_t offset) {
    if (offset >= rom.size()) return fail(Error::CannotImport);
    return rom[offset];
}

Result<uint8_t> read_rom_byte_at(RomBytes rom, size_t base, size_t count, size_t index) {
    // Comparing the index with the bytes left after base, instead of adding first, keeps the sum
    // from overflowing.
    if (index >= count || base >= rom.size() || index >= rom.size() - base) return fail(Error::CannotImport);
    return rom[base + index];
}

Result<size_t> read_rom_pointer(RomBytes rom, size_t low_table, size_t high_table, size_t count, size_t index) {
    Result<uint8_t> low = read_rom_byte_at(rom, low_table, count, index);
    if (!low) return fail(low.error());
    Result<uint8_t> high = read_rom_byte_at(rom, high_table, count, index);
    if (!high) return fail(high.error());
    const size_t address = size_t{*high} * 256 + *low;
    if (address < 0x8000) return fail(Error::CannotImport);
    // Address 0x8000 gives 16, the first byte after the header; the test above keeps smaller
    // addresses from landing in the header.
    return address - program_address_base;
}

Result<uint8_t> read_chr_pixel(RomBytes rom, size_t table, size_t table_size, uint8_t p, uint8_t c, uint8_t r) {
    if (c > 7 || r > 7) return fail(Error::CannotImport);
    const size_t at = size_t{p} * 16 + r;
    Result<uint8_t> plane0 = read_rom_byte_at(rom, table, table_size, at);
    if (!plane0) return fail(plane0.error());
    Result<uint8_t> plane1 = read_rom_byte_at(rom, table, table_size, at + 8);
    if (!plane1) return fail(plane1.error());
    const int bit = 7 - c;
    // Plane bytes 0x80 and 0x80 give colour 1 + 2 = 3 in column 0 and colour 0 in the other
    // columns.
    return static_cast<uint8_t>(((*plane0 >> bit) & 1) + 2 * ((*plane1 >> bit) & 1));
}

Result<size_t> read_palette_writes(RomBytes rom, size_t offset, ConsolePalette& palette,
                                   std::optional<uint8_t> backdrop) {
    RomReader r{rom};
    const size_t address = size_t{r.byte_at(offset)} * 256 + r.byte_at(offset + 1);
    const size_t count = r.byte_at(offset + 2);
    // The lower bound is tested before the subtraction, which would wrap otherwise. Address 0x3F10
    // with 16 entries fits exactly; 17 are refused.
    if (r.outside || address < 0x3F00 || address - 0x3F00 + count > palette.size()) return fail(Error::CannotImport);
    const size_t first = address - 0x3F00;
    for (size_t k = 0; k < count; ++k) {
        Result<uint8_t> index = read_rom_byte(rom, offset + 3 + k);
        if (!index) return fail(index.error());
        // Entries are stored as they are read, so a later failure leaves the palette partly
        // changed.
        palette[first + k] = *index;
    }
    if (backdrop && first == 0 && count > 0 && palette[0] != *backdrop) return fail(Error::CannotImport);
    return count;
}

uint8_t RomReader::byte_at(size_t offset) {
    if (offset >= rom.size()) {
        // Nothing here clears the flag again, so one finish covers a whole run of reads.
        outside = true;
        return 0;
    }
    return rom[offset];
}

int8_t RomReader::signed_at(size_t offset) { return static_cast<int8_t>(byte_at(offset)); }

int16_t RomReader::word_at(size_t high, size_t low) {
    // Only the high byte carries the sign: 0xFF and 0xFE give -1 * 256 + 254 = -2.
    return static_cast<int16_t>(signed_at(high) * 256 + byte_at(low));
}

Status RomReader::finish() const {
    if (outside) return fail(Error::CannotImport);
    return {};
}

}
