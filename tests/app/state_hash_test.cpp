// The state hash: the byte stream of each kind of value, the parts of the Game that count
// and those that do not, and the hash line.
#include "app/tools/state_hash.hpp"
#include "game/fixture.hpp"
#include "game/object_table.hpp"

#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <variant>
#include <vector>

namespace vorlanth {

namespace hashed {

// The value enters the stream by its number, widened like the integers: green, the second
// enumerator, becomes a 1 followed by fifteen zero bytes, although the enum itself is one byte.
enum class Colour : uint8_t { red, green };
struct Empty {};
struct Counted {
    uint32_t n = 0;
};
// A record with one member for each encoding under test. Only the first table_count entries of
// table are live, so table_count must stay at or below 4.
struct Sample {
    int8_t small = 0;
    uint16_t word = 0;
    bool flag = false;
    std::optional<uint8_t> absent;
    std::optional<int64_t> present;
    Colour colour = Colour::red;
    std::variant<Empty, Counted> kind;
    std::array<uint16_t, 4> table{};
    uint16_t table_count = 0;
    std::bitset<40> set;
};
// Visits nothing, so a variant holding Empty adds no field after its kind.
template <class V> constexpr void state_fields(V&, const Empty&) {}
template <class V> constexpr void state_fields(V& v, const Counted& r) { v.field("n", r.n); }
// The order of these calls is the order of the bytes. The stream written out in the test below
// follows it, so moving a call here means moving its bytes there.
template <class V> constexpr void state_fields(V& v, const Sample& r) {
    v.field("small", r.small);
    v.field("word", r.word);
    v.field("flag", r.flag);
    v.field("absent", r.absent);
    v.field("present", r.present);
    v.field("colour", r.colour);
    v.field("kind", r.kind);
    // The span stops at table_count, which keeps stale entries past the live ones out of the hash.
    v.field("table", std::span<const uint16_t>(r.table.data(), r.table_count));
    // The count adds no bytes: in the expected stream the set's members follow directly on the two
    // table entries.
    v.left_out(r.table_count, "the number of entries walked");
    v.field("set", r.set);
}

}

namespace {

using Bytes = std::vector<unsigned char>;

// A value widened to 16 bytes as the stream holds it, written out by hand.
Bytes wide(uint64_t low, bool negative = false) {
    Bytes b;
    // Low byte first, so 0x1234 gives 0x34, 0x12 and then zeros.
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(low >> (8 * i)));
    // The upper eight bytes carry the sign. A negative value needs its two's complement in low and
    // the flag set: -1 is wide(~0, true), sixteen bytes of 0xFF.
    for (int i = 0; i < 8; ++i) b.push_back(negative ? 0xFF : 0x00);
    return b;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The hash of a record fed as the state hash feeds the Game, and of bytes fed as they are.
uint64_t fed(const auto& record) {
    // Must start from the same seed as hash_of, or the two results could not be compared.
    Wyhash h = start_wyhash(0);
    StateHashFeed feed(h);
    feed.field("", record);
    return final_wyhash(h);
}
uint64_t hash_of(const Bytes& stream) {
    Wyhash h = start_wyhash(0);
    update_wyhash(h, stream);
    return final_wyhash(h);
}

TEST(StateHash, EachKindOfValueEntersTheStreamInItsEncoding) {
    hashed::Sample s;
    // Shows the sign extension from one byte to sixteen: 0xFE, then fifteen times 0xFF.
    s.small = -2;
    s.word = 0x1234;
    s.flag = true;
    s.present = -1;
    s.colour = hashed::Colour::green;
    s.kind = hashed::Counted{7};
    // The two 99s lie past table_count. A feed that walked the whole array would add them and miss
    // the expected hash.
    s.table = {5, 6, 99, 99};
    s.table_count = 2;
    // Set in descending order on purpose of the comparison: the stream must hold 3 before 35,
    // whatever the order of the calls.
    s.set.set(35);
    s.set.set(3);
    const Bytes stream = join({
        {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1},                                   // the flag
        {0},                                   // the absent optional
        {1}, wide(~uint64_t{0}, true),         // the present one: -1
        wide(1),                               // the enum
        wide(1), wide(7),                      // the union's kind, then its field
        wide(5), wide(6),                      // the live entries only
        wide(3), wide(35),                     // the set's members, ascending
    });
    EXPECT_EQ(fed(s), hash_of(stream));
}

TEST(StateHash, SoundWordsEnterByTheirParts) {
    using sound::Register;
    using sound::Voice;
    sound::SoundQueue q;
    // 0x85 is expected in the stream as level 5, after the opcode 1.
    sound::push_command(q, sound::level_command(0x85));
    // The value 0x33 has no place in the expected stream: a silence gives just 0, 3 and 4. The
    // register write after it gives 0, 1, 3 and 0x9f.
    sound::push_command(q, sound::register_command(Voice::noise, Register::silence, 0x33));
    sound::push_command(q, sound::register_command(Voice::pulse2, Register::high, 0x9f));
    // A level word: the opcode and the level; a silence: opcode, voice and register; a
    // register write also its value.
    const Bytes stream = join({wide(1), wide(5), wide(0), wide(3), wide(4), wide(0), wide(1), wide(3), wide(0x9f)});
    Wyhash h = start_wyhash(0);
    StateHashFeed feed(h);
    feed.field("", q);
    EXPECT_EQ(final_wyhash(h), hash_of(stream));
}

// A session on a small pack after a few steps, with a frame of a few coloured pixels.
struct Hashed {
    std::unique_ptr<game::testing::Session> s;
    // Larger than the 256 x 240 pixels hashed by default, so a case can widen the frame or write
    // past its end and stay inside the buffer.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(560 * 240, 0);
    uint64_t width = 256;

