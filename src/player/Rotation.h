#pragma once

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/scene/ComponentRegistry.h"
#include "player/Direction.h"

namespace Platform {
class TrailRenderer;
}
namespace Quillmere::MainMenu {
class CameraInMenu;
}

namespace Quillmere {

class BarbersSpritesFX;

// The orbiting barbers: on every physics step the rotator turns about the pivot barber; a reversal
// flips the sense, makes the other barber the pivot, swaps faces and layers and moves the camera.
class Rotation final : public Platform::Component {
public:
    void Construct(MainMenu::CameraInMenu* camera) { _camera = camera; }

    void BeginRotation();
    void ContinueRotating();
    void StopRotating();
    void ChangeDirection();

    Quillmere::Direction Direction() const { return _direction; }
    bool IsOrbiting() const { return _enabled; }
    Platform::Transform* CurrentPivot() const { return _currentPivot; }

    static void Declare(Platform::ComponentDeclaration<Rotation>& d);

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    Platform::Transform* GetPivotToRotateAround() const;
    void SwapLayer();

    bool _enabled = false;
    Quillmere::Direction _direction = Quillmere::Direction::Left;
    Platform::Transform* _currentPivot = nullptr;
    Platform::Transform* _rotator = nullptr;
    float _speed = 90;
    Platform::Transform* _leftPivot = nullptr;
    Platform::Transform* _rightPivot = nullptr;
    Platform::TrailRenderer* _rightTrail = nullptr;
    Platform::TrailRenderer* _leftTrail = nullptr;
    BarbersSpritesFX* _barbersSprites = nullptr;
    Platform::LayerMask _edgeLayer;
    Platform::LayerMask _cutterLayer;
    MainMenu::CameraInMenu* _camera = nullptr;
};

} // namespace Quillmere
