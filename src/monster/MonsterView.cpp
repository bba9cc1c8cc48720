/*
 * Passes the calls of the menu's flows on to the parts of one monster: sprites from the monster
 * data go to the body renderer, while the bubble and photos are objects switched on and off. The
 * view keeps no record of the current look; that lives in the renderer, so the order of looks is
 * up to the callers. Getters hand out parts for other flows to use directly.
 */
#include "monster/MonsterView.h"

#include "effects/LineRendererBlinking.h"
#include "goal/Hairs.h"
#include "monster/HighlightBeardFX.h"
#include "monster/MonsterInMenu.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "player/Borders.h"

namespace Quillmere::MainMenu {

void MonsterView::Declare(Platform::ComponentDeclaration<MonsterView>& d) {
    // The one setting declared as not null; the other references are checked only when they are
    // used.
    d.Field("_data", &MonsterView::_data).NotNull();
    d.Field("_bubbleDialog", &MonsterView::_bubbleDialog);
    d.Field("_monster", &MonsterView::_monster);
    d.Field("_highlight", &MonsterView::_highlight);
    d.Field("_startCamera", &MonsterView::_startCamera);
    d.Field("_positionToStartGame", &MonsterView::_positionToStartGame);
    d.Field("_goal", &MonsterView::_goal);
    d.Field("_borders", &MonsterView::_borders);
    d.Field("_photos", &MonsterView::_photos);
    d.Field("_outlineBlinking", &MonsterView::_outlineBlinking);
    d.Field("_pointToInsertPerfume", &MonsterView::_pointToInsertPerfume);
    d.Method("ShowTalking", &MonsterView::ShowTalking);
    d.Method("HideTalking", &MonsterView::HideTalking);
    d.Method("HideBanner", &MonsterView::HideBanner);
    d.Method("MakeShaved", &MonsterView::MakeShaved);
    d.Method("HighlightBeard", &MonsterView::HighlightBeard);
    d.Method("MakeHappy", &MonsterView::MakeHappy);
    d.Method("HideMonster", &MonsterView::HideMonster);
    d.Method("ShowPhotos", &MonsterView::ShowPhotos);
    d.Method("ShowOutline", &MonsterView::ShowOutline);
    d.Method("HideOutline", &MonsterView::HideOutline);
}

// `_data` is a plain pointer, not a Ref that checks itself on use, so the sprite and spawn
// position are read through here to get an error naming the object instead of a null dereference.
const MonsterInMenu& MonsterView::Data() const {
    if (_data == nullptr) {
        throw Platform::AssertionError("MonsterView on '" + GetGameObject().Path() + "' has no _data");
    }
    return *_data;
}

// Overwrites whatever the template had set, so a look or bubble chosen before Start runs is lost.
void MonsterView::Start() {
    _monster->SetEnabled(true);
    _monster->SetSprite(Data().notShaved);
    _bubbleDialog->SetActive(false);
    _photos->SetActive(false);
}

Platform::Vector3 MonsterView::PositionToSpawn() const { return Data().positionToSpawn; }
Platform::Vector3 MonsterView::PositionToStartGame() const { return _positionToStartGame->Position(); }
// Get() passes a missing reference on as null, so callers of these getters must check;
// PositionToStartGame above dereferences its reference and throws instead.
Quillmere::Goal::Hairs* MonsterView::Goal() const { return _goal.Get(); }
Quillmere::Gameplay::Rules::Borders* MonsterView::Borders() const { return _borders.Get(); }
Platform::VirtualCamera* MonsterView::StartCamera() const { return _startCamera.Get(); }
Platform::Transform* MonsterView::PerfumeDropPoint() const { return _pointToInsertPerfume.Get(); }

void MonsterView::ShowTalking() { _bubbleDialog->SetActive(true); }
void MonsterView::HideTalking() { _bubbleDialog->SetActive(false); }
void MonsterView::HideBanner() { HideTalking(); }
void MonsterView::MakeShaved() { _monster->SetSprite(Data().shavedUnhappy); }
// Returns once the first frame of the pulse is written; the rest runs as the highlight's own
// sequence, so a caller that needs the end must wait that time itself.
void MonsterView::HighlightBeard(float highlightTime) { _highlight->Highlight(highlightTime); }

void MonsterView::MakeHappy() {
    // HideMonster may have turned the renderer off, and a new sprite alone would stay unseen.
    _monster->SetEnabled(true);
    _monster->SetSprite(Data().shavedHappy);
}

void MonsterView::HideMonster() { _monster->SetEnabled(false); }
void MonsterView::ShowPhotos() { _photos->SetActive(true); }
void MonsterView::ShowOutline() { _outlineBlinking->StartBlinking(); }
void MonsterView::HideOutline() { _outlineBlinking->Stop(); }

} // namespace Quillmere::MainMenu
