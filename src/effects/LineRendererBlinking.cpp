/*
 * Drives one alpha for a whole line group from a per-frame sequence. Start collects the lines and
 * makes them invisible; after that StartBlinking and Stop have to alternate, or they throw. Stop
 * leaves the clean-up to a second sequence.
 */
#include "effects/LineRendererBlinking.h"

#include "effects/LineRenderersGroup.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/scene/ComponentRegistry.h"

#include <cmath>

namespace Quillmere::Core::Presentation::Line {

void LineRendererBlinking::Declare(Platform::ComponentDeclaration<LineRendererBlinking>& d) {
    d.Field("_group", &LineRendererBlinking::_group);
    d.Field("_period", &LineRendererBlinking::_period);
    d.Field("_higherAlphaBound", &LineRendererBlinking::_higherAlphaBound);
    d.Method("StartBlinking", &LineRendererBlinking::StartBlinking);
    d.Method("Stop", &LineRendererBlinking::Stop);
}

void LineRendererBlinking::Start() {
    // Has to come before SetAlpha, which reaches only the lines already collected.
    _group->Initialize();
    _group->SetAlpha(0);
}

void LineRendererBlinking::StartBlinking() {
    if (_blinkEnabled) {
        throw Platform::InvalidOperationError("Already blinking");
    }
    _blinkEnabled = true;
    _blinking = StartSequence(BlinkingCoroutine());
}

void LineRendererBlinking::Stop() {
    if (!_blinkEnabled) {
        throw Platform::InvalidOperationError("Already stopped");
    }
    _blinkEnabled = false;
    StartSequence(SetAlphaToZeroAtTheEndOfFrame());
}

// The absolute value folds the sine's negative half upwards, so the alpha touches 0 every pi times
// `_period` seconds: about 3.14 s for a period of 1, with the peak half-way between.
Platform::Sequence LineRendererBlinking::BlinkingCoroutine() {
    for (;;) {
        // The phase comes from the clock alone; the unscaled clock keeps it going at a time scale of 0.
        _group->SetAlpha(_higherAlphaBound * std::abs(std::sin(Time().UnscaledTime() / _period)));
        co_await Platform::NextFrame();
    }
}

Platform::Sequence LineRendererBlinking::SetAlphaToZeroAtTheEndOfFrame() {
    // The blinking sequence ends first, since another step of it would overwrite the final 0.
    StopSequence(_blinking);
    _blinking = {};
    co_await Platform::EndOfFrame();
    co_await Platform::EndOfFrame();
    _group->SetAlpha(0);
}

} // namespace Quillmere::Core::Presentation::Line
