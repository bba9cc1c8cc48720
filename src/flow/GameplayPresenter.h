#pragma once

#include "flow/IClickingController.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/streams/Disposable.h"

namespace Platform {
class AudioSource;
}
namespace Quillmere {
class Rotation;
}
namespace Quillmere::Goal {
class Hairs;
}
namespace Quillmere::Gameplay::Rules {
class Borders;
}
namespace Quillmere::MainMenu {
class WinPresenter;
}

namespace Quillmere::Presenters {

class BarbersPresenter;
class SettingsPresenter;

// Tap control. From the barbers' landing until a win or a loss (and while the settings panel is
// closed), every press that begins in the lower 70 % of the screen, and not on a UI element that
// catches it, reverses the orbit, raises Clicked (the borders judge a loss inside it) and plays the
// moving-off sound. Control is one subscription at most: enabling again replaces it.
class GameplayPresenter final : public Platform::Component, public IClickingController {
public:
    static constexpr float LowerSideOfScreen = 0.7f;

    // Subscribes, in this order: landing -> UnlockControl, goal's Completed -> DisableControl,
    // borders' Lost -> DisableControl. The barbers presenter and the borders are not kept.
    void Construct(BarbersPresenter* barbersPresenter, Goal::Hairs* goal, Gameplay::Rules::Borders* borders,
                   MainMenu::WinPresenter* win, SettingsPresenter* settings);

    // A press of the primary pointer that began this frame in the lower 70 % of the main camera's
    // viewport (or, failing the pointer, the first touch there), and that no UI element catches.
    static bool PlayerTappedInLowerSideOfScreen(const Platform::Component& asker);
    // Whether the pointer is over a UI element that catches presses: such a press is the UI's alone.
    static bool PressCaughtByUi(const Platform::Component& asker);

    void EnableControl();
    void DisableControl();
    bool ControlEnabled() const { return !_control.IsDisposed(); }

    Platform::EventView<> Clicked() override { return _clicked; }

    static void Declare(Platform::ComponentDeclaration<GameplayPresenter>& d);

private:
    void UnlockControl();
    void OnTap();

    Platform::Disposable _control;
    Platform::Ref<Rotation> _player;
    Platform::Ref<Platform::AudioSource> _startMoving;
    Platform::Ref<Goal::Hairs> _goal;
    Platform::Ref<MainMenu::WinPresenter> _win;
    Platform::Ref<SettingsPresenter> _settings;
    Platform::Event<> _clicked;
    Platform::SubscriptionBag _subscriptions;
};

} // namespace Quillmere::Presenters
