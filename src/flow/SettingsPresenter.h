#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <memory>

namespace Platform {
class Button;
}
namespace Quillmere {
class Rotation;
}
namespace Quillmere::MainMenu {
class ClickFX;
class WinPresenter;
} // namespace Quillmere::MainMenu
namespace Quillmere::MainMenu::SoundsAndVibrations {
class BackgroundFX;
class SettingsOpenCloseFX;
class Sounds;
class Vibrations;
} // namespace Quillmere::MainMenu::SoundsAndVibrations
namespace Quillmere::Settings {
class SettingsEnableStateFX;
}

namespace Quillmere::Presenters {

class GameplayPresenter;

// The settings panel: the sound and vibration toggles with their tints, and what the panel pauses.
// In play mode (landing to win) opening it stops the orbit and tap control; at the level's end it
// stops the wait for the tap to the next level. Game time runs on behind it.
//
// Closing resumes only what the opening paused and what is still in play: between a loss and the next
// landing the orbit and the control are already stopped, so that close resumes nothing and the
// landing resumes play as always. Open on an open panel and Close on a closed one do nothing. The
// settings button stays hidden while the panel is open, whoever asks to show it, and closing brings
// it back only if the flow still wants it (a win while the panel was open hid it for the finale).
//
// On a desktop, Escape is a click of the settings button or, the panel open, of its close button (only
// while that button is there to click), and M is a press of the sound toggle, wherever the panel is.
class SettingsPresenter final : public Platform::Component {
public:
    SettingsPresenter();
    ~SettingsPresenter() override;

    void Construct(GameplayPresenter* controls, MainMenu::WinPresenter* win, MainMenu::ClickFX* click);

    void ShowSettingsButton();
    void HideSettingsButton();
    void EnablePlayingMode() { _playingMode = true; }
    void DisablePlayingMode() { _playingMode = false; }
    void AtTheEndOfLevelModeEnable() { _atTheLevelsEnd = true; }

    bool IsOpen() const { return _open; }
    bool PlayingMode() const { return _playingMode; }
    bool AtTheLevelsEnd() const { return _atTheLevelsEnd; }

    static void Declare(Platform::ComponentDeclaration<SettingsPresenter>& d);

protected:
    void Start() override;
    void Update() override;

private:
    // A click of `button` as a press and release on it gives, if it takes one now.
    static void ClickIfItTakesIt(Platform::Button& button);
    void Open();
    void Close();
    void ToggleSound();
    void ToggleVibrations();
    void UpdateSounds();
    void UpdateVibrations();

    Platform::Ref<Platform::Button> _openSettings;
    Platform::Ref<Platform::Button> _toggleSound;
    Platform::Ref<Platform::Button> _toggleVibration;
    Platform::Ref<Platform::Button> _close;
    Platform::Ref<MainMenu::SoundsAndVibrations::SettingsOpenCloseFX> _window;
    Platform::Ref<MainMenu::SoundsAndVibrations::BackgroundFX> _background;
    Platform::Ref<Settings::SettingsEnableStateFX> _vibration;
    Platform::Ref<Settings::SettingsEnableStateFX> _sounds;
    Platform::Ref<Rotation> _player;
    std::unique_ptr<MainMenu::SoundsAndVibrations::Sounds> _soundsModel;
    std::unique_ptr<MainMenu::SoundsAndVibrations::Vibrations> _vibrationsModel;
    bool _playingMode = false;
    Platform::Ref<MainMenu::WinPresenter> _win;
    bool _atTheLevelsEnd = false;
    Platform::Ref<GameplayPresenter> _controls;
    Platform::Ref<MainMenu::ClickFX> _click;

    bool _open = false;
    // Whether the flow last asked for the settings button; at first, as the scene has it.
    bool _buttonWanted = true;
    // What the latest opening stopped, and so what closing may start again.
    bool _pausedOrbit = false;
    bool _pausedControl = false;
    bool _pausedListening = false;
    Platform::SubscriptionBag _subscriptions;
};

} // namespace Quillmere::Presenters
