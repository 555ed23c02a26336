#include "pack/member_names.hpp"

#include <algorithm>

namespace vorlanth::pack {

namespace {

constexpr std::string_view area_prefix = "area-";
constexpr std::string_view area_suffix = ".zon";

}

std::string area_member_name(size_t index) {
    return std::string(area_prefix) + std::to_string(index) + std::string(area_suffix);
}

bool is_area_member_name(std::string_view name) {
    if (!name.starts_with(area_prefix) || !name.ends_with(area_suffix)) return false;
    const std::string_view number = name.substr(area_prefix.size(), name.size() - area_prefix.size() - area_suffix.size());
    return !number.empty() && std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; });
}

}
