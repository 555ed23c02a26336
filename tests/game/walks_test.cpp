// The tie between a record's members and its state walk: a walk that takes each member once
// (a field, a field part of the state only sometimes, a live table, or a member left out
// with its reason) is told apart from one that misses a member, takes one twice, out of
// order or under another field's name, or leaves one out without saying why. Every walk
// of the game state refuses to build for such a record, so these are checked while this
// file compiles.
#include "game/state_dump.hpp"
#include "game/visit.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

namespace vorlanth::game {
namespace {

using testing::dump_state;

struct Inner {
    uint8_t n = 0;
};
template <class V>
constexpr void state_fields(V& v, const Inner& r) {
    v.field("n", r.n);
}
struct Nothing {};
template <class V>
constexpr void state_fields(V&, const Nothing&) {}

// A member of every kind a walk takes.
struct Whole {
    int64_t x = 0;
    bool flag = false;
    std::optional<uint32_t> clock;
    Inner inner;
    std::variant<Inner, Nothing> kind;
    std::array<uint16_t, 4> table{};
    uint16_t table_count = 0;
    std::bitset<40> set;
    uint8_t link = 0;
    uint16_t derived = 0;
};
template <class V>
constexpr void state_fields(V& v, const Whole& r) {
    v.field("x", r.x);
    v.field("flag", r.flag);
    v.field("clock", r.clock);
    v.field("inner", r.inner);
    v.field("kind", r.kind);
    v.field("table", std::span<const uint16_t>(r.table.data(), r.table_count));
    v.left_out(r.table_count, "the number of entries walked");
    v.field("set", r.set);
    v.field_if(r.flag, "link", r.link);
    v.left_out(r.derived, "derived from the table");
}

// `b` was added to the record and not to its walk.
struct Missing {
    uint8_t a = 0;
    std::optional<uint8_t> b;
};
template <class V>
constexpr void state_fields(V& v, const Missing& r) {
    v.field("a", r.a);
}

// `b` is walked only when `a` is set, by a branch the walk's check cannot see into.
struct Hidden {
    bool a = false;
    uint8_t b = 0;
};
template <class V>
constexpr void state_fields(V& v, const Hidden& r) {
    v.field("a", r.a);
    if (r.a) v.field("b", r.b);
}

// `long_balls` taken as `balls` a second time: as many fields as members, and one unwalked.
struct NamedTwice {
    uint32_t balls = 0;
    uint32_t long_balls = 0;
};
template <class V>
constexpr void state_fields(V& v, const NamedTwice& r) {
    v.field("balls", r.balls);
    v.field("long_balls", r.balls);
}

// Each member once, but not in their order.
struct Swapped {
    uint8_t a = 0;
    uint8_t b = 0;
};
template <class V>
constexpr void state_fields(V& v, const Swapped& r) {
    v.field("b", r.b);
    v.field("a", r.a);
}

// Each member once, in order, two of them under one name.
struct OneName {
    uint8_t a = 0;
    uint8_t b = 0;
};
template <class V>
constexpr void state_fields(V& v, const OneName& r) {
    v.field("a", r.a);
    v.field("a", r.b);
}

// A member left out without the reason.
struct NoReason {
    uint8_t a = 0;
    uint8_t count = 0;
};
template <class V>
constexpr void state_fields(V& v, const NoReason& r) {
    v.field("a", r.a);
    v.left_out(r.count, "");
}

static_assert(walks_every_member<Whole> && walks_each_member_once<Whole>);
static_assert(walks_every_member<Inner> && walks_each_member_once<Inner>);
static_assert(!walks_every_member<Missing>);
static_assert(!walks_every_member<Hidden>);
static_assert(walks_every_member<NamedTwice>);  // the count alone lets these through
static_assert(walks_every_member<Swapped>);
static_assert(walks_every_member<OneName>);
static_assert(walks_every_member<NoReason>);
static_assert(!walks_each_member_once<NamedTwice>);
static_assert(!walks_each_member_once<Swapped>);
static_assert(!walks_each_member_once<OneName>);
static_assert(!walks_each_member_once<NoReason>);

// The records of the game state, top down; every walk of them checks each in any case.
static_assert(check_walk<Game>() && check_walk<AreaState>() && check_walk<Player>() && check_walk<Object>() &&
              check_walk<Camera>() && check_walk<sound::Sequencer>() && check_walk<sound::SoundQueue>());

// What the walk hands a walker: a field part of the state only sometimes comes only then,
// a member left out never.
TEST(StateWalk, AFieldPartOfTheStateOnlySometimesAndOneLeftOut) {
    Whole w;
    w.table_count = 1;
    w.table[0] = 7;
    w.derived = 9;
    EXPECT_EQ(dump_state(w), "x = 0\nflag = false\nclock = none\ninner.n = 0\nkind = 0\nkind.n = 0\n"
                             "table[0] = 7\n");
    w.flag = true;
    w.link = 3;
    EXPECT_EQ(dump_state(w), "x = 0\nflag = true\nclock = none\ninner.n = 0\nkind = 0\nkind.n = 0\n"
                             "table[0] = 7\nlink = 3\n");
}

}
}
