// The tie between a record's members and its zon_fields list: the members of records of
// every value type are counted, and a list with fewer or more fields than the record has
// members, or one that takes a member twice, out of order or names two fields alike, is told
// apart from a whole one. The readers and the writer refuse to build for such a record, so
// these are checked while this file compiles.
#include "zon/schema.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlanth::zon {
namespace {

enum class Shade : uint8_t { light, dark };

struct Inner {
    uint8_t a = 0;
};
template <class V>
constexpr void zon_fields(V& v, Inner& r) {
    v.field("a", r.a);
}

// A member of each value type, nested records and optionals of records among them.
struct Every {
    bool flag = false;
    uint8_t small = 0;
    uint16_t middle = 0;
    uint32_t code = 0;
    int64_t wide = 0;
    std::optional<uint8_t> maybe;
    std::optional<Inner> maybe_inner;
    std::string text;
    std::vector<Inner> list;
    std::array<Inner, 3> fixed{};
    Shade shade = Shade::light;
    Inner inner;
    std::vector<std::vector<uint8_t>> lists;
    std::optional<std::string> maybe_text;
};
template <class V>
constexpr void zon_fields(V& v, Every& r) {
    v.field("flag", r.flag);
    v.field("small", r.small);
    v.field("middle", r.middle);
    v.field("code", r.code, u21);
    v.field("wide", r.wide);
    v.field("maybe", r.maybe);
    v.field("maybe_inner", r.maybe_inner);
    v.field("text", r.text);
    v.field("list", r.list);
    v.field("fixed", r.fixed);
    v.field("shade", r.shade);
    v.required("inner", r.inner);
    v.field("lists", r.lists);
    v.field("maybe_text", r.maybe_text);
}

// `b` was added to the record and not to its list.
struct Missing {
    uint8_t a = 0;
    std::optional<uint8_t> b;
};
template <class V>
constexpr void zon_fields(V& v, Missing& r) {
    v.field("a", r.a);
}

// `a` is listed twice, under a second name.
struct Twice {
    uint8_t a = 0;
};
template <class V>
constexpr void zon_fields(V& v, Twice& r) {
    v.field("a", r.a);
    v.field("b", r.a);
}

// A member kept beside the file's values, said so.
struct Kept {
    uint8_t a = 0;
    std::vector<uint16_t> decoded;
    static constexpr size_t zon_unlisted_members = 1;
};
template <class V>
constexpr void zon_fields(V& v, Kept& r) {
    v.field("a", r.a);
}

// An array member listed as a field per element, said so; then a member added to it.
struct PerElement {
    std::array<std::optional<Inner>, 3> slots;
    static constexpr size_t zon_extra_fields = 2;
};
template <class V>
constexpr void zon_fields(V& v, PerElement& r) {
    v.field("first", r.slots[0]);
    v.field("second", r.slots[1]);
    v.field("third", r.slots[2]);
}
struct PerElementAndMore {
    std::array<std::optional<Inner>, 3> slots;
    bool more = false;
    static constexpr size_t zon_extra_fields = 2;
};
template <class V>
constexpr void zon_fields(V& v, PerElementAndMore& r) {
    v.field("first", r.slots[0]);
    v.field("second", r.slots[1]);
    v.field("third", r.slots[2]);
}

// `long_balls` taken as `balls` a second time: as many fields as members, and one unread.
struct NamedTwice {
    uint32_t balls = 0;
    uint32_t long_balls = 0;
};
template <class V>
constexpr void zon_fields(V& v, NamedTwice& r) {
    v.required("balls", r.balls);
    v.required("long_balls", r.balls);
}

// Each member once, but not in their order.
struct Swapped {
    uint8_t a = 0;
    uint8_t b = 0;
};
template <class V>
constexpr void zon_fields(V& v, Swapped& r) {
    v.field("b", r.b);
    v.field("a", r.a);
}

// Each member once, in order, two of them under one name.
struct OneName {
    uint8_t a = 0;
    uint8_t b = 0;
};
template <class V>
constexpr void zon_fields(V& v, OneName& r) {
    v.field("a", r.a);
    v.field("a", r.b);
}

static_assert(member_count<Every>() == 14);
static_assert(lists_every_member<Every>);
static_assert(lists_every_member<Inner>);
static_assert(!lists_every_member<Missing>);
static_assert(!lists_every_member<Twice>);
static_assert(lists_every_member<Kept>);
static_assert(lists_every_member<PerElement>);
static_assert(!lists_every_member<PerElementAndMore>);

static_assert(lists_each_member_once<Every>());
static_assert(lists_each_member_once<Kept>());
static_assert(lists_each_member_once<PerElement>());
static_assert(lists_every_member<NamedTwice>);  // the count alone lets these through
static_assert(lists_every_member<Swapped>);
static_assert(lists_every_member<OneName>);
static_assert(!lists_each_member_once<NamedTwice>());
static_assert(!lists_each_member_once<Swapped>());
static_assert(!lists_each_member_once<OneName>());

TEST(RecordFields, TheCountIsTheListsAndTheMembers) {
    EXPECT_EQ(field_count<Every>(), 14u);
    EXPECT_EQ(field_count<Kept>(), 1u);
    EXPECT_EQ(field_count<PerElement>(), 3u);
}

}
}
