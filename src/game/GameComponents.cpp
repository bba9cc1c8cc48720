/*
 * Ties the names written in scene, prefab and settings files to the C++ types of the game.
 * Components and assets go into two separate registries, each filled by its own function, so a
 * caller that needs both makes both calls. For components the table is flat: the name is the last
 * part of the type's C++ name, and the namespace is left out. No state is kept here; whatever is
 * registered lives in the registry passed in.
 */
#include "game/GameComponents.h"

#include "platform/scene/ComponentRegistry.h"

#include "effects/AnimatedTextFX.h"
#include "effects/AppearingTextFX.h"
#include "effects/BackgroundFX.h"
#include "effects/ClickFX.h"
#include "effects/ContinuoseShavingSoundFX.h"
#include "effects/CounterChangingFX.h"
#include "effects/ExpandingTextFX.h"
#include "effects/HairsLeftBarFX.h"
#include "effects/LevelLabelFX.h"
#include "effects/VersionLabelFX.h"
#include "effects/RingGlowFX.h"
#include "effects/SaveTroubleNoticeFX.h"
#include "effects/TapHintFX.h"
#include "effects/ImageAnimation.h"
#include "effects/LineRendererBlinking.h"
#include "effects/LineRenderersGroup.h"
#include "effects/MoneyMovingFX.h"
#include "effects/SettingsEnableStateFX.h"
#include "effects/SettingsOpenCloseFX.h"
#include "flow/CompositeRoot.h"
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
#include "goal/HairsCollection.h"
#include "authoring/ChangeAllSprites.h"
#include "authoring/ChangeColors.h"
#include "authoring/ChangeSpriteRendererToImage.h"
#include "authoring/ChangeSpritesLayer.h"
#include "authoring/DependencyAssigner.h"
#include "authoring/ExcludeRepeatingPositions.h"
#include "authoring/FlipHalfSprites.h"
#include "goal/RandomRewardedShaveableSprite.h"
#include "goal/RewardedShavable.h"
#include "goal/Shavable.h"
#include "goal/TooltipArrow.h"
#include "monster/CameraInMenu.h"
#include "monster/HighlightBeardFX.h"
#include "monster/MonsterFactory.h"
#include "monster/MonsterInMenu.h"
#include "monster/MonsterView.h"
#include "perfume/DraggablePerfume.h"
#include "perfume/PerfumeCloudFX.h"
#include "perfume/PerfumeGroup.h"
#include "perfume/PerfumeTooltipFX.h"
#include "perfume/PerfumeTooltipPresenter.h"
#include "player/BarbersHands.h"
#include "player/BarbersSpritesFX.h"
#include "player/Borders.h"
#include "player/EdgeCutter.h"
#include "player/LooseTrigger.h"
#include "player/Rotation.h"
#include "publisher/PublisherServices.h"
#include "utilities/BallisticTrajectoryDrawer.h"
#include "utilities/PriorityEventWrapper.h"
#include "utilities/PriorityMiddleware.h"

