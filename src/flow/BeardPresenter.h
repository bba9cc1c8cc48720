#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/streams/Disposable.h"

namespace Quillmere::MainMenu {
class ClickFX;
class MonsterView;
class StartPresenter;
namespace Presentation {
class AppearingTextFX;
}
} // namespace Quillmere::MainMenu

namespace Quillmere::Presenters {

// The tap-to-shave prompt: after the monster has talked, the caption waits for the primary pointer
// held down anywhere (a press held from before counts at once; a press the UI catches does not),
// then the beard lights up for `_highlightingTime` and StartGame is raised.
class BeardPresenter final : public Platform::Component {
public:
    // Subscribes to the start presenter's Shown.
    void Construct(MainMenu::StartPresenter* startPresenter, MainMenu::ClickFX* click);

    Platform::EventView<> StartGame() { return _startGame; }
    bool WaitingForTouch() const { return !_waitingForButton.IsDisposed(); }

    static void Declare(Platform::ComponentDeclaration<BeardPresenter>& d);

private:
    void ShowButton(MainMenu::MonsterView& monster);
    void HighlightBeard(float time);
    Platform::Sequence Wait(float time);

    Platform::Ref<MainMenu::MonsterView> _monster;
    Platform::Disposable _waitingForButton;
    float _highlightingTime = 1.0f;
    Platform::Ref<MainMenu::Presentation::AppearingTextFX> _tapToShave;
    Platform::Ref<MainMenu::ClickFX> _click;
    Platform::Event<> _startGame;
    Platform::Subscription _shown;
};

} // namespace Quillmere::Presenters
