#pragma once
// How a record type describes itself to the ZON reader, the ZON writer and every other
// walk over its fields (the parameter checker, the state hash, field reports).
//
// A record is a plain struct whose members hold their defaults:
//
//     struct Tile {
//         uint16_t graphic = 0;
//         TileKind kind = TileKind::empty;
//         std::optional<uint8_t> palette;
//         uint32_t code = 0;
//         Fraction share{};
//     };
//
// and one free function, found by argument-dependent lookup, lists its fields once, in
// declaration order. It lists every member once: the build fails when the number of fields
// it lists is not the number of the record's members, when it takes one member twice or
// the members out of their order, or when two fields have one name (see field_count
// below). So a member added without its field cannot silently keep its default in every
// file read, and `v.required("long_balls", r.balls)` beside `v.required("balls", r.balls)`
// does not build. A record that keeps members beside the file's values, or lists an array
// member as a field per element, says how many with `static constexpr size_t
// zon_unlisted_members` (members that are no field) or `zon_extra_fields` (fields beyond
// one per member). (scripts/check-source checks that each field takes the member of its
// own name.)
//
//     template <class V> constexpr void zon_fields(V& v, Tile& r) {
//         v.field("graphic", r.graphic);          // optional in the file: the member's value is the default
//         v.field("kind", r.kind);
//         v.field("palette", r.palette);
//         v.field("code", r.code, zon::u21);      // an integer width other than the C++ type's
//         v.required("share", r.share);           // no default: must be written
//     }
//
// A walker that only reads a record (the writer, the checker) calls zon_fields with a
// const_cast reference; it never changes the record.
//
// Value types and the C++ types that stand for them:
//   bool                      bool
//   u8, u16, u32, i64         uint8_t, uint16_t, uint32_t, int64_t
//   u7, u21                   uint8_t / uint32_t with the tag zon::u7 / zon::u21
//   ?T                        std::optional<T>
//   string                    std::string (also read from a list of u8)
//   list of T                 std::vector<T>
//   N values of T             std::array<T, N>
//   enum                      an enum class with consecutive values from 0 and
//                             zon_literals(E) returning its literal names in order
//   record                    a struct with zon_fields
//   tuple                     a struct with zon_fields and `static constexpr bool zon_tuple = true;`
//                             (fields by position; the names serve walks and messages)
//   anything else             a type with its own zon_read / zon_write hooks (see read.hpp)
#include "base/member_count.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorlanth::zon {

// The types a type's own hooks take (read.hpp and write.hpp define them), so that a header
// can declare hooks without the reader and the writer:
//     Status zon_read(zon::Reader& r, zon::NodeIndex n, RegisterWrite& out);
//     void zon_write(zon::Writer& w, const RegisterWrite& value);
struct Reader;
struct TextReader;
struct Writer;
using NodeIndex = uint32_t;

// An integer width other than the one the C++ type implies.
struct IntWidth {
    std::string_view name;  // "u7", "u21", ...
    int64_t min;
    int64_t max;
};
inline constexpr IntWidth u7{"u7", 0, 127};
inline constexpr IntWidth u21{"u21", 0, 2097151};

