#pragma once
// The picture tools: --map draws a whole area as the game shows it with nothing moving in
// it; --gallery lays out every figure picture of the pack on one sheet.
#include "app/guard/output_guard.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"
#include "draw/tiles.hpp"
#include "pack/pack.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorlanth {

inline constexpr uint32_t gallery_width = 256;

// Where each picture of the gallery goes, and the sheet's height.
struct GalleryLayout {
    struct Place {
        int64_t x = 0;
        int64_t y = 0;
    };
    std::vector<Place> places;
    uint64_t height = 0;
};

// Lays the pictures out on shelves 256 pixels wide, 1 pixel apart, in list order: a
// picture that would end past x 256 begins a new shelf.
GalleryLayout lay_out_gallery(std::span<const pack::Picture* const> pictures);

// The gallery's pictures in order: those of every pose by PoseId (the set poses of look
// set `look_set`), then the popups', then the pole popups'. Duplicates are kept.
std::vector<const pack::Picture*> list_gallery_pictures(const pack::Looks& looks, uint16_t look_set);

// --map: every cell of `map` drawn in area `area`'s colours on its backdrop, 16 pixels a
// cell, saved as a PNG to `path` a band of rows at a time. A file that cannot be written
// stops the run with "vorlanth: cannot write <path>: <ErrorName>" in `problem`.
Status run_map(const pack::Pack& pack, uint16_t area, const draw::CellMap& map, CheckedOutput& output,
               Problem& problem);

// --gallery in area `area`'s figure palettes on its backdrop, laid out first and then drawn
// and saved a band of rows at a time. A pack without looks, or without a picture to show,
// stops the run with "vorlanth: the pack has no looks" in `problem`; a file that cannot be
// written, or a sheet taller than a PNG picture may be (FileTooBig), as for --map.
Status run_gallery(const pack::Pack& pack, uint16_t area, CheckedOutput& output, Problem& problem);

}
