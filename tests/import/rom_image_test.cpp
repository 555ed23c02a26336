// The synthetic image builder: presets applied once, their claims, and the conflicts of
// two presets that write one byte differently.
#include "rom_image.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace vorlanth::import::testing {
namespace {

void put_base(TestRom& rom) { put(rom, 5000, {1, 2, 3}); }
// Relies on the base for byte 5000 and adds only byte 5003 to what the base wrote.
void put_agreeing(TestRom& rom) {
    apply_preset(rom, "builder-base");
    put(rom, 5001, {2, 3, 9});  // bytes 5001 and 5002 as the base has them
}
void put_disagreeing(TestRom& rom) { put(rom, 5002, {4}); }
void put_in_scratch(TestRom& rom) {
    const size_t at = reserve(rom, 3);
    put(rom, at, {0xAA, 0xBB, 0xCC});
    // Entry 0 of the tables at 6000 and 6100 leads to the reserved bytes, whose place is known
    // only after reserve.
    put_pointer(rom, 6000, 6100, 0, at);
}

// The registry is shared by the whole test program and a repeated name aborts it, so these names
// must differ from those in other test files.
const PresetRegistration base{"builder-base", put_base};
const PresetRegistration agreeing{"builder-agreeing", put_agreeing};
const PresetRegistration disagreeing{"builder-disagreeing", put_disagreeing};
const PresetRegistration in_scratch{"builder-scratch", put_in_scratch};

TEST(RomImage, BlankImage) {
    const TestRom rom = blank_rom();
    ASSERT_EQ(rom.bytes.size(), rom_size);
    EXPECT_EQ(std::vector<uint8_t>(rom.bytes.begin(), rom.bytes.begin() + 5), (std::vector<uint8_t>{'N', 'E', 'S', 0x1A, 0}));
}

TEST(RomImage, PresetsBuildOnEachOtherOnce) {
    // The first preset already applies the base, so naming it again does nothing. It is still
    // listed second, because a name is recorded before its preset runs.
    const TestRom rom = build_rom({"builder-agreeing", "builder-base", "builder-scratch"});
    EXPECT_EQ(rom.presets, (std::vector<std::string>{"builder-agreeing", "builder-base", "builder-scratch"}));
    EXPECT_EQ(rom.bytes[5000], 1);
    EXPECT_EQ(rom.bytes[5003], 9);
    EXPECT_TRUE(rom.conflicts.empty());
}

TEST(RomImage, TwoPresetsDisagreeingOnAByteFail) {
    TestRom rom;
    // The macro catches the failure that put raises and passes only if there is exactly one,
    // containing this text.
    EXPECT_NONFATAL_FAILURE(rom = build_rom({"builder-base", "builder-disagreeing"}),
                            "byte 5002: 'builder-disagreeing' writes 0x04 where 'builder-base' wrote 0x03");
    EXPECT_EQ(rom.bytes[5002], 3);  // the first value stays
    EXPECT_EQ(rom.conflicts.size(), 1u);
    // A byte changed on purpose is no conflict.
    overwrite(rom, 5002, 4);
    EXPECT_EQ(rom.bytes[5002], 4);
}

TEST(RomImage, PointersIntoScratchSpace) {
    const TestRom rom = build_rom({"builder-scratch"});
    const Result<size_t> at = read_rom_pointer(rom.bytes, 6000, 6100, 1, 0);
    ASSERT_TRUE(at);
    EXPECT_GE(*at, scratch_begin);
    EXPECT_EQ(rom.bytes[*at + 2], 0xCC);
    TestRom full = blank_rom();
    // The scratch space holds 4500 bytes; asking for 4501 is the smallest request that must fail
    // on a fresh image.
    EXPECT_NONFATAL_FAILURE(reserve(full, scratch_end - scratch_begin + 1), "scratch space");
    EXPECT_NONFATAL_FAILURE(apply_preset(full, "no-such-preset"), "no synthetic image preset 'no-such-preset'");
}

}
}
