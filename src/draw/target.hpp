#pragma once
// The frame buffer that the shell presents, and the clipped drawing surface that every
// drawing operation writes into. Colours are 0x00RRGGBB, written unchanged.
#include "draw/memo.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <span>

namespace vorlanth::draw {

inline constexpr uint64_t frame_rows = 240;
inline constexpr uint64_t classic_width = 256;
inline constexpr uint64_t max_frame_width = 560;

// One frame: `width` (256 to 560) and room for the widest frame; rows are `width` pixels
// apart, always 240 of them. A new one is the template: 256 wide and black. The memo keeps
// what drawing the play view worked out for the next frame.
struct FrameBuffer {
    uint64_t width = classic_width;
    std::array<uint32_t, max_frame_width * frame_rows> pixels{};
    DrawMemo memo;
};

// What a drawing operation may write: the pixels (rows `width` apart; rows = count /
// width) and the columns [clip_left, clip_right), held to [0, width) whatever they say;
// and a memo to draw tiles from, in its current generation (none: they are worked out
// each time).
struct DrawTarget {
    std::span<uint32_t> pixels{};
    uint64_t width = 0;
    int64_t clip_left = 0;
    int64_t clip_right = std::numeric_limits<int64_t>::max();
    DrawMemo* memo = nullptr;
};

// The whole frame at its current width, unclipped.
DrawTarget full_target(FrameBuffer& frame);
// A block of `width` x (pixels.size() / width) pixels, unclipped.
DrawTarget full_target(std::span<uint32_t> pixels, uint64_t width);

// The columns [left, right) and rows [0, rows) that a target lets through; empty when
// its width is 0.
struct ClipBox {
    int64_t left = 0;
    int64_t right = 0;
    int64_t rows = 0;
};
ClipBox clip_box(const DrawTarget& target);

// The indices k in [0, length) for which origin + k lies in [low, high), as [first, end);
// first == end when there are none. Safe for any 64-bit origin.
struct IndexRange {
    int64_t first = 0;
    int64_t end = 0;
};
IndexRange visible_range(int64_t origin, int64_t length, int64_t low, int64_t high);

// Fills the part of the rectangle at (x, y), w x h, that the target lets through.
void fill_rect(const DrawTarget& target, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour);

}
