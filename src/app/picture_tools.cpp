/*
 * Makes two kinds of PNG from a loaded pack: the cell map of one area, and a sheet of the pictures
 * that poses and popups use. The map is streamed: save_png asks for rows through a callback that
 * redraws one small band, so the whole image is never in memory. The sheet is built whole instead:
 * pictures are listed, given places, then drawn into one block, with list and places matched by
 * index.
 */
#include "app/picture_tools.hpp"

#include "app/messages.hpp"
#include "app/save_png.hpp"
#include "draw/picture.hpp"

#include <algorithm>
#include <new>

namespace vorlanth {

// Fills shelves from left to right, in input order, with one pixel between neighbours and between
// shelves. On a sheet 100 wide, pictures of 60x10 and 50x20 go to (0, 0) and (0, 11), as 61 + 50
// passes 100; the height is 11 + 20 = 31. An empty list gives height 0.
GalleryLayout lay_out_gallery(std::span<const pack::Picture* const> pictures) {
    GalleryLayout layout;
    layout.places.reserve(pictures.size());
    int64_t x = 0, y = 0, shelf = 0;
    for (const pack::Picture* picture : pictures) {
        if (x + picture->w > int64_t{gallery_width}) {
            y += shelf + 1;
            x = 0;
            shelf = 0;
        }
        layout.places.push_back({x, y});
        x += picture->w + 1;
        shelf = std::max<int64_t>(shelf, picture->h);
    }
    layout.height = static_cast<uint64_t>(y + shelf);
    return layout;
}

// The result points into `looks`, which must outlive it. A picture used by several poses or popups
// is listed once for each use.
std::vector<const pack::Picture*> list_gallery_pictures(const pack::Looks& looks, uint16_t look_set) {
    std::vector<const pack::Picture*> list;
    auto add = [&](uint16_t index) {
        // Indexes past the picture table are skipped, so the list may be shorter than the
        // references.
        if (index < looks.pictures.size()) list.push_back(&looks.pictures[index]);
    };
    for (size_t id = 0; id < pack::pose_id_count; ++id) {
        if (const pack::Pose* pose = pack::get_pose(looks, static_cast<pack::PoseId>(id), look_set)) {
            for (uint16_t index : pose->pictures) add(index);
        }
    }
    for (const pack::PopupLook& popup : looks.poses.popups) add(popup.picture);
    for (const pack::PopupLook& popup : looks.poses.pole_popups) add(popup.picture);
    return list;
}

namespace {

// The map drawn one row of cells (16 pixel rows) at a time into a band of that height.
struct MapBands {
    const pack::Pack& pack;
    const pack::Area& area;
    const draw::CellMap& map;
    std::vector<uint32_t> band;
    uint32_t width = 0;
};

// `count` must not pass 16, the rows the band holds. Each call overwrites the rows returned by the
// one before, so the caller must finish with them first.
const uint32_t* draw_map_band(void* context, uint32_t first, uint32_t count) {
    auto& m = *static_cast<MapBands*>(context);
    const std::span<uint32_t> pixels(m.band.data(), static_cast<size_t>(count) * m.width);
    // The band is reused, so without this fill old pixels would stay wherever no cell draws.
    std::fill(pixels.begin(), pixels.end(), m.area.backdrop);
    // Cell row r lands at its place in the whole picture less the band's first row.
    draw::draw_cells(draw::full_target(pixels, m.width), m.pack, m.area, m.map, 0, m.map.columns, 0,
                     -int64_t{first}, 0);
    return m.band.data();
}

}

// `area_index` must be below the number of areas; it is not checked here.
Status run_map(const pack::Pack& pack, uint16_t area_index, const draw::CellMap& map, std::string_view path) {
    const uint32_t width = uint32_t{map.columns} * 16, height = uint32_t{map.rows} * 16;
    MapBands bands{.pack = pack, .area = pack.areas[area_index], .map = map, .band = {}, .width = width};
    try {
        bands.band.resize(static_cast<size_t>(width) * 16);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
    return save_png(RowSource{.rows = draw_map_band, .context = &bands}, width, height, 16, path);
}

Status run_gallery(const pack::Pack& pack, uint16_t area_index, std::string_view path) {
    if (!pack.looks) fail_no_looks();
    const pack::Area& area = pack.areas[area_index];
    std::vector<const pack::Picture*> pictures;
    GalleryLayout layout;
    std::vector<uint32_t> block;
    try {
        pictures = list_gallery_pictures(*pack.looks, area.look_set);
        layout = lay_out_gallery(pictures);
        if (layout.height == 0) fail_no_looks();
        block.assign(gallery_width * layout.height, area.backdrop);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
    // Each picture's own offsets are cancelled (taken out of a copy, so that no offset can
    // overflow) and its rectangle lands on its place; one wider than the sheet is cut at
    // the sheet's right edge.
    const draw::DrawTarget target = draw::full_target(block, gallery_width);
    for (size_t i = 0; i < pictures.size(); ++i) {
        pack::Picture picture = *pictures[i];
        picture.dx = 0;
        picture.dy = 0;
        draw::draw_picture(target, pack, area, picture, draw::PictureOptions{}, layout.places[i].x, layout.places[i].y);
    }
    return save_png(block, gallery_width, static_cast<uint32_t>(layout.height), path);
}

}
