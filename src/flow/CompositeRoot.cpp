#include "flow/CompositeRoot.h"

#include "data/Levels.h"
#include "data/Sounds.h"
#include "data/TapHintMark.h"
#include "data/Vibrations.h"
#include "effects/ClickFX.h"
#include "effects/ContinuoseShavingSoundFX.h"
#include "effects/HairsLeftBarFX.h"
#include "effects/LevelLabelFX.h"
#include "effects/SaveTroubleNoticeFX.h"
#include "effects/LineRendererBlinking.h"
#include "effects/RingGlowFX.h"
#include "flow/BarbersPresenter.h"
#include "flow/BeardPresenter.h"
#include "flow/EconomyPresenter.h"
#include "flow/GameplayPresenter.h"
#include "flow/LostPresenter.h"
#include "flow/SettingsPresenter.h"
#include "flow/StartPresenter.h"
#include "flow/TapTeachingPresenter.h"
#include "flow/WinPresenter.h"
#include "goal/Hairs.h"
#include "goal/NextHairTooltip.h"
#include "goal/TooltipArrow.h"
#include "monster/CameraInMenu.h"
#include "monster/MonsterFactory.h"
#include "monster/MonsterView.h"
#include "perfume/PerfumeGroup.h"
#include "perfume/PerfumeTooltipPresenter.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "player/Borders.h"
#include "player/Rotation.h"
#include "publisher/PublisherServices.h"

namespace Quillmere::MainMenu {

CompositeRoot::CompositeRoot() = default;
CompositeRoot::~CompositeRoot() = default;

void CompositeRoot::Declare(Platform::ComponentDeclaration<CompositeRoot>& d) {
    d.Field("_beard", &CompositeRoot::_beard).NotNull();
    d.Field("start", &CompositeRoot::start).NotNull();
    d.Field("_factory", &CompositeRoot::_factory).NotNull();
    d.Field("_barbers", &CompositeRoot::_barbers).NotNull();
    d.Field("_gameplay", &CompositeRoot::_gameplay).NotNull();
    d.Field("_lost", &CompositeRoot::_lost).NotNull();
    d.Field("_camera", &CompositeRoot::_camera).NotNull();
    d.Field("_win", &CompositeRoot::_win).NotNull();
    d.Field("_rotation", &CompositeRoot::_rotation).NotNull();
    d.Field("_settings", &CompositeRoot::_settings).NotNull();
    d.Field("_economy", &CompositeRoot::_economy).NotNull();
    d.Field("_arrow", &CompositeRoot::_arrow).NotNull();
    d.Field("_playerCameraTransform", &CompositeRoot::_playerCameraTransform).NotNull();
    d.Field("_perfumeTooltipPresenter", &CompositeRoot::_perfumeTooltipPresenter).NotNull();
    d.Field("_shavingSound", &CompositeRoot::_shavingSound).NotNull();
    d.Field("_perfumeGroup", &CompositeRoot::_perfumeGroup).NotNull();
    d.Field("_click", &CompositeRoot::_click).NotNull();
    d.Field("_publisher", &CompositeRoot::_publisher).NotNull();
    d.Field("_levelLabel", &CompositeRoot::_levelLabel).NotNull();
    d.Field("_hairsLeft", &CompositeRoot::_hairsLeft).NotNull();
    d.Field("_ringGlow", &CompositeRoot::_ringGlow).NotNull();
    d.Field("_tapTeaching", &CompositeRoot::_tapTeaching).NotNull();
    d.Field("_saveNotice", &CompositeRoot::_saveNotice).NotNull();
}

void CompositeRoot::Awake() {
    GetEngine().SetTargetFrameRate(120);
    const auto store = Quillmere::Data::KeyValueDataSource::DataSourcePlayerPrefs(GetEngine().Prefs());
    _sounds = std::make_unique<SoundsAndVibrations::Sounds>(store, GetLog());
    _vibrations = std::make_unique<SoundsAndVibrations::Vibrations>(store, GetLog());
    // Before any component of the scene starts, both switches exist in the store.
    _sounds->Initialize();
    _vibrations->Initialize();
}

void CompositeRoot::Start() {
    _publisher->AnalyticsStarted();
    Initialize();
}

void CompositeRoot::Initialize() {
    _perfumeGroup->Construct(_click);
    _rotation->Construct(_camera.Get());
    // Shared by the monster factory and the win presenter.
    _levels = std::make_unique<Monsters::Levels>(GetEngine().Prefs());
    _factory->Construct(_levels.get());
    // The level stored now, before the factory may wrap it around.
    _publisher->GameStarted(_levels->GetLevel());
    MonsterView& monsterTemplate = _factory->PeekMonster();
    start->Construct(&monsterTemplate, _settings.Get(), _click.Get());
    MonsterView& monster = *start->InstantiatedMonster();
    Goal::Hairs& goal = *monster.Goal();
    Quillmere::Gameplay::Rules::Borders& borders = *monster.Borders();
    // The first subscriber of Lost and Completed, so the hint is off before anything else runs.
    _tooltip = std::make_unique<Goal::NextHairTooltip>(&*_playerCameraTransform, goal.Shavables(), _arrow.Get(),
                                                       borders, goal);
    goal.Construct(_tooltip.get(), _shavingSound.Get());
    _camera->Construct(monster.StartCamera());
    _beard->Construct(start.Get(), _click.Get());
    _barbers->Construct(&monster, _beard.Get(), _camera.Get());
    _gameplay->Construct(_barbers.Get(), &goal, &borders, _win.Get(), _settings.Get());
    borders.Construct(_gameplay.Get());
    _lost->Construct(_camera.Get(), &borders, &goal, _barbers.Get(), &monster, _click.Get());
    _win->Construct(_barbers.Get(), &goal, _camera.Get(), &monster, _levels.get(), _settings.Get(), _economy.Get(),
                    _perfumeTooltipPresenter.Get(), _click.Get());
    _settings->Construct(_gameplay.Get(), _win.Get(), _click.Get());
    _economy->Construct(&goal, &borders);
    _perfumeTooltipPresenter->Construct(monster.PerfumeDropPoint());
    // Last, so every handler above keeps its place. The label reads the level after the factory may
    // have wrapped it around: the number of the level being played.
    _levelLabel->Construct(_levels.get(), &goal);
    _hairsLeft->Construct(&goal, &borders, _barbers.Get());
    _ringGlow->Construct(monster.OutlineBlinking()->GetGameObject().GetComponent<Platform::LineRenderer>(),
                         _rotation.Get());
    _tapHintMark = std::make_unique<Data::TapHintMark>(GetEngine().Prefs());
    _tapTeaching->Construct(_barbers.Get(), _gameplay.Get(), &goal, &borders, _ringGlow.Get(), _tapHintMark.get());
    _saveNotice->Construct(&GetEngine().Prefs());
}

} // namespace Quillmere::MainMenu
