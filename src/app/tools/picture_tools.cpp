#include "app/tools/picture_tools.hpp"

#include "app/messages.hpp"
#include "app/tools/save_png.hpp"
#include "draw/picture.hpp"

#include <algorithm>
#include <memory>

namespace vorlanth {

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

std::vector<const pack::Picture*> list_gallery_pictures(const pack::Looks& looks, uint16_t look_set) {
    std::vector<const pack::Picture*> list;
    auto add = [&](uint16_t index) {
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

// A band of a picture is held to about this many bytes: 16 rows of cells for every map up
// to 4,096 columns, fewer rows (at least one) for wider ones.
constexpr size_t band_bytes = 4 * 1024 * 1024;

uint32_t band_rows(uint32_t width, uint32_t most) {
    const size_t rows = band_bytes / (size_t{width} * sizeof(uint32_t));
    return static_cast<uint32_t>(std::clamp<size_t>(rows, 1, most));
}

// The map drawn a band of rows at a time.
struct MapBands {
    const pack::Pack& pack;
    const pack::Area& area;
    const draw::CellMap& map;
    std::vector<uint32_t> band;
    uint32_t width = 0;
    std::unique_ptr<draw::DrawMemo> memo;  // the tile graphics met so far, in their colours
};

const uint32_t* draw_map_band(void* context, uint32_t first, uint32_t count) {
    auto& m = *static_cast<MapBands*>(context);
    const std::span<uint32_t> pixels(m.band.data(), static_cast<size_t>(count) * m.width);
    std::fill(pixels.begin(), pixels.end(), m.area.backdrop);
    // Cell row r lands at its place in the whole picture less the band's first row.
    draw::DrawTarget target = draw::full_target(pixels, m.width);
    draw::next_generation(*m.memo);
    target.memo = m.memo.get();
    draw::draw_cells(target, m.pack, m.area, m.map, 0, m.map.columns, 0, -int64_t{first}, 0);
    return m.band.data();
}

// The gallery drawn a band of rows at a time: the pictures whose shelves reach into the
// band, from the first shelf that does.
struct GalleryBands {
    const pack::Pack& pack;
    const pack::Area& area;
    std::span<const pack::Picture* const> pictures;
    const GalleryLayout& layout;
    std::vector<uint64_t> reach;  // per picture: the row below it and the rest of its shelf
    size_t first_shown = 0;
    std::vector<uint32_t> band;
};

const uint32_t* draw_gallery_band(void* context, uint32_t first, uint32_t count) {
    auto& g = *static_cast<GalleryBands*>(context);
    const std::span<uint32_t> pixels(g.band.data(), static_cast<size_t>(count) * gallery_width);
    std::fill(pixels.begin(), pixels.end(), g.area.backdrop);
    const draw::DrawTarget target = draw::full_target(pixels, gallery_width);
    while (g.first_shown < g.pictures.size() && g.reach[g.first_shown] <= first) ++g.first_shown;
    for (size_t i = g.first_shown; i < g.pictures.size(); ++i) {
        const GalleryLayout::Place place = g.layout.places[i];
        if (place.y >= int64_t{first} + count) break;
        // The picture's own offsets are cancelled (taken out of a copy, so that no offset
        // can overflow) and its rectangle lands on its place; one wider than the sheet is
        // cut at the sheet's right edge.
        pack::Picture picture = *g.pictures[i];
        picture.dx = 0;
        picture.dy = 0;
        draw::draw_picture(target, g.pack, g.area, picture, draw::PictureOptions{}, place.x, place.y - first);
    }
    return g.band.data();
}

}

Status run_map(const pack::Pack& pack, uint16_t area_index, const draw::CellMap& map, CheckedOutput& output,
               Problem& problem) {
    const uint32_t width = uint32_t{map.columns} * 16, height = uint32_t{map.rows} * 16;
    MapBands bands{.pack = pack, .area = pack.areas[area_index], .map = map, .band = {}, .width = width, .memo = {}};
    const uint32_t band = band_rows(width, 16);
    bands.band.resize(static_cast<size_t>(width) * band);
    bands.memo = std::make_unique<draw::DrawMemo>();
    return saved_or_stop(
        save_png(pack::RowSource{.rows = draw_map_band, .context = &bands}, width, height, band, output.target),
        output.path, problem);
}

Status run_gallery(const pack::Pack& pack, uint16_t area_index, CheckedOutput& output, Problem& problem) {
    if (!pack.looks) return stop(problem, no_looks_line(), Error::BadPack);
    const pack::Area& area = pack.areas[area_index];
    const std::vector<const pack::Picture*> pictures = list_gallery_pictures(*pack.looks, area.look_set);
    const GalleryLayout layout = lay_out_gallery(pictures);
    if (layout.height == 0) return stop(problem, no_looks_line(), Error::BadPack);
    // Taller than a PNG picture may be: nothing is written.
    if (layout.height > pack::max_png_side)
        return stop(problem, cannot_write_line(output.path, Error::FileTooBig), Error::FileTooBig);
    GalleryBands bands{.pack = pack, .area = area, .pictures = pictures, .layout = layout, .reach = {},
                       .first_shown = 0, .band = {}};
    const uint32_t height = static_cast<uint32_t>(layout.height);
    const uint32_t band = band_rows(gallery_width, 256);
    // From the last picture back; a picture is the last of its shelf when the next one lies
    // lower. Once a band starts below a picture's reach, neither it nor the rest of its
    // shelf shows again.
    bands.reach.resize(pictures.size());
    uint64_t reach = 0;
    for (size_t i = pictures.size(); i-- > 0;) {
        const uint64_t bottom = static_cast<uint64_t>(layout.places[i].y) + pictures[i]->h;
        const bool last_of_shelf = i + 1 == pictures.size() || layout.places[i + 1].y != layout.places[i].y;
        reach = last_of_shelf ? bottom : std::max(reach, bottom);
        bands.reach[i] = reach;
    }
    bands.band.resize(size_t{gallery_width} * band);
    const pack::RowSource rows{.rows = draw_gallery_band, .context = &bands};
    return saved_or_stop(save_png(rows, gallery_width, height, band, output.target), output.path, problem);
}

}
