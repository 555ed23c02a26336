#pragma once
// The names of a pack's members that the program gives itself, in one table: the loader
// opens pack.zon by its name, and the importer writes each member it makes under its name
// here and under no other (import/output.hpp takes a member of this table or an area file).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlanth::pack {

// The members an import writes but its area files, in the order it writes them. pack.zon,
// which every pack has, names the others.
enum class Member : uint8_t { params, tiles, looks, figures, texts, font, sound, pack };

inline constexpr std::array<std::string_view, 8> member_names{
    "params.zon", "tiles.png", "looks.zon", "figures.png", "texts.zon", "font.png", "sound.zon", "pack.zon"};

constexpr std::string_view member_name(Member member) { return member_names[static_cast<size_t>(member)]; }

// The name of an imported pack's area file `index`: "area-<index>.zon".
std::string area_member_name(size_t index);

}
