#pragma once
// The range check of a loaded params.zon: every count at most 65,536, every distance within
// 1,048,576 pixels either way, and every fraction exact in 16.16 fixed point and within
// 1,048,576 whole units either way. The engine turns fractions into 16.16 without a failure
// path because of it.
//
// The walk is driven by the records' zon_fields descriptions: it visits every field in
// declaration order, every list item from index 0, and tests each value by its type alone
// (u32 count, i64 distance, Fraction). The first value out of its limits ends the walk with
// BadParams and a problem that names it by its dotted path, e.g.
//     player.jump_bands[2].held_gravity: 7/3 cannot be held exactly
//
// The pack loader does not call this directly: it calls check_params_member
// (pack/params_rules.hpp), which runs this check and then the structural rules. Without
// memory for a message, std::bad_alloc goes up to the load, which gives OutOfMemory and
// keeps no problem (base/out_of_memory.hpp).
#include "base/error.hpp"
#include "base/problem.hpp"
#include "base/shapes.hpp"
#include "params/params.hpp"
#include "zon/schema.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace vorlanth::params {

// Keeps the message made of the pieces, one after another, in `problem` (an earlier
// problem stays) and gives BadParams.
Status refuse(Problem& problem, std::initializer_list<std::string_view> pieces);

// The dotted path of the value being visited: ".player.jump_bands[2].held_gravity".
inline constexpr uint64_t path_capacity = 256;
struct ParamsPath {
    uint64_t length = 0;  // bytes of `text` in use, 0 to path_capacity
    std::array<char, path_capacity> text{};
};

// Append "." and the field's name, or "[index]". Each returns the length before the
// append, for truncate_path. A segment that does not fit whole leaves the length as it was.
uint64_t append_path_field(ParamsPath& path, std::string_view name);
uint64_t append_path_index(ParamsPath& path, uint64_t index);
void truncate_path(ParamsPath& path, uint64_t length);
// The path as messages print it: without its leading ".".
std::string_view print_path(const ParamsPath& path);

// The limits.
inline constexpr uint32_t count_bound = 65536;
inline constexpr uint64_t distance_bound = uint64_t{1} << 20;
inline constexpr int64_t fraction_n_min = -(int64_t{1} << 47);
inline constexpr int64_t fraction_n_max = (int64_t{1} << 47) - 1;
inline constexpr uint64_t fixed_bound = uint64_t{1} << 36;  // 16.16 value of 1,048,576 units

// The three value checks. Each passes, or keeps the problem "<path>: <value> <what>" and
// returns BadParams.
Status check_count(uint32_t value, const ParamsPath& path, Problem& problem);
Status check_distance(int64_t value, const ParamsPath& path, Problem& problem);
Status check_fraction(int64_t n, int64_t d, const ParamsPath& path, Problem& problem);

namespace check_detail {

// The kinds of value that are visited and never tested: flags, bytes, enumerations (enemy
// kinds), optional values (the despawn sides) and byte strings. Any other kind the walk does
// not know is a compile error, so that no value slips through untested.
template <class T>
inline constexpr bool untested = std::is_same_v<T, bool> || std::is_same_v<T, uint8_t> ||
                                 std::is_enum_v<T> || zon::is_optional<T>::value ||
                                 std::is_same_v<T, std::string>;

template <class T>
inline constexpr bool unknown_kind = false;

struct Walk {
    ParamsPath& path;
    Problem& problem;
    Status status{};

    template <class T>
    void field(std::string_view name, T& value, zon::IntWidth = {}) {
        visit_field(name, value);
    }
    template <class T>
    void required(std::string_view name, T& value, zon::IntWidth = {}) {
        visit_field(name, value);
    }

    template <class T>
    void visit_field(std::string_view name, const T& value) {
        if (!status) return;
        const uint64_t kept = append_path_field(path, name);
        visit_value(value);
        // After a failure the path stays as it was, naming the failed value.
        if (status) truncate_path(path, kept);
    }

    template <class T>
    void visit_value(const T& value) {
        if constexpr (std::is_same_v<T, uint32_t>) {
            status = check_count(value, path, problem);
        } else if constexpr (std::is_same_v<T, int64_t>) {
            status = check_distance(value, path, problem);
        } else if constexpr (std::is_same_v<T, Fraction>) {
            status = check_fraction(value.n, value.d, path, problem);
        } else if constexpr (untested<T>) {
            // visited, never tested
        } else if constexpr (zon::is_vector<T>::value || zon::is_array<T>::value) {
            for (size_t i = 0; i < value.size(); ++i) {
                const uint64_t kept = append_path_index(path, i);
                visit_value(value[i]);
                if (!status) return;
                truncate_path(path, kept);
            }
        } else if constexpr (zon::Record<T>) {
            zon_fields(*this, const_cast<T&>(value));
        } else {
            static_assert(unknown_kind<T>, "a value kind the parameter check does not know");
        }
    }
};

}

// Holds every value of the record to its limits, the 22 sections in declaration order.
// Success: every value passed, the path is back at its length on entry, nothing was kept.
// BadParams: the first failing value's message is the problem (no line end).
Status check_params(const Params& params, ParamsPath& path, Problem& problem);

// Walks every field of the record (any record with zon_fields) as check_params does.
// Success leaves the path at its length on entry; on BadParams the message is the problem
// and the path names the failed value.
template <zon::Record T>
Status check_record(const T& record, ParamsPath& path, Problem& problem) {
    const uint64_t entry = path.length;
    check_detail::Walk walk{path, problem};
    walk.visit_value(record);
    if (!walk.status) return walk.status;
    truncate_path(path, entry);
    return {};
}

}
