#include "import/colour.hpp"

#include <cmath>

namespace vorlanth::import {

namespace {

// The signal's high and low level for each of the four brightness levels.
constexpr double high_level[4] = {0.399, 0.684, 1.0, 1.0};
constexpr double low_level[4] = {-0.116, 0.0, 0.307, 0.715};

}

uint8_t scale_colour_channel(double value, double contrast, double gamma) {
    // 1 / gamma, with a gamma of 0 giving an infinite power of its sign.
    const double e = gamma == 0 ? std::copysign(HUGE_VAL, gamma) : 1 / gamma;
    double x = 1;
    if (e != 0) {
        x = value * contrast;
        if (!(x <= 1)) x = 1;  // also a value that is not a number
        if (x < 0) x = 0;
        if (x != 1 && e != 1) x = std::pow(x, e);
    }
    double byte = std::round(x * 255);
    // With a gamma of 0 or below the power can leave 0 to 1 (or give no number at all).
    if (!(byte >= 0)) byte = 0;
    if (byte > 255) byte = 255;
    return static_cast<uint8_t>(byte);
}

uint32_t compute_console_colour(uint8_t index, const ColourSettings& s) {
    const int hue = index & 15;
    const int level = (index >> 4) & 3;
    double sum = 0, sum_cos = 0, sum_sin = 0;
    for (int k = 0; k < 12; ++k) {
        double v;
        if (hue >= 14) v = 0;  // hues 14 and 15 carry no signal
        else if (hue == 0) v = high_level[level];
        else if (hue == 13) v = low_level[level];
        else v = (hue + k) % 12 < 6 ? high_level[level] : low_level[level];
        const double a = (k + 4 + s.hue) * 6.283185307179586 / 12;
        sum += v;
        sum_cos += v * std::cos(a);
        sum_sin += v * std::sin(a);
    }
    const double y = sum / 12;
    const double i = s.saturation * (sum_cos / 6);
    const double q = s.saturation * (sum_sin / 6);
    const double red = y + 0.956 * i + 0.621 * q;
    const double green = y - 0.272 * i - 0.647 * q;
    const double blue = y - 1.106 * i + 1.703 * q;
    return uint32_t{scale_colour_channel(red, s.contrast, s.gamma)} << 16 |
           uint32_t{scale_colour_channel(green, s.contrast, s.gamma)} << 8 |
           scale_colour_channel(blue, s.contrast, s.gamma);
}

}
