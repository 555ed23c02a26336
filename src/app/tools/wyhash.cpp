#include "app/tools/wyhash.hpp"

#include <algorithm>
#include <cstring>

namespace vorlanth {

namespace {

constexpr std::array<uint64_t, 4> secret{0xa0761d6478bd642f, 0xe7037ed1a0b428db, 0x8ebc6af09c88c6e3,
                                         0x589965cc75374cc3};

// The 128-bit product of a and b: the low half into a, the high half into b.
void multiply(uint64_t& a, uint64_t& b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    a = static_cast<uint64_t>(product);
    b = static_cast<uint64_t>(product >> 64);
}

uint64_t mix(uint64_t a, uint64_t b) {
    multiply(a, b);
    return a ^ b;
}

uint64_t read8(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

uint64_t read4(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void round48(Wyhash& h, const unsigned char* p) {
    for (size_t i = 0; i < 3; ++i)
        h.state[i] = mix(read8(p + 16 * i) ^ secret[i + 1], read8(p + 16 * i + 8) ^ h.state[i]);
}

}

Wyhash start_wyhash(uint64_t seed) {
    Wyhash h;
    const uint64_t s = seed ^ mix(seed ^ secret[0], secret[1]);
    h.state = {s, s, s};
    return h;
}

void update_wyhash(Wyhash& h, std::span<const unsigned char> bytes) {
    h.total_length += bytes.size();
    const unsigned char* p = bytes.data();
    size_t n = bytes.size();
    // The last bytes always stay in the buffer (up to a full 48), since the finish treats
    // the final block differently from the rounds.
    if (n <= h.buffer.size() - h.buffered) {
        std::copy_n(p, n, h.buffer.begin() + static_cast<ptrdiff_t>(h.buffered));
        h.buffered += n;
        return;
    }
    size_t i = 0;
    if (h.buffered > 0) {
        i = h.buffer.size() - h.buffered;
        std::copy_n(p, i, h.buffer.begin() + static_cast<ptrdiff_t>(h.buffered));
        round48(h, h.buffer.data());
        h.buffered = 0;
    }
    while (i + 48 < n) {
        round48(h, p + i);
        i += 48;
    }
    // Fewer than 16 bytes left after a round: the finish reads its last 16 bytes, so the
    // bytes before them are kept at the buffer's end.
    const size_t rest = n - i;
    if (rest < 16 && i >= 48) {
        const size_t before = 16 - rest;
        std::copy_n(p + i - before, before, h.buffer.end() - static_cast<ptrdiff_t>(before));
    }
    std::copy_n(p + i, rest, h.buffer.begin());
    h.buffered = rest;
}

uint64_t final_wyhash(const Wyhash& h) {
    uint64_t a = 0, b = 0, seed = h.state[0];
    if (h.total_length <= 16) {
        const unsigned char* p = h.buffer.data();
        const size_t n = h.buffered;
        if (n >= 4) {
            const size_t quarter = (n >> 3) << 2;
            a = read4(p) << 32 | read4(p + quarter);
            b = read4(p + n - 4) << 32 | read4(p + n - 4 - quarter);
        } else if (n > 0) {
            a = uint64_t{p[0]} << 16 | uint64_t{p[n >> 1]} << 8 | p[n - 1];
        }
    } else {
        // The last block with at least the 16 bytes before its end.
        std::array<unsigned char, 64> block{};
        size_t start = 0, end = 0;
        if (h.buffered < 16) {
            const size_t before = 16 - h.buffered;
            std::copy_n(h.buffer.end() - static_cast<ptrdiff_t>(before), before, block.begin());
            std::copy_n(h.buffer.begin(), h.buffered, block.begin() + static_cast<ptrdiff_t>(before));
            start = before;
            end = 16;
        } else {
            std::copy_n(h.buffer.begin(), h.buffered, block.begin());
            end = h.buffered;
        }
        seed ^= h.state[1] ^ h.state[2];
        size_t i = start;
        while (i + 16 < end) {
            seed = mix(read8(block.data() + i) ^ secret[1], read8(block.data() + i + 8) ^ seed);
            i += 16;
        }
        a = read8(block.data() + end - 16);
        b = read8(block.data() + end - 8);
    }
    a ^= secret[1];
    b ^= seed;
    multiply(a, b);
    return mix(a ^ secret[0] ^ h.total_length, b ^ secret[1]);
}

}
