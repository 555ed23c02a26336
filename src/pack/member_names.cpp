/*
 * Builds the name of an area file from its index, without padding: 12 gives "area-12.zon".
 */
#include "pack/member_names.hpp"

#include <string>

namespace vorlanth::pack {

namespace {

constexpr std::string_view area_prefix = "area-";
constexpr std::string_view area_suffix = ".zon";

}

std::string area_member_name(size_t index) {
    return std::string(area_prefix) + std::to_string(index) + std::string(area_suffix);
}

}
