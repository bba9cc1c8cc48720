#pragma once

#include <cstdint>
#include <vector>

namespace Platform::Sdl {

// One pass that puts a picture's texels on a 32-bit image turned, stretched, flipped and tinted at
// once, for software drawing: SDL's software renderer turns a picture in three generic per-pixel passes
// (a scaling copy into a new image, the turn into another, then the blend), each allocating, which
// made a few dozen small turned hairs most of a frame.
//
// The geometry is the accelerated renderers': the picture fills `at` (pixels, floats), turned
// `degrees` clockwise about the rect's centre, flipped within the rect before it turns; each pixel
// whose centre falls on the picture takes the texel under that centre (nearest, as every texture of
// ours is sampled). Tinting and blending are SDL's software renderer's, to the bit: each channel times
// the tint's over 255, the colour times alpha over 255, then over what is there (straight alpha
// blending); not blended, the tinted texel replaces the pixel.
struct TexelSource {
    const uint8_t* pixels = nullptr; // RGBA32: R, G, B, A in memory
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes a row
    // When not null, the same texels made ready for the target by PrepareTexels (a row of `width`
    // each), and the tint given to DrawTexels is not applied again: what a picture drawn often is
    // drawn from, blended.
    const uint32_t* prepared = nullptr;
};

struct TexelTarget {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    // Where each colour's byte is in a pixel's four; alpha, or the byte left unused, is the fourth.
    int r = 0;
    int g = 1;
    int b = 2;
    // Only pixels inside [clipX0, clipX1) x [clipY0, clipY1) change (clamped to the image).
    int clipX0 = 0;
    int clipY0 = 0;
    int clipX1 = 0;
    int clipY1 = 0;
};

struct TexelPlacement {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    float degrees = 0;
    bool flipX = false;
    bool flipY = false;
};

struct TexelTint {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    friend constexpr bool operator==(TexelTint, TexelTint) = default;
};

// x / 255 without dividing, exact for every product of two bytes (the compiler does many at once).
constexpr uint32_t Over255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// Whether DrawTexels knows the target's layout: the colours in three distinct bytes of the first three.
bool KnowsLayout(const TexelTarget& target);

// `source`'s texels tinted, with their colour times their alpha, in `target`'s byte order, into `out`:
// to be drawn blended.
void PrepareTexels(const TexelSource& source, TexelTint tint, const TexelTarget& target, std::vector<uint32_t>& out);

void DrawTexels(const TexelSource& source, const TexelTarget& target, const TexelPlacement& at, TexelTint tint,
                bool blend);

// The target's clip blended with `colour` (straight alpha), as SDL blends a fill; SDL's own blended
// fill of a 32-bit image is a generic per-pixel loop several times dearer than this one.
void FillTexels(const TexelTarget& target, TexelTint colour);

// The target's clip set to `colour` as it stands, alpha too (a clear, or an opaque fill).
void WriteTexels(const TexelTarget& target, TexelTint colour);

// A corner of a triangle in target pixels, and its colour (straight alpha).
struct TexelVertex {
    float x = 0;
    float y = 0;
    TexelTint colour;
};

// A triangle list (`count` a multiple of three) blended onto the target inside its clip, as SDL's
// software renderer fills one: corners on whole pixels (truncated), half-pixel precision, the pixels
// whose centres are inside by the top-left rule, each colour interpolated by whole-number
// barycentric weights, then blended as FillTexels blends.
void DrawTriangles(const TexelTarget& target, const TexelVertex* vertices, int count);

} // namespace Platform::Sdl
