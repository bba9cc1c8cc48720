#include "player/Rotation.h"

#include "data/Vibrations.h"
#include "monster/CameraInMenu.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/haptics/Haptics.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "player/BarbersSpritesFX.h"
#include "player/LayerMaskExtensions.h"

namespace Quillmere {

void Rotation::Declare(Platform::ComponentDeclaration<Rotation>& d) {
    d.Field("_rotator", &Rotation::_rotator);
    d.Field("_speed", &Rotation::_speed);
    d.Field("_leftPivot", &Rotation::_leftPivot);
    d.Field("_rightPivot", &Rotation::_rightPivot);
    d.Field("_rightTrail", &Rotation::_rightTrail);
    d.Field("_leftTrail", &Rotation::_leftTrail);
    d.Field("_barbersSprites", &Rotation::_barbersSprites);
    d.Field("_edgeLayer", &Rotation::_edgeLayer);
    d.Field("_cutterLayer", &Rotation::_cutterLayer);
}

void Rotation::Construct(MainMenu::CameraInMenu* camera) { _camera = camera; }

void Rotation::Start() {
    _rightTrail->SetEnabled(false);
    _leftTrail->SetEnabled(false);
}

void Rotation::FixedUpdate() {
    if (!_enabled) {
        return;
    }
    const float angle = _speed * Time().fixedDeltaTime;
    // Seen by the camera (looking along +z), a turn about -z is clockwise.
    _rotator->RotateAround(_currentPivot->Position(), {0, 0, -1},
                           _direction == Quillmere::Direction::Left ? angle : -angle);
}

void Rotation::BeginRotation() {
    _currentPivot = _leftPivot;
    ContinueRotating();
    _barbersSprites->ShowBarberSprite(_direction);
}

void Rotation::ContinueRotating() {
    // Before any BeginRotation the pair stands on the left barber, as after StopRotating.
    if (!_currentPivot) {
        _currentPivot = _leftPivot;
    }
    _enabled = true;
    // Always the left barber: the pivot after BeginRotation and after StopRotating.
    _camera->SetPlayerSpectatingPoint(_leftPivot.Get());
    _rightTrail->SetEnabled(true);
    _leftTrail->SetEnabled(true);
}

void Rotation::StopRotating() {
    _currentPivot = _leftPivot;
    _enabled = false;
    _direction = Quillmere::Direction::Left;
    _rightTrail->SetEnabled(false);
    _leftTrail->SetEnabled(false);
}

void Rotation::ChangeDirection() {
    const auto store = Quillmere::Data::KeyValueDataSource::DataSourcePlayerPrefs(GetEngine().Prefs());
    if (MainMenu::SoundsAndVibrations::Vibrations(store, GetLog()).Enabled()) {
        GetEngine().Extension<Platform::Haptics>().Pulse();
    }
    _direction = _direction == Quillmere::Direction::Left ? Quillmere::Direction::Right : Quillmere::Direction::Left;
    Platform::Ref<Platform::Transform> pivot = GetPivotToRotateAround();
    _camera->SetPlayerSpectatingPoint(pivot.Get());
    _currentPivot = pivot;
    _barbersSprites->ShowBarberSprite(_direction);
    SwapLayer();
}

Platform::Ref<Platform::Transform> Rotation::GetPivotToRotateAround() const {
    switch (_direction) {
    case Quillmere::Direction::Right:
        return _rightPivot;
    case Quillmere::Direction::Left:
        return _leftPivot;
    }
    throw Platform::AssertionError("Direction is not presented", "");
}

void Rotation::SwapLayer() {
    using Core::Layers::ToDecimalInt;
    // Only the barbers' own objects change layer, the right one first.
    switch (_direction) {
    case Quillmere::Direction::Right:
        _rightPivot->GetGameObject().SetLayer(ToDecimalInt(_cutterLayer));
        _leftPivot->GetGameObject().SetLayer(ToDecimalInt(_edgeLayer));
        break;
    case Quillmere::Direction::Left:
        _rightPivot->GetGameObject().SetLayer(ToDecimalInt(_edgeLayer));
        _leftPivot->GetGameObject().SetLayer(ToDecimalInt(_cutterLayer));
        break;
    }
}

} // namespace Quillmere
