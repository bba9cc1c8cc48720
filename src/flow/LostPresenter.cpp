#include "flow/LostPresenter.h"

#include "effects/AppearingTextFX.h"
#include "effects/BackgroundFX.h"
#include "effects/ClickFX.h"
#include "flow/BarbersPresenter.h"
#include "flow/Switches.h"
#include "goal/Hairs.h"
#include "goal/TooltipArrow.h"
#include "monster/CameraInMenu.h"
#include "monster/MonsterView.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "player/Borders.h"
#include "player/Rotation.h"

namespace Quillmere::Presenters {

void LostPresenter::Declare(Platform::ComponentDeclaration<LostPresenter>& d) {
    d.Field("_rotation", &LostPresenter::_rotation).NotNull();
    d.Field("_retryButton", &LostPresenter::_retryButton).NotNull();
    d.Field("_background", &LostPresenter::_background).NotNull();
    d.Field("_gameOver", &LostPresenter::_gameOver).NotNull();
    d.Field("_arrow", &LostPresenter::_arrow).NotNull();
    d.Field("_looseSound", &LostPresenter::_looseSound).NotNull();
    d.Field("_fallingCry", &LostPresenter::_fallingCry).NotNull();
    d.Field("_delayTillReplayButtonAppears", &LostPresenter::_delayTillReplayButtonAppears);
}

void LostPresenter::Construct(MainMenu::CameraInMenu* camera, Gameplay::Rules::Borders* borders, Goal::Hairs* hairs,
                              BarbersPresenter* barbers, MainMenu::MonsterView* monsterView, MainMenu::ClickFX* click) {
    _click = click;
    _monster = monsterView;
    _camera = camera;
    _borders = borders;
    _retryButton->GetGameObject().SetActive(false);
    _subscriptions += _borders->Lost().Subscribe([this] { OnLost(); });
    _subscriptions += _retryButton->AddListener([this] { ReplayStarting(); });
    _hairs = hairs;
    _barbers = barbers;
}

void LostPresenter::OnLost() {
    // First, so that nothing the loss sets in motion can be taken for a win.
    _hairs->EndAttempt();
    PlayIfSoundOn(*this, *_looseSound);
    _click->Play();
    _camera->StopSpectatingPlayer();
    _rotation->StopRotating();
    _barbers->FallDown();
    _monster->HideOutline();
    if (_arrow->Shown()) {
        _arrow->Hide();
    }
    StartSequence(ShowButtonWithDelay());
}

Platform::Sequence LostPresenter::ShowButtonWithDelay() {
    co_await Platform::WaitForSeconds(FallTime);
    PlayIfSoundOn(*this, *_fallingCry);
    _background->GoDark();
    co_await Platform::WaitForSeconds(DarkeningTime);
    _gameOver->Show();
    co_await Platform::WaitForSeconds(_delayTillReplayButtonAppears);
    _retryButton->GetGameObject().SetActive(true);
}

void LostPresenter::ReplayStarting() {
    _click->Play();
    _retryButton->GetGameObject().SetActive(false);
    _background->Whiten();
    _gameOver->Hide();
    _camera->ToLevelStart();
    _barbers->Stop();
    _hairs->Restore();
    _barbers->StartMoving();
}

} // namespace Quillmere::Presenters
