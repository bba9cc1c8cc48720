#pragma once

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/scene/ComponentDeclarationFwd.h"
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
    void Construct(MainMenu::CameraInMenu* camera);

    void BeginRotation();
    void ContinueRotating();
    void StopRotating();
    void ChangeDirection();

    Quillmere::Direction Direction() const { return _direction; }
    bool IsOrbiting() const { return _enabled; }
    Platform::Transform* CurrentPivot() const { return _currentPivot.Get(); }
    Platform::Transform* LeftPivot() const { return _leftPivot.Get(); }
    Platform::Transform* RightPivot() const { return _rightPivot.Get(); }

    static void Declare(Platform::ComponentDeclaration<Rotation>& d);

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    Platform::Ref<Platform::Transform> GetPivotToRotateAround() const;
    void SwapLayer();

    bool _enabled = false;
    Quillmere::Direction _direction = Quillmere::Direction::Left;
    Platform::Ref<Platform::Transform> _currentPivot;
    Platform::Ref<Platform::Transform> _rotator;
    float _speed = 90;
    Platform::Ref<Platform::Transform> _leftPivot;
    Platform::Ref<Platform::Transform> _rightPivot;
    Platform::Ref<Platform::TrailRenderer> _rightTrail;
    Platform::Ref<Platform::TrailRenderer> _leftTrail;
    Platform::Ref<BarbersSpritesFX> _barbersSprites;
    Platform::LayerMask _edgeLayer;
    Platform::LayerMask _cutterLayer;
    Platform::Ref<MainMenu::CameraInMenu> _camera;
};

} // namespace Quillmere
