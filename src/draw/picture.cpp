#include "draw/picture.hpp"

#include <algorithm>

namespace vorlanth::draw {

namespace {

std::span<const uint32_t> base_colours(const pack::Looks& looks, const pack::Area& area,
                                       const pack::Picture& picture, const PictureOptions& options) {
    const bool player = picture.palette == looks.player_palette;
    if (player && !options.override.empty()) return options.override;
    if (player && options.fire && !looks.fire_colours.empty()) return looks.fire_colours;
    if (picture.palette < area.figure_palettes.size()) return area.figure_palettes[picture.palette];
    return {};
}

// Draws `count` sheet values from `src` at `dst`, going `Step` (1 or -1) pixels a value.
// Without a branch per pixel: a transparent pixel writes back what it covers. A value is
// drawn when it is neither 0 nor past the colours: v - 1 < size - 1 in unsigned terms.
template <int Step>
void draw_span(uint32_t* dst, const uint8_t* src, int64_t count, std::span<const uint32_t> colours) {
    const size_t last = colours.size() - 1;
    for (int64_t j = 0; j < count; ++j) {
        const uint8_t v = src[j];
        const bool drawn = size_t{v} - 1 < last;
        const uint32_t colour = colours[drawn ? v : 0];
        uint32_t& out = dst[Step * j];
        out = drawn ? colour : out;
    }
}

}

void draw_picture(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area,
                  const pack::Picture& picture, const PictureOptions& options, int64_t x, int64_t y) {
    draw_picture_wide(target, pack, area, picture, options, x, y);
}

void draw_picture_wide(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area,
                       const pack::Picture& picture, const PictureOptions& options, WidePixels x, WidePixels y) {
    if (!pack.looks) return;
    const std::span<const uint32_t> base = base_colours(*pack.looks, area, picture, options);
    const std::span<const uint32_t> glow =
        options.glow && !area.glow_palettes.empty()
            ? std::span<const uint32_t>(area.glow_palettes[options.glow_phase % area.glow_palettes.size()])
            : base;

    const pack::Sheet& sheet = pack.figure_sheet;
    const int64_t height = options.crop && picture.h >= options.crop_rows ? options.crop_rows : picture.h;
    // Only the part of the rectangle that lies on the sheet is read.
    const int64_t rows = std::min<int64_t>(height, int64_t{sheet.height} - picture.y);
    const int64_t columns = std::min<int64_t>(picture.w, int64_t{sheet.width} - picture.x);
    if (rows <= 0 || columns <= 0) return;
    const int64_t glow_rows = picture.glow_rows ? int64_t{*picture.glow_rows} : rows;

    // Picture row i lands on frame row top + i; picture column j on frame column left + j,
    // or left - j mirrored. Worked out wide: dx, dy and mirror_x can be any 64-bit value.
    const ClipBox box = clip_box(target);
    using Wide = WidePixels;
    const Wide top = y + picture.dy;
    const Wide first_row = std::max<Wide>(0, -top);
    const Wide end_row = std::min<Wide>(rows, box.rows - top);
    Wide left = x + picture.dx;
    if (options.mirror)
        left = picture.mirror_x ? x + 2 * Wide{*picture.mirror_x} - picture.dx - 1 : left + picture.w - 1;
    const Wide first_column = options.mirror ? std::max<Wide>(0, left - box.right + 1) : std::max<Wide>(0, box.left - left);
    const Wide end_column = options.mirror ? std::min<Wide>(columns, left - box.left + 1)
                                           : std::min<Wide>(columns, box.right - left);
    if (first_row >= end_row || first_column >= end_column) return;

    const int64_t j0 = static_cast<int64_t>(first_column), j1 = static_cast<int64_t>(end_column);
    const int64_t step = options.mirror ? -1 : 1;
    const int64_t column0 = static_cast<int64_t>(options.mirror ? left - j0 : left + j0);  // inside the frame
    for (int64_t i = static_cast<int64_t>(first_row); i < static_cast<int64_t>(end_row); ++i) {
        const std::span<const uint32_t> colours = i < glow_rows ? glow : base;
        const uint8_t* src = sheet.pixels.data() + (uint64_t{picture.y} + static_cast<uint64_t>(i)) * sheet.width + picture.x;
        uint32_t* dst = target.pixels.data() + static_cast<uint64_t>(top + i) * target.width;
        if (colours.empty()) continue;
        if (step > 0) draw_span<1>(dst + column0, src + j0, j1 - j0, colours);
        else draw_span<-1>(dst + column0, src + j0, j1 - j0, colours);
    }
}

}
