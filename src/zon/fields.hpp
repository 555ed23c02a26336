#pragma once
// What both readers of a record (the tree reader in read.hpp and the quick text reader in
// text_read.hpp) know of its fields beyond its description (schema.hpp): which of them a
// record's entries gave, and whether a type reads itself by a hook instead.
#include "base/error.hpp"
#include "zon/schema.hpp"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlanth::zon {

// A type with reading rules of its own (see read.hpp).
template <class T>
concept HasReadHook = requires(Reader& r, NodeIndex n, T& v) {
    { zon_read(r, n, v) } -> std::same_as<Status>;
};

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
