#pragma once
// The identity test: the one supported image is recognised by its size, its first four
// header bytes and an HMAC-SHA-256 digest of the 40,960 bytes after the header.
//
// The key is a constant of the program. The expected digest is not in the source: whoever
// owns the image configures the build with it (the CMake option VORLANTH_ROM_DIGEST, 64
// hexadecimal digits). Without it no image is the supported one. Tests pass an identity
// of their own for the images they make.
#include "base/error.hpp"
#include "import/rom.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorlanth::import {

using Digest = std::array<uint8_t, 32>;

struct RomIdentity {
    std::span<const uint8_t> key;
    std::optional<Digest> digest;  // none: no image passes
};

// The key the build was configured with (by default the 25 bytes "vorlanth rom identity key").
std::span<const uint8_t> identity_key();

// The program's key and the digest the build was configured with.
RomIdentity supported_identity();

// HMAC-SHA-256 (RFC 2104 over FIPS 180-4 SHA-256, the program's own: linking a crypto
// library for this one digest cost every run its loading at start-up).
Digest hmac_sha256(std::span<const uint8_t> key, std::span<const uint8_t> data);

// 64 hexadecimal digits (either case) as a digest; none for any other text.
std::optional<Digest> parse_digest(std::string_view hex);

// NotSupported unless the image is 40,976 bytes long, begins "NES" 0x1A and its bytes
// after the header have the identity's digest under its key.
Status check_rom_identity(RomBytes rom, const RomIdentity& identity);

}
