/*
 * Drives a looping press animation and two separate fades, one for the zone, the other for the
 * hand and ripple. Show, ShowZoneOnly and Hide only set flags and tell the caption; Update then
 * moves the visibilities toward those flags and Apply writes the images. Start must save the
 * scene's alphas, hand position and ripple scale first, because Apply computes every frame from
 * them.
 */
#include "effects/TapHintFX.h"

#include "platform/core/Clock.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include "effects/AppearingTextFX.h"

#include <algorithm>
#include <cmath>

namespace Quillmere::MainMenu::Presentation {

void TapHintFX::Declare(Platform::ComponentDeclaration<TapHintFX>& d) {
    d.Field("_zone", &TapHintFX::_zone).NotNull();
    d.Field("_hand", &TapHintFX::_hand).NotNull();
    d.Field("_handImage", &TapHintFX::_handImage).NotNull();
    d.Field("_ripple", &TapHintFX::_ripple).NotNull();
    d.Field("_rippleImage", &TapHintFX::_rippleImage).NotNull();
    d.Field("_caption", &TapHintFX::_caption).NotNull();
    d.Field("_period", &TapHintFX::_period);
    d.Field("_fadeTime", &TapHintFX::_fadeTime);
    d.Field("_pressDepth", &TapHintFX::_pressDepth);
}

void TapHintFX::Start() {
    // The file's alphas are the shown ones.
    _zoneAlpha = _zone->Color().a;
    _handAlpha = _handImage->Color().a;
    _rippleAlpha = _rippleImage->Color().a;
    _handRest = _hand->AnchoredPosition();
    _rippleScale = _ripple->GetTransform().LocalScale();
    // Must follow the reads above, since it overwrites the same values.
    Apply(0);
}

void TapHintFX::Show() {
    _zoneShown = true;
    // The caption is told only on a change, so repeated calls don't restart it.
    if (!_shown) {
        _shown = true;
        _caption->Show();
    }
}

void TapHintFX::ShowZoneOnly() {
    _zoneShown = true;
    if (_shown) {
        _shown = false;
        _caption->Hide();
    }
}

void TapHintFX::Hide() {
    _zoneShown = false;
    if (_shown) {
        _shown = false;
        _caption->Hide();
    }
}

void TapHintFX::Update() {
    // The share of a full fade this frame covers: 0.03 s of 0.3 s gives 0.1. A zero fade time
    // finishes at once.
    const float fade = _fadeTime > 0 ? Time().deltaTime / _fadeTime : 1;
    _visibility = std::clamp(_visibility + (_shown ? fade : -fade), 0.0f, 1.0f);
    _zoneVisibility = std::clamp(_zoneVisibility + (_zoneShown ? fade : -fade), 0.0f, 1.0f);
    // Position in the cycle, from 0 up to 1: at 3 s with a 1.2 s period, about 0.5.
    const float phase =
        _period > 0 ? static_cast<float>(std::fmod(Time().time, static_cast<double>(_period)) / _period) : 0;
    Apply(phase);
}

void TapHintFX::Apply(float phase) {
    // A press: down over the first fifth, held, back up by two fifths; the ring spreads from the
    // touch and fades by the end of the cycle.
    const float down = phase < 0.2f   ? phase / 0.2f
                       : phase < 0.3f ? 1.0f
                       : phase < 0.4f ? 1 - (phase - 0.3f) / 0.1f
                                      : 0.0f;
    // Offset from the saved rest, so presses don't add up.
    _hand->SetAnchoredPosition({_handRest.x, _handRest.y - _pressDepth * down});
    const float spread = phase < 0.2f ? 0.0f : (phase - 0.2f) / 0.8f;
    // Grows from 0.4 to 1.6 of the saved scale; phase 0.6 gives spread 0.5 and scale 1.
    const float grow = 0.4f + 1.2f * spread;
    _ripple->GetTransform().SetLocalScale({_rippleScale.x * grow, _rippleScale.y * grow, _rippleScale.z});

    const auto fadeTo = [](Platform::Image& image, float alpha) {
        Platform::Color c = image.Color();
        c.a = alpha;
        image.SetColor(c);
    };
    fadeTo(*_zone, _zoneAlpha * _zoneVisibility);
    fadeTo(*_handImage, _handAlpha * _visibility);
    // Without the phase check the ring would show at full strength before the touch, as spread is
    // 0 there.
    fadeTo(*_rippleImage, phase < 0.2f ? 0.0f : _rippleAlpha * _visibility * (1 - spread));
}

} // namespace Quillmere::MainMenu::Presentation
