#pragma once

#include <string>
#include <string_view>

namespace Platform {

// The largest side, in pixels, a picture may declare: beyond what any screen draws or any texture
// holds, and far inside the range where the rasteriser's float-to-int sizes stay exact.
inline constexpr float MaxPictureSide = 16384;

// Checks an SVG document the way the pictures are drawn: well-formed XML (read by expat), an <svg>
// root whose size is finite, positive and at most MaxPictureSide, a geometry that reads for every
// shape, finite numbers, every url(#id) naming a gradient of the file, and every gradient with at
// least two stops (the rasteriser reads past a one-stop gradient and leaves a stopless one out).
// The elements the art does without (text, filters, clip paths, masks, <use>, images, patterns) are
// refused rather than drawn without them. On success returns empty with the picture's size in
// pixels; otherwise the first problem, led by "line N: " where it has a line.
std::string CheckSvg(std::string_view text, float& width, float& height);

} // namespace Platform
