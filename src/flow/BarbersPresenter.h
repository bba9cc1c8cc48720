#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <vector>

namespace Platform {
class AudioSource;
class Collider2D;
class Rigidbody2D;
} // namespace Platform
namespace Quillmere::MainMenu {
class CameraInMenu;
class MonsterView;
} // namespace Quillmere::MainMenu

namespace Quillmere::Presenters {

class BeardPresenter;

// The barbers' object between the curtain and the face. The flight in (on StartGame, and again for a
// replay): level-start shot, 0.5 s, shaved look and hairs shown, 1 s, then a linear glide from behind
// the curtain to the landing point over `_flyTime`, with a cry once past half-way; on landing the
// outline blinks, the camera follows, the colliders come on and EnableControl is raised. The flight
// out glides back behind the curtain. Flights move only the object's position, and each step writes
// it from the game clock of its frame, with no final write.
class BarbersPresenter final : public Platform::Component {
public:
    static constexpr float StartShotTime = 0.5f;
    static constexpr float ShowHairsTime = 1.0f;

    // Reads the monster's landing point once, and subscribes the flight in to StartGame.
    void Construct(MainMenu::MonsterView* monster, BeardPresenter* beard, MainMenu::CameraInMenu* camera);

    void StartMoving();
    void Stop();
    void FallDown();
    void MoveToHide();

    Platform::EventView<> EnableControl() { return _enableControl; }
    Platform::Vector3 BehindCurtain() const { return _behindCurtain; }
    Platform::Vector3 PositionOnFace() const { return _positionOnFace; }

    static void Declare(Platform::ComponentDeclaration<BarbersPresenter>& d);

protected:
    void Start() override;

private:
    Platform::Sequence Moving();
    Platform::Sequence MoveToHideCoroutine();
    void DisableColliders();
    void EnableColliders();

    Platform::Vector3 _behindCurtain{};
    Platform::Vector3 _positionOnFace{};
    Platform::Ref<MainMenu::MonsterView> _monster;
    Platform::Ref<Platform::GameObject> _barbers;
    Platform::Ref<Platform::Rigidbody2D> _playerBody;
    Platform::Ref<Platform::AudioSource> _barbersCryingBeforeLanding;
    Platform::Ref<Platform::AudioSource> _barbersLanding;
    std::vector<Platform::Ref<Platform::Collider2D>> _collidersToDisable;
    Platform::Ref<MainMenu::CameraInMenu> _camera;
    float _flyTime = 1.0f;
    float _playerFallingAcceleration = 1.0f;
    Platform::Event<> _enableControl;
    Platform::Subscription _startGame;
};

} // namespace Quillmere::Presenters
