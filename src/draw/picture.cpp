#include "draw/picture.hpp"

#include <algorithm>
#include <cstring>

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

// The picture to find or make in the memo: `rows` rows of `width` values from `first`
// (`stride` apart), mirrored or not, rows [0, glow_rows) drawn with `glow`, the rest with
// `base`.
struct PictureSource {
    const uint8_t* first;
    uint64_t stride;
    uint64_t width;
    uint64_t rows;
    bool mirror;
    uint64_t glow_rows;
    std::span<const uint32_t> glow;
    std::span<const uint32_t> base;
};

bool same_place(const ExpandedPicture& e, const PictureSource& s) {
    return e.first == s.first && e.width == s.width && e.rows == s.rows && e.mirror == s.mirror &&
           e.glow_rows == s.glow_rows && e.glow_place == s.glow.data() && e.glow_count == s.glow.size() &&
           e.base_place == s.base.data() && e.base_count == s.base.size();
}

// How many colours of `colours` a picture whose largest value is `largest` draws with.
uint64_t kept_of(std::span<const uint32_t> colours, uint8_t largest) {
    return std::min<uint64_t>(colours.size(), uint64_t{largest} + 1);
}

bool made_from(const ExpandedPicture& e, const PictureSource& s) {
    for (uint64_t i = 0; i < s.rows; ++i) {
        if (std::memcmp(s.first + i * s.stride, &e.values[i * s.width], s.width) != 0) return false;
    }
    return std::equal(s.glow.begin(), s.glow.begin() + e.glow_kept, e.glow_colours.begin()) &&
           std::equal(s.base.begin(), s.base.begin() + e.base_kept, e.base_colours.begin());
}

// Works out `e` from a source of at most memo_picture_pixels: false when the colours it
// would have to keep do not fit.
bool expand_picture(ExpandedPicture& e, const PictureSource& s) {
    uint8_t largest = 0;
    for (uint64_t i = 0; i < s.rows; ++i) {
        const uint8_t* src = s.first + i * s.stride;
        std::copy_n(src, s.width, &e.values[i * s.width]);
        largest = std::max(largest, *std::max_element(src, src + s.width));
    }
    const uint64_t glow_kept = kept_of(s.glow, largest), base_kept = kept_of(s.base, largest);
    if (glow_kept > memo_colours || base_kept > memo_colours) return false;
    e.glow_kept = static_cast<uint32_t>(glow_kept);
    e.base_kept = static_cast<uint32_t>(base_kept);
    std::copy_n(s.glow.begin(), glow_kept, e.glow_colours.begin());
    std::copy_n(s.base.begin(), base_kept, e.base_colours.begin());
    for (uint64_t i = 0; i < s.rows; ++i) {
        const std::span<const uint32_t> colours = i < s.glow_rows ? s.glow : s.base;
        const uint8_t* src = &e.values[i * s.width];
        uint64_t drawn_count = 0;
        for (uint64_t j = 0; j < s.width; ++j) {
            const uint8_t v = src[s.mirror ? s.width - 1 - j : j];
            const bool drawn = v != 0 && v < colours.size();
            e.colours[i * s.width + j] = drawn ? colours[v] : 0;
            e.masks[i * s.width + j] = drawn ? 0xFFFFFFFF : 0;
            drawn_count += drawn;
        }
        e.kinds[i] = drawn_count == 0 ? RowKind::transparent : drawn_count == s.width ? RowKind::opaque : RowKind::mixed;
    }
    return true;
}

// The picture from the memo, checked against its sources once a generation and worked out
// again when they changed; null when it is not kept.
const ExpandedPicture* find_picture(DrawMemo& memo, const PictureSource& s) {
    // One too large to keep is not looked for, so that it takes no way from one kept.
    if (s.width * s.rows > memo_picture_pixels) return nullptr;
    const uint64_t place = reinterpret_cast<uintptr_t>(s.first) ^ (reinterpret_cast<uintptr_t>(s.glow.data()) >> 3);
    const size_t set = ((place ^ (place >> 7) ^ (place >> 13)) + s.mirror) % DrawMemo::picture_sets;
    ExpandedPicture* found =
        memo_entry(std::span(memo.pictures).subspan(set * DrawMemo::picture_ways, DrawMemo::picture_ways),
                   memo.generation, [&](const ExpandedPicture& e) { return same_place(e, s); });
    if (found == nullptr || found->checked == memo.generation) return found;
    if (found->checked == 0 || !made_from(*found, s)) {
        if (!expand_picture(*found, s)) {
            found->checked = 0;
            return nullptr;
        }
    }
    found->first = s.first;
    found->width = s.width;
    found->rows = s.rows;
    found->mirror = s.mirror;
    found->glow_rows = s.glow_rows;
    found->glow_place = s.glow.data();
    found->glow_count = s.glow.size();
    found->base_place = s.base.data();
    found->base_count = s.base.size();
    found->checked = memo.generation;
    return found;
}

// Rows [first_row, end_row) and columns [first, first + count) of `e` (as drawn, mirrored
// when it is), column `first` of row first_row landing at `dst`, rows `width` apart.
void copy_picture(uint32_t* dst, uint64_t width, const ExpandedPicture& e, int64_t first_row, int64_t end_row,
                  uint64_t first, uint64_t count) {
    for (int64_t i = first_row; i < end_row; ++i, dst += width) {
        const uint64_t at = static_cast<uint64_t>(i) * e.width + first;
        switch (e.kinds[static_cast<size_t>(i)]) {
        case RowKind::transparent: break;
        case RowKind::opaque: std::memcpy(dst, &e.colours[at], count * sizeof(uint32_t)); break;
        case RowKind::mixed: blend_pixels(dst, &e.colours[at], &e.masks[at], count); break;
        }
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
    if (target.memo != nullptr) {
        const PictureSource source{.first = sheet.pixels.data() + uint64_t{picture.y} * sheet.width + picture.x,
                                   .stride = sheet.width,
                                   .width = static_cast<uint64_t>(columns),
                                   .rows = static_cast<uint64_t>(rows),
                                   .mirror = options.mirror,
                                   .glow_rows = static_cast<uint64_t>(std::min(glow_rows, rows)),
                                   .glow = glow,
                                   .base = base};
        if (const ExpandedPicture* e = find_picture(*target.memo, source)) {
            // Picture column j is column j of the expanded rows, or columns - 1 - j mirrored.
            const int64_t first = options.mirror ? columns - j1 : j0;
            const int64_t leftmost = options.mirror ? column0 - (j1 - j0 - 1) : column0;
            const int64_t i0 = static_cast<int64_t>(first_row), i1 = static_cast<int64_t>(end_row);
            copy_picture(target.pixels.data() + static_cast<uint64_t>(top + i0) * target.width + static_cast<uint64_t>(leftmost),
                         target.width, *e, i0, i1, static_cast<uint64_t>(first), static_cast<uint64_t>(j1 - j0));
            return;
        }
    }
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
