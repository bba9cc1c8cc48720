#include "flow/GameplayPresenter.h"

#include "flow/BarbersPresenter.h"
#include "flow/SettingsPresenter.h"
#include "flow/Switches.h"
#include "flow/WinPresenter.h"
#include "goal/Hairs.h"
#include "platform/audio/AudioSource.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/StreamHub.h"
#include "platform/input/Input.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/UiSystem.h"
#include "player/Borders.h"
#include "player/Rotation.h"

namespace Quillmere::Presenters {

void GameplayPresenter::Declare(Platform::ComponentDeclaration<GameplayPresenter>& d) {
    d.Field("_player", &GameplayPresenter::_player).NotNull();
    d.Field("_startMoving", &GameplayPresenter::_startMoving).NotNull();
}

void GameplayPresenter::Construct(BarbersPresenter* barbersPresenter, Goal::Hairs* goal,
                                  Gameplay::Rules::Borders* borders, MainMenu::WinPresenter* win,
                                  SettingsPresenter* settings) {
    _goal = goal;
    _win = win;
    _settings = settings;
    _subscriptions += barbersPresenter->EnableControl().Subscribe([this] { UnlockControl(); });
    _subscriptions += goal->Completed().Subscribe([this] { DisableControl(); });
    _subscriptions += borders->Lost().Subscribe([this] { DisableControl(); });
}

bool GameplayPresenter::PressCaughtByUi(const Platform::Component& asker) {
    const auto* ui = asker.GetScene().FindExtension<Platform::UiSystem>();
    return ui != nullptr && (ui->Pressed() != nullptr || ui->PointerOverUi());
}

bool GameplayPresenter::PlayerTappedInLowerSideOfScreen(const Platform::Component& asker) {
    const Platform::Input& input = asker.GetEngine().Extension<Platform::Input>();
    if (!input.GetMouseButtonDown(0)) {
        return false;
    }
    // The UI has taken this press already (its stage runs before any stream).
    if (PressCaughtByUi(asker)) {
        return false;
    }
    const Platform::Camera* camera = Platform::Camera::Main(asker.GetScene());
    if (camera == nullptr) {
        return false;
    }
    const Platform::Vector2 pointer = input.MousePosition();
    if (camera->ScreenToViewportPoint({pointer.x, pointer.y, 0}).y < LowerSideOfScreen) {
        return true;
    }
    if (input.Touches().empty()) {
        return false;
    }
    const Platform::Vector2 touch = input.Touches().front().position;
    return camera->ScreenToViewportPoint({touch.x, touch.y, 0}).y < LowerSideOfScreen;
}

void GameplayPresenter::EnableControl() {
    // Replacing the handle ends the earlier subscription: a second enable never doubles the taps.
    _control = Platform::Streams::EveryUpdate(*this)
                   .Where([this](const int64_t&) { return PlayerTappedInLowerSideOfScreen(*this); })
                   .Subscribe([this](const int64_t&) { OnTap(); });
}

void GameplayPresenter::DisableControl() { _control.Dispose(); }

void GameplayPresenter::OnTap() {
    _player->ChangeDirection();
    // The borders judge inside this raise; a loss disables control before it returns.
    _clicked.Raise();
    PlayIfSoundOn(*this, *_startMoving);
}

void GameplayPresenter::UnlockControl() {
    if (_goal->IsNoHairs()) {
        GetLog().Warning("[Goal:Hairs] Monster has no hairs. Skip gameplay");
        _win->TriggerWin();
        return;
    }
    _player->BeginRotation();
    PlayIfSoundOn(*this, *_startMoving);
    _settings->ShowSettingsButton();
    _settings->EnablePlayingMode();
    EnableControl();
}

} // namespace Quillmere::Presenters
