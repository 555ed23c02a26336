#pragma once
// Test helpers over the zon_fields descriptions of Params: a record with every value set,
// and the list of every tested value with its dotted path, built apart from the checker's
// own path code.
#include "params/params.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace vorlanth::params::testing {

// Sets every count to 1, every distance to 1, every fraction to 1/1, every byte to 1, every
// step cycle to one step of 1, and every list to `items` items (lists of lists too).
struct Filler {
    size_t items = 2;

    template <class T>
    void field(std::string_view, T& value, zon::IntWidth = {}) { fill(value); }
    template <class T>
    void required(std::string_view, T& value, zon::IntWidth = {}) { fill(value); }

    template <class T>
    void fill(T& value) {
        if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, int64_t> ||
                      std::is_same_v<T, uint8_t>) {
            value = 1;
        } else if constexpr (std::is_same_v<T, Fraction>) {
            value = {1, 1};
        } else if constexpr (std::is_same_v<T, bool> || std::is_enum_v<T> ||
                             zon::is_optional<T>::value) {
            value = T{};
        } else if constexpr (std::is_same_v<T, std::string>) {
            value = std::string(1, '\x01');
        } else if constexpr (zon::is_vector<T>::value) {
            value.resize(items);
            for (auto& item : value) fill(item);
        } else {
            zon_fields(*this, value);
        }
    }
};

inline Params filled_params(size_t items = 2) {
    Params p;
    Filler f{items};
    f.fill(p);
    return p;
}

enum class LeafKind { count, distance, fraction };

struct Leaf {
    std::string path;  // dotted, without a leading "."
    LeafKind kind;
    void* value;
    bool in_list;  // below a list item
};

// Every count, distance and fraction of a record, in declaration order, with its path.
struct LeafCollector {
    std::vector<Leaf> leaves;
    std::string path;
    int list_depth = 0;

    template <class T>
    void field(std::string_view name, T& value, zon::IntWidth = {}) { at(name, value); }
    template <class T>
    void required(std::string_view name, T& value, zon::IntWidth = {}) { at(name, value); }

    template <class T>
    void at(std::string_view name, T& value) {
        const size_t kept = path.size();
        path += path.empty() ? "" : ".";
        path += name;
        visit(value);
        path.resize(kept);
    }

    template <class T>
    void visit(T& value) {
        if constexpr (std::is_same_v<T, uint32_t>) {
            leaves.push_back({path, LeafKind::count, &value, list_depth > 0});
        } else if constexpr (std::is_same_v<T, int64_t>) {
            leaves.push_back({path, LeafKind::distance, &value, list_depth > 0});
        } else if constexpr (std::is_same_v<T, Fraction>) {
            leaves.push_back({path, LeafKind::fraction, &value, list_depth > 0});
        } else if constexpr (zon::is_vector<T>::value) {
            ++list_depth;
            for (size_t i = 0; i < value.size(); ++i) {
                const size_t kept = path.size();
                path += "[" + std::to_string(i) + "]";
                visit(value[i]);
                path.resize(kept);
            }
            --list_depth;
        } else if constexpr (zon::Record<T>) {
            zon_fields(*this, value);
        }
    }
};

inline std::vector<Leaf> leaves_of(Params& p) {
    LeafCollector c;
    zon_fields(c, p);
    return std::move(c.leaves);
}

}
