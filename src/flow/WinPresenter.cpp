/*
 * Takes a level from its completed goal to the reload of the scene, as a chain in which each stage
 * starts the next. OnWin waits for a perfume, the choice starts the cloud, and a timer leads on
 * through flash, photos and reward to the wait for a tap. The happy look hangs on the cloud's own
 * hiding event, apart from that timer. The flags _won and _loadStarted are set once and not
 * cleared here, which keeps the finale and the load from running twice.
 */
#include "flow/WinPresenter.h"

#include "data/Levels.h"
#include "effects/AppearingTextFX.h"
#include "effects/BackgroundFX.h"
#include "effects/ClickFX.h"
#include "flow/BarbersPresenter.h"
#include "flow/EconomyPresenter.h"
#include "flow/GameplayPresenter.h"
#include "flow/SettingsPresenter.h"
#include "flow/Switches.h"
#include "goal/Hairs.h"
#include "monster/CameraInMenu.h"
#include "monster/MonsterView.h"
#include "perfume/PerfumeCloudFX.h"
#include "perfume/PerfumeGroup.h"
#include "perfume/PerfumeTooltipPresenter.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/StreamHub.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"
#include "player/Rotation.h"

namespace Quillmere::MainMenu {

using Presenters::PlayIfSoundOn;

void WinPresenter::Declare(Platform::ComponentDeclaration<WinPresenter>& d) {
    d.Field("_rotation", &WinPresenter::_rotation).NotNull();
    d.Field("_perfumeChoosing", &WinPresenter::_perfumeChoosing).NotNull();
    d.Field("_flashing", &WinPresenter::_flashing).NotNull();
    d.Field("_delayBetweenBecomingHappyAndPhoto", &WinPresenter::_delayBetweenBecomingHappyAndPhoto);
    d.Field("_perfumeCloud", &WinPresenter::_perfumeCloud).NotNull();
    d.Field("_rewardAmount", &WinPresenter::_rewardAmount).NotNull();
    d.Field("_tapToGoNext", &WinPresenter::_tapToGoNext).NotNull();
    d.Field("_chooseAPerfume", &WinPresenter::_chooseAPerfume).NotNull();
    d.Field("_background", &WinPresenter::_background).NotNull();
    d.Field("_loading", &WinPresenter::_loading).NotNull();
    d.Field("_justShaved", &WinPresenter::_justShaved).NotNull();
    d.Field("_perfume", &WinPresenter::_perfume).NotNull();
    d.Field("_monsterEnjoy", &WinPresenter::_monsterEnjoy).NotNull();
    d.Field("_photoSound", &WinPresenter::_photoSound).NotNull();
}

void WinPresenter::Construct(Presenters::BarbersPresenter* barbers, Goal::Hairs* hairs, CameraInMenu* camera,
                             MonsterView* monster, Monsters::Levels* levels, Presenters::SettingsPresenter* settings,
                             Presenters::EconomyPresenter* economy, PerfumeTooltipPresenter* perfume, ClickFX* click) {
    _click = click;
    _barbers = barbers;
    _camera = camera;
    _monster = monster;
    _levels = levels;
    _settings = settings;
    _economy = economy;
    _perfumeTooltip = perfume;
    _completed = hairs->Completed().Subscribe([this] { OnWin(); });
}

void WinPresenter::Start() {
    // Hidden whatever state the scene was saved in. Each comes back at its own stage: the bottles
    // in OnWin, the reward in DoWithDelay, the loading sign in LoadNextLevel.
    _perfumeChoosing->GetGameObject().SetActive(false);
    _rewardAmount->SetActive(false);
    _loading->SetActive(false);
}

// Takes the same path as the completed goal, so the guard in OnWin covers both and whichever comes
// second does nothing.
void WinPresenter::TriggerWin() { OnWin(); }

void WinPresenter::OnWin() {
    if (_won) {
        return;
    }
    // Set before the calls below, so that a second trigger arriving during them is already
    // refused.
    _won = true;
    Presenters::PulseIfVibrationOn(*this);
    PlayIfSoundOn(*this, *_justShaved);
    // These two calls also reach a settings panel that is open at the win: its Close will then
    // neither bring the button back nor restart the orbit and tap control.
    _settings->HideSettingsButton();
    _settings->DisablePlayingMode();
    _monster->HideOutline();
    _monster->HideTalking();
    _camera->StopSpectatingPlayer();
    _camera->ToCloseUp();
    _barbers->MoveToHide();
    _rotation->StopRotating();
    // Counted at the win and not at the tap, so a player who leaves during the finale has still
    // passed the level.
    _levels->Increment();
    _chooseAPerfume->Show();
    _perfumeTooltip->TryShow();
    _perfumeChoosing->GetGameObject().SetActive(true);
    _perfumeChosen = _perfumeChoosing->PerfumeChosen().Subscribe([this](Platform::Color color) { OnPerfumeChosen(color); });
}

void WinPresenter::OnPerfumeChosen(Platform::Color color) {
    _click->Play();
    _perfumeTooltip->TryHide();
    // Dropping the subscription allows one choice per win; a second one would start another cloud
    // and with it another run of the timed finale.
    _perfumeChosen.Reset();
    _perfumeChoosing->GetGameObject().SetActive(false);
    PlayIfSoundOn(*this, *_perfume);
    StartSequence(ShowPerfumeCloud(color));
}

Platform::Sequence WinPresenter::ShowPerfumeCloud(Platform::Color color) {
    _chooseAPerfume->Hide();
    // Subscribed before Show, so that the hiding cannot come unheard.
    _cloudHides = _perfumeCloud->CloudHides().Subscribe([this] { OnCloudHides(); });
    _perfumeCloud->Show(color);
    co_await Platform::WaitForSeconds(CloudTime);
    StartSequence(DoWithDelay());
}

void WinPresenter::OnCloudHides() {
    // Once: the happy look and the joy are the cloud's first hiding.
    _cloudHides.Reset();
    _monster->MakeHappy();
    if (Presenters::SoundOn(*this)) {
        StartSequence(PlayJoySoundWithDelay());
    }
}

Platform::Sequence WinPresenter::PlayJoySoundWithDelay() {
    co_await Platform::WaitForSeconds(JoyDelay);
    // The switch was read before the wait.
    _monsterEnjoy->Play();
}

// With the default delay of 0.5 s, and counted from the choice of perfume, the cloud takes 1.0 s,
// the flash starts at about 1.5 s, the photos appear at 1.8 s, the reward at 3.3 s and the tap
// prompt at 4.8 s.
Platform::Sequence WinPresenter::DoWithDelay() {
    co_await Platform::WaitForSeconds(_delayBetweenBecomingHappyAndPhoto);
    _flashing->Play();
    PlayIfSoundOn(*this, *_photoSound);
    co_await Platform::WaitForSeconds(FlashTime);
    _monster->ShowPhotos();
    _monster->HideMonster();
    co_await Platform::WaitForSeconds(PhotoTime);
    _rewardAmount->SetActive(true);
    _economy->AddMoneyForLevel();
    co_await Platform::WaitForSeconds(RewardTime);
    // Switched on before the button returns: a panel opened from then on must find this mode set,
    // or it would not stop the wait for the tap.
    _settings->AtTheEndOfLevelModeEnable();
    _settings->ShowSettingsButton();
    _tapToGoNext->Show();
    ListenForClicks();
}

// Called at the end of the finale and again when the settings panel closes, which may happen at a
// moment when the tap has already been taken.
void WinPresenter::ListenForClicks() {
    // Once the tap has been taken nothing listens again: the next level loads once.
    if (_loadStarted) {
        return;
    }
    // First ends the stream at the first matching tap, so the handler runs at most once per
    // listening. The handle is kept for StopListeningForClicks.
    _clicksListening = Platform::Streams::EveryUpdate(*this)
                           .Where([this](const int64_t&) {
                               return Presenters::GameplayPresenter::PlayerTappedInLowerSideOfScreen(*this);
                           })
                           .First()
                           .Subscribe([this](const int64_t&) { ReloadLevel(); });
}

void WinPresenter::StopListeningForClicks() { _clicksListening.Dispose(); }

void WinPresenter::ReloadLevel() {
    _loadStarted = true;
    StartSequence(LoadNextLevel());
}

Platform::Sequence WinPresenter::LoadNextLevel() {
    _click->Play();
    Platform::SceneManager& scenes = GetEngine().Scenes();
    // Loads the active scene's own index again: what makes it the next level is the count raised
    // in OnWin, not a different scene.
    const std::shared_ptr<Platform::SceneLoadOperation> load = scenes.LoadSceneAsync(scenes.ActiveIndex());
    load->SetAllowSceneActivation(false);
    _background->GoDark();
    co_await Platform::WaitForSeconds(LoadingIndicatorDelay);
    _loading->SetActive(true);
    // Compared with LoadReady and not with 1.0, which the load cannot reach until the line after
    // the loop lets it activate.
    while (load->Progress() < LoadReady) {
        // Checked on each pass, because a failed load may never reach the threshold and the loop
        // would then spin on frame after frame.
        if (load->Failed()) {
            GetLog().Warning("[WinPresenter] The next level did not load: " + load->Error());
            co_return;
        }
        co_await Platform::NextFrame();
    }
    // However fast the load is, the switch comes no sooner than 0.2 s after the tap, because the
    // indicator delay above has to pass first.
    load->SetAllowSceneActivation(true);
}

} // namespace Quillmere::MainMenu
