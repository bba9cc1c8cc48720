#include "platform/render/SpriteRenderer.h"

#include "platform/core/Bounds.h"
#include "platform/core/Transform.h"

namespace Platform {

Bounds2D SpriteRenderer::WorldBounds() const {
    const Transform& t = GetTransform();
    if (_sprite == nullptr) {
        return Bounds::AtPoint(t.Position().XY());
    }
    const Vector2 half = _sprite->WorldSize() * 0.5f;
    // Corners through the whole chain: a turned sprite needs a wider box.
    Bounds2D b = Bounds::AtPoint(t.TransformPoint({-half.x, -half.y}).XY());
    Bounds::Encapsulate(b, t.TransformPoint({half.x, -half.y}).XY());
    Bounds::Encapsulate(b, t.TransformPoint({-half.x, half.y}).XY());
    Bounds::Encapsulate(b, t.TransformPoint({half.x, half.y}).XY());
    return b;
}

} // namespace Platform