    Hashed() {
        // Three rows of ten columns make 30 cells, indexes 0 to 29. The cases below count on this
        // size.
        pack::Pack pack = game::testing::one_area_pack({
            "..........",
            "...?......",
            "##########",
        });
        // Has to be added before the pack is moved into the session. It takes fate 0, which leaves
        // fate 1 as the unused one that a case below writes.
        pack.areas[0].placements.push_back(game::testing::placement(pack::PlacementKind::walker, 100, 16));
        s = game::testing::start_session(std::move(pack));
        game::spawn_object(*s->game, game::make_object(64, 0, game::Cannon{}));
        game::testing::step(*s, 0, 3);
        pixels[7] = 0x123456;
    }
    // The view is built anew on each call, so a change to pixels or width shows in the next hash.
    uint64_t hash() const { return hash_state(*s->game, s->pack, FrameView{pixels, width}); }
};

TEST(StateHash, WhatChangesTheHashAndWhatDoesNot) {
    struct Case {
        const char* what;
        void (*change)(Hashed&);
        bool changes;
    };
    // The indexes sit close to the limits. Pixel 256 * 239 + 255 is the last of the 256 x 240
    // frame and 256 * 240 + 3 is past it; cell 2 * 10 + 9 = 29 is the last of the map and 30 the
    // first beyond. Both player records count even with one player, while array slots past a live
    // count do not.
    const Case cases[] = {
        {"a pixel of the frame", [](Hashed& h) { h.pixels[256 * 239 + 255] ^= 1; }, true},
        {"the frame's width", [](Hashed& h) { h.width = 257; }, true},
        {"a map cell", [](Hashed& h) { h.s->game->cells[2 * 10 + 9] = 3; }, true},
        {"a cell's mark", [](Hashed& h) { h.s->game->cell_marks[0] = 0x10; }, true},
        {"the score", [](Hashed& h) { h.s->game->score += 100; }, true},
        {"a live object", [](Hashed& h) { h.s->game->objects[0].age++; }, true},
        {"the play generator", [](Hashed& h) { h.s->game->random.state ^= 1; }, true},
        {"a queued sound word", [](Hashed& h) {
             sound::push_command(h.s->game->sound_queue, sound::level_command(3)); }, true},
        {"player two's record with one player", [](Hashed& h) { h.s->game->players[1].x = 5; }, true},
        {"a pixel right of a 256-wide frame", [](Hashed& h) { h.pixels[256 * 240 + 3] = 1; }, false},
        {"a cell beyond rows x columns", [](Hashed& h) { h.s->game->cells[30] = 3; }, false},
        {"a mark beyond rows x columns", [](Hashed& h) { h.s->game->cell_marks[31] = 3; }, false},
        {"an object slot beyond the live count",
         [](Hashed& h) { h.s->game->objects[h.s->game->object_count].age = 9; }, false},
        {"a sound word beyond the queue's count", [](Hashed& h) { h.s->game->sound_queue.words[200] = 7; }, false},
        {"a placement fate beyond the area's placements",
         [](Hashed& h) { h.s->game->area_state.placement_fates[1] = game::PlacementFate::gone; }, false},
        {"a bump beyond the live count", [](Hashed& h) { h.s->game->area_state.bumps[0].countdown = 4; }, false},
    };
    Hashed base;
    const uint64_t before = base.hash();
    // The second session is built from scratch, so this fails if anything that varies between two
    // equal runs, such as an address, gets into the hash.
    EXPECT_EQ(Hashed().hash(), before) << "the same steps give the same hash";
    for (const Case& c : cases) {
        // A fresh session for each case keeps one change from carrying over into the next.
        Hashed h;
        c.change(h);
        if (c.changes) EXPECT_NE(h.hash(), before) << c.what;
        else EXPECT_EQ(h.hash(), before) << c.what;
    }
}

TEST(StateHash, WithoutAFrameOnlyTheStateCounts) {
    Hashed a, b;
    // The two sessions differ in this pixel alone, so equal hashes without a frame show that the
    // pixels were not read.
    b.pixels[0] = 0xFFFFFF;
    EXPECT_EQ(hash_state(*a.s->game, a.s->pack, std::nullopt), hash_state(*b.s->game, b.s->pack, std::nullopt));
    // The same state with its frame must hash differently, which shows that the frame does count
    // when given.
    EXPECT_NE(hash_state(*a.s->game, a.s->pack, std::nullopt), a.hash());
}

TEST(StateHash, TheLineHasSixteenDigits) {
    // Zero shows the padding to sixteen digits; the last case shows that letters come out in lower
    // case.
    EXPECT_EQ(hash_line(0), "0000000000000000\n");
    EXPECT_EQ(hash_line(0x0123456789abcdef), "0123456789abcdef\n");
    EXPECT_EQ(hash_line(0xFEDCBA9876543210), "fedcba9876543210\n");
}

}
}
