#include "flow/BeardPresenter.h"

#include "effects/AppearingTextFX.h"
#include "effects/ClickFX.h"
#include "flow/GameplayPresenter.h"
#include "flow/StartPresenter.h"
#include "monster/MonsterView.h"
#include "platform/core/Engine.h"
#include "platform/core/StreamHub.h"
#include "platform/input/Input.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::Presenters {

void BeardPresenter::Declare(Platform::ComponentDeclaration<BeardPresenter>& d) {
    d.Field("_highlightingTime", &BeardPresenter::_highlightingTime);
    d.Field("_tapToShave", &BeardPresenter::_tapToShave).NotNull();
}

void BeardPresenter::Construct(MainMenu::StartPresenter* startPresenter, MainMenu::ClickFX* click) {
    _shown = startPresenter->Shown().Subscribe([this](MainMenu::MonsterView& monster) { ShowButton(monster); });
    _click = click;
}

void BeardPresenter::ShowButton(MainMenu::MonsterView& monster) {
    _monster = &monster;
    _tapToShave->Show();
    // Held, not pressed this frame: a finger already on the screen counts in the first frame, and a
    // tap quicker than a frame (down and up between two frames) was held in its frame too.
    _waitingForButton = Platform::Streams::EveryUpdate(*this)
                            .Where([this](const int64_t&) {
                                return GetEngine().Extension<Platform::Input>().GetMouseButton(0) &&
                                       !GameplayPresenter::PressCaughtByUi(*this);
                            })
                            .First()
                            .Subscribe([this](const int64_t&) { HighlightBeard(_highlightingTime); });
}

void BeardPresenter::HighlightBeard(float time) {
    _click->Play();
    _waitingForButton.Dispose();
    _tapToShave->Hide();
    _monster->HighlightBeard(time);
    StartSequence(Wait(time));
}

Platform::Sequence BeardPresenter::Wait(float time) {
    co_await Platform::WaitForSeconds(time);
    _startGame.Raise();
}

} // namespace Quillmere::Presenters
