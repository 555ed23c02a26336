#pragma once
// What both readers of a record (the tree reader in read.hpp and the quick text reader in
// text_read.hpp) know of its fields: how many its zon_fields description lists, which of
// them a record's entries gave, and whether a type reads itself by a hook instead.
#include "base/error.hpp"
#include "zon/schema.hpp"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vorlanth::zon {

// A type with reading rules of its own (see read.hpp).
template <class T>
concept HasReadHook = requires(Reader& r, NodeIndex n, T& v) {
    { zon_read(r, n, v) } -> std::same_as<Status>;
};

// Counts the fields of a record's zon_fields description.
struct FieldCounter {
    size_t count = 0;
    template <class M>
    void field(std::string_view, M&, IntWidth = {}) {
        ++count;
    }
    template <class M>
    void required(std::string_view, M&, IntWidth = {}) {
        ++count;
    }
};

// The number of fields of a record type, counted once.
template <class T>
size_t field_count() {
    static const size_t count = [] {
        FieldCounter c;
        T value{};
        zon_fields(c, value);
        return c.count;
    }();
    return count;
}

// Which fields of a record its entries gave: a bit each.
struct FieldsPresent {
    std::array<uint64_t, 4> few{};   // records have a few fields; the rest in `many`
    std::vector<bool> many;
    explicit FieldsPresent(size_t count) {
        if (count > 64 * few.size()) many.resize(count);
    }
    bool operator[](size_t i) const { return many.empty() ? (few[i / 64] >> (i % 64)) & 1 : static_cast<bool>(many[i]); }
    void set(size_t i) {
        if (many.empty()) few[i / 64] |= uint64_t{1} << (i % 64);
        else many[i] = true;
    }
};

}
