#include "draw/target.hpp"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace vorlanth::draw {

DrawTarget full_target(FrameBuffer& frame) {
    const uint64_t width = std::clamp(frame.width, uint64_t{1}, max_frame_width);
    return full_target(std::span<uint32_t>(frame.pixels.data(), width * frame_rows), width);
}

DrawTarget full_target(std::span<uint32_t> pixels, uint64_t width) {
    return DrawTarget{.pixels = pixels, .width = width};
}

ClipBox clip_box(const DrawTarget& target) {
    if (target.width == 0) return {};
    constexpr uint64_t largest = std::numeric_limits<int64_t>::max();
    const int64_t width = static_cast<int64_t>(std::min(target.width, largest));
    const int64_t rows = static_cast<int64_t>(std::min<uint64_t>(target.pixels.size() / target.width, largest));
    const int64_t left = std::clamp<int64_t>(target.clip_left, 0, width);
    const int64_t right = std::clamp<int64_t>(target.clip_right, left, width);
    return ClipBox{.left = left, .right = right, .rows = rows};
}

IndexRange visible_range(int64_t origin, int64_t length, int64_t low, int64_t high) {
    if (length <= 0 || high <= low) return {};
    // origin + k in [low, high)  <=>  k in [low - origin, high - origin); computed wide.
    const __int128 first = std::max<__int128>(static_cast<__int128>(low) - origin, 0);
    const __int128 end = std::min<__int128>(static_cast<__int128>(high) - origin, length);
    if (end <= first) return {};
    return IndexRange{.first = static_cast<int64_t>(first), .end = static_cast<int64_t>(end)};
}

void fill_rect(const DrawTarget& target, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour) {
    const ClipBox box = clip_box(target);
    const IndexRange cols = visible_range(x, w, box.left, box.right);
    const IndexRange rows = visible_range(y, h, 0, box.rows);
    if (cols.first == cols.end || rows.first == rows.end) return;
    uint32_t* first = target.pixels.data() + static_cast<uint64_t>(y + rows.first) * target.width + (x + cols.first);
    const size_t count = static_cast<size_t>(cols.end - cols.first);
    if (count == target.width) {
        // Whole rows lie one after another: one fill. wmemset fills 32-bit values (wchar_t
        // is 32 bits here) with the C library's widest stores.
        static_assert(sizeof(wchar_t) == sizeof(uint32_t));
        std::wmemset(reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(colour),
                     count * static_cast<size_t>(rows.end - rows.first));
        return;
    }
    // The first row is filled, the others are copies of it: a copy moves more bytes at a
    // time than a fill of 32-bit values.
    std::fill_n(first, count, colour);
    for (int64_t i = rows.first + 1; i < rows.end; ++i) {
        uint32_t* row = target.pixels.data() + static_cast<uint64_t>(y + i) * target.width + (x + cols.first);
        std::memcpy(row, first, count * sizeof(uint32_t));
    }
}

}
