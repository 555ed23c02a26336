// Wyhash final version 4: the published test vectors, and streaming in pieces.
#include "app/tools/wyhash.hpp"

#include <gtest/gtest.h>
#include <string_view>

namespace vorlanth {
namespace {

std::span<const unsigned char> bytes_of(std::string_view s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// The hash of the bytes fed in one piece.
uint64_t wyhash(std::span<const unsigned char> bytes, uint64_t seed) {
    Wyhash h = start_wyhash(seed);
    update_wyhash(h, bytes);
    return final_wyhash(h);
}

struct Vector {
    uint64_t seed;
    uint64_t expected;
    std::string_view input;
};

// The reference implementation's vectors: the seed is each vector's index.
constexpr Vector vectors[] = {
    {0, 0x409638ee2bde459, ""},
    {1, 0xa8412d091b5fe0a9, "a"},
    {2, 0x32dd92e4b2915153, "abc"},
    {3, 0x8619124089a3a16b, "message digest"},
    {4, 0x7a43afb61d7f5f40, "abcdefghijklmnopqrstuvwxyz"},
    {5, 0xff42329b90e50d58, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"},
    {6, 0xc39cab13b115aad3, "12345678901234567890123456789012345678901234567890123456789012345678901234567890"},
};

TEST(Wyhash, PublishedVectors) {
    for (const Vector& v : vectors) EXPECT_EQ(wyhash(bytes_of(v.input), v.seed), v.expected) << v.input;
}

TEST(Wyhash, VectorsFedByteByByte) {
    for (const Vector& v : vectors) {
        Wyhash h = start_wyhash(v.seed);
        for (unsigned char c : bytes_of(v.input)) update_wyhash(h, {&c, 1});
        EXPECT_EQ(final_wyhash(h), v.expected) << v.input;
    }
}

// Every length around the 16- and 48-byte block edges, split at every point into two
// pieces and into pieces of a fixed size, gives the one-piece hash.
TEST(Wyhash, AnySplitGivesTheSameHash) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += static_cast<char>('!' + (i * 37) % 90);
    for (size_t length = 0; length <= 200; ++length) {
        const auto all = bytes_of(std::string_view(text).substr(0, length));
        const uint64_t whole = wyhash(all, 7);
        for (size_t cut = 0; cut <= length; ++cut) {
            Wyhash h = start_wyhash(7);
            update_wyhash(h, all.first(cut));
            update_wyhash(h, all.subspan(cut));
            ASSERT_EQ(final_wyhash(h), whole) << "length " << length << " cut " << cut;
        }
        for (size_t piece : {3u, 16u, 17u, 47u, 48u, 49u}) {
            Wyhash h = start_wyhash(7);
            for (size_t at = 0; at < length; at += piece) update_wyhash(h, all.subspan(at, std::min(piece, length - at)));
            ASSERT_EQ(final_wyhash(h), whole) << "length " << length << " pieces of " << piece;
        }
    }
}

TEST(Wyhash, FinishingDoesNotEndTheStream) {
    Wyhash h = start_wyhash(0);
    update_wyhash(h, bytes_of("message "));
    (void)final_wyhash(h);
    update_wyhash(h, bytes_of("digest"));
    EXPECT_EQ(final_wyhash(h), wyhash(bytes_of("message digest"), 0));
}

}
}
