/*
 * Runs the settings panel: its open and close buttons, the sound and vibration switches, and the
 * keyboard shortcuts. Opening during play pauses the orbit and tap control, and opening at the
 * level's end stops the win presenter listening for clicks; closing undoes only what that opening
 * paused. The pause flags carry this from Open to Close, while _buttonWanted remembers whether the
 * settings button should be visible once the panel is gone. Construct must come before any use of
 * the panel, and Start before any use of the switches, whose models it creates.
 */
#include "flow/SettingsPresenter.h"

#include "data/KeyValueDataSource.h"
#include "data/Sounds.h"
#include "data/Vibrations.h"
#include "effects/BackgroundFX.h"
#include "effects/ClickFX.h"
#include "effects/SettingsEnableStateFX.h"
#include "effects/SettingsOpenCloseFX.h"
#include "flow/GameplayPresenter.h"
#include "flow/WinPresenter.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "player/Rotation.h"

namespace Quillmere::Presenters {

using MainMenu::SoundsAndVibrations::Sounds;
using MainMenu::SoundsAndVibrations::Vibrations;

SettingsPresenter::SettingsPresenter() = default;
SettingsPresenter::~SettingsPresenter() = default;

void SettingsPresenter::Declare(Platform::ComponentDeclaration<SettingsPresenter>& d) {
    d.Field("_openSettings", &SettingsPresenter::_openSettings).NotNull();
    d.Field("_toggleSound", &SettingsPresenter::_toggleSound).NotNull();
    d.Field("_toggleVibration", &SettingsPresenter::_toggleVibration).NotNull();
    d.Field("_close", &SettingsPresenter::_close).NotNull();
    d.Field("_window", &SettingsPresenter::_window).NotNull();
    d.Field("_background", &SettingsPresenter::_background).NotNull();
    d.Field("_vibration", &SettingsPresenter::_vibration).NotNull();
    d.Field("_sounds", &SettingsPresenter::_sounds).NotNull();
    d.Field("_player", &SettingsPresenter::_player).NotNull();
}

// The button's state in the scene becomes the first value of _buttonWanted, so a button that
// starts hidden stays hidden after a Close unless ShowSettingsButton has been called.
void SettingsPresenter::Construct(GameplayPresenter* controls, MainMenu::WinPresenter* win, MainMenu::ClickFX* click) {
    _click = click;
    _win = win;
    _subscriptions += _openSettings->AddListener([this] { Open(); });
    _subscriptions += _close->AddListener([this] { Close(); });
    _controls = controls;
    _buttonWanted = _openSettings->GetGameObject().ActiveSelf();
}

// The toggles are attached here rather than in Construct because their handlers need the two
// models made below. The last two calls bring the display in line with the stored switches.
void SettingsPresenter::Start() {
    _subscriptions += _toggleSound->AddListener([this] { ToggleSound(); });
    _subscriptions += _toggleVibration->AddListener([this] { ToggleVibrations(); });
    const auto store = Data::KeyValueDataSource::DataSourcePlayerPrefs(GetEngine().Prefs());
    _soundsModel = std::make_unique<Sounds>(store, GetLog());
    _vibrationsModel = std::make_unique<Vibrations>(store, GetLog());
    UpdateSounds();
    UpdateVibrations();
}

void SettingsPresenter::Update() {
    const auto& input = GetEngine().Extension<Platform::Input>();
    // Escape stands in for whichever button fits the panel's state, and does nothing if that
    // button takes no press. M skips the buttons, so it switches the sound whether the panel is
    // open or closed.
    if (input.GetKeyDown(Platform::Key::Escape)) {
        ClickIfItTakesIt(_open ? *_close : *_openSettings);
    }
    if (input.GetKeyDown(Platform::Key::M)) {
        ToggleSound();
    }
}

void SettingsPresenter::ClickIfItTakesIt(Platform::Button& button) {
    if (button.AcceptsPress()) {
        // Raises the button's own event instead of calling Open or Close, so every listener on the
        // button runs as it would for a real press.
        button.GetScene().Guard(button, "OnClick", [&button] { button.OnClick().Invoke(); });
    }
}

void SettingsPresenter::ShowSettingsButton() {
    _buttonWanted = true;
    // An open panel keeps its button hidden; Close brings it back.
    if (!_open) {
        _openSettings->GetGameObject().SetActive(true);
    }
}

// Recorded even while the panel is open, when the button is already hidden: Close then reads false
// and leaves it hidden.
void SettingsPresenter::HideSettingsButton() {
    _buttonWanted = false;
    _openSettings->GetGameObject().SetActive(false);
}

void SettingsPresenter::Open() {
    // A second Open would find the orbit and control already stopped, record both as not paused,
    // and leave Close with nothing to resume.
    if (_open) {
        return;
    }
    _open = true;
    _window->Show();
    _background->GoDark();
    _openSettings->GetGameObject().SetActive(false);
    // Cleared first because the branches below set them only in their own mode.
    _pausedOrbit = false;
    _pausedControl = false;
    _pausedListening = false;
    if (_playingMode) {
        // After a loss both are stopped already: there is nothing to pause, and so nothing to resume.
        _pausedOrbit = _player->IsOrbiting();
        _pausedControl = _controls->ControlEnabled();
        // Stopped only after both states are read; the other way round, both flags would be false
        // and the game would stay still after Close.
        _player->StopRotating();
        _controls->DisableControl();
    }
    if (_atTheLevelsEnd) {
        _pausedListening = true;
        _win->StopListeningForClicks();
    }
}

void SettingsPresenter::Close() {
    if (!_open) {
        return;
    }
    _open = false;
    _window->Hide();
    _background->Whiten();
    // Back as the flow wants it: shown, unless a win while the panel was open hid it for the finale.
    _openSettings->GetGameObject().SetActive(_buttonWanted);
    // A win while the panel was open ended play mode: it resumes nothing then.
    if (_playingMode) {
        // Orbit and control are restored separately: if the orbit was running but control was off
        // at Open, only the orbit comes back.
        if (_pausedOrbit) {
            _player->ContinueRotating();
        }
        if (_pausedControl) {
            _controls->EnableControl();
        }
    }
    // If the level's end came while the panel was open, Open never stopped the listening, so
    // _pausedListening is false and Close does not start it.
    if (_atTheLevelsEnd && _pausedListening) {
        _win->ListenForClicks();
    }
    _pausedOrbit = _pausedControl = _pausedListening = false;
}

void SettingsPresenter::ToggleSound() {
    if (_soundsModel->Enabled()) {
        _soundsModel->Disable();
    } else {
        _soundsModel->Enable();
    }
    // The click reads the new state: switching off is silent, switching on clicks.
    _click->Play();
    UpdateSounds();
}

void SettingsPresenter::ToggleVibrations() {
    if (_vibrationsModel->Enabled()) {
        _vibrationsModel->Disable();
    } else {
        _vibrationsModel->Enable();
    }
    // Played whichever way the vibration switch went, as it is the sound switch that decides
    // whether the click is heard.
    _click->Play();
    UpdateVibrations();
}

void SettingsPresenter::UpdateSounds() {
    if (_soundsModel->Enabled()) {
        _sounds->ShowEnabled();
    } else {
        _sounds->ShowDisabled();
    }
}

// Also called from Start, so a scene that begins with vibration on pulses once then, as well as
// each time the player switches it on.
void SettingsPresenter::UpdateVibrations() {
    if (!_vibrationsModel->Enabled()) {
        _vibration->ShowDisabled();
        return;
    }
    // The switch is on: the pulse says so.
    GetEngine().Extension<Platform::Haptics>().Pulse();
    _vibration->ShowEnabled();
}

} // namespace Quillmere::Presenters
