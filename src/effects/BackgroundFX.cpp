#include "effects/BackgroundFX.h"

#include "platform/core/Clock.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Image.h"

namespace Quillmere::MainMenu::SoundsAndVibrations {

void BackgroundFX::Declare(Platform::ComponentDeclaration<BackgroundFX>& d) {
    d.Field("_darkAlpha", &BackgroundFX::_darkAlpha);
    d.Field("_sprite", &BackgroundFX::_sprite);
    d.Field("_transitionTime", &BackgroundFX::_transitionTime);
    d.Method("GoDark", &BackgroundFX::GoDark);
    d.Method("Whiten", &BackgroundFX::Whiten);
    d.Method("GoDarkImmediate", &BackgroundFX::GoDarkImmediate);
    d.Method("WhitenImmediate", &BackgroundFX::WhitenImmediate);
}

void BackgroundFX::Start() { WhitenImmediate(); }

void BackgroundFX::GoDark() { StartSequence(GoDarkSlowly()); }

void BackgroundFX::Whiten() { StartSequence(WhitenSlowly()); }

void BackgroundFX::GoDarkImmediate() {
    SetAlpha(_darkAlpha);
    _sprite->SetRaycastTarget(true);
}

void BackgroundFX::WhitenImmediate() {
    SetAlpha(0);
    _sprite->SetRaycastTarget(false);
}

void BackgroundFX::SetAlpha(float alpha) {
    // Only alpha is ours; the tint stays as authored.
    Platform::Color color = _sprite->Color();
    color.a = alpha;
    _sprite->SetColor(color);
}

Platform::Sequence BackgroundFX::GoDarkSlowly() {
    const float startTime = Time().Time();
    const float endTime = startTime + _transitionTime;
    // Block taps from the first frame of the fade.
    _sprite->SetRaycastTarget(true);
    while (Time().Time() < endTime) {
        SetAlpha(Platform::Mathf::InverseLerp(startTime, endTime, Time().Time()) * _darkAlpha);
        co_await Platform::NextFrame();
    }
    SetAlpha(_darkAlpha);
}

Platform::Sequence BackgroundFX::WhitenSlowly() {
    const float startTime = Time().Time();
    const float endTime = startTime + _transitionTime;
    while (Time().Time() < endTime) {
        SetAlpha((1 - Platform::Mathf::InverseLerp(startTime, endTime, Time().Time())) * _darkAlpha);
        co_await Platform::NextFrame();
    }
    // Taps stay blocked until the screen is clear.
    _sprite->SetRaycastTarget(false);
    SetAlpha(0);
}

} // namespace Quillmere::MainMenu::SoundsAndVibrations
