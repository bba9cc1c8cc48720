// Fonts as the captions take them: the input stands for a caption font, opened by the SDL backend's
// TextRasterizer on a software renderer, which measures and draws a caption with it. Whatever the
// font's metrics say, a caption stays within the rasteriser's cap.

#include "fuzz/Sandbox.h"

#include "platform/backend-sdl/TextRasterizer.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzzing::Sandbox& sandbox = Fuzzing::Sandbox::Get();
    const std::filesystem::path file = sandbox.FreshData() / "fuzz.ttf";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    static SDL_Surface* const target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    static SDL_Renderer* const renderer = SDL_CreateSoftwareRenderer(target);
    Fuzzing::Require(renderer != nullptr, "a software renderer is made");
    Platform::Sdl::TextRasterizer captions(*renderer, {file});
    if (!captions.HasFont()) {
        Fuzzing::Require(captions.Problem().find(file.string()) != std::string::npos, "a font not opened is named");
        return 0;
    }
    using Platform::Sdl::TextRasterizer;
    const TextRasterizer::Extent e = captions.Measure("Tap to start\nLevel 12", 40, 300);
    Fuzzing::Require(e.width <= TextRasterizer::MaxSide && e.height <= TextRasterizer::MaxSide,
                     "a measured caption is within the cap");
    const TextRasterizer::Rendered r = captions.Get("Tap to start\nLevel 12", 40, 300, Platform::TextAlignment::Center);
    Fuzzing::Require(r.width <= TextRasterizer::MaxSide && r.height <= TextRasterizer::MaxSide,
                     "a drawn caption is within the cap");
    captions.FitSize("Level 12", 120, 10, 500, 200);
    return 0;
}
