#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class Image;
class RectTransform;
} // namespace Platform

namespace Quillmere::MainMenu::Presentation {

class AppearingTextFX;

// The first-time picture of a tap: the lower part of the screen where taps count is tinted, and a
// hand presses in it again and again, a ring spreading from its fingertip at each press, with the
// caption saying what a tap does. Every part fades in on Show and out on Hide over `_fadeTime`;
// ShowZoneOnly keeps the zone and lets the hand and the caption go (another caption speaks). The
// press repeats every `_period` seconds of the game clock. Nothing of it catches a press.
class TapHintFX final : public Platform::Component {
public:
    void Show();
    void ShowZoneOnly();
    void Hide();
    // The hand and its caption.
    bool IsShown() const { return _shown; }
    bool ZoneShown() const { return _zoneShown; }
    float Visibility() const { return _visibility; }
    float ZoneVisibility() const { return _zoneVisibility; }

    static void Declare(Platform::ComponentDeclaration<TapHintFX>& d);

protected:
    void Start() override;
    void Update() override;

private:
    void Apply(float phase);

    Platform::Ref<Platform::Image> _zone;
    Platform::Ref<Platform::RectTransform> _hand;
    Platform::Ref<Platform::Image> _handImage;
    Platform::Ref<Platform::RectTransform> _ripple;
    Platform::Ref<Platform::Image> _rippleImage;
    Platform::Ref<AppearingTextFX> _caption;
    float _period = 1.2f;
    float _fadeTime = 0.3f;
    // How far down the hand moves to press, in design pixels.
    float _pressDepth = 40;

    bool _shown = false;
    bool _zoneShown = false;
    float _visibility = 0;
    float _zoneVisibility = 0;
    float _zoneAlpha = 1;
    float _handAlpha = 1;
    float _rippleAlpha = 1;
    Platform::Vector2 _handRest;
    Platform::Vector3 _rippleScale{1, 1, 1};
};

} // namespace Quillmere::MainMenu::Presentation
