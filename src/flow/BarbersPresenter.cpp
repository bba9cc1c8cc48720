/*
 * Runs the barbers' flights as frame-by-frame sequences and switches the player's physics around
 * them. Construct takes the landing point and the start signal, and Start records the place behind
 * the curtain and turns the colliders off. Moving flies from one point to the other and hands over
 * control. Stop and FallDown act on the player's body, not on the flights.
 */
#include "flow/BarbersPresenter.h"

#include "flow/BeardPresenter.h"
#include "flow/Switches.h"
#include "goal/Hairs.h"
#include "monster/CameraInMenu.h"
#include "monster/MonsterView.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::Presenters {

void BarbersPresenter::Declare(Platform::ComponentDeclaration<BarbersPresenter>& d) {
    d.Field("_barbers", &BarbersPresenter::_barbers).NotNull();
    d.Field("_playerBody", &BarbersPresenter::_playerBody).NotNull();
    d.Field("_barbersCryingBeforeLanding", &BarbersPresenter::_barbersCryingBeforeLanding).NotNull();
    d.Field("_barbersLanding", &BarbersPresenter::_barbersLanding).NotNull();
    // Carries no NotNull, unlike the references above; with an empty list both collider loops do
    // nothing.
    d.Field("_collidersToDisable", &BarbersPresenter::_collidersToDisable);
    d.Field("_flyTime", &BarbersPresenter::_flyTime);
    d.Field("_playerFallingAcceleration", &BarbersPresenter::_playerFallingAcceleration);
}

void BarbersPresenter::Construct(MainMenu::MonsterView* monster, BeardPresenter* beard, MainMenu::CameraInMenu* camera) {
    _camera = camera;
    _monster = monster;
    _positionOnFace = monster->PositionToStartGame();
    _startGame = beard->StartGame().Subscribe([this] { StartMoving(); });
}

void BarbersPresenter::Start() {
    DisableColliders();
    // Start of the flight in and goal of the flight out, so it has to be read before anything
    // moves the object.
    _behindCurtain = _barbers->GetTransform().Position();
}

void BarbersPresenter::StartMoving() { StartSequence(Moving()); }

void BarbersPresenter::Stop() {
    // Both are needed: without gravity alone the body would drift on at its present speed, and
    // with only the velocity cleared gravity would build it up again.
    _playerBody->SetGravityScale(0);
    _playerBody->SetVelocity({0, 0});
}

void BarbersPresenter::FallDown() {
    _playerBody->SetGravityScale(_playerFallingAcceleration);
    DisableColliders();
}

void BarbersPresenter::MoveToHide() { StartSequence(MoveToHideCoroutine()); }

Platform::Sequence BarbersPresenter::Moving() {
    _camera->ToLevelStart();
    co_await Platform::WaitForSeconds(StartShotTime);
    _monster->MakeShaved();
    _monster->Goal()->Show();
    co_await Platform::WaitForSeconds(ShowHairsTime);
    _monster->HideBanner();
    // Read after the two waits, so that `_flyTime` covers the glide alone. With a `_flyTime` of 2,
    // t is 0.25 half a second from here.
    const float start = Time().Time();
    const float end = start + _flyTime;
    bool soundPlayed = false;
    Platform::Transform& barbers = _barbers->GetTransform();
    while (Time().Time() < end) {
        const float t = Platform::Mathf::InverseLerp(start, end, Time().Time());
        barbers.SetPosition(_behindCurtain + (_positionOnFace - _behindCurtain) * t);
        // The switch is asked on each frame past half-way until the cry has played, so sound
        // turned on late in the flight still gives one cry, and the flag prevents a second.
        if (t > 0.5f && !soundPlayed && SoundOn(*this)) {
            _barbersCryingBeforeLanding->Play();
            soundPlayed = true;
        }
        co_await Platform::NextFrame();
    }
    PlayIfSoundOn(*this, *_barbersLanding);
    _monster->ShowOutline();
    _camera->ToPlayer();
    EnableColliders();
    // Raised last, so listeners find the colliders on and the camera already sent to the player.
    _enableControl.Raise();
}

// Unlike the flight in, this raises no event at its end and leaves the colliders as they are.
Platform::Sequence BarbersPresenter::MoveToHideCoroutine() {
    const float start = Time().Time();
    const float end = start + _flyTime;
    const Platform::Vector3 from = GetTransform().Position();
    Platform::Transform& barbers = _barbers->GetTransform();
    while (Time().Time() < end) {
        const float t = Platform::Mathf::InverseLerp(start, end, Time().Time());
        barbers.SetPosition(from + (_behindCurtain - from) * t);
        co_await Platform::NextFrame();
    }
}

void BarbersPresenter::DisableColliders() {
    for (const auto& collider : _collidersToDisable) {
        collider->SetEnabled(false);
    }
}

void BarbersPresenter::EnableColliders() {
    for (const auto& collider : _collidersToDisable) {
        collider->SetEnabled(true);
    }
}

} // namespace Quillmere::Presenters
