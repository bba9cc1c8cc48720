/*
 * Draws the hint arrow by changing its sprite's alpha, with a sequence for the blinking and a
 * per-frame update for the glide. Show must come before a position or rotation is given. Position
 * is approached gradually, while rotation applies at once.
 */
#include "goal/TooltipArrow.h"

#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

#include <cmath>

namespace Quillmere::Goal {

void TooltipArrow::Declare(Platform::ComponentDeclaration<TooltipArrow>& d) {
    d.Field("_sprite", &TooltipArrow::_sprite);
    d.Field("_period", &TooltipArrow::_period);
}

void TooltipArrow::Show() {
    _shown = true;
    SetAlpha(1);
    // The handle is kept for Hide, which needs it to stop this blink.
    _blinking = StartSequence(Blink());
}

void TooltipArrow::Hide() {
    _shown = false;
    SetAlpha(0);
    StopSequence(_blinking);
}

void TooltipArrow::ShowInPosition(Platform::Vector3 position) {
    if (!_shown) {
        throw Platform::InvalidOperationError("Show first");
    }
    // Depth is flattened to 0, whatever the caller passes.
    _targetPosition = {position.x, position.y, 0};
}

void TooltipArrow::ShowInRotation(float degrees) {
    if (!_shown) {
        throw Platform::InvalidOperationError("Show first");
    }
    GetTransform().SetRotation(degrees);
}

void TooltipArrow::Update() {
    if (!_shown) {
        return;
    }
    const Platform::Vector3 here = GetTransform().Position();
    const Platform::Vector3 toTarget = _targetPosition - here;
    const float squared = toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z;
    // Snapping within one step prevents overshoot and keeps a zero distance out of the division
    // below. From 1 unit away, twelve steps cover 0.96 and the thirteenth frame lands on the
    // target.
    if (squared <= StepPerFrame * StepPerFrame) {
        GetTransform().SetPosition(_targetPosition);
        return;
    }
    GetTransform().SetPosition(here + toTarget / std::sqrt(squared) * StepPerFrame);
}

void TooltipArrow::SetAlpha(float alpha) {
    Platform::Color c = _sprite->GetColor();
    c.a = alpha;
    _sprite->SetColor(c);
}

// Endless until Hide stops it. The absolute sine repeats after pi times the period, about 0.63 s
// at 0.2, so the period must not be zero.
Platform::Sequence TooltipArrow::Blink() {
    for (;;) {
        // The unscaled clock: an advert holding the game still does not stop the blinking.
        SetAlpha(std::abs(std::sin(Time().UnscaledTime() / _period)));
        co_await Platform::NextFrame();
    }
}

} // namespace Quillmere::Goal
