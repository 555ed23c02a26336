/*
 * Fills one frame in memory with colours from the importer's calculation, then saves it through
 * save_png.
 */
#include "app/tools/color_swatch.hpp"

#include "app/messages.hpp"
#include "app/tools/save_png.hpp"
#include "draw/target.hpp"

#include <memory>

namespace vorlanth {

Status run_color_swatch(CheckedOutput& output, const import::ColourSettings& settings, Problem& problem) {
    const auto frame = std::make_unique<draw::FrameBuffer>();
    const draw::DrawTarget target = draw::full_target(*frame);
    for (int i = 0; i < 64; ++i) {
        const uint32_t colour = import::compute_console_colour(static_cast<uint8_t>(i), settings);
        // Colour 37 has column 5 and row 2, so its block starts at (80, 120).
        draw::fill_rect(target, (i % 16) * 16, (i / 16) * 60, 16, 60, colour);
    }
    // The span is cut to exactly width times frame_rows pixels, the size passed beside it.
    return saved_or_stop(save_png(std::span(frame->pixels).first(frame->width * draw::frame_rows),
                                  static_cast<uint32_t>(frame->width), static_cast<uint32_t>(draw::frame_rows),
                                  output.target),
                         output.path, problem);
}

}
