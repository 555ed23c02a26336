/*
 * Writes 32-bit pixels as an RGB PNG, taking them from a source that hands over a band of rows at
 * a time, so a large picture need not be held whole. A picture already in memory takes the same
 * path as a single band of full height. The size is checked before the output is created, and the
 * output is finished only once the rows are written without an error.
 */
#include "app/tools/save_png.hpp"

namespace vorlanth {

namespace {

Status write_to_output(void* context, std::span<const unsigned char> bytes) {
    return fs::write_output(*static_cast<fs::OutputFile*>(context), bytes);
}

// A picture held whole, given as one band.
struct WholePicture {
    const uint32_t* pixels = nullptr;
    uint32_t width = 0;
};

// The row count is not needed, since the rows lie end to end: at width 256, row 2 starts at pixel
// 512.
const uint32_t* rows_of_whole(void* context, uint32_t first, uint32_t) {
    const auto* picture = static_cast<const WholePicture*>(context);
    return picture->pixels + static_cast<size_t>(first) * picture->width;
}

// Whether a picture of that size may be written from `band` rows at a time.
Status size_allowed(uint32_t width, uint32_t height, uint32_t band) {
    if (width == 0 || height == 0 || band == 0) return fail(Error::Unexpected);
    if (width > pack::max_png_side || height > pack::max_png_side) return fail(Error::FileTooBig);
    return {};
}

Status write_rows(fs::OutputFile& out, const pack::RowSource& source, uint32_t width, uint32_t height, uint32_t band) {
    const pack::ByteSink sink{.write = write_to_output, .context = &out};
    return pack::write_rgb_png(sink, source, width, height, band);
}

}

// Creating and finishing `out` is left to the caller.
Status write_png(fs::OutputFile& out, std::span<const uint32_t> pixels, uint32_t width, uint32_t height) {
    // Dividing avoids an overflowing product: 1,000 pixels at width 256 hold 3 full rows, so
    // height 4 is refused. The zero test must precede the division.
    if (width == 0 || height == 0 || pixels.size() / width < height) return fail(Error::Unexpected);
    if (Status s = size_allowed(width, height, height); !s) return s;
    WholePicture picture{.pixels = pixels.data(), .width = width};
    return write_rows(out, pack::RowSource{.rows = rows_of_whole, .context = &picture}, width, height, height);
}

Status save_png(std::span<const uint32_t> pixels, uint32_t width, uint32_t height, fs::OutputTarget& target) {
    if (width == 0 || height == 0 || pixels.size() / width < height) return fail(Error::Unexpected);
    WholePicture picture{.pixels = pixels.data(), .width = width};
    return save_png(pack::RowSource{.rows = rows_of_whole, .context = &picture}, width, height, height, target);
}

Status save_png(const pack::RowSource& source, uint32_t width, uint32_t height, uint32_t band,
                fs::OutputTarget& target) {
    if (Status s = size_allowed(width, height, band); !s) return s;
    Result<fs::OutputFile> out = fs::create_output(target);
    if (!out) return fail(out.error());
    if (Status s = write_rows(*out, source, width, height, band); !s) return s;
    return fs::finish_output(*out);
}

}
