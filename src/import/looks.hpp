#pragma once
// The figure half of an imported pack: every figure of the image drawn onto one figure
// sheet in a fixed order (which alone decides each picture's number and place), the
// Looks record that names those pictures, figures.png, and the text of looks.zon.
#include "base/error.hpp"
#include "import/figures.hpp"
#include "import/rom.hpp"
#include "pack/looks.hpp"
#include "zon/write.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlanth::import {

// The player pose tables: eight byte offsets into the player layout table each (jump,
// swim, stand, skid, walk, climb, then crouch and throw for the big form).
inline constexpr size_t big_player_poses = 28183;
inline constexpr size_t small_player_poses = 28191;

// The record and the figure sheet as a PNG, 256 pixels wide.
struct FigureLooks {
    pack::Looks looks;
    std::vector<uint8_t> figures_png;
};

// Draws every figure of the image. CannotImport when a consistency test of the image's
// tables fails or a table value lies outside its bounds, or when the PNG cannot be made;
// OutOfMemory when libpng finds no memory.
Result<FigureLooks> build_figure_looks(RomBytes rom);

// The points of popup n (byte 1223 + n): none for a zero byte, else the low nibble as the
// digit at the position the high nibble counts from the millions (0) to the ones (6).
// CannotImport for a high nibble above 6.
Result<std::optional<uint32_t>> read_optional_points_value(RomBytes rom, size_t n);

// Appends the text of a Looks record from its ".{" to its "}" with no line feed after it,
// every field that holds its default (nested groups whose poses are all absent too) left
// out.
Status write_looks_zon(zon::Writer& w, const pack::Looks& looks);

// The whole looks.zon: write_looks_zon and one line feed.
Result<std::string> write_looks_text(const pack::Looks& looks);

}
