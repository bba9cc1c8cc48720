#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class AudioSource;
class Button;
} // namespace Platform
namespace Quillmere {
class Rotation;
}
namespace Quillmere::Goal {
class Hairs;
class TooltipArrow;
} // namespace Quillmere::Goal
namespace Quillmere::Gameplay::Rules {
class Borders;
}
namespace Quillmere::MainMenu {
class CameraInMenu;
class ClickFX;
class MonsterView;
namespace Presentation {
class AppearingTextFX;
}
namespace SoundsAndVibrations {
class BackgroundFX;
}
} // namespace Quillmere::MainMenu

namespace Quillmere::Presenters {

class BarbersPresenter;

// The game-over moment and the retry in place. On Lost: losing sound, click, the camera lets go, the
// orbit stops, the barbers fall, the outline and the arrow go, and the goal's attempt is ended (a hair
// cut before the losing tap may still drop, but it no longer counts toward a win). 0.3 s later the
// cry and the dark screen, 0.4 s later the caption, then after `_delayTillReplayButtonAppears` the
// retry button. Retry restores every hair and sends the barbers in again, without a reload.
class LostPresenter final : public Platform::Component {
public:
    static constexpr float FallTime = 0.3f;
    static constexpr float DarkeningTime = 0.4f;

    void Construct(MainMenu::CameraInMenu* camera, Gameplay::Rules::Borders* borders, Goal::Hairs* hairs,
                   BarbersPresenter* barbers, MainMenu::MonsterView* monsterView, MainMenu::ClickFX* click);

    static void Declare(Platform::ComponentDeclaration<LostPresenter>& d);

private:
    void OnLost();
    Platform::Sequence ShowButtonWithDelay();
    void ReplayStarting();

    Platform::Ref<Rotation> _rotation;
    Platform::Ref<Platform::Button> _retryButton;
    Platform::Ref<MainMenu::SoundsAndVibrations::BackgroundFX> _background;
    Platform::Ref<MainMenu::Presentation::AppearingTextFX> _gameOver;
    Platform::Ref<Goal::TooltipArrow> _arrow;
    Platform::Ref<Platform::AudioSource> _looseSound;
    Platform::Ref<Platform::AudioSource> _fallingCry;
    float _delayTillReplayButtonAppears = 0.5f;
    Platform::Ref<MainMenu::CameraInMenu> _camera;
    Platform::Ref<Gameplay::Rules::Borders> _borders;
    Platform::Ref<Goal::Hairs> _hairs;
    Platform::Ref<BarbersPresenter> _barbers;
    Platform::Ref<MainMenu::MonsterView> _monster;
    Platform::Ref<MainMenu::ClickFX> _click;
    Platform::SubscriptionBag _subscriptions;
};

} // namespace Quillmere::Presenters
