// A developer's tool for trying the import by hand: writes the importer tests' synthetic
// whole image (preset "image") to a file and prints the digest under the build's key that
// a build given with -DVORLANTH_ROM_DIGEST imports it with (scripts/import-interrupts).
//
//   vorlanth-test-image game.nes
#include "import/identity.hpp"
#include "import/rom_image.hpp"  // tests/import

#include <cstdio>
#include <span>

using namespace vorlanth;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorlanth-test-image <file>\n");
        return 2;
    }
    const import::testing::TestRom rom = import::testing::build_rom({"image"});
    import::testing::save_rom(rom, argv[1]);
    const import::Digest digest =
        import::hmac_sha256(import::identity_key(), std::span(rom.bytes).subspan(import::rom_header_size));
    for (uint8_t b : digest) std::printf("%02x", b);
    std::printf("\n");
    return 0;
}
