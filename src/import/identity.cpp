#include "import/identity.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

// The build's digest of the supported image (CMake option VORLANTH_ROM_DIGEST); empty when
// none was configured.
#ifndef VORLANTH_ROM_DIGEST
#define VORLANTH_ROM_DIGEST ""
#endif
// The key of that digest (CMake option VORLANTH_ROM_KEY).
#ifndef VORLANTH_ROM_KEY
#define VORLANTH_ROM_KEY "vorlanth rom identity key"
#endif

namespace vorlanth::import {

namespace {

constexpr std::string_view key_text = VORLANTH_ROM_KEY;
static_assert(!key_text.empty());

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}

std::span<const uint8_t> identity_key() {
    return {reinterpret_cast<const uint8_t*>(key_text.data()), key_text.size()};
}

RomIdentity supported_identity() { return RomIdentity{identity_key(), parse_digest(VORLANTH_ROM_DIGEST)}; }

std::optional<Digest> hmac_sha256(std::span<const uint8_t> key, std::span<const uint8_t> data) {
    Digest out{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(), &length) ||
        length != out.size())
        return std::nullopt;
    return out;
}

std::optional<Digest> parse_digest(std::string_view hex) {
    Digest d{};
    if (hex.size() != 2 * d.size()) return std::nullopt;
    for (size_t i = 0; i < d.size(); ++i) {
        const int high = hex_value(hex[2 * i]), low = hex_value(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        d[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return d;
}

Status check_rom_identity(RomBytes rom, const RomIdentity& identity) {
    if (rom.size() != rom_header_size + rom_program_size + rom_pattern_size || rom[0] != 'N' || rom[1] != 'E' ||
        rom[2] != 'S' || rom[3] != 0x1A)
        return fail(Error::NotSupported);
    if (!identity.digest) return fail(Error::NotSupported);
    std::optional<Digest> digest = hmac_sha256(identity.key, rom.subspan(rom_header_size));
    if (!digest || CRYPTO_memcmp(digest->data(), identity.digest->data(), digest->size()) != 0)
        return fail(Error::NotSupported);
    return {};
}

}
