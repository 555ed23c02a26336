// Packs changed as a hostile author would change them: random edits in members of every
// kind (ZON, PNG, WAV), and the header fields that decide how much a member makes the load
// allocate set to extreme values. Every load ends with a pack or with one problem text that
// is safe to print, and the memory it holds stays bounded.
#include "pack/heap_hook.hpp"
#include "pack/load.hpp"
#include "pack/pack_files.hpp"
#include "pack/test_pack.hpp"
#include "fuzz_knobs.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace vorlanth::pack {
namespace {

using testing::heap_hook;
using testing::MemberTable;

// The most a load of the small pack below may hold at once. A mutated WAV may rightly
// become a sample of 60 seconds (11.5 MB) that sound.zon names twice, converted by SDL
// through buffers of its own; a mutated sheet may rightly claim as many pixels as its
// image data can hold (about 2.7 MB here). Without the bounds of the load, single cases
// reach gigabytes.
constexpr size_t peak_bound = 64u << 20;

struct Random {
    uint64_t state = 0x9E3779B97F4A7C15u;
    uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
};

std::vector<uint8_t>& member(MemberTable& t, std::string_view name) {
    for (auto& [n, b] : t.storage)
        if (n == name) return b;
    ADD_FAILURE() << name;
    return t.storage.front().second;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v, bool big_endian) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * (big_endian ? 3 - i : i)));
}

// Values that size things: zero, one, around the bounds of the load, and the largest.
uint32_t extreme(Random& r) {
    const uint32_t values[] = {0, 1, 2, 55, 16384, 16385, 65535, 65536, 1u << 24, 0x7FFFFFFF, 0xFFFFFFFF};
    return r.below(3) == 0 ? static_cast<uint32_t>(r.next()) : values[r.below(std::size(values))];
}

// A few random bytes changed, inserted or deleted; for ZON text, sometimes a piece copied
// many times over (long lists, deep nesting).
void edit(std::vector<uint8_t>& b, Random& r, bool text) {
    const char alphabet[] = ".{}=,\"'\\/-_0123456789abcdefxXpP@ \n\t\x01\x1b\x7f\xc3\xff";
    if (text && r.below(4) == 0 && !b.empty()) {
        const size_t at = r.below(b.size());
        const size_t length = 1 + r.below(std::min<size_t>(64, b.size() - at));
        const size_t times = 1 + r.below((256u << 10) / length);
        std::vector<uint8_t> pieces;
        pieces.reserve(times * length);
        for (size_t k = 0; k < times; ++k)
            pieces.insert(pieces.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                          b.begin() + static_cast<std::ptrdiff_t>(at + length));
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), pieces.begin(), pieces.end());
        return;
    }
    for (size_t k = 1 + r.below(4); k > 0; --k) {
        const size_t at = r.below(b.size() + 1);
        const uint8_t c = text ? static_cast<uint8_t>(alphabet[r.below(sizeof alphabet - 1)])
                               : static_cast<uint8_t>(r.next());
        switch (r.below(3)) {
            case 0: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), c); break;
            case 1: if (at < b.size()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(at)); break;
            default: if (at < b.size()) b[at] = c; break;
        }
    }
}

// The chunk of a PNG that holds `at`, with its CRC made right again, so that libpng reads
// the changed data rather than stopping at the checksum.
void fix_crc(std::vector<uint8_t>& png, size_t at) {
    size_t chunk = 8;
    while (chunk + 12 <= png.size()) {
        const size_t length = (size_t{png[chunk]} << 24) | (size_t{png[chunk + 1]} << 16) |
                              (size_t{png[chunk + 2]} << 8) | png[chunk + 3];
        if (chunk + 12 + length > png.size()) return;
        if (at < chunk + 12 + length) {
            const uLong crc = crc32(0, png.data() + chunk + 4, static_cast<uInt>(length + 4));
            put32(png, chunk + 8 + length, static_cast<uint32_t>(crc), true);
            return;
        }
        chunk += 12 + length;
    }
}

