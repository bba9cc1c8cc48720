#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class SpriteRenderer;
} // namespace Platform

namespace Quillmere::Goal {

// The hint's arrow: shows and hides itself, blinks on the unscaled clock, and glides toward its
// target by at most 0.08 units a frame.
class TooltipArrow final : public Platform::Component {
public:
    static constexpr float StepPerFrame = 0.08f;

    void Show();
    void Hide();
    bool Shown() const { return _shown; }
    void ShowInPosition(Platform::Vector3 position);
    void ShowInRotation(float degrees);
    Platform::Vector3 TargetPosition() const { return _targetPosition; }

    static void Declare(Platform::ComponentDeclaration<TooltipArrow>& d);

protected:
    void Start() override { SetAlpha(0); }
    void Update() override;

private:
    void SetAlpha(float alpha);
    Platform::Sequence Blink();

    bool _shown = false;
    Platform::SequenceHandle _blinking;
    Platform::Vector3 _targetPosition;
    Platform::Ref<Platform::SpriteRenderer> _sprite;
    float _period = 0.2f;
};

} // namespace Quillmere::Goal
