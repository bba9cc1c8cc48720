#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "player/Direction.h"

namespace Platform {
class SpriteRenderer;
struct Sprite;
} // namespace Platform

namespace Quillmere {

// The barbers' faces: the orbiting barber cries, the pivot looks calm.
class BarbersSpritesFX final : public Platform::Component {
public:
    void ShowBarberSprite(Direction direction);

    static void Declare(Platform::ComponentDeclaration<BarbersSpritesFX>& d);

private:
    Platform::Ref<Platform::SpriteRenderer> _rightBarber;
    Platform::Ref<Platform::SpriteRenderer> _leftBarber;
    const Platform::Sprite* _rightBarberSpriteCrying = nullptr;
    const Platform::Sprite* _leftBarberSpriteCrying = nullptr;
    const Platform::Sprite* _rightBarberSpriteNormal = nullptr;
    const Platform::Sprite* _leftBarberSpriteNormal = nullptr;
};

} // namespace Quillmere
