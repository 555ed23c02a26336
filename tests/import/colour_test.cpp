// Console colours from the simulated video signal, and the channel scaling.
#include "import/colour.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlanth::import {
namespace {

TEST(ConsoleColour, TheImportersColours) {
    const std::pair<uint8_t, uint32_t> cases[] = {
        {0x00, 0x666666}, {0x10, 0xAEAEAE}, {0x20, 0xFFFFFF}, {0x30, 0xFFFFFF}, {0x2D, 0x4E4E4E}, {0x3D, 0xB6B6B6},
        {0x0D, 0x000000}, {0x0E, 0x000000}, {0x0F, 0x000000}, {0x1D, 0x000000}, {0x1E, 0x000000}, {0x3F, 0x000000},
        {0x01, 0x003494}, {0x11, 0x006CEB}, {0x16, 0xD51F2E}, {0x2A, 0x52F400},
    };
    for (auto [index, colour] : cases)
        EXPECT_EQ(compute_console_colour(index, importer_colours), colour) << std::hex << int{index};
}

TEST(ConsoleColour, HighBitsAndBlackHues) {
    for (int i = 64; i < 256; ++i)
        EXPECT_EQ(compute_console_colour(static_cast<uint8_t>(i), importer_colours),
                  compute_console_colour(static_cast<uint8_t>(i & 63), importer_colours))
            << i;
    for (int level = 0; level < 4; ++level) {
        EXPECT_EQ(compute_console_colour(static_cast<uint8_t>(level * 16 + 14), importer_colours), 0u) << level;
        EXPECT_EQ(compute_console_colour(static_cast<uint8_t>(level * 16 + 15), importer_colours), 0u) << level;
    }
}

TEST(ConsoleColour, Settings) {
    auto grey = [](uint32_t c) { return (c >> 16) == ((c >> 8) & 0xFF) && (c >> 16) == (c & 0xFF); };
    for (int i = 0; i < 64; ++i) {
        const auto index = static_cast<uint8_t>(i);
        EXPECT_TRUE(grey(compute_console_colour(index, {0.25, 0, 1, 1}))) << i;
        EXPECT_EQ(compute_console_colour(index, {0.25, 1, 0, 1}), 0u) << i;
        // Another hue turns the colours of hues 1 to 12 and leaves greys and blacks.
        const bool coloured = (i & 15) >= 1 && (i & 15) <= 12;
        const uint32_t turned = compute_console_colour(index, {3.25, 1, 1, 1});
        if (coloured) EXPECT_NE(turned, compute_console_colour(index, importer_colours)) << i;
        else EXPECT_EQ(turned, compute_console_colour(index, importer_colours)) << i;
    }
    // Turning the carrier back by three twelfths gives hue 1 the colour of hue 4.
    EXPECT_EQ(compute_console_colour(0x01, {-2.75, 1, 1, 1}), compute_console_colour(0x04, importer_colours));
    EXPECT_EQ(compute_console_colour(0x00, {0.25, 1, 1, 2}), 0xA1A1A1u);
}

TEST(ConsoleColour, ChannelScalingStaysInAByte) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value, contrast, gamma;
        uint8_t byte;
    };
    const Case cases[] = {
        {0.5, 1, 1, 128},     // 127.5 rounds away from zero
        {0.399, 1, 1, 102},
        {2.0, 1, 1, 255},
        {-1.0, 1, 1, 0},
        {nan, 1, 1, 255},     // not a number counts as 1
        {0.5, 2, 1, 255},
        {0.25, 1, 2, 128},    // the square root
        {0.5, 1, inf, 255},   // an infinite gamma gives the full channel
        // Gammas that only the swatch's command line can give: clamped, never wrapped.
        {0.5, 1, -1, 255},
        {0.0, 1, -1, 255},
        {0.5, 1, 0, 0},
        {1.0, 1, 0, 255},
        {0.5, 1, -0.0, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scale_colour_channel(c.value, c.contrast, c.gamma), c.byte)
            << c.value << " " << c.contrast << " " << c.gamma;
}

}
}
