#pragma once

#include "platform/core/Math.h"

#include <algorithm>

namespace Platform {

// Building Bounds2D boxes for renderers and views.
namespace Bounds {

inline Bounds2D AtPoint(Vector2 p) {
    return {p, p};
}

inline Bounds2D FromCenterSize(Vector2 center, Vector2 size) {
    const Vector2 half{std::abs(size.x) * 0.5f, std::abs(size.y) * 0.5f};
    return {center - half, center + half};
}

inline void Encapsulate(Bounds2D& b, Vector2 p) {
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
}

// Grows every side by `amount`.
inline void Expand(Bounds2D& b, float amount) {
    b.min = b.min - Vector2{amount, amount};
    b.max = b.max + Vector2{amount, amount};
}

} // namespace Bounds
} // namespace Platform
