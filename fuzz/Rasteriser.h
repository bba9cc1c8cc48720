#pragma once

#include <string>

namespace Fuzzing {

// Draws an SVG held in memory as SDL_image does, fitted inside `side` x `side` pixels. Empty when it
// drew; otherwise why not. With SDL_image's sources at hand the rasteriser is compiled here, under the
// sanitizers; `Instrumented` says so.
std::string RasteriseSvg(const std::string& text, int side);
bool RasteriserInstrumented();

} // namespace Fuzzing
