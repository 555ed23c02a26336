// The smallest SDL program that does what the window game's title screen costs at least:
// a resizable window, a vsynced renderer and one 256 x 240 streaming XRGB texture updated
// and presented every frame, at scale 3. scripts/bench-window measures it beside vorlanth
// (time until the window is mapped, peak memory, CPU). It runs until it is closed or gets
// SIGTERM.
#include <SDL3/SDL.h>

#include <cstdint>
#include <vector>

int main() {
    if (!SDL_Init(SDL_INIT_VIDEO)) return 1;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (!SDL_CreateWindowAndRenderer("Baseline", 768, 720, SDL_WINDOW_RESIZABLE, &window, &renderer)) return 1;
    SDL_SetRenderVSync(renderer, 1);
    SDL_SetRenderLogicalPresentation(renderer, 256, 240, SDL_LOGICAL_PRESENTATION_INTEGER_SCALE);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 256, 240);
    if (texture == nullptr) return 1;
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
    std::vector<uint32_t> pixels(256 * 240, 0x00101018);
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_EVENT_QUIT) running = false;
        SDL_UpdateTexture(texture, nullptr, pixels.data(), 256 * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderTexture(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
