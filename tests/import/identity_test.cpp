// The identity test: HMAC-SHA-256, the image's size, header and digest, and the import
// entry's answers for images that are not the supported one.
#include "import/identity.hpp"
#include "import/import.hpp"

#include "rom_image.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>


namespace vorlanth::import {
namespace {

// The vector takes its length from the view, so the terminating zero of a string literal is not
// part of the key or message: "Jefe" gives 4 bytes.
std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Writes two lower-case digits a byte, first byte first, the form the expected digests below have,
// so a failed comparison shows readable text.
std::string hex_of(const Digest& d) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : d) {
        // The high half goes first: 0xb0 gives digits[11], 'b', and then digits[0], '0'.
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// 0, 1, ..., 255, 0, 1, ... for `n` bytes.
std::vector<uint8_t> counting_bytes(size_t n) {
    // Sized up front, so the loop only assigns. The cast keeps the low eight bits: index 256 gives
    // 0 again, and 40960 bytes are 160 full rounds.
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
    return v;
}

// Each case goes both ways: the computed digest must print as the expected text, and that text
// must parse back to the same digest.
TEST(Identity, HmacSha256OfRfc4231AndBlockEdges) {
    struct Case {
        std::vector<uint8_t> key;
        std::vector<uint8_t> data;
        std::string digest;
    };
    // SHA-256 ends a message with one marker byte and an eight-byte length. After the key block,
    // 55 bytes of data and these 9 fill a 64-byte block exactly, 56 spill into one more, and 119
    // fill two. A key of 64 bytes is the longest that is used without being hashed first.
    const Case cases[] = {
        {std::vector<uint8_t>(20, 0x0b), bytes_of("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {bytes_of("Jefe"), bytes_of("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::vector<uint8_t>(20, 0xaa), std::vector<uint8_t>(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d,
          0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19},
         std::vector<uint8_t>(50, 0xcd), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        // Keys longer than a block are hashed first.
        {std::vector<uint8_t>(131, 0xaa), bytes_of("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::vector<uint8_t>(131, 0xaa),
         bytes_of("This is a test using a larger than block-size key and a larger than block-size data. The key "
                  "needs to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
        // Messages around the padding's block edges (with the key block: 64 + 55, 56, 64 and
        // 119 bytes), and one as long as an image's.
        {bytes_of("key"), std::vector<uint8_t>(55, 'a'), "5c753ac4cf15a28e7b5a045ba8ce75e02545a313f326021d770912f768fb53ef"},
        {bytes_of("key"), std::vector<uint8_t>(56, 'a'), "e9613a403652aa5873dba8b56f223826236e87559a8d8ac63190613796d2319a"},
        {bytes_of("key"), std::vector<uint8_t>(64, 'a'), "77207571ea4243ad8e0f220679a62f9033b6d2f59f8d44517d8e9c4857b96fa0"},
        {bytes_of("key"), std::vector<uint8_t>(119, 'a'), "4ffbedd6a1157e63e62d3fa284549bcfe39fb98dbb77ac48a89120aed5747d6b"},
        {std::vector<uint8_t>(64, 'k'), counting_bytes(40960), "a6cb51b75f2f4af510cfc44c244080dbbb15cad6599bc63c7dc2ba870eab4e8b"},
    };
    for (const Case& c : cases) {
        std::optional<Digest> d = hmac_sha256(c.key, c.data);
        // The result is optional, so this must stop the test before the dereference below.
        ASSERT_TRUE(d);
        EXPECT_EQ(hex_of(*d), c.digest);
        EXPECT_EQ(parse_digest(c.digest), d);
    }
    // Only that the program has a key is checked here, not which one.
    EXPECT_FALSE(identity_key().empty());
}

TEST(Identity, DigestTexts) {
    // The first eight digits mix in upper case, which the parser must take as well as lower case.
    const std::string good = "5BDCC146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
    ASSERT_TRUE(parse_digest(good));
    EXPECT_EQ((*parse_digest(good))[0], 0x5B);
    // In turn: no text, 63 digits, 64 characters whose last is no hex digit, and 64 good digits
    // with a space after them. Only exactly 64 hex digits parse.
    for (std::string_view bad : {std::string_view{}, std::string_view(good).substr(1),
                                 std::string_view("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec384g"),
                                 std::string_view("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843 ")})
        EXPECT_FALSE(parse_digest(bad)) << bad;
}

TEST(Identity, OnlyTheImageOfTheDigestPasses) {
    testing::TestRom rom = testing::blank_rom();
    testing::put(rom, 16, {0x78, 0xD8});
    testing::put(rom, rom_size - 1, {0x42});
    // Taken once from the unchanged image; every case below is held against this same identity.
    const RomIdentity identity = testing::identity_of(rom);
    EXPECT_TRUE(check_rom_identity(rom.bytes, identity));

    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*change)(std::vector<uint8_t>&);
        bool passes;
    };
    // The changes sit on both sides of each border: byte 3 counts and byte 4 does not, byte 15
    // does not and byte 16 does. One flipped bit is enough to be refused, at either end of the
    // data.
    const Case cases[] = {
        {"header bytes 4 to 15", [](std::vector<uint8_t>& b) { b[4] = 2; b[15] = 0xFF; }, true},
        {"the first byte after the header", [](std::vector<uint8_t>& b) { b[16] ^= 1; }, false},
        {"the last byte", [](std::vector<uint8_t>& b) { b.back() ^= 0x80; }, false},
        {"the header's first four bytes", [](std::vector<uint8_t>& b) { b[3] = 0x1B; }, false},
        {"one byte more", [](std::vector<uint8_t>& b) { b.push_back(0); }, false},
        {"one byte less", [](std::vector<uint8_t>& b) { b.pop_back(); }, false},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that no change carries over into the next.
        std::vector<uint8_t> bytes = rom.bytes;
        c.change(bytes);
        Status checked = check_rom_identity(bytes, identity);
        EXPECT_EQ(checked.has_value(), c.passes) << c.what;
        // There is an error to read only when the check failed.
        if (!checked) {
            EXPECT_EQ(checked.error(), Error::NotSupported) << c.what;
        }
    }
    // Another key, or no digest at all: nothing passes.
    EXPECT_EQ(check_rom_identity(rom.bytes, {identity_key(), identity.digest}).error(), Error::NotSupported);
    // A missing digest must be refused, not taken as nothing to compare.
    EXPECT_EQ(check_rom_identity(rom.bytes, {testing::test_key(), std::nullopt}).error(), Error::NotSupported);
}

TEST(Identity, TheImportEntryRefusesAndReads) {
    vorlanth::testing::TempFolder t;
    testing::TestRom rom = testing::blank_rom();
    testing::put(rom, 16, {0x78});
    const std::string image = (t.path / "game.nes").string();
    testing::save_rom(rom, image);
    const std::string huge = (t.path / "huge.nes").string();
    // Exactly as long as the limit, which is already too long: the read gives CannotRead before
    // the identity is looked at.
    t.write("huge.nes", std::string(rom_read_limit, '\0'));
    // Not there: an import that fails before it writes makes none.
    const DataFolder data = hold_data_folder((t.path / "data").string());
    // Made from the same image as the saved file, so CannotImport below shows that the identity
    // check was passed; a refusal there would give NotSupported.
    const RomIdentity identity = testing::identity_of(rom);

    // The synthetic image passes its own identity; a blank image fails the conversion.
    EXPECT_EQ(import_rom_with_identity(data, image, identity).error(), Error::CannotImport);
    // The program's own identity admits no synthetic image.
    EXPECT_EQ(import_rom(data, image).error(), Error::NotSupported);
    EXPECT_EQ(import_rom_with_identity(data, (t.path / "missing.nes").string(), identity).error(), Error::CannotRead);
    EXPECT_EQ(import_rom_with_identity(data, huge, identity).error(), Error::CannotRead);
    // Holds after all four failed imports, which share the one held data folder.
    EXPECT_FALSE(std::filesystem::exists(t.path / "data"));
}

}
}