template <class T>
constexpr IntWidth natural_width() {
    if constexpr (std::is_same_v<T, uint8_t>) return {"u8", 0, 255};
    else if constexpr (std::is_same_v<T, uint16_t>) return {"u16", 0, 65535};
    else if constexpr (std::is_same_v<T, uint32_t>) return {"u32", 0, 4294967295};
    else if constexpr (std::is_same_v<T, int64_t>) return {"i64", INT64_MIN, INT64_MAX};
    else return {"", 0, 0};
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class T>
struct is_array : std::false_type {};
template <class T, std::size_t N>
struct is_array<std::array<T, N>> : std::true_type {};

template <class T>
concept Integer = std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> ||
                  std::is_same_v<T, uint32_t> || std::is_same_v<T, int64_t>;

template <class E>
concept Enum = std::is_enum_v<E> && requires(E e) {
    { zon_literals(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

template <class T>
concept Tuple = requires { requires T::zon_tuple; };

// A visitor that only collects the field names of a record in declaration order.
struct NameCollector {
    std::vector<std::string_view> names;
    template <class T>
    void field(std::string_view name, T&, IntWidth = {}) { names.push_back(name); }
    template <class T>
    void required(std::string_view name, T&, IntWidth = {}) { names.push_back(name); }
};

template <class T>
concept Record = !Enum<T> && requires(T& r, NameCollector& v) { zon_fields(v, r); };

// Counts the fields of a record's zon_fields description.
struct FieldCounter {
    size_t count = 0;
    template <class M>
    constexpr void field(std::string_view, M&, IntWidth = {}) {
        ++count;
    }
    template <class M>
    constexpr void required(std::string_view, M&, IntWidth = {}) {
        ++count;
    }
};

// The number of fields that a record's zon_fields lists.
template <Record T>
consteval size_t listed_field_count() {
    FieldCounter c;
    T value{};
    zon_fields(c, value);
    return c.count;
}

// The counts a record declares beside its members and fields: 0 when it declares none.
template <class T>
consteval size_t unlisted_members() {
    if constexpr (requires { T::zon_unlisted_members; }) return T::zon_unlisted_members;
    else return 0;
}
template <class T>
consteval size_t extra_fields() {
    if constexpr (requires { T::zon_extra_fields; }) return T::zon_extra_fields;
    else return 0;
}

// Whether a record's zon_fields lists a field for each of its members (less those it keeps
// beside the file's values, plus the fields it lists beyond one per member).
template <Record T>
inline constexpr bool lists_every_member =
    listed_field_count<T>() + unlisted_members<T>() == member_count<T>() + extra_fields<T>();

// Follows a record's zon_fields list: whether each field takes a member that lies after the
// one the field before it took (so no member twice, and the members in declaration order;
// the elements of an array member in their order), and whether each has a name of its own.
struct FieldOrder {
    const void* last = nullptr;
    std::vector<std::string_view> names;
    bool in_order = true;
    bool names_apart = true;

    template <class M>
    constexpr void field(std::string_view name, M& member, IntWidth = {}) {
        take(name, &member);
    }
    template <class M>
    constexpr void required(std::string_view name, M& member, IntWidth = {}) {
        take(name, &member);
    }
    constexpr void take(std::string_view name, const void* member) {
        if (last != nullptr && !(last < member)) in_order = false;
        last = member;
        for (std::string_view earlier : names)
            if (earlier == name) names_apart = false;
        names.push_back(name);
    }
};

// Whether a record's zon_fields takes its members in declaration order, each once, under
// names of their own.
template <Record T>
consteval bool lists_each_member_once() {
    FieldOrder order;
    T value{};
    zon_fields(order, value);
    return order.in_order && order.names_apart;
}

// The number of fields of a record type. The readers and the writer take it for every record
// they meet, so a record whose list misses a member, has one too many, takes one twice or
// out of its order, or names two alike does not build.
template <Record T>
constexpr size_t field_count() {
    static_assert(lists_every_member<T>,
                  "the record's zon_fields must list each of its members once: a member without its "
                  "field would keep its default in every file read and never be written");
    static_assert(lists_each_member_once<T>(),
                  "the record's zon_fields must take its members in declaration order, each once, "
                  "under names of their own: a member taken twice leaves another unread");
    return listed_field_count<T>();
}

// The literal names of enum type E in declaration order.
template <Enum E>
std::span<const std::string_view> literal_names() {
    return zon_literals(E{});
}

// The position of `name` among `names` (an enum's literals, a union's members); none when
// it is not one of them.
inline std::optional<size_t> name_index(std::span<const std::string_view> names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    return std::nullopt;
}

}