void mutate_png(std::vector<uint8_t>& png, Random& r) {
    switch (r.below(4)) {
        case 0:  // the size in the header (IHDR data starts at byte 16)
            put32(png, 16 + 4 * r.below(2), extreme(r), true);
            fix_crc(png, 16);
            break;
        case 1:  // depth, colour type, interlacing
            png[24 + r.below(5)] = static_cast<uint8_t>(r.below(3) == 0 ? r.next() : r.below(17));
            fix_crc(png, 16);
            break;
        case 2: {  // bytes of a chunk, its checksum made right
            const size_t at = 8 + r.below(png.size() - 8);
            png[at] = static_cast<uint8_t>(r.next());
            fix_crc(png, at);
            break;
        }
        default: edit(png, r, false); break;
    }
}

void mutate_wav(std::vector<uint8_t>& wav, Random& r) {
    // The fields of the canonical header: sizes, format tag, channels, rate, byte rate,
    // block size, bits and the data size.
    const size_t fields[] = {4, 20, 22, 24, 28, 32, 34, 40};
    switch (r.below(3)) {
        case 0: {
            const size_t at = fields[r.below(std::size(fields))];
            const uint32_t v = extreme(r);
            if (at == 20 || at == 22 || at == 32 || at == 34) {
                wav[at] = static_cast<uint8_t>(v);
                wav[at + 1] = static_cast<uint8_t>(v >> 8);
            } else {
                put32(wav, at, v, false);
            }
            break;
        }
        case 1: wav[r.below(44)] = static_cast<uint8_t>(r.next()); break;
        default: edit(wav, r, false); break;
    }
}

// No control byte but a final line feed, no DEL.
bool printable(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

TEST(MutatedPacks, LoadWithBoundedMemoryAndPrintableProblems) {
    MemberTable base = testing::plain_pack();
    testing::add_texts(base);
    testing::add_sound(base);
    testing::set_more(base, R"(.texts = "texts.zon", .sound = "sound.zon",)");
    {
        Problem problem;
        ASSERT_TRUE(load_pack(source_of_table(base.table(), problem))) << problem.text;
    }
    const char* zon_members[] = {"pack.zon", "area-0.zon", "texts.zon", "sound.zon", "params.zon"};
    Random r;
    r.state ^= vorlanth::testing::fuzz_seed() * 0xBF58476D1CE4E5B9u;
    if (r.state == 0) r.state = 1;
    const uint64_t rounds = 600 * vorlanth::testing::fuzz_scale();
    for (uint64_t round = 0; round < rounds; ++round) {
        MemberTable t = base;
        std::string changed;
        switch (round % 3) {
            case 0:
                changed = zon_members[r.below(std::size(zon_members))];
                edit(member(t, changed), r, true);
                break;
            case 1:
                changed = r.below(2) ? "tiles.png" : "font.png";
                mutate_png(member(t, changed), r);
                break;
            default:
                changed = "beep.wav";
                mutate_wav(member(t, changed), r);
                break;
        }
        const std::vector<PackFile>& files = t.table();
        Problem problem;
        const size_t before = heap_hook.live_bytes;
        heap_hook.peak_bytes = before;
        Result<Pack> pack = load_pack(source_of_table(files, problem));
        const size_t peak = heap_hook.peak_bytes - before;
        const std::string what = "round " + std::to_string(round) + ", " + vorlanth::testing::seed_note() + ", " +
                                 changed + ": " + problem.text;
        EXPECT_LE(peak, peak_bound) << what;
        if (pack) continue;
        ASSERT_EQ(pack.error(), Error::BadPack) << what;
        EXPECT_TRUE(problem.set) << what;
        EXPECT_FALSE(problem.text.empty()) << what;
        EXPECT_TRUE(printable(problem.text)) << what;
    }
}

}
}
