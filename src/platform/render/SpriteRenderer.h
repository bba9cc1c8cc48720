#pragma once

#include "platform/core/Math.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {

// Draws one sprite centred on its object, scaled and turned by the transform, tinted by a colour.
class SpriteRenderer final : public Renderer {
public:
    static void Declare(ComponentDeclaration<SpriteRenderer>& d);

    const Platform::Sprite* Sprite() const { return _sprite; }
    void SetSprite(const Platform::Sprite* sprite);
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    bool FlipX() const { return _flipX; }
    void SetFlipX(bool flip) { _flipX = flip; }
    bool FlipY() const { return _flipY; }
    void SetFlipY(bool flip) { _flipY = flip; }

    // The sprite's world size through the transform; flipping mirrors the image in place, so the
    // bounds stay the same. Without a sprite, the object's position.
    Bounds2D WorldBounds() const override;
    // One sprite command: centred on the object, turned with it, mirrored by a flip or a negative scale.
    void Emit(const WorldView& view, DrawList& out) const override;

private:
    const Platform::Sprite* _sprite = nullptr;
    Color _color = Color::White();
    bool _flipX = false;
    bool _flipY = false;
    // The last bounds, for the transform's version and the sprite they were worked out for: the
    // visibility check asks every frame, and most sprites never move.
    mutable Bounds2D _bounds{};
    mutable uint64_t _boundsVersion = 0;
    mutable const Platform::Sprite* _boundsSprite = nullptr;
    mutable bool _boundsKnown = false;
};

} // namespace Platform
