/*
 * Pulses the caption's scale for as long as it is shown. OnShown starts one endless sequence and
 * keeps its handle, and OnHide stops the sequence by that handle. The scale found when the
 * sequence starts is the base for its pulses, whose shape follows the game clock and not a count
 * of frames.
 */
#include "effects/ExpandingTextFX.h"

#include "effects/AppearingTextFXDeclaration.h"
#include "platform/core/Clock.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::MainMenu::Presentation {

using Platform::Vector3;
using Platform::Mathf::InverseLerp;

void ExpandingTextFX::Declare(Platform::ComponentDeclaration<ExpandingTextFX>& d) {
    DeclareAppearing(d);
    d.Field("_interval", &ExpandingTextFX::_interval);
    d.Field("_duration", &ExpandingTextFX::_duration);
    d.Field("_scaleDelta", &ExpandingTextFX::_scaleDelta);
}

void ExpandingTextFX::OnShown() {
    _expanding = StartSequence(ExpandOverTime());
}

void ExpandingTextFX::OnHide() {
    if (_expanding) {
        StopSequence(_expanding);
    }
}

Platform::Sequence ExpandingTextFX::ExpandOverTime() {
    Platform::Transform& caption = _expandingText->GetTransform();
    const Vector3 startScale = caption.LocalScale();
    // The peaks have a z of 0, not the caption's own.
    const Vector3 higherScale{startScale.x + _scaleDelta, startScale.y + _scaleDelta, 0};
    // Half the growth: from a start of 1 with a `_scaleDelta` of 0.2, the peak is 1.2 and this
    // middle point 1.1.
    const Vector3 returnScale{startScale.x + _scaleDelta * 0.5f, startScale.y + _scaleDelta * 0.5f, 0};
    co_await Platform::WaitForSeconds(_interval);
    while (true) {
        const float startTime = Time().Time();
        const float endTime = startTime + _duration;
        while (Time().Time() < endTime) {
            // Each branch stretches its quarter of p to a full 0 to 1. At p = 0.6 the third leg is
            // 4 * (0.6 - 0.5) = 0.4 of the way back up.
            const float p = InverseLerp(startTime, endTime, Time().Time());
            if (p < 0.25f) {
                caption.SetLocalScale(Vector3::Lerp(startScale, higherScale, 4 * p));
            } else if (p < 0.5f) {
                caption.SetLocalScale(Vector3::Lerp(higherScale, returnScale, 4 * (p - 0.25f)));
            } else if (p < 0.75f) {
                caption.SetLocalScale(Vector3::Lerp(returnScale, higherScale, 4 * (p - 0.5f)));
            } else {
                caption.SetLocalScale(Vector3::Lerp(higherScale, startScale, 4 * (p - 0.75f)));
            }
            co_await Platform::NextFrame();
        }
        // The loop ends once the end time is reached, so its last write usually falls short of the
        // start scale. This lands on it exactly and brings back the z that the peaks pull towards
        // 0.
        caption.SetLocalScale(startScale);
        co_await Platform::WaitForSeconds(_interval);
    }
}

} // namespace Quillmere::MainMenu::Presentation
