#pragma once
// The random tests' seed and length. The test suite runs them short with a fixed seed;
// scripts/fuzz runs them longer with seeds of its own through two variables:
//   VORLANTH_FUZZ_SEED   a decimal seed mixed into every generator (0 by default)
//   VORLANTH_FUZZ_SCALE  how many times the suite's number of cases to run (1 by default)
// A failure message names the seed, so that the case can be run again.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace vorlanth::testing {

inline uint64_t env_number(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return *end == '\0' ? value : fallback;
}

inline uint64_t fuzz_seed() { return env_number("VORLANTH_FUZZ_SEED", 0); }
inline uint64_t fuzz_scale() {
    const uint64_t scale = env_number("VORLANTH_FUZZ_SCALE", 1);
    return scale ? scale : 1;
}
inline std::string seed_note() { return "VORLANTH_FUZZ_SEED=" + std::to_string(fuzz_seed()); }

// A xorshift generator; `salt` keeps the tests that share a seed apart.
struct FuzzRandom {
    uint64_t state;
    explicit FuzzRandom(uint64_t salt) : state((fuzz_seed() + 1) * 0x9E3779B97F4A7C15u ^ salt) {
        if (state == 0) state = 1;
        for (int i = 0; i < 4; ++i) next();
    }
    uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
};

// A few characters of a text changed, inserted or deleted, from an alphabet that makes
// trouble for a reader of ZON or of scripts; now and then a piece of the text copied many
// times over (long lists, deep nesting, long numbers).
inline void edit_text(std::string& b, FuzzRandom& r) {
    static const char alphabet[] = ".{}=,\"'\\/-_+0123456789abcdefjlnrstuxXpP@ \n\r\t\x01\x1b\x7f\xc3\xff";
    if (r.below(5) == 0 && !b.empty()) {
        const size_t at = r.below(b.size());
        const size_t length = 1 + r.below(std::min<size_t>(64, b.size() - at));
        const size_t times = 1 + r.below((16u << 10) / length);
        std::string pieces;
        pieces.reserve(times * length);
        for (size_t k = 0; k < times; ++k) pieces.append(b, at, length);
        b.insert(at, pieces);
        return;
    }
    for (size_t k = 1 + r.below(4); k > 0; --k) {
        const size_t at = r.below(b.size() + 1);
        const char c = r.below(8) == 0 ? static_cast<char>(r.next()) : alphabet[r.below(sizeof alphabet - 1)];
        switch (r.below(3)) {
            case 0: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), c); break;
            case 1: if (at < b.size()) b.erase(at, 1); break;
            default: if (at < b.size()) b[at] = c; break;
        }
    }
}

}
