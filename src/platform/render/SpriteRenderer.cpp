#include "platform/render/SpriteRenderer.h"

#include "platform/core/Bounds.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

void SpriteRenderer::Declare(ComponentDeclaration<SpriteRenderer>& d) {
    d.Field("_sprite", &SpriteRenderer::_sprite);
    d.Optional();
    d.Field("_color", &SpriteRenderer::_color);
    d.Field<int32_t>("_sortingOrder", &SpriteRenderer::_sortingOrder);
    d.Field("_flipX", &SpriteRenderer::_flipX);
    d.Field("_flipY", &SpriteRenderer::_flipY);
}

Bounds2D SpriteRenderer::WorldBounds() const {
    const Transform& t = GetTransform();
    // The version changes with every move of the transform or its parents.
    const uint64_t version = t.Version();
    if (_boundsKnown && _boundsVersion == version && _boundsSprite == _sprite) {
        return _bounds;
    }
    Bounds2D b;
    if (_sprite == nullptr) {
        b = Bounds::AtPoint(t.Position().XY());
    } else {
        const Vector2 half = _sprite->WorldSize() * 0.5f;
        // Corners through the whole chain: a turned sprite needs a wider box.
        b = Bounds::AtPoint(t.TransformPoint({-half.x, -half.y}).XY());
        Bounds::Encapsulate(b, t.TransformPoint({half.x, -half.y}).XY());
        Bounds::Encapsulate(b, t.TransformPoint({-half.x, half.y}).XY());
        Bounds::Encapsulate(b, t.TransformPoint({half.x, half.y}).XY());
    }
    _bounds = b;
    _boundsVersion = version;
    _boundsSprite = _sprite;
    _boundsKnown = true;
    return b;
}

} // namespace Platform
