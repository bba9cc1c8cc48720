#pragma once

#include <SDL.h>

namespace Testing {

// An SDL renderer drawing into a small surface of its own, for what needs one to make textures.
class SoftwareRenderer {
public:
    explicit SoftwareRenderer(int side = 8)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {}
    ~SoftwareRenderer() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    SDL_Surface* surface;
    SDL_Renderer* renderer;
};

} // namespace Testing
