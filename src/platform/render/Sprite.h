#pragma once

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/scene/AssetDatabase.h"

#include <filesystem>
#include <string>

namespace Platform {

// An image file under assets/ (SVG, or PNG), known by its size; pixels are made later, by the
// backend that draws it.
struct Sprite {
    std::filesystem::path path; // the resolved file
    float pixelWidth = 0;
    float pixelHeight = 0;
    float pixelsPerUnit = 100;

    Vector2 WorldSize() const { return {pixelWidth / pixelsPerUnit, pixelHeight / pixelsPerUnit}; }
};

template <> struct AssetTraits<Sprite> { static constexpr const char* Name = "sprite"; };

// Reads the pixel size of an SVG (the root element's width and height, or its viewBox) or a PNG (its
// IHDR header), in pixels, or why it cannot be read.
Result<Vector2> ReadSpriteSize(const std::filesystem::path& file);

} // namespace Platform
