#pragma once
// Tile graphics and figure pictures turned into their colours, kept from one frame to the
// next: the play view draws mostly the same graphics in the same palettes every frame, and
// working out the colour of each pixel costs more than copying the rows. An entry is used
// only while the sheet values and the colours it was made from are what they were, checked
// once per generation (one frame), so the memo never changes what is drawn.
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

namespace vorlanth::draw {

// The kind of a 16-pixel graphic row: all transparent, all drawn, or neither.
enum class RowKind : uint8_t { transparent, opaque, mixed };

// The most colours of a palette an entry keeps to check against: a graphic whose largest
// value reaches past them (and past its palette's end) is drawn the ordinary way.
inline constexpr uint32_t memo_colours = 64;

// One tile graphic in one palette's colours.
struct ExpandedTile {
    // Found by graphic and palette; `checked` is the generation in which it was last
    // checked against its sources (0: the entry is empty).
    uint32_t graphic = 0;
    uint64_t palette = 0;
    uint64_t checked = 0;
    // Made from: `rows` rows of 16 sheet values, a palette of `colour_count` colours and
    // its first `kept` colours (1 + the largest value, at most `colour_count`).
    uint64_t rows = 0;
    uint64_t colour_count = 0;
    uint32_t kept = 0;
    std::array<uint8_t, 256> values;
    std::array<uint32_t, memo_colours> kept_colours;
    // Draws: the kind of each row, and per pixel of a row that is not transparent its
    // colour, and for a mixed row a mask of all ones where it is drawn (colour and mask 0
    // where the cover shows).
    std::array<RowKind, 16> kinds;
    alignas(16) std::array<uint32_t, 256> colours;
    alignas(16) std::array<uint32_t, 256> masks;
};

// The largest picture kept, in pixels.
inline constexpr uint64_t memo_picture_pixels = 512;

// One figure picture in its colours, mirrored or not: rows [0, glow_rows) in the glow
// colours, the rest in the base colours.
struct ExpandedPicture {
    // Found by where its values lie on the sheet, its size, its mirroring and where its
    // colours lie; `checked` as for a tile.
    const uint8_t* first = nullptr;
    uint64_t width = 0;
    uint64_t rows = 0;
    bool mirror = false;
    uint64_t glow_rows = 0;
    const uint32_t* glow_place = nullptr;
    uint64_t glow_count = 0;
    const uint32_t* base_place = nullptr;
    uint64_t base_count = 0;
    uint64_t checked = 0;
    // Made from: the values, row after row as on the sheet, and the first colours of each
    // palette up to 1 + the largest value.
    uint32_t glow_kept = 0, base_kept = 0;
    std::array<uint8_t, memo_picture_pixels> values;
    std::array<uint32_t, memo_colours> glow_colours, base_colours;
    // Draws, row after row as on the frame (mirrored when it is): as for a tile.
    std::array<RowKind, memo_picture_pixels> kinds;
    alignas(16) std::array<uint32_t, memo_picture_pixels> colours;
    alignas(16) std::array<uint32_t, memo_picture_pixels> masks;
};

struct DrawMemo {
    static constexpr uint32_t tile_sets = 16, tile_ways = 4;
    static constexpr uint32_t picture_sets = 8, picture_ways = 4;
    uint64_t generation = 0;
    // Graphic g in palette p lies in set (g + 5 p) mod tile_sets, in any of its ways.
    std::array<ExpandedTile, tile_sets * tile_ways> tiles;
    std::array<ExpandedPicture, picture_sets * picture_ways> pictures;
};

// Four pixels at a time (the compiler's vector type: one SSE register on x86-64).
using Pixels4 = uint32_t __attribute__((vector_size(16)));

// dst = (dst & ~mask) | colour for `count` pixels: the drawn pixels of an expanded row.
inline void blend_pixels(uint32_t* dst, const uint32_t* colours, const uint32_t* masks, uint64_t count) {
    uint64_t j = 0;
    for (; j + 4 <= count; j += 4) {
        Pixels4 d, c, m;
        std::memcpy(&d, dst + j, sizeof d);
        std::memcpy(&c, colours + j, sizeof c);
        std::memcpy(&m, masks + j, sizeof m);
        d = (d & ~m) | c;
        std::memcpy(dst + j, &d, sizeof d);
    }
    for (; j < count; ++j) dst[j] = (dst[j] & ~masks[j]) | colours[j];
}

// The entry among the ways of a set that `matches` (an entry that is not empty); else the
// way checked longest ago, emptied to be made afresh; null when every way is in use in
// this generation.
template <class Entry, class Matches>
Entry* memo_entry(std::span<Entry> ways, uint64_t generation, Matches matches) {
    Entry* oldest = &ways[0];
    for (Entry& e : ways) {
        if (e.checked != 0 && matches(e)) return &e;
        if (e.checked < oldest->checked) oldest = &e;
    }
    if (oldest->checked == generation) return nullptr;
    oldest->checked = 0;
    return oldest;
}

// Starts a generation: what the memo holds is checked again before it is used. Nothing
// the memo was made from (sheets, palettes, the glow frame) may change within one.
inline void next_generation(DrawMemo& memo) { ++memo.generation; }

}
