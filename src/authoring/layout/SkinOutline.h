#pragma once

#include "authoring/layout/Geometry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Quillmere::Authoring::LayoutParts {

// Each curve of a path is cut into this many straight pieces.
inline constexpr int kCurveSteps = 12;

// Points along an absolute M/L/Q/C/Z path. Throws LayoutError naming `file`.
std::vector<P> PathPoints(const std::string& d, const std::string& file, int steps = kCurveSteps);

// The closed outline of the face's skin, in picture pixels: the path of `svg` (under `root`) filled
// with url(#skin). Throws LayoutError naming the picture.
std::vector<P> SkinOutline(const std::filesystem::path& root, const std::string& svg);

} // namespace Quillmere::Authoring::LayoutParts
