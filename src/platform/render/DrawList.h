#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

struct Sprite;
enum class TextAlignment;

// A rectangle of target pixels: x right, y down from the top-left corner, as a backend draws.
struct PixelRect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    float Right() const { return x + w; }
    float Bottom() const { return y + h; }
    bool Intersects(const PixelRect& o) const {
        return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom();
    }
    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct DrawVertex {
    Vector2 position; // target pixels
    Color color;
};

enum class DrawKind : uint8_t { Sprite, Strip, FilledRect, Text };

// One thing to draw, everything already in target pixels. Drawn in list order, each only inside its clip.
struct DrawCommand {
    DrawKind kind = DrawKind::FilledRect;
    // Sprite: where the picture goes before it turns. FilledRect: the rect. Text: the drawn rect the
    // caption stands in. Strip: its vertices' box.
    PixelRect rect;
    // Sprite: clockwise on screen about the rect's centre, and mirrored within the rect.
    float degrees = 0;
    bool flipX = false;
    bool flipY = false;
    // Multiplies the picture, the caption or the strip's colours; the rect's own colour.
    Color tint = Color::White();
    PixelRect clip;
    // Sprite
    const Platform::Sprite* sprite = nullptr;
    // Strip: a triangle list, vertices [first, first + count) of the list's vertices.
    uint32_t first = 0;
    uint32_t count = 0;
    // Text: the caption's index in the list's texts, its font size and wrap width in pixels, its
    // alignment, and how much the drawn rect stretches the laid-out one.
    uint32_t text = 0;
    int fontPixels = 0;
    int wrapWidth = 0;
    // Best fit: above 0, the font shrinks from fontPixels as far as this for one line to fit the rect.
    int minFontPixels = 0;
    TextAlignment alignment{};
    Vector2 textScale{1, 1};
};

// A frame as a backend sees it: a background, then commands back to front.
struct DrawList {
    int width = 0;
    int height = 0;
    Color background = Color::Black();
    std::vector<DrawCommand> commands;
    std::vector<DrawVertex> vertices;
    std::vector<std::string> texts;
    // Commands left out for lying wholly outside their clip.
    int culled = 0;

    PixelRect Target() const { return {0, 0, static_cast<float>(width), static_cast<float>(height)}; }
    void Clear(int w, int h, Color bg) {
        width = w;
        height = h;
        background = bg;
        commands.clear();
        vertices.clear();
        texts.clear();
        culled = 0;
    }

    // Appends `c` unless `bounds` (what it covers) lies wholly outside its clip; then it counts as culled.
    bool Add(const DrawCommand& c, const PixelRect& bounds) {
        if (!(bounds.w > 0 && bounds.h > 0 && bounds.Intersects(c.clip))) {
            ++culled;
            return false;
        }
        commands.push_back(c);
        return true;
    }
};

// A strip through `points` (target pixels), `widths` and `colors` per point, as a triangle list with
// two vertices a point, offset along the mean of the neighbouring segments' normals so it has no gaps
// at the joints. Appended to `out` with `clip` unless it lies wholly outside it.
void AddStrip(DrawList& out, const std::vector<Vector2>& points, const std::vector<float>& halfWidths,
              const std::vector<Color>& colors, const PixelRect& clip);

// What a world renderer needs to put itself in pixels: the main camera's mapping onto the target.
struct WorldView {
    Vector2 centre;          // world point at the middle of the target
    float pixelsPerUnit = 1; // target pixels a world unit
    int width = 0;
    int height = 0;

    Vector2 ToPixels(Vector3 world) const {
        return {(world.x - centre.x) * pixelsPerUnit + static_cast<float>(width) * 0.5f,
                static_cast<float>(height) * 0.5f - (world.y - centre.y) * pixelsPerUnit};
    }
};

} // namespace Platform
