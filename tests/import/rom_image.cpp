/*
 * Builds synthetic images in memory and checks agreement between their writers as the bytes are
 * written. Presets enter a registry during static initialisation; build_rom then makes a blank
 * image and runs the named ones on it. Their writes end in put, which notes the first writer of
 * each byte and turns a differing second value into a test failure. Claims, owner names and the
 * scratch position live in the TestRom, so images do not affect each other. A TestRom has to come
 * from blank_rom before it is written, because a default one has no bytes.
 */
#include "rom_image.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace vorlanth::import::testing {

namespace {

// A function-local static, since registrations in other source files may run before this file's
// own globals are set up. The transparent comparison lets find take a string_view.
std::map<std::string, Preset, std::less<>>& registry() {
    static std::map<std::string, Preset, std::less<>> presets;
    return presets;
}

// Numbers owners from 1 because 0 in claimed_by means unclaimed. An owner is added at its first
// write, and 255 is the most a byte can number.
uint8_t owner_index(TestRom& rom) {
    for (size_t i = 0; i < rom.owners.size(); ++i)
        if (rom.owners[i] == rom.owner) return static_cast<uint8_t>(i + 1);
    if (rom.owners.size() >= 255) {
        ADD_FAILURE() << "more than 255 owners of one synthetic image";
        return 1;
    }
    rom.owners.push_back(rom.owner);
    return static_cast<uint8_t>(rom.owners.size());
}

std::string hex(uint8_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", v);
    return text;
}

}

TestRom blank_rom() {
    TestRom rom;
    rom.bytes.assign(rom_size, 0);
    rom.claimed_by.assign(rom_size, 0);
    rom.owner = "header";
    put(rom, 0, {'N', 'E', 'S', 0x1A});
    rom.owner = "test";
    return rom;
}

void put(TestRom& rom, size_t offset, std::span<const uint8_t> values) {
    const uint8_t me = owner_index(rom);
    for (size_t k = 0; k < values.size(); ++k) {
        const size_t at = offset + k;
        if (at >= rom.bytes.size()) {
            ADD_FAILURE() << "'" << rom.owner << "' writes byte " << at << ", outside the image";
            return;
        }
        // Comes before the conflict check, so a settled byte ignores even a different value.
        if (!rom.settled.empty() && rom.settled[at]) continue;
        const uint8_t holder = rom.claimed_by[at];
        // An equal value is accepted and the claim stays with the first writer. An owner that
        // contradicts its own earlier write is a conflict too.
        if (holder != 0 && rom.bytes[at] != values[k]) {
            std::string text = "byte " + std::to_string(at) + ": '" + rom.owner + "' writes " + hex(values[k]) +
                               " where '" + rom.owners[holder - 1] + "' wrote " + hex(rom.bytes[at]);
            ADD_FAILURE() << text;
            rom.conflicts.push_back(std::move(text));
            continue;
        }
        rom.bytes[at] = values[k];
        if (holder == 0) rom.claimed_by[at] = me;
    }
}

void settle(TestRom& rom, size_t offset, std::span<const uint8_t> values) {
    // Must precede the marking, or put would skip these bytes. It still meets earlier claims, so
    // settle belongs before the presets that disagree.
    put(rom, offset, values);
    if (rom.settled.empty()) rom.settled.assign(rom_size, false);
    for (size_t k = 0; k < values.size() && offset + k < rom_size; ++k) rom.settled[offset + k] = true;
}

void put(TestRom& rom, size_t offset, uint8_t value) { put(rom, offset, std::span<const uint8_t>(&value, 1)); }

void put(TestRom& rom, size_t offset, std::initializer_list<uint8_t> values) {
    put(rom, offset, std::span<const uint8_t>(values.begin(), values.size()));
}

void put_pointer(TestRom& rom, size_t low_table, size_t high_table, size_t index, size_t target) {
    // File offset 9000 becomes 0xA318, stored as 0x18 and 0xA3. The sum must fit in 16 bits.
    const size_t address = target + program_address_base;
    put(rom, low_table + index, {static_cast<uint8_t>(address & 0xFF)});
    put(rom, high_table + index, {static_cast<uint8_t>(address >> 8)});
}

void put_pattern(TestRom& rom, size_t table, uint8_t p, const std::array<std::string_view, 8>& rows) {
    std::array<uint8_t, 16> planes{};
    for (size_t r = 0; r < 8; ++r) {
        EXPECT_EQ(rows[r].size(), 8u) << "pattern row " << r;
        for (size_t c = 0; c < 8 && c < rows[r].size(); ++c) {
            const int value = rows[r][c] - '0';
            EXPECT_TRUE(value >= 0 && value <= 3) << "pattern row " << r << ": " << rows[r];
            const auto bit = static_cast<uint8_t>(0x80 >> c);
            // The low bits of a row go to bytes 0 to 7 and the high bits to bytes 8 to 15,
            // leftmost pixel in bit 7. Row "01230000" gives 0x50 and 0x30.
            if (value & 1) planes[r] |= bit;
            if (value & 2) planes[r + 8] |= bit;
        }
    }
    put(rom, table + size_t{p} * 16, planes);
}

size_t reserve(TestRom& rom, size_t size) {
    const size_t at = rom.scratch_at;
    // Compares with the space left, so a huge size cannot wrap the sum. A refused request leaves
    // scratch_at unmoved.
    if (size > scratch_end - at) {
        ADD_FAILURE() << "'" << rom.owner << "' needs " << size << " bytes of scratch space, " << scratch_end - at
                      << " are left";
        return at;
    }
    rom.scratch_at += size;
    return at;
}

void overwrite(TestRom& rom, size_t offset, uint8_t value) {
    ASSERT_LT(offset, rom.bytes.size());
    rom.bytes[offset] = value;
}

PresetRegistration::PresetRegistration(std::string_view name, Preset preset) {
    if (!registry().emplace(std::string(name), preset).second) {
        std::fprintf(stderr, "synthetic image preset '%.*s' registered twice\n", static_cast<int>(name.size()),
                     name.data());
        std::abort();
    }
}

void apply_preset(TestRom& rom, std::string_view name) {
    for (const std::string& applied : rom.presets)
        if (applied == name) return;
    auto found = registry().find(name);
    if (found == registry().end()) {
        ADD_FAILURE() << "no synthetic image preset '" << name << "'";
        return;
    }
    // Recorded before the preset runs, so presets that apply each other in a circle stop, and an
    // outer preset is listed before those it builds on.
    rom.presets.emplace_back(name);
    // Nested presets claim bytes under their own names; the outer name returns for the rest of the
    // outer preset's writes.
    std::string outer = std::move(rom.owner);
    rom.owner = std::string(name);
    found->second(rom);
    rom.owner = std::move(outer);
}

TestRom build_rom(std::initializer_list<std::string_view> presets) {
    TestRom rom = blank_rom();
    for (std::string_view name : presets) apply_preset(rom, name);
    return rom;
}

std::span<const uint8_t> test_key() {
    static constexpr std::string_view key = "a key the tests use, 25 b";
    return {reinterpret_cast<const uint8_t*>(key.data()), key.size()};
}

RomIdentity identity_of(const TestRom& rom) {
    // The hash leaves out the header and covers the bytes as they are now, so take the identity
    // after the last change to the image.
    return RomIdentity{test_key(), hmac_sha256(test_key(), std::span(rom.bytes).subspan(rom_header_size))};
}

void save_rom(const TestRom& rom, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(rom.bytes.data()), static_cast<std::streamsize>(rom.bytes.size()));
    EXPECT_TRUE(out.good()) << path;
}

}
