// SDL as the program uses it: sample conversion without a window, and a window with a
// renderer and a streaming XRGB texture on a real (virtual) display.
#include "app/window/platform.hpp"

#include <SDL3/SDL.h>

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(Sdl, ConvertsSamplesToOneChannelOfFloats) {
    // Signed 16-bit stereo at 24,000 Hz into 32-bit float mono at 48,000 Hz, the output
    // format of the synthesiser.
    std::vector<int16_t> input;
    for (int i = 0; i < 2400; i++) {
        input.push_back(16384);  // left
        input.push_back(16384);  // right
    }
    SDL_AudioSpec from{SDL_AUDIO_S16LE, 2, 24000};
    SDL_AudioSpec to{SDL_AUDIO_F32LE, 1, 48000};
    Uint8* out = nullptr;
    int out_len = 0;
    ASSERT_TRUE(SDL_ConvertAudioSamples(&from, reinterpret_cast<const Uint8*>(input.data()),
                                        static_cast<int>(input.size() * sizeof(int16_t)), &to, &out, &out_len))
        << SDL_GetError();
    ASSERT_NE(out, nullptr);
    size_t count = static_cast<size_t>(out_len) / sizeof(float);
    // Twice the rate, half the channels: about as many values as went in.
    EXPECT_NEAR(static_cast<double>(count), 4800.0, 64.0);
    std::vector<float> samples(count);
    std::memcpy(samples.data(), out, count * sizeof(float));
    SDL_free(out);
    // Away from the edges the resampler holds the level: 16384 / 32768.
    for (size_t i = count / 4; i < 3 * count / 4; i++) EXPECT_NEAR(samples[i], 0.5f, 1e-3f) << i;
}

TEST(Sdl, OpensAWindowAndRendersAStreamingTexture) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: needs an X server (run under xvfb-run)";
    vorlanth::prepare_leak_checked_window();
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ASSERT_TRUE(SDL_CreateWindowAndRenderer("Vorlanth", 256, 240, SDL_WINDOW_RESIZABLE, &window, &renderer))
        << SDL_GetError();
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Vorlanth");
    ASSERT_TRUE(SDL_SetRenderLogicalPresentation(renderer, 256, 240, SDL_LOGICAL_PRESENTATION_INTEGER_SCALE))
        << SDL_GetError();
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 256, 240);
    ASSERT_NE(texture, nullptr) << SDL_GetError();
    ASSERT_TRUE(SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST)) << SDL_GetError();

    std::vector<uint32_t> pixels(256 * 240, 0x00336699);
    ASSERT_TRUE(SDL_UpdateTexture(texture, nullptr, pixels.data(), 256 * 4)) << SDL_GetError();
    ASSERT_TRUE(SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255));
    ASSERT_TRUE(SDL_RenderClear(renderer));
    ASSERT_TRUE(SDL_RenderTexture(renderer, texture, nullptr, nullptr)) << SDL_GetError();

    // What the renderer drew is the texture's colour.
    SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
    ASSERT_NE(shot, nullptr) << SDL_GetError();
    Uint8 r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(SDL_ReadSurfacePixel(shot, shot->w / 2, shot->h / 2, &r, &g, &b, &a)) << SDL_GetError();
    EXPECT_EQ(r, 0x33);
    EXPECT_EQ(g, 0x66);
    EXPECT_EQ(b, 0x99);
    SDL_DestroySurface(shot);
    EXPECT_TRUE(SDL_RenderPresent(renderer)) << SDL_GetError();

    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}
