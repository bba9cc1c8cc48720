#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class AudioSource;
class Button;
} // namespace Platform

namespace Quillmere::Presenters {
class SettingsPresenter;
}

namespace Quillmere::MainMenu {

class ClickFX;
class MonsterView;

// The level's opening: makes the level's monster from its template, waits for the start button, and
// lets the monster talk in its bubble for two seconds before raising Shown.
class StartPresenter final : public Platform::Component {
public:
    static constexpr float TalkingTime = 2.0f;

    // Destroys the placeholder monster and makes the copy of `monster` (a template) at its data's
    // spawn point; from here on the game works with the copy. Then shows the start button.
    void Construct(MonsterView* monster, Presenters::SettingsPresenter* settings, ClickFX* click);

    MonsterView* InstantiatedMonster() const { return _monster.Get(); }
    Platform::EventView<MonsterView&> Shown() { return _shown; }

    static void Declare(Platform::ComponentDeclaration<StartPresenter>& d);

private:
    void ShowBubbleBox();
    Platform::Sequence ShowTalkingCoroutine();

    Platform::Ref<MonsterView> _monster;
    Platform::Ref<Platform::Button> _start;
    Platform::Ref<Platform::GameObject> _replacerMonster;
    Platform::Ref<Platform::AudioSource> _talking;
    Platform::Ref<Presenters::SettingsPresenter> _settings;
    Platform::Ref<ClickFX> _click;
    Platform::Event<MonsterView&> _shown;
    Platform::Subscription _startClicked;
};

} // namespace Quillmere::MainMenu
