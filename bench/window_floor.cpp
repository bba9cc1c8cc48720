// What a window costs before any of the game is in it: SDL and the system's OpenGL driver alone. Opens
// a window and its renderer as the game's window does, draws one frame of every kind of command the
// game's renderer gives (a picture tinted, faded and turned; a strip of coloured triangles; a filled
// rect; each blended), shows it, and prints the process's peak RSS at three points. The game's own
// windowed peak is this plus what is ours.
//
//   cmake --build build/release --target bench_window_floor
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/release/bench/bench_window_floor [--markdown PAGE.md]

#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include "Markdown.h"

namespace {

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    Bench::Page page(argc, argv);
    page.Section("bench_window_floor");
    if (argc > 1) {
        std::fprintf(stderr, "bench_window_floor: unknown option %s (--markdown PAGE.md)\n", argv[1]);
        return 2;
    }
    const long start = PeakKb();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_window_floor: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
                          : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "bench_window_floor: no accelerated window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const long opened = PeakKb();

    // One small picture, as a rasterised SVG comes: RGBA, blended.
    constexpr int Side = 64;
    std::vector<Uint32> pixels(Side * Side);
    for (int i = 0; i < Side * Side; ++i) {
        pixels[static_cast<size_t>(i)] = 0x80000000u | static_cast<Uint32>(i * 2654435761u) >> 8;
    }
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, Side, Side);
    SDL_UpdateTexture(picture, nullptr, pixels.data(), Side * 4);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);

    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 30, 40, 50, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(picture, 255, 200, 180);
    SDL_SetTextureAlphaMod(picture, 200);
    const SDL_FRect to{100, 100, 300, 300};
    SDL_RenderCopyF(renderer, picture, nullptr, &to);
    SDL_RenderCopyExF(renderer, picture, nullptr, &to, 30.0, nullptr, SDL_FLIP_HORIZONTAL);
    const SDL_Vertex strip[3] = {{{10, 500}, {255, 0, 0, 200}, {0, 0}},
                                 {{500, 520}, {0, 255, 0, 200}, {0, 0}},
                                 {{200, 900}, {0, 0, 255, 200}, {0, 0}}};
    SDL_RenderGeometry(renderer, nullptr, strip, 3, nullptr, 0);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 128);
    const SDL_FRect rect{20, 20, 200, 40};
    SDL_RenderFillRectF(renderer, &rect);
    SDL_RenderPresent(renderer);
    const long drawn = PeakKb();

    std::printf("window floor (%s renderer): peak RSS %ld KB at start, %ld KB with the window and its renderer, "
                "%ld KB after one frame drawn\n",
                info.name != nullptr ? info.name : "unknown", start, opened, drawn);
    page.Header({std::string("peak RSS, SDL alone (") + (info.name != nullptr ? info.name : "unknown") + " renderer)",
                 "MB"});
    page.Row({"at the start", Bench::Page::Fixed(static_cast<double>(start) / 1024.0, 1)});
    page.Row({"with the window and its renderer", Bench::Page::Fixed(static_cast<double>(opened) / 1024.0, 1)});
    page.Row({"after one frame drawn and shown", Bench::Page::Fixed(static_cast<double>(drawn) / 1024.0, 1)});
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return page.Write() ? 0 : 1;
}
