#pragma once
// One walk over the game state in declaration order, for the state hash and the tests'
// dumps. Each record lists its members once, beside its declaration:
//
//     template <class V> constexpr void state_fields(V& v, const Camera& r) {
//         v.field("x", r.x);
//         v.field("held", r.held);
//         ...
//     }
//
// and the build fails when a record's walk misses a member, takes one twice or out of
// their order, or names two fields alike (see check_walk below), so that a member
// added without its field cannot silently drop out of the state hash. Besides field():
//   v.field_if(present, name, member)   a member that is part of the state only when
//                                       `present` (a transition's link, for the link kinds)
//   v.record(name, member, extra...)    a record whose walk takes more than the record
//                                       (the area state's takes the placement count)
//   v.left_out(member, "reason")        a member no walk visits, and why: the count of a
//                                       table walked as its live entries, what is derived
//                                       from other members, what is no part of the state
// A table walked as its live entries is a span over the table member: it takes that
// member.
//
// A walker derives from StateVisitor<Walker> and receives the values through a few hooks
// (the value inside an optional, a list or a union comes with an empty name):
//   leaf(name, value)              an integer, enum or bool
//   begin_record(name) / end_record()
//   begin_list(name, size) / begin_item(index) / end_list()
//                                  a fixed array, a live table (its live entries only) or
//                                  a set of small numbers (its members, ascending, as leaves)
//   begin_optional(name, present) / end_optional()
//   begin_union(name, kind) / end_union()
//                                  a tagged union: the kind's number, then its payload
// Every hook but leaf has an empty default. A walker may also overload field() for a
// record type it encodes in its own way (using StateVisitor<W>::field for the rest).
#include "base/member_count.hpp"
#include "game/game.hpp"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace vorlanth::game {

namespace detail {
template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};
template <class T> struct is_array : std::false_type {};
template <class T, size_t N> struct is_array<std::array<T, N>> : std::true_type {};
template <class T> struct is_span : std::false_type {};
template <class T, size_t N> struct is_span<std::span<T, N>> : std::true_type {};
template <class T> struct is_bitset : std::false_type {};
template <size_t N> struct is_bitset<std::bitset<N>> : std::true_type {};
template <class T> struct is_variant : std::false_type {};
template <class... T> struct is_variant<std::variant<T...>> : std::true_type {};
}

// Follows a record's walk on a record of its own: whether each field takes a member that
// lies after the one the field before it took (so no member twice, and the members in
// declaration order), whether the fields have names of their own and whether each member
// left out says why. A table walked as its live entries takes the table member; a field
// of a record nested in another is the nested record's walk's to check.
struct StateWalkCheck {
    const void* last = nullptr;
    size_t taken = 0;
    std::vector<std::string_view> names;
    bool in_order = true;
    bool names_apart = true;
    bool reasons_given = true;

    template <class T>
    constexpr void field(std::string_view name, const T& value) {
        if constexpr (detail::is_span<T>::value) take(name, value.data());
        else take(name, &value);
    }
    template <class T>
    constexpr void field_if(bool, std::string_view name, const T& member) {
        take(name, &member);
    }
    template <class T, class... Extra>
    constexpr void record(std::string_view name, const T& member, const Extra&...) {
        take(name, &member);
    }
    template <class T>
    constexpr void left_out(const T& member, std::string_view reason) {
        if (reason.empty()) reasons_given = false;
        take({}, &member);
    }
    constexpr void take(std::string_view name, const void* member) {
        if (last != nullptr && !(last < member)) in_order = false;
        last = member;
        ++taken;
        if (name.empty()) return;
        for (std::string_view earlier : names)
            if (earlier == name) names_apart = false;
        names.push_back(name);
    }
};

// What following a record's walk found.
struct StateWalkFound {
    size_t taken = 0;           // members taken, as fields or left out
    bool each_once = false;     // in declaration order, under names of their own, with reasons
};

template <class T>
consteval StateWalkFound follow_state_walk() {
    const T record{};
    StateWalkCheck check;
    state_fields(check, record);
    return {check.taken, check.in_order && check.names_apart && check.reasons_given};
}

// Whether a record's walk takes each of its members (a field, or left out with the reason),
// and each once, in declaration order, under names of their own.
template <class T>
inline constexpr bool walks_every_member = follow_state_walk<T>().taken == member_count<T>();
template <class T>
inline constexpr bool walks_each_member_once = follow_state_walk<T>().each_once;

// Fails the build for a record whose walk does not take each of its members once. Every
// walk of a record passes here (StateVisitor below), and so does the Game's (game.cpp).
template <class T>
consteval bool check_walk() {
    static_assert(walks_every_member<T>,
                  "the record's state_fields must take each of its members once, or leave it out with "
                  "the reason: a member without its field drops out of the state hash");
    static_assert(walks_each_member_once<T>,
                  "the record's state_fields must take its members in declaration order, each once, "
                  "under names of their own, and give the reason for each it leaves out");
    return true;
}

template <class Derived>
struct StateVisitor {
    template <class T>
    void field(std::string_view name, const T& value) {
        Derived& d = static_cast<Derived&>(*this);
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            d.leaf(name, value);
        } else if constexpr (detail::is_optional<T>::value) {
            d.begin_optional(name, value.has_value());
            if (value) d.field("", *value);
            d.end_optional();
        } else if constexpr (detail::is_array<T>::value || detail::is_span<T>::value) {
            d.begin_list(name, value.size());
            for (size_t i = 0; i < value.size(); ++i) {
                d.begin_item(i);
                d.field("", value[i]);
            }
            d.end_list();
        } else if constexpr (detail::is_bitset<T>::value) {
            d.begin_list(name, value.count());
            size_t item = 0;
            for (size_t i = 0; i < value.size(); ++i)
                if (value.test(i)) {
                    d.begin_item(item++);
                    d.leaf("", static_cast<uint32_t>(i));
                }
            d.end_list();
        } else if constexpr (detail::is_variant<T>::value) {
            d.begin_union(name, value.index());
            std::visit([&](const auto& alternative) { d.field("", alternative); }, value);
            d.end_union();
        } else {
            d.record(name, value);
        }
    }
    template <class T>
    void field_if(bool present, std::string_view name, const T& member) {
        if (present) static_cast<Derived&>(*this).field(name, member);
    }
    template <class T, class... Extra>
    void record(std::string_view name, const T& value, const Extra&... extra) {
        static_assert(check_walk<T>());
        Derived& d = static_cast<Derived&>(*this);
        d.begin_record(name);
        state_fields(d, value, extra...);
        d.end_record();
    }
    template <class T>
    void left_out(const T&, std::string_view) {}

    void begin_record(std::string_view) {}
    void end_record() {}
    void begin_list(std::string_view, size_t) {}
    void begin_item(size_t) {}
    void end_list() {}
    void begin_optional(std::string_view, bool) {}
    void end_optional() {}
    void begin_union(std::string_view, size_t) {}
    void end_union() {}
};

}
