#pragma once
// Sheets: grayscale and palette PNG members decoded into 8-bit indexed pixels.
#include "base/error.hpp"
#include "pack/members.hpp"
#include "pack/sheet.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorlanth::pack {

// A sheet is at most this many pixels wide and high: far more than any tile, font or
// figure sheet needs (a tile sheet of 4096 x 4096 holds every graphic that a tile can
// name), and a bound on what one member can make the load allocate.
inline constexpr uint32_t max_sheet_side = 16384;

// Why a PNG did not decode into a sheet.
enum class PngFailure : uint8_t {
    none,
    not_indexed,    // decodes, but is neither grayscale nor palette of at most 8 bits
    too_large,      // wider or higher than max_sheet_side; the text says which
    broken,         // libpng refused it; the text says why
    out_of_memory,
};

// Decodes PNG bytes into a sheet: the palette index of each pixel of a palette image, the
// grey level of each pixel of a grayscale image, as stored (no gamma, no transparency, no
// scaling of 1-, 2- or 4-bit values), one byte a pixel. On failure `error_text` holds
// libpng's text for `broken`.
PngFailure decode_png_sheet(std::span<const uint8_t> png, Sheet& out, std::string& error_text);

// Reads a member (its name already held to the plain-name rule) as a sheet.
Result<Sheet> load_sheet(const PackSource& source, std::string_view name);

}
