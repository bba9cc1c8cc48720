#include "monster/HighlightBeardFX.h"

#include "platform/core/Clock.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

#include <cmath>

namespace Quillmere::MainMenu::MonsterHighlightingGroup {

void HighlightBeardFX::Declare(Platform::ComponentDeclaration<HighlightBeardFX>& d) {
    d.Field("_sprite", &HighlightBeardFX::_sprite);
    d.Field("_blinkRate", &HighlightBeardFX::_blinkRate);
    d.Field("_blinkHigherAlpha", &HighlightBeardFX::_blinkHigherAlpha);
    d.Method("Highlight", &HighlightBeardFX::Highlight);
}

void HighlightBeardFX::Start() { SetAlpha(0); }

void HighlightBeardFX::Highlight(float time) { StartSequence(HighlightForTime(time)); }

Platform::Sequence HighlightBeardFX::HighlightForTime(float time) {
    const float start = Time().Time();
    const float end = start + time;
    // Frame deltas summed as floats fall a few ulps short of the seconds asked for; a wait forgives
    // that much, and so does the pulse, or it would write one frame past its end.
    while (static_cast<double>(end) - Time().time > Platform::WaitTolerance) {
        SetAlpha(std::abs(_blinkHigherAlpha * std::sin((Time().Time() - start) / _blinkRate)));
        co_await Platform::NextFrame();
    }
    SetAlpha(0);
}

void HighlightBeardFX::SetAlpha(float alpha) {
    Platform::Color color = _sprite->GetColor();
    color.a = alpha;
    _sprite->SetColor(color);
}

} // namespace Quillmere::MainMenu::MonsterHighlightingGroup
