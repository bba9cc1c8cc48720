#include "player/BarbersSpritesFX.h"

#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere {

void BarbersSpritesFX::Declare(Platform::ComponentDeclaration<BarbersSpritesFX>& d) {
    d.Field("_rightBarber", &BarbersSpritesFX::_rightBarber);
    d.Field("_leftBarber", &BarbersSpritesFX::_leftBarber);
    d.Field("_rightBarberSpriteCrying", &BarbersSpritesFX::_rightBarberSpriteCrying);
    d.Field("_leftBarberSpriteCrying", &BarbersSpritesFX::_leftBarberSpriteCrying);
    d.Field("_rightBarberSpriteNormal", &BarbersSpritesFX::_rightBarberSpriteNormal);
    d.Field("_leftBarberSpriteNormal", &BarbersSpritesFX::_leftBarberSpriteNormal);
}

void BarbersSpritesFX::ShowBarberSprite(Direction direction) {
    // The right barber's picture first.
    if (direction == Direction::Left) {
        _rightBarber->SetSprite(_rightBarberSpriteCrying);
        _leftBarber->SetSprite(_leftBarberSpriteNormal);
    } else {
        _rightBarber->SetSprite(_rightBarberSpriteNormal);
        _leftBarber->SetSprite(_leftBarberSpriteCrying);
    }
}

} // namespace Quillmere
