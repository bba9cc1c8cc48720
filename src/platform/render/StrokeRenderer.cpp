#include "platform/render/StrokeRenderer.h"

#include "platform/render/DrawList.h"

namespace Platform {

void StrokeRenderer::EmitStrip(const std::vector<Vector3>& points, const WorldView& view, DrawList& out) const {
    if (points.size() < 2) {
        return;
    }
    std::vector<Vector2> pixels;
    pixels.reserve(points.size());
    for (const Vector3& p : points) {
        pixels.push_back(view.ToPixels(p));
    }
    std::vector<float> along{0};
    for (size_t i = 1; i < pixels.size(); ++i) {
        along.push_back(along.back() + (pixels[i] - pixels[i - 1]).Magnitude());
    }
    const float length = along.back();
    if (!(length > 0)) {
        return;
    }
    std::vector<float> halves;
    std::vector<Color> colors;
    for (const float a : along) {
        const float t = a / length;
        halves.push_back(Mathf::Lerp(_startWidth, _endWidth, t) * view.pixelsPerUnit / 2);
        colors.push_back({Mathf::Lerp(_startColor.r, _endColor.r, t), Mathf::Lerp(_startColor.g, _endColor.g, t),
                          Mathf::Lerp(_startColor.b, _endColor.b, t), Mathf::Lerp(_startColor.a, _endColor.a, t)});
    }
    AddStrip(out, pixels, halves, colors, out.Target());
}

} // namespace Platform
