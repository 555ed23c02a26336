#pragma once
// Console colours: a console palette index (0 to 63; higher bits are ignored) becomes a
// 0xRRGGBB colour by simulating the console's composite video signal. Twelve samples of
// one colour carrier period at two signal levels are decoded as Y, I and Q, turned into
// red, green and blue, and each channel is scaled by a contrast and a gamma. Nothing comes
// from a stored palette.
#include <cstdint>

namespace vorlanth::import {

struct ColourSettings {
    double hue = 0.25;        // phase offset of the colour carrier, in twelfths of a period
    double saturation = 1;    // factor on I and Q
    double contrast = 1;      // factor on each channel before clamping
    double gamma = 1;         // each channel is raised to the power 1 / gamma
    bool operator==(const ColourSettings&) const = default;
};

// The settings of every colour the importer writes; also the colour swatch's defaults.
inline constexpr ColourSettings importer_colours{};

// One decoded channel value as a byte: times the contrast, limited to 0 to 1 (not a
// number counts as 1), raised to 1 / gamma, times 255 rounded half away from zero. An
// infinite gamma gives 255. The result is clamped to 0 to 255, so a gamma of 0 or below
// (only the swatch's command line can give one) never leaves the byte's range.
uint8_t scale_colour_channel(double value, double contrast, double gamma);

// The colour of a console palette index as 0xRRGGBB.
uint32_t compute_console_colour(uint8_t index, const ColourSettings& settings);

}
