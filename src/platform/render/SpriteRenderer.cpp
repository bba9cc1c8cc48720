#include "platform/render/SpriteRenderer.h"

#include "platform/core/Bounds.h"
#include "platform/core/Transform.h"
#include "platform/render/DrawList.h"
#include "platform/scene/ComponentRegistry.h"

#include <cmath>

namespace Platform {

void SpriteRenderer::Declare(ComponentDeclaration<SpriteRenderer>& d) {
    d.Field("_sprite", &SpriteRenderer::_sprite);
    d.Optional();
    d.Field("_color", &SpriteRenderer::_color);
    d.Field<int32_t>("_sortingOrder", &SpriteRenderer::_sortingOrder);
    d.Field("_flipX", &SpriteRenderer::_flipX);
    d.Field("_flipY", &SpriteRenderer::_flipY);
}

void SpriteRenderer::SetSprite(const Platform::Sprite* sprite) {
    if (sprite != _sprite) {
        _sprite = sprite;
        BoundsChanged();
    }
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
        Vector3 corners[] = {{-half.x, -half.y}, {half.x, -half.y}, {-half.x, half.y}, {half.x, half.y}};
        t.TransformPoints(corners, 4);
        b = Bounds::AtPoint(corners[0].XY());
        for (const Vector3& c : corners) {
            Bounds::Encapsulate(b, c.XY());
        }
    }
    _bounds = b;
    _boundsVersion = version;
    _boundsSprite = _sprite;
    _boundsKnown = true;
    return b;
}

void SpriteRenderer::Emit(const WorldView& view, DrawList& out) const {
    // Fully faded: a tint whose alpha rounds to no byte draws nothing.
    if (_sprite == nullptr || _color.a < 0.5f / 255.0f) {
        return;
    }
    const Transform& t = GetTransform();
    const Vector3 scale = t.LossyScale();
    const Vector2 size = _sprite->WorldSize();
    const float width = size.x * scale.x * view.pixelsPerUnit;
    const float height = size.y * scale.y * view.pixelsPerUnit;
    if (!(std::abs(width) >= 0.5f && std::abs(height) >= 0.5f)) {
        return;
    }
    DrawCommand c;
    c.kind = DrawKind::Sprite;
    c.sprite = _sprite;
    c.tint = _color;
    c.flipX = _flipX != (width < 0);
    c.flipY = _flipY != (height < 0);
    const Vector2 centre = view.ToPixels(t.Position());
    const float w = std::abs(width);
    const float h = std::abs(height);
    c.rect = {centre.x - w / 2, centre.y - h / 2, w, h};
    // World degrees turn counter-clockwise; the target's y runs down, so on it they turn clockwise.
    c.degrees = -t.Rotation();
    c.clip = out.Target();
    const float radians = c.degrees * 3.14159265f / 180.0f;
    const float cs = std::abs(std::cos(radians));
    const float sn = std::abs(std::sin(radians));
    const float ex = (w * cs + h * sn) / 2;
    const float ey = (w * sn + h * cs) / 2;
    out.Add(c, {centre.x - ex, centre.y - ey, 2 * ex, 2 * ey});
}

} // namespace Platform
