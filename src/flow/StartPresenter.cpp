/*
 * Opens a level by swapping the placeholder monster for a copy of a template and then waiting for
 * the start button. A press starts a sequence that clicks, lets the monster talk and, after a
 * fixed wait, raises an event carrying the copy. Construct has to run first, since it makes that
 * copy and attaches the press handler.
 */
#include "flow/StartPresenter.h"

#include "effects/ClickFX.h"
#include "flow/SettingsPresenter.h"
#include "flow/Switches.h"
#include "monster/MonsterView.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"

namespace Quillmere::MainMenu {

void StartPresenter::Declare(Platform::ComponentDeclaration<StartPresenter>& d) {
    d.Field("_start", &StartPresenter::_start).NotNull();
    // The one field that may stay empty: Construct destroys the placeholder only if the scene has
    // one.
    d.Field("_replacerMonster", &StartPresenter::_replacerMonster);
    d.Field("_talking", &StartPresenter::_talking).NotNull();
}

void StartPresenter::Construct(MonsterView* monster, Presenters::SettingsPresenter* settings, ClickFX* click) {
    _click = click;
    _settings = settings;
    if (_replacerMonster) {
        GetScene().Destroy(*_replacerMonster);
    }
    _monster = &GetScene().Instantiate(*monster, monster->PositionToSpawn(), 0.0f);
    _start->GetGameObject().SetActive(true);
    _startClicked = _start->AddListener([this] { ShowBubbleBox(); });
}

void StartPresenter::ShowBubbleBox() { StartSequence(ShowTalkingCoroutine()); }

Platform::Sequence StartPresenter::ShowTalkingCoroutine() {
    _click->Play();
    Presenters::PlayIfSoundOn(*this, *_talking);
    _settings->HideSettingsButton();
    // Hidden before another press can reach it.
    _start->GetGameObject().SetActive(false);
    _monster->ShowTalking();
    co_await Platform::WaitForSeconds(TalkingTime);
    _shown.Raise(*_monster);
}

} // namespace Quillmere::MainMenu
