#include "platform/render/DrawList.h"

#include <algorithm>

namespace Platform {

void AddStrip(DrawList& out, const std::vector<Vector2>& points, const std::vector<float>& halfWidths,
              const std::vector<Color>& colors, const PixelRect& clip) {
    const size_t n = points.size();
    if (n < 2) {
        return;
    }
    const auto normalOf = [&](size_t from, size_t to) -> Vector2 {
        const Vector2 d = points[to] - points[from];
        const float m = d.Magnitude();
        return m > 0 ? Vector2{-d.y / m, d.x / m} : Vector2{};
    };
    std::vector<Vector2> sides;
    sides.reserve(2 * n);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i < n; ++i) {
        Vector2 normal = i == 0       ? normalOf(0, 1)
                         : i + 1 == n ? normalOf(i - 1, i)
                                      : normalOf(i - 1, i) + normalOf(i, i + 1);
        const float m = normal.Magnitude();
        normal = m > 0 ? normal * (1 / m) : Vector2{};
        for (const Vector2 p : {points[i] + normal * halfWidths[i], points[i] - normal * halfWidths[i]}) {
            if (sides.empty()) {
                minX = maxX = p.x;
                minY = maxY = p.y;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            sides.push_back(p);
        }
    }
    DrawCommand c;
    c.kind = DrawKind::Strip;
    c.rect = {minX, minY, maxX - minX, maxY - minY};
    c.clip = clip;
    c.first = static_cast<uint32_t>(out.vertices.size());
    c.count = static_cast<uint32_t>(6 * (n - 1));
    // A strip seen edge-on still covers its line: give the box at least a pixel each way for the test.
    const PixelRect bounds{minX, minY, std::max(maxX - minX, 1.0f), std::max(maxY - minY, 1.0f)};
    if (!out.Add(c, bounds)) {
        return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const size_t k = 2 * i;
        for (const size_t v : {k, k + 1, k + 2, k + 1, k + 3, k + 2}) {
            out.vertices.push_back({sides[v], colors[v / 2]});
        }
    }
}

} // namespace Platform
