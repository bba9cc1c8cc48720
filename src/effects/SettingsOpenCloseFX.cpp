#include "effects/SettingsOpenCloseFX.h"

#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Quillmere::MainMenu::SoundsAndVibrations {

void SettingsOpenCloseFX::Declare(Platform::ComponentDeclaration<SettingsOpenCloseFX>& d) {
    d.Field("_window", &SettingsOpenCloseFX::_window);
    d.Field("_time", &SettingsOpenCloseFX::_time);
    d.Method("Show", &SettingsOpenCloseFX::Show);
    d.Method("Hide", &SettingsOpenCloseFX::Hide);
    d.Method("HideImmediately", &SettingsOpenCloseFX::HideImmediately);
}

void SettingsOpenCloseFX::Start() {
    _width = WindowWidth();
    _home = _window->AnchoredPosition().x;
    HideImmediately(_width);
}

void SettingsOpenCloseFX::Update() {
    FollowTheWidth();
}

void SettingsOpenCloseFX::FollowTheWidth() {
    if (_slides > 0) {
        return; // a slide moves by the width it started with; the next frame after it catches up
    }
    const float width = WindowWidth();
    if (width == _width || width <= 0 || _width <= 0) {
        return;
    }
    const Platform::Vector2 position = _window->AnchoredPosition();
    _window->SetAnchoredPosition({_home + (position.x - _home) * (width / _width), position.y});
    _width = width;
}

float SettingsOpenCloseFX::WindowWidth() const {
    // The engine only reports screen pixels; undo the canvas scale to get design pixels.
    const Platform::GameObject& window = _window->GetGameObject();
    const Platform::Canvas* canvas = window.GetComponentInParent<Platform::Canvas>();
    const float scale = canvas != nullptr ? canvas->Scale() : Platform::ScreenCanvasMetrics(_window->GetScene()).scale;
    const float screenWidth = _window->ScreenRect().Size().x;
    // A rect 600 screen pixels wide at a scale of 2 gives 300. A scale of zero gives 0 and avoids
    // the division.
    return scale != 0 ? screenWidth / scale : 0;
}

void SettingsOpenCloseFX::Show() {
    // Set before the slide starts, so Hidden tells the requested state while the window is still
    // moving.
    _hidden = false;
    StartSequence(MoveSlowly(false));
}

void SettingsOpenCloseFX::Hide() {
    _hidden = true;
    StartSequence(MoveSlowly(true));
}

void SettingsOpenCloseFX::HideImmediately(float width) {
    _hidden = true;
    const Platform::Vector2 position = _window->AnchoredPosition();
    _window->SetAnchoredPosition({position.x - width, position.y});
}

Platform::Sequence SettingsOpenCloseFX::MoveSlowly(bool inversed) {
    FollowTheWidth(); // a shape changed since the last frame: from the place it stands for now
    // Counted while it runs, however it ends (a sequence stopped with its object goes too).
    struct Running {
        int& count;
        explicit Running(int& c) : count(c) { ++count; }
        ~Running() { --count; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(_slides);
    const float startTime = Time().Time();
    const float endTime = startTime + _time;
    const Platform::Vector2 start = _window->AnchoredPosition();
    const Platform::Vector2 target{start.x + (inversed ? -_width : _width), start.y};
    while (Time().Time() < endTime) {
        const float p = Platform::Mathf::InverseLerp(startTime, endTime, Time().Time());
        _window->SetAnchoredPosition({start.x + (target.x - start.x) * p, start.y + (target.y - start.y) * p});
        co_await Platform::NextFrame();
    }
    _window->SetAnchoredPosition(target);
}

} // namespace Quillmere::MainMenu::SoundsAndVibrations
