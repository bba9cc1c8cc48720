#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <memory>

namespace Platform {
class Transform;
}
namespace Quillmere {
class Rotation;
}
namespace Quillmere::Publisher {
class PublisherServices;
}
namespace Quillmere::Core::Presentation::Line {
class RingGlowFX;
}
namespace Quillmere::Goal {
class NextHairTooltip;
class TooltipArrow;
} // namespace Quillmere::Goal
namespace Quillmere::Presenters {
class BarbersPresenter;
class BeardPresenter;
class EconomyPresenter;
class GameplayPresenter;
class LostPresenter;
class SettingsPresenter;
class TapTeachingPresenter;
} // namespace Quillmere::Presenters
namespace Quillmere::MainMenu::Gameplay {
class ContinuoseShavingSoundFX;
}
namespace Quillmere::MainMenu::Data {
class TapHintMark;
}
namespace Quillmere::MainMenu::Presentation {
class HairsLeftBarFX;
class LevelLabelFX;
class SaveTroubleNoticeFX;
} // namespace Quillmere::MainMenu::Presentation
namespace Quillmere::MainMenu::Monsters {
class Levels;
class MonsterFactory;
} // namespace Quillmere::MainMenu::Monsters
namespace Quillmere::MainMenu::SoundsAndVibrations {
class Sounds;
class Vibrations;
} // namespace Quillmere::MainMenu::SoundsAndVibrations

namespace Quillmere::MainMenu {

class CameraInMenu;
class ClickFX;
class PerfumeGroup;
class PerfumeTooltipPresenter;
class StartPresenter;
class WinPresenter;

// The one place where the scene's object graph is put together. When the scene is created it asks
// for 120 frames per second and makes sure the sound and vibration switches exist; when it starts it
// sends the analytics notice and wires every collaborator, in a fixed order, because multicast
// handlers run in the order they were subscribed: on the goal's Completed and the borders' Lost the
// hint goes first, then tap control, then the win or the loss, and the economy last.
//
// It owns the level model, the hint and the tap teaching's mark, the plain objects it makes: they go
// with the scene, and the components that use them go with it too.
class CompositeRoot final : public Platform::Component {
public:
    CompositeRoot();
    ~CompositeRoot() override;

    static void Declare(Platform::ComponentDeclaration<CompositeRoot>& d);

protected:
    void Awake() override;
    void Start() override;

private:
    void Initialize();

    Platform::Ref<Presenters::BeardPresenter> _beard;
    Platform::Ref<StartPresenter> start;
    Platform::Ref<Monsters::MonsterFactory> _factory;
    Platform::Ref<Presenters::BarbersPresenter> _barbers;
    Platform::Ref<Presenters::GameplayPresenter> _gameplay;
    Platform::Ref<Presenters::LostPresenter> _lost;
    Platform::Ref<CameraInMenu> _camera;
    Platform::Ref<WinPresenter> _win;
    Platform::Ref<Rotation> _rotation;
    Platform::Ref<Presenters::SettingsPresenter> _settings;
    Platform::Ref<Presenters::EconomyPresenter> _economy;
    Platform::Ref<Goal::TooltipArrow> _arrow;
    Platform::Ref<Platform::Transform> _playerCameraTransform;
    Platform::Ref<PerfumeTooltipPresenter> _perfumeTooltipPresenter;
    Platform::Ref<Gameplay::ContinuoseShavingSoundFX> _shavingSound;
    Platform::Ref<PerfumeGroup> _perfumeGroup;
    Platform::Ref<ClickFX> _click;
    // The publisher's scene-wide services component.
    Platform::Ref<Publisher::PublisherServices> _publisher;
    // What the screen tells during a level, and the first-time teaching; wired after the rest.
    Platform::Ref<Presentation::LevelLabelFX> _levelLabel;
    Platform::Ref<Presentation::HairsLeftBarFX> _hairsLeft;
    Platform::Ref<Core::Presentation::Line::RingGlowFX> _ringGlow;
    Platform::Ref<Presenters::TapTeachingPresenter> _tapTeaching;
    // The caption that tells the player progress is not being kept.
    Platform::Ref<Presentation::SaveTroubleNoticeFX> _saveNotice;

    std::unique_ptr<SoundsAndVibrations::Sounds> _sounds;
    std::unique_ptr<SoundsAndVibrations::Vibrations> _vibrations;
    std::unique_ptr<Monsters::Levels> _levels;
    std::unique_ptr<Goal::NextHairTooltip> _tooltip;
    std::unique_ptr<Data::TapHintMark> _tapHintMark;
};

} // namespace Quillmere::MainMenu