namespace Quillmere {

// A new component needs two edits: its header included above, since Register takes the type itself
// as a template argument, and one line here under a name no other line uses. The names are plain
// strings that do not follow a rename of the class, so changing one also means changing the files
// that name it.
void RegisterGameComponents(Platform::ComponentRegistry& registry) {
    // Scene start and feedback.
    registry.Register<MainMenu::CompositeRoot>("CompositeRoot");
    registry.Register<Publisher::PublisherServices>("PublisherServices");
    registry.Register<MainMenu::CameraInMenu>("CameraInMenu");
    // The road of a level.
    registry.Register<MainMenu::StartPresenter>("StartPresenter");
    registry.Register<Presenters::BeardPresenter>("BeardPresenter");
    registry.Register<Presenters::BarbersPresenter>("BarbersPresenter");
    registry.Register<Presenters::GameplayPresenter>("GameplayPresenter");
    registry.Register<Presenters::LostPresenter>("LostPresenter");
    // In MainMenu, while most of its neighbours are in Presenters; the name does not show the
    // difference, so two classes with the same short name in different namespaces would ask for
    // the same entry.
    registry.Register<MainMenu::WinPresenter>("WinPresenter");
    // Only the component is listed. The sound and vibration models it owns through unique_ptr are
    // plain objects, so they have no entry.
    registry.Register<Presenters::SettingsPresenter>("SettingsPresenter");
    // The fields a file may set, such as `_tapHint`, are named in the type's own Declare, not
    // here.
    registry.Register<Presenters::TapTeachingPresenter>("TapTeachingPresenter");
    // The monster of the level.
    registry.Register<MainMenu::Monsters::MonsterFactory>("MonsterFactory");
    registry.Register<MainMenu::MonsterView>("MonsterView");
    registry.Register<MainMenu::MonsterHighlightingGroup::HighlightBeardFX>("HighlightBeardFX");
    registry.Register<MainMenu::ClickFX>("ClickFX");
    // The spelling is part of the name: files must repeat it letter for letter.
    registry.Register<MainMenu::Gameplay::ContinuoseShavingSoundFX>("ContinuoseShavingSoundFX");
    registry.Register<MainMenu::Presentation::LineRenderersGroup>("LineRenderersGroup");
    registry.Register<Core::Presentation::Line::LineRendererBlinking>("LineRendererBlinking");
    // Feeds the tap teaching as well as the screen: its Closeness() is compared with
    // `_ringCloseness`, 0.6 by default, to bring up the ring warning.
    registry.Register<Core::Presentation::Line::RingGlowFX>("RingGlowFX");
    registry.Register<MainMenu::ImageAnimation>("ImageAnimation");
    // Background and panels.
    registry.Register<MainMenu::SoundsAndVibrations::BackgroundFX>("BackgroundFX");
    registry.Register<MainMenu::SoundsAndVibrations::SettingsOpenCloseFX>("SettingsOpenCloseFX");
    // One entry serves any number of instances: the settings panel alone refers to two, one for
    // sound and one for vibration.
    registry.Register<Settings::SettingsEnableStateFX>("SettingsEnableStateFX");
    // Coins.
    registry.Register<MainMenu::Economy::CounterChangingFX>("CounterChangingFX");
    // Not only for coins: the win flow refers to two of these captions and the tap teaching to one
    // more, all through this entry.
    registry.Register<MainMenu::Presentation::AppearingTextFX>("AppearingTextFX");
    registry.Register<MainMenu::Presentation::ExpandingTextFX>("ExpandingTextFX");
    registry.Register<MainMenu::Presentation::AnimatedTextFX>("AnimatedTextFX");
    // What the screen tells during a level, and the first-time tap teaching.
    registry.Register<MainMenu::Presentation::LevelLabelFX>("LevelLabelFX");
    registry.Register<MainMenu::Presentation::HairsLeftBarFX>("HairsLeftBarFX");
    registry.Register<MainMenu::Presentation::TapHintFX>("TapHintFX");
    registry.Register<MainMenu::Presentation::SaveTroubleNoticeFX>("SaveTroubleNoticeFX");
    registry.Register<MainMenu::Presentation::VersionLabelFX>("VersionLabelFX");
    registry.Register<MainMenu::Economy::MoneyMovingFX>("MoneyMovingFX");
    registry.Register<Presenters::EconomyPresenter>("EconomyPresenter");
    // The barbers.
    registry.Register<Rotation>("Rotation");
    registry.Register<BarbersSpritesFX>("BarbersSpritesFX");
    registry.Register<MainMenu::Barbers::BarbersHands>("BarbersHands");
    registry.Register<MainMenu::Gameplay::EdgeCutter>("EdgeCutter");
    // Lookup starts inside Quillmere, so this is Quillmere::Gameplay, a different namespace from
    // the MainMenu::Gameplay of EdgeCutter above.
    registry.Register<Gameplay::Rules::Borders>("Borders");
    registry.Register<LooseTrigger>("LooseTrigger");
    // The hairs and the goal.
    registry.Register<Shavable>("Shavable");
    registry.Register<MainMenu::Economy::RewardedShavable>("RewardedShavable");
    // Spelt "Shaveable", unlike the "Shavable" of the two entries above.
    registry.Register<Goal::RandomRewardedShaveableSprite>("RandomRewardedShaveableSprite");
    // The hint this goal reports drops to, NextHairTooltip, is a plain object and so is absent
    // here; the arrow it moves is a component and has its entry below.
    registry.Register<Goal::Hairs>("Hairs");
    // Stays with the goal despite its EditorHelper namespace, because Hairs holds a reference to
    // it.
    registry.Register<EditorHelper::HairsCollection>("HairsCollection");
    registry.Register<Goal::TooltipArrow>("TooltipArrow");
    // The perfume finale.
    registry.Register<MainMenu::DraggablePerfume>("DraggablePerfume");
    registry.Register<MainMenu::PerfumeGroup>("PerfumeGroup");
    registry.Register<MainMenu::PerfumeCloudFX>("PerfumeCloudFX");
    registry.Register<MainMenu::PerfumeTooltipFX>("PerfumeTooltipFX");
    registry.Register<MainMenu::PerfumeTooltipPresenter>("PerfumeTooltipPresenter");
    // Authoring tools: they act only when the content tool validates a file.
    registry.Register<EditorHelper::ChangeAllSprites>("ChangeAllSprites");
    registry.Register<EditorHelper::ChangeColors>("ChangeColors");
    registry.Register<EditorHelper::ChangeSpriteRendererToImage>("ChangeSpriteRendererToImage");
    registry.Register<EditorHelper::ChangeSpritesLayer>("ChangeSpritesLayer");
    registry.Register<EditorHelper::DependencyAssigner>("DependencyAssigner");
    registry.Register<EditorHelper::ExcludeRepeatingPositions>("ExcludeRepeatingPositions");
    registry.Register<EditorHelper::FlipHalfSprites>("FlipHalfSprites");
    // Reusable toolkit.
    registry.Register<PriorityMiddleware>("PriorityMiddleware");
    registry.Register<PriorityEventWrapper>("PriorityEventWrapper");
    registry.Register<BallisticTrajectoryDrawer>("BallisticTrajectoryDrawer");
}

// Hands over to the function that comes with the monster data; a further asset type would need its
// own call here.
void RegisterGameAssets(Platform::AssetDatabase& assets) { MainMenu::RegisterMonsterInMenuAsset(assets); }

} // namespace Quillmere
