#pragma once
// Wyhash, final version 4, with the default secret: a 64-bit hash fed as a stream. Feeding
// the bytes in any pieces gives the value of hashing them all at once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vorlanth {

struct Wyhash {
    std::array<uint64_t, 3> state{};
    uint64_t total_length = 0;
    std::array<unsigned char, 48> buffer{};  // the bytes not yet taken into a 48-byte round
    size_t buffered = 0;
};

Wyhash start_wyhash(uint64_t seed);
void update_wyhash(Wyhash& hash, std::span<const unsigned char> bytes);
// The hash of everything fed so far; the stream can go on after it.
uint64_t final_wyhash(const Wyhash& hash);

}
