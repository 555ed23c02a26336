#pragma once
// Synthetic ROM images for the importer's tests. No real image is used anywhere: each test
// builds the bytes that the code under test reads.
//
// An image starts blank (the 16-byte header "NES" 0x1A and zeros, 40,976 bytes) and is
// filled by presets: named functions, each writing what one part of the conversion needs.
// Each test file registers its own presets at namespace scope,
//
//     void put_tile_tables(TestRom& rom) {
//         put(rom, 15665, {0x23});
//         ...
//     }
//     const PresetRegistration tile_tables{"tiles", put_tile_tables};
//
// and a test builds the image it needs with build_rom({"tiles", "areas"}). A preset may
// apply the presets it builds on with apply_preset; each is applied once per image.
//
// Every byte written is claimed by the preset that wrote it (or "test" outside a preset).
// Writing a byte that another write already set to a different value is a conflict: the
// first value stays and the test fails with both names, so two presets that disagree
// about a byte can never pass together. overwrite() changes a byte on purpose (to break
// an image for a test of a refusal) without a claim.
//
// Data reached through pointers (area lists, palette records, music) goes into scratch
// space from reserve(), a range of the program ROM that no fixed offset of the importer
// uses.
#include "import/identity.hpp"
#include "import/rom.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::import::testing {

// The scratch space of synthetic images.
inline constexpr size_t scratch_begin = 7600;
inline constexpr size_t scratch_end = 12100;

struct TestRom {
    std::vector<uint8_t> bytes;          // rom_size bytes
    std::vector<uint8_t> claimed_by;     // for each byte: 0 unclaimed, else 1 + index into owners
    std::vector<std::string> owners;     // the names of everyone who wrote
    std::string owner = "test";          // who writes now
    std::vector<std::string> presets;    // the presets applied, in order
    std::vector<std::string> conflicts;  // one text for each refused write
    std::vector<bool> settled;           // bytes settled for a whole image (empty: none)
    size_t scratch_at = scratch_begin;
};

// A blank image: the header and zeros.
TestRom blank_rom();

// Writes bytes from `offset` on, claiming them for the current owner.
void put(TestRom& rom, size_t offset, uint8_t value);
void put(TestRom& rom, size_t offset, std::initializer_list<uint8_t> values);
void put(TestRom& rom, size_t offset, std::span<const uint8_t> values);

// Settles bytes for a whole image made of presets written for one step each: where two
// such presets chose different values for a byte that both steps read, the whole image
// writes the value it keeps first, and later writes of that byte are passed over. Every
// other byte still must agree.
void settle(TestRom& rom, size_t offset, std::span<const uint8_t> values);

// Writes the program address of file offset `target` as entry `index` of a pair of tables
// of low and high address bytes.
void put_pointer(TestRom& rom, size_t low_table, size_t high_table, size_t index, size_t target);

// Writes pattern `p` of the pattern table at `table` from eight rows of eight colour
// numbers '0' to '3', left to right.
void put_pattern(TestRom& rom, size_t table, uint8_t p, const std::array<std::string_view, 8>& rows);

// `size` bytes of scratch space, unclaimed until written.
size_t reserve(TestRom& rom, size_t size);

// Changes a byte without claiming it.
void overwrite(TestRom& rom, size_t offset, uint8_t value);

using Preset = void (*)(TestRom&);

// Registers a preset under a name when the test program starts. A name registered twice
// stops the program.
struct PresetRegistration {
    PresetRegistration(std::string_view name, Preset preset);
};

// Applies the named preset unless the image has it already; an unknown name fails the
// test.
void apply_preset(TestRom& rom, std::string_view name);

// A blank image with the named presets applied in order.
TestRom build_rom(std::initializer_list<std::string_view> presets);

// The key of the tests' identity, and an identity that admits exactly this image.
std::span<const uint8_t> test_key();
RomIdentity identity_of(const TestRom& rom);

// Writes the image to a file, for tests of the import entry.
void save_rom(const TestRom& rom, const std::filesystem::path& path);

}
