#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/ScreenElement.h"
#include "platform/render/Sprite.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {

// A picture (or a plain colour when it has no sprite) filling its object's RectTransform. A raycast
// target catches taps: nothing drawn behind it gets them.
class Image final : public Component, public ScreenElement {
public:
    static void Declare(ComponentDeclaration<Image>& d);

    const Platform::Sprite* Sprite() const { return _sprite; }
    void SetSprite(const Platform::Sprite* sprite) { _sprite = sprite; }
    Platform::Color Color() const { return _color; }
    void SetColor(Platform::Color color) { _color = color; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }

    const Component& ElementComponent() const override { return *this; }
    // Its picture stretched over the drawn rect, or the rect filled with its colour.
    void EmitScreen(DrawList& out) const override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    const Platform::Sprite* _sprite = nullptr;
    Platform::Color _color = Platform::Color::White();
    bool _raycastTarget = true;
};

} // namespace Platform
