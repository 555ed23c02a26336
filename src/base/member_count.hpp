#pragma once
// The number of members of a plain struct (an aggregate without base classes), for the
// checks that a record's list of fields takes each of its members: the ZON description
// (zon/schema.hpp) and the walk over the game state (game/visit.hpp).
#include <cstddef>
#include <optional>
#include <type_traits>

namespace vorlanth {

namespace detail {
template <class T>
struct is_std_optional : std::false_type {};
template <class T>
struct is_std_optional<std::optional<T>> : std::true_type {};
}

// Stands for any one member in a trial initialisation of a record. An optional member takes
// it by its own converting constructor; converting to the optional as well would make that
// ambiguous, so the conversion leaves optionals out.
struct AnyMember {
    template <class M>
        requires(!detail::is_std_optional<M>::value)
    operator M() const;
};

// The number of members of a record: the most values `T{...}` takes.
template <class T, class... Given>
consteval size_t member_count() {
    if constexpr (requires { T{Given{}..., AnyMember{}}; }) return member_count<T, Given..., AnyMember>();
    else return sizeof...(Given);
}

}
