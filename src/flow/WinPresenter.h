#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/streams/Disposable.h"

namespace Platform {
class Animation;
class AudioSource;
} // namespace Platform
namespace Quillmere {
class Rotation;
}
namespace Quillmere::Goal {
class Hairs;
}
namespace Quillmere::Presenters {
class BarbersPresenter;
class EconomyPresenter;
class SettingsPresenter;
} // namespace Quillmere::Presenters
namespace Quillmere::MainMenu::Monsters {
class Levels;
}
namespace Quillmere::MainMenu::Presentation {
class AppearingTextFX;
}
namespace Quillmere::MainMenu::SoundsAndVibrations {
class BackgroundFX;
}

namespace Quillmere::MainMenu {

class CameraInMenu;
class ClickFX;
class MonsterView;
class PerfumeCloudFX;
class PerfumeGroup;
class PerfumeTooltipPresenter;

// The finale of a won level and the way to the next one. The win moment (pulse, sound, close-up, the
// barbers out, the orbit stops, the stored level goes up and is saved, the perfume caption, the
// first-time hint, the bottles); a bottle on the monster plays the cloud in its colour; the cloud's
// hiding turns the monster happy; the flash replaces it by its photos; the reward is counted in; a
// tap in the lower 70 % reloads the scene in the background, which plays the next level.
// The win happens at most once per scene load; the tap loads at most once.
class WinPresenter final : public Platform::Component {
public:
    static constexpr float CloudTime = 1.0f;
    static constexpr float JoyDelay = 0.1f;
    static constexpr float FlashTime = 0.3f;
    static constexpr float PhotoTime = 1.5f;
    static constexpr float RewardTime = 1.5f;
    static constexpr float LoadingIndicatorDelay = 0.2f;
    // A load held back from activation stops here once it is ready.
    static constexpr float LoadReady = 0.9f;

    void Construct(Presenters::BarbersPresenter* barbers, Goal::Hairs* hairs, CameraInMenu* camera, MonsterView* monster,
                   Monsters::Levels* levels, Presenters::SettingsPresenter* settings,
                   Presenters::EconomyPresenter* economy, PerfumeTooltipPresenter* perfume, ClickFX* click);

    void TriggerWin();
    void ListenForClicks();
    void StopListeningForClicks();

    bool Won() const { return _won; }
    bool ListeningForClicks() const { return !_clicksListening.IsDisposed(); }
    bool LoadStarted() const { return _loadStarted; }

    static void Declare(Platform::ComponentDeclaration<WinPresenter>& d);

protected:
    void Start() override;

private:
    void OnWin();
    void OnPerfumeChosen(Platform::Color color);
    void OnCloudHides();
    void ReloadLevel();
    Platform::Sequence ShowPerfumeCloud(Platform::Color color);
    Platform::Sequence PlayJoySoundWithDelay();
    Platform::Sequence DoWithDelay();
    Platform::Sequence LoadNextLevel();

    Platform::Ref<Presenters::BarbersPresenter> _barbers;
    Platform::Ref<Rotation> _rotation;
    Platform::Ref<PerfumeGroup> _perfumeChoosing;
    Platform::Ref<Platform::Animation> _flashing;
    float _delayBetweenBecomingHappyAndPhoto = 0.5f;
    Platform::Ref<PerfumeCloudFX> _perfumeCloud;
    Platform::Ref<Platform::GameObject> _rewardAmount;
    Platform::Ref<Presentation::AppearingTextFX> _tapToGoNext;
    Platform::Ref<Presentation::AppearingTextFX> _chooseAPerfume;
    Platform::Ref<SoundsAndVibrations::BackgroundFX> _background;
    Platform::Ref<Platform::GameObject> _loading;
    Platform::Ref<Platform::AudioSource> _justShaved;
    Platform::Ref<Platform::AudioSource> _perfume;
    Platform::Ref<Platform::AudioSource> _monsterEnjoy;
    Platform::Ref<Platform::AudioSource> _photoSound;
    Platform::Ref<CameraInMenu> _camera;
    Platform::Ref<MonsterView> _monster;
    // The composition root's model; it lives as long as the components that hold it.
    Monsters::Levels* _levels = nullptr;
    Platform::Ref<Presenters::SettingsPresenter> _settings;
    Platform::Ref<Presenters::EconomyPresenter> _economy;
    Platform::Ref<PerfumeTooltipPresenter> _perfumeTooltip;
    Platform::Disposable _clicksListening;
    Platform::Ref<ClickFX> _click;

    bool _won = false;
    bool _loadStarted = false;
    Platform::Subscription _completed;
    Platform::Subscription _perfumeChosen;
    Platform::Subscription _cloudHides;
};

} // namespace Quillmere::MainMenu
