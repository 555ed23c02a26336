/*
 * Decides whether an image is the supported one by comparing a keyed digest of its bytes after the
 * header with the digest configured in the build. The check tests size and header first, then has
 * the HMAC run two SHA-256 passes, the second over the result of the first. Each pass feeds bytes
 * into a running state that compresses 64-byte blocks and is closed once by the padding step. A
 * configured digest text that does not parse becomes an absent digest, which refuses the image
 * just as a mismatch does.
 */
#include "import/identity.hpp"

#include <algorithm>
#include <bit>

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

// SHA-256 (FIPS 180-4): the first 32 bits of the fractional parts of the cube roots of the
// first 64 primes, and of the square roots of the first 8 for the starting state.
constexpr std::array<uint32_t, 64> round_constants{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};
constexpr std::array<uint32_t, 8> initial_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
constexpr size_t block_size = 64;

// A running SHA-256: whole blocks are compressed as they fill.
struct Sha256 {
    std::array<uint32_t, 8> state = initial_state;
    std::array<uint8_t, block_size> block{};
    // Stays below 64 between calls of add, so finish has room for its 0x80 byte.
    size_t used = 0;       // bytes in `block`
    uint64_t length = 0;   // bytes added in all
};

// Mixes one block into `state`; `p` must point to 64 readable bytes. The input words are
// big-endian, so the bytes 61 62 63 80 become 0x61626380.
void compress(std::array<uint32_t, 8>& state, const uint8_t* p) {
    std::array<uint32_t, 64> w;
    for (size_t i = 0; i < 16; ++i)
        w[i] = uint32_t{p[4 * i]} << 24 | uint32_t{p[4 * i + 1]} << 16 | uint32_t{p[4 * i + 2]} << 8 | p[4 * i + 3];
    for (size_t i = 16; i < 64; ++i) {
        const uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6],
             h = state[7];
    for (size_t i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                            round_constants[i] + w[i];
        const uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The shift runs from h down to a so that each register is copied before it is
        // overwritten; t1 and t2 were taken from the old values.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The result is added to the state from before the block, modulo 2^32, which chains the blocks
    // together.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void add(Sha256& s, std::span<const uint8_t> data) {
    s.length += data.size();
    size_t at = 0;
    // A partly filled block must be completed before whole blocks can be read straight from
    // `data`.
    if (s.used > 0) {
        const size_t n = std::min(block_size - s.used, data.size());
        std::copy_n(data.begin(), n, s.block.begin() + static_cast<ptrdiff_t>(s.used));
        s.used += n;
        at = n;
        // Without this return the copy at the end would write from the start of the block, over
        // the bytes waiting there.
        if (s.used < block_size) return;
        compress(s.state, s.block.data());
        s.used = 0;
    }
    // `at` never passes data.size(), so the subtraction cannot wrap. A 150-byte input with an
    // empty block compresses 128 bytes here and leaves 22 in the block.
    for (; data.size() - at >= block_size; at += block_size) compress(s.state, data.data() + at);
    std::copy(data.begin() + static_cast<ptrdiff_t>(at), data.end(), s.block.begin());
    s.used = data.size() - at;
}

// Pads with 0x80, zeros and the length in bits (big-endian), and gives the digest.
Digest finish(Sha256& s) {
    const uint64_t bits = s.length * 8;
    s.block[s.used++] = 0x80;
    // The length needs the last 8 bytes. With 55 bytes waiting, 0x80 makes 56 and the length still
    // fits; with 56 it makes 57, so this block is zero-filled and the length goes into another.
    if (s.used > block_size - 8) {
        std::fill(s.block.begin() + static_cast<ptrdiff_t>(s.used), s.block.end(), uint8_t{0});
        compress(s.state, s.block.data());
        s.used = 0;
    }
    std::fill(s.block.begin() + static_cast<ptrdiff_t>(s.used), s.block.end() - 8, uint8_t{0});
    for (size_t i = 0; i < 8; ++i) s.block[block_size - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    // The state now includes the padding, so `s` cannot take more data or be finished again.
    compress(s.state, s.block.data());
    Digest out;
    for (size_t i = 0; i < 8; ++i) {
        for (size_t k = 0; k < 4; ++k) out[4 * i + k] = static_cast<uint8_t>(s.state[i] >> (24 - 8 * k));
    }
    return out;
}

Digest sha256(std::span<const uint8_t> data) {
    Sha256 s;
    add(s, data);
    return finish(s);
}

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

Digest hmac_sha256(std::span<const uint8_t> key, std::span<const uint8_t> data) {
    // A key longer than a block is hashed first; the key block is padded with zeros.
    std::array<uint8_t, block_size> key_block{};
    // A key of exactly 64 bytes is used as it is; one of 25 bytes is followed by 39 zeros.
    if (key.size() > block_size) {
        const Digest hashed = sha256(key);
        std::copy(hashed.begin(), hashed.end(), key_block.begin());
    } else {
        std::copy(key.begin(), key.end(), key_block.begin());
    }
    std::array<uint8_t, block_size> pad;
    Sha256 inner;
    for (size_t i = 0; i < block_size; ++i) pad[i] = key_block[i] ^ 0x36;
    add(inner, pad);
    add(inner, data);
    const Digest inner_digest = finish(inner);
    // The outer pass needs a fresh state; it hashes 64 pad bytes and the 32 of the inner digest.
    Sha256 outer;
    for (size_t i = 0; i < block_size; ++i) pad[i] = key_block[i] ^ 0x5c;
    add(outer, pad);
    add(outer, inner_digest);
    return finish(outer);
}

std::optional<Digest> parse_digest(std::string_view hex) {
    Digest d{};
    // Checking the length first keeps both indexes below in range.
    if (hex.size() != 2 * d.size()) return std::nullopt;
    for (size_t i = 0; i < d.size(); ++i) {
        const int high = hex_value(hex[2 * i]), low = hex_value(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The first digit is the high half: "7f" gives 7 * 16 + 15 = 127.
        d[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return d;
}

Status check_rom_identity(RomBytes rom, const RomIdentity& identity) {
    // The size is compared first, so the four header bytes are read only from an image long enough
    // to hold them.
    if (rom.size() != rom_header_size + rom_program_size + rom_pattern_size || rom[0] != 'N' || rom[1] != 'E' ||
        rom[2] != 'S' || rom[3] != 0x1A)
        return fail(Error::NotSupported);
    // Must come before the comparison below, which dereferences the optional.
    if (!identity.digest) return fail(Error::NotSupported);
    const Digest digest = hmac_sha256(identity.key, rom.subspan(rom_header_size));
    if (digest != *identity.digest) return fail(Error::NotSupported);
    return {};
}

}
